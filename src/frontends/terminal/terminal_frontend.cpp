// The terminal front-end: it turns the raw terminal's bytes into the application's calls and
// draws its frames. Frames are drawn only when the screen changed, by rewriting the rows that
// differ, and not while the terminal still has a frame to take. When the program ends the last
// screen is left behind in the terminal.
#include "frontends/terminal/terminal_frontend.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "app/plan_picture.hpp"
#include "flow/machine.hpp"
#include "frontends/terminal/braille_picture.hpp"
#include "frontends/terminal/terminal_keys.hpp"
#include "frontends/terminal/terminal_session.hpp"

namespace traxplot {
namespace {

using Clock = HostPlatform::Clock;
using std::chrono::milliseconds;

// How long a lone Esc is held back in case the rest of a sequence follows.
constexpr milliseconds EscapeWait{60};
// While the program works, frames are drawn and keys looked for at most this often.
constexpr milliseconds FrameInterval{16};
constexpr milliseconds InputInterval{10};
// While the plan is shown (F3) and track is laid, it is drawn anew at most this often: a large
// plan costs a good part of that to work out.
constexpr milliseconds PlanRedrawInterval{250};
// The plan's picture is no larger than this many cells, whatever the terminal's size.
constexpr int MaxPlanColumns = 400;
constexpr int MaxPlanRows = 200;

class TerminalHost final : public HostPlatform {
public:
    // The planner's session goes on from `start` (what its file held) and is kept in its file; F2
    // saves in `saves`.
    TerminalHost(TerminalSession& session, const SessionStart& start, const SaveFolder& saves,
                 const PlanOptions& plan_options)
        : m_session(session),
          m_app(*this, ApplicationSetup{HostTiming{FrameInterval, InputInterval}, start.file.get(), start.text,
                                        start.items, saves, NoticeEcho::ShownOnly, plan_options}) {}
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;
    ~TerminalHost() override = default;

    Application& App() { return m_app; }

    // The screen as it stands, as plain text rows without trailing blanks, for the terminal's
    // normal screen once the session has ended.
    std::string LastScreen() const {
        const DisplaySurface& surface = m_app.Planner().Surface();
        const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
        std::vector<std::string> rows;
        for (int row = 0; row < frame.rows; ++row) {
            std::string text = frame.RowText(row, false);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            rows.push_back(std::move(text));
        }
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        std::string out;
        for (const std::string& row : rows) out += row + "\n";
        return out;
    }

    void Present() override { Draw(); }

    void WaitForEvents(std::optional<Clock::duration> timeout) override {
        // Keys that came after an undo or redo in the same read are there already.
        const milliseconds wait = !m_decoded.empty() ? milliseconds(0)
                                  : timeout          ? std::chrono::ceil<milliseconds>(*timeout)
                                                     : milliseconds(-1);
        Handle(m_session.Wait(wait));
    }

    // A lone Esc is held back only so long; the status line's notice goes when its time is up.
    std::optional<Clock::duration> WakeWithin(Clock::time_point now) const override {
        if (m_decoder.Pending()) return EscapeWait;
        std::optional<Clock::duration> wake = m_app.WakeWithin(now);
        // A change to the plan held back by its interval is drawn once that is over.
        if (m_plan_view && m_app.Plan().Changes() != m_drawn_plan_changes) {
            const Clock::duration due =
                std::max<Clock::duration>(m_plan_drawn_at + PlanRedrawInterval - now, milliseconds(1));
            wake = std::min<Clock::duration>(wake.value_or(due), due);
        }
        return wake;
    }

    void Beep() override {
        if (!m_session.Backlogged()) m_session.Write("\a");
    }
    bool Closed() const override { return m_closed; }

private:
    void Handle(TerminalSession::Event event) {
        switch (event) {
            case TerminalSession::Event::Input: {
                const std::string bytes = m_session.ReadAvailable();
                if (bytes.empty()) {
                    m_closed = true;  // end of input: the terminal went away
                    return;
                }
                m_decoder.Feed(bytes, m_decoded);
                m_pending_since = Clock::now();
                break;
            }
            case TerminalSession::Event::Resized: m_redraw_all = true; break;
            case TerminalSession::Event::Terminate:
            case TerminalSession::Event::HungUp: m_closed = true; return;
            case TerminalSession::Event::None: break;
        }
        if (m_decoder.Pending() && Clock::now() - m_pending_since >= EscapeWait) m_decoder.Flush(m_decoded);
        std::vector<Keystroke> decoded;
        decoded.swap(m_decoded);
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            const Keystroke& key = decoded[i];
            if (key.key == Key::Character && (key.ch == CtrlZCharacter || key.ch == CtrlYCharacter)) {
                // An undo or redo that goes ahead stops the run: the keys after it are kept for
                // the next one.
                if (key.ch == CtrlZCharacter ? m_app.Undo() : m_app.Redo()) {
                    m_decoded.assign(decoded.begin() + static_cast<std::ptrdiff_t>(i) + 1, decoded.end());
                    return;
                }
                // Refused (and beeped): this run goes on, and so do its keys.
                continue;
            }
            Queue(key);
        }
    }

    void Queue(const Keystroke& key) {
        if (key.key == Key::Function && key.function_number == 10) {
            m_app.NextPace(Clock::now());
            return;
        }
        if (key.key == Key::Function && key.function_number == 2) {
            m_app.SavePlan(Clock::now());
            return;
        }
        if (key.key == Key::Function && key.function_number == 3) {
            // The plan in the screen's place, or the screen again, drawn whole from the canvas.
            m_plan_view = !m_plan_view;
            m_drawn_plan_changes = ~std::uint64_t{0};
            m_redraw_all = true;
            return;
        }
        // F11 and F12 are the window's; here they do nothing.
        if (key.key == Key::Function && key.function_number > 10) return;
        m_app.Keys().Push(key);
    }

    void Draw() {
        const DisplaySurface& surface = m_app.Planner().Surface();
        const auto [columns, rows] = m_session.Size();
        // The status line: whether the layout's ends meet, the speed, the last save, the session.
        const std::string status = m_app.StatusLine(Clock::now());
        const Clock::time_point now = Clock::now();
        const std::uint64_t plan_changes = m_app.Plan().Changes();
        const bool picture_stale =
            m_plan_view ? plan_changes != m_drawn_plan_changes && now - m_plan_drawn_at >= PlanRedrawInterval
                        : surface.Generation() != m_drawn_generation;
        if (!m_redraw_all && !picture_stale && columns == m_columns && rows == m_rows && status == m_status_shown) {
            return;
        }
        // The terminal has not taken the last frame yet: this one is dropped, and the next frame
        // after it has drains shows everything that changed meanwhile.
        if (m_session.Backlogged()) return;
        m_app.Loop().NoteFrame(Clock::now());
        std::string out;
        if (m_redraw_all || columns != m_columns || rows != m_rows) {
            out += "\x1b[0m\x1b[2J";
            m_status_drawn = false;
            m_rows_shown.clear();
            m_columns = columns;
            m_rows = rows;
            m_redraw_all = false;
        }
        m_drawn_generation = surface.Generation();
        const std::optional<BrailleLayout> layout = FitLayout(surface, columns, rows);
        if (!layout) {
            DrawTooSmall(surface, out);
            m_session.Write(out);
            return;
        }
        BrailleFrame frame;
        if (m_plan_view) {
            // Fitted to the terminal, less the status line's row.
            const int plan_columns = std::min(columns, MaxPlanColumns);
            const int plan_rows = std::min(rows - 1, MaxPlanRows);
            // The marks outrank the track, and the track the table and the grid behind it.
            static constexpr std::array<PictureTint, 6> PlanTints{{{PlanCrossingColour, CellTint::Cyan},
                                                                   {PlanTurnoutColour, CellTint::Green},
                                                                   {PlanOpenEndColour, CellTint::Magenta},
                                                                   {PlanTrackColour, CellTint::Plain},
                                                                   {PlanTableColour, CellTint::Yellow},
                                                                   {PlanGridColour, CellTint::Grey}}};
            frame = RenderBraillePicture(
                PlanPicture(m_app.Plan().Recorder().CurrentPlan(), plan_columns * 2, plan_rows * 4), PlanTints);
            m_drawn_plan_changes = plan_changes;
            m_plan_drawn_at = now;
        } else {
            frame = RenderBraille(surface, *layout);
        }
        if (m_rows_shown.size() != static_cast<std::size_t>(frame.rows)) {
            out += "\x1b[2J";
            m_status_drawn = false;
            m_rows_shown.assign(static_cast<std::size_t>(frame.rows), std::string());
        }
        out += "\x1b[?25l";
        // The status line goes in the row below the picture, when the terminal has one to spare,
        // and otherwise (a terminal of exactly 80 x 25) in the terminal's title.
        if (frame.rows < rows) {
            m_session.RestoreTitle();
            if (status != m_status_shown || !m_status_drawn) {
                std::string line = status.substr(0, static_cast<std::size_t>(std::max(columns, 0)));
                out += "\x1b[" + std::to_string(frame.rows + 1) + ";1H\x1b[0m\x1b[2K" + line;
                m_status_drawn = true;
            }
        } else {
            m_session.SetTitle(status.empty() ? "traxplot" : "traxplot - " + status);
        }
        m_status_shown = status;
        for (int row = 0; row < frame.rows; ++row) {
            std::string text = frame.RowText(row, true);
            if (text == m_rows_shown[static_cast<std::size_t>(row)]) continue;
            out += "\x1b[" + std::to_string(row + 1) + ";1H" + text;
            m_rows_shown[static_cast<std::size_t>(row)] = std::move(text);
        }
        if (frame.cursor) {
            out +=
                "\x1b[" + std::to_string(frame.cursor->row + 1) + ";" + std::to_string(frame.cursor->column + 1) + "H";
            out += frame.cursor->shape == TerminalCursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
            out += "\x1b[?25h";
        }
        m_session.Write(out);
    }

    void DrawTooSmall(const DisplaySurface& surface, std::string& out) {
        const BrailleLayout base = BaseLayout(surface);
        const std::string message =
            "traxplot needs a terminal of at least " + std::to_string(LayoutColumns(surface, base)) + " x " +
            std::to_string(LayoutRows(base)) + " characters; this one is " + std::to_string(m_columns) + " x " +
            std::to_string(m_rows) + ". Enlarge it to go on.";
        out += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
        m_status_drawn = false;
        const auto width = static_cast<std::size_t>(std::max(m_columns, 1));
        for (std::size_t start = 0, row = 1; start < message.size(); start += width, ++row) {
            out += "\x1b[" + std::to_string(row) + ";1H" + message.substr(start, width);
        }
        m_rows_shown.clear();
    }

    TerminalSession& m_session;
    Application m_app;
    // F3: the plan shown in the screen's place, the plan's change it shows, and when it was drawn.
    bool m_plan_view = false;
    std::uint64_t m_drawn_plan_changes = ~std::uint64_t{0};
    Clock::time_point m_plan_drawn_at{};
    std::string m_status_shown;
    bool m_closed = false;
    bool m_status_drawn = false;
    TerminalKeyDecoder m_decoder;
    std::vector<Keystroke> m_decoded;
    Clock::time_point m_pending_since{};
    std::uint64_t m_drawn_generation = ~std::uint64_t{0};
    std::vector<std::string> m_rows_shown;
    int m_columns = 0;
    int m_rows = 0;
    bool m_redraw_all = true;
};

}  // namespace

int RunTerminalFrontend(const SessionStart& start, const SaveFolder& saves, const PlanOptions& plan_options) {
    std::string error;
    std::optional<TerminalSession> session = TerminalSession::Open(error);
    if (!session) {
        std::fprintf(stderr, "traxplot: %s\n", error.c_str());
        return 1;
    }
    TerminalHost host(*session, start, saves, plan_options);
    // Ended by the program or from the host (a signal, a lost terminal): the run returns either way.
    host.App().Run();
    const bool by_signal = session->TerminatingSignal() != 0;
    const std::string last_screen = host.LastScreen();
    session->Close();
    // The program leaves its last screen behind, to be read after it ends (not to a terminal that
    // stopped taking output, where the write would wait for ever).
    if (!by_signal && !session->Stuck()) std::fputs(last_screen.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace traxplot
