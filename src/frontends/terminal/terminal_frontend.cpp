// The terminal front-end: the program's keyboard and screen observer over a raw terminal. Frames
// are drawn only when the screen changed, by rewriting the rows that differ; keys wait in a
// queue in the order typed; drawing is paced like the original machine, and F10 switches the
// pacing off and on. When the program ends the last screen is left behind in the terminal.
#include "frontends/terminal/terminal_frontend.hpp"

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "flow/program.hpp"
#include "frontends/terminal/block_picture.hpp"
#include "frontends/terminal/drawing_pace.hpp"
#include "frontends/terminal/terminal_keys.hpp"
#include "frontends/terminal/terminal_session.hpp"

namespace traxplot {
namespace {

using Clock = DrawingPace::Clock;
using std::chrono::milliseconds;

// How long a lone Esc is held back in case the rest of a sequence follows.
constexpr milliseconds EscapeWait{60};
// While the program works, frames are drawn and keys looked for at most this often.
constexpr milliseconds FrameInterval{16};
constexpr milliseconds InputInterval{10};

class TerminalHost final : public Keyboard, public DisplayObserver {
public:
    explicit TerminalHost(TerminalSession& session) : m_session(session) {}

    void Attach(Program& program) { m_program = &program; }

    Keystroke WaitKey() override {
        for (;;) {
            if (!m_keys.empty()) {
                m_pace.Reset(Clock::now());
                return Take();
            }
            Draw();
            const milliseconds timeout = m_decoder.Pending() ? EscapeWait : milliseconds(-1);
            Handle(m_session.Wait(timeout));
        }
    }

    std::optional<Keystroke> PollKey() override {
        Service();
        if (m_keys.empty()) return std::nullopt;
        return Take();
    }

    void Beep() override { m_session.Write("\a"); }

    void Worked(int work_units) override {
        const Clock::time_point now = Clock::now();
        if (now - m_last_service >= InputInterval) Service();
        if (now - m_last_frame >= FrameInterval) Draw();
        WaitUntil(m_pace.AddWork(work_units, now));
    }

    void Paused(int passes) override { WaitUntil(m_pace.AddPause(passes, Clock::now())); }

    // The screen as it stands, as plain text rows without trailing blanks, for the terminal's
    // normal screen once the session has ended.
    std::string LastScreen() const {
        const DisplaySurface& surface = m_program->Surface();
        const BlockFrame frame = RenderBlocks(surface, BaseLayout(surface));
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

private:
    Keystroke Take() {
        const Keystroke key = m_keys.front();
        m_keys.pop_front();
        return key;
    }

    // Reads what the terminal sent meanwhile, without waiting.
    void Service() {
        m_last_service = Clock::now();
        Handle(m_session.Wait(milliseconds(0)));
    }

    // Waits for the pace, showing the screen meanwhile; returns at once when nothing is owed,
    // so that unpaced work is not slowed by a frame after every character.
    void WaitUntil(Clock::time_point due) {
        for (;;) {
            if (due <= Clock::now()) return;
            Draw();
            const Clock::time_point now = Clock::now();
            if (due <= now) return;
            auto remaining = std::chrono::ceil<milliseconds>(due - now);
            if (m_decoder.Pending()) remaining = std::min(remaining, EscapeWait);
            Handle(m_session.Wait(remaining));
        }
    }

    void Handle(TerminalSession::Event event) {
        switch (event) {
            case TerminalSession::Event::Input: {
                const std::string bytes = m_session.ReadAvailable();
                if (bytes.empty()) throw ProgramEnd{true};  // end of input: the terminal went away
                m_decoder.Feed(bytes, m_decoded);
                m_pending_since = Clock::now();
                break;
            }
            case TerminalSession::Event::Resized:
                m_redraw_all = true;
                break;
            case TerminalSession::Event::Terminate:
            case TerminalSession::Event::HungUp:
                throw ProgramEnd{true};
            case TerminalSession::Event::None:
                break;
        }
        if (m_decoder.Pending() && Clock::now() - m_pending_since >= EscapeWait) m_decoder.Flush(m_decoded);
        for (const Keystroke& key : m_decoded) Queue(key);
        m_decoded.clear();
    }

    void Queue(const Keystroke& key) {
        if (key.key == Key::Function && key.function_number == 10) {
            m_pace.SetEnabled(!m_pace.Enabled());
            return;
        }
        // F11 and F12 are the window's; here they do nothing.
        if (key.key == Key::Function && key.function_number > 10) return;
        m_keys.push_back(key);
    }

    void Draw() {
        const DisplaySurface& surface = m_program->Surface();
        const auto [columns, rows] = m_session.Size();
        if (!m_redraw_all && surface.Generation() == m_drawn_generation && columns == m_columns && rows == m_rows) return;
        m_last_frame = Clock::now();
        std::string out;
        if (m_redraw_all || columns != m_columns || rows != m_rows) {
            out += "\x1b[0m\x1b[2J";
            m_rows_shown.clear();
            m_columns = columns;
            m_rows = rows;
            m_redraw_all = false;
        }
        m_drawn_generation = surface.Generation();
        const std::optional<BlockLayout> layout = FitLayout(surface, columns, rows);
        if (!layout) {
            DrawTooSmall(surface, out);
            m_session.Write(out);
            return;
        }
        const BlockFrame frame = RenderBlocks(surface, *layout);
        if (m_rows_shown.size() != static_cast<std::size_t>(frame.rows)) {
            out += "\x1b[2J";
            m_rows_shown.assign(static_cast<std::size_t>(frame.rows), std::string());
        }
        out += "\x1b[?25l";
        for (int row = 0; row < frame.rows; ++row) {
            std::string text = frame.RowText(row, true);
            if (text == m_rows_shown[static_cast<std::size_t>(row)]) continue;
            out += "\x1b[" + std::to_string(row + 1) + ";1H" + text;
            m_rows_shown[static_cast<std::size_t>(row)] = std::move(text);
        }
        if (frame.cursor) {
            out += "\x1b[" + std::to_string(frame.cursor->row + 1) + ";" + std::to_string(frame.cursor->column + 1) + "H";
            out += frame.cursor->shape == BlockCursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
            out += "\x1b[?25h";
        }
        m_session.Write(out);
    }

    void DrawTooSmall(const DisplaySurface& surface, std::string& out) {
        const BlockLayout base = BaseLayout(surface);
        const std::string message = "traxplot needs a terminal of at least " +
                                    std::to_string(LayoutColumns(surface, base)) + " x " +
                                    std::to_string(LayoutRows(base)) + " characters; this one is " +
                                    std::to_string(m_columns) + " x " + std::to_string(m_rows) +
                                    ". Enlarge it to go on.";
        out += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
        const auto width = static_cast<std::size_t>(std::max(m_columns, 1));
        for (std::size_t start = 0, row = 1; start < message.size(); start += width, ++row) {
            out += "\x1b[" + std::to_string(row) + ";1H" + message.substr(start, width);
        }
        m_rows_shown.clear();
    }

    TerminalSession& m_session;
    Program* m_program = nullptr;
    TerminalKeyDecoder m_decoder;
    std::vector<Keystroke> m_decoded;
    std::deque<Keystroke> m_keys;
    DrawingPace m_pace;
    Clock::time_point m_last_frame{};
    Clock::time_point m_last_service{};
    Clock::time_point m_pending_since{};
    std::uint64_t m_drawn_generation = ~std::uint64_t{0};
    std::vector<std::string> m_rows_shown;
    int m_columns = 0;
    int m_rows = 0;
    bool m_redraw_all = true;
};

}  // namespace

int RunTerminalFrontend() {
    std::string error;
    std::optional<TerminalSession> session = TerminalSession::Open(error);
    if (!session) {
        std::fprintf(stderr, "traxplot: %s\n", error.c_str());
        return 1;
    }
    TerminalHost host(*session);
    Program program(host);
    host.Attach(program);
    program.Surface().SetObserver(&host);
    try {
        program.Run();
    } catch (const ProgramEnd&) {
        // Ended from the host (a signal, a lost terminal): nothing of the program is left to do.
    }
    program.Surface().SetObserver(nullptr);
    const bool by_signal = session->TerminatingSignal() != 0;
    const std::string last_screen = host.LastScreen();
    session->Close();
    // Like the original, the program leaves its last screen behind.
    if (!by_signal) std::fputs(last_screen.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace traxplot
