// The web front-end: it turns the page's events into the application's calls and hands its frames
// to the page's canvas, composed by the shared frame presenter at one pixel per canvas pixel,
// which the browser scales (crisp, 4:3). The page's script (page/traxplot-page.js) queues key
// events and button presses and calls the page's tick from the browser's own loop: each tick
// takes the queued events, runs the planner for a slice of time (or until it needs a key that is
// not there, or the pace holds it back), shows the frame and returns to the browser. Beside the
// canvas the page shows the plan to scale, the Plan SVG's drawing in a panel of its own, fitted
// to the table and track width fields that stand for the command line's --table and --track-width.
#include "frontends/web/web_frontend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/application.hpp"
#include "app/beep_wave.hpp"
#include "app/key_script.hpp"
#include "flow/machine.hpp"
#include "frontends/common/cursor_blink.hpp"
#include "frontends/common/frame_presenter.hpp"
#include "frontends/common/picture_fit.hpp"
#include "frontends/web/web_keys.hpp"
#include "plan/plan.hpp"
#include "plan/plan_output.hpp"
#include "plan/plan_pdf.hpp"
#include "plan/plan_table.hpp"

// The page's side (extern "C", so at file scope). Each call goes to the page object that
// traxplot-page.js sets up.
EM_JS(int, PageTakeEvent, (char* buffer, int size), { return TraxplotPage.takeEvent(buffer, size); });
EM_JS(void, PageStart, (void* page), { TraxplotPage.start(page); });
EM_JS(void, PagePresent, (const std::uint8_t* rgba, int width, int height),
      { TraxplotPage.present(rgba, width, height); });
EM_JS(void, PagePlaceCanvas, (int width, int height), { TraxplotPage.placeCanvas(width, height); });
EM_JS(void, PageSetTitle, (const char* title, const char* speed),
      { TraxplotPage.setTitle(UTF8ToString(title), UTF8ToString(speed)); });
EM_JS(int, PageAudioRate, (), { return TraxplotPage.audioRate(); });
EM_JS(void, PageBeep, (const std::int16_t* samples, int count, int rate), { TraxplotPage.beep(samples, count, rate); });
EM_JS(void, PageToggleFullscreen, (), { TraxplotPage.toggleFullscreen(); });
EM_JS(void, PageDownloadPng, (const std::uint8_t* rgba, int width, int height, const char* name),
      { TraxplotPage.downloadPng(rgba, width, height, UTF8ToString(name)); });
EM_JS(void, PageShowEnded, (int state), { TraxplotPage.showEnded(state); });
EM_JS(void, PageShowPlan, (const char* closure, int started),
      { TraxplotPage.showPlan(UTF8ToString(closure), started != 0); });
EM_JS(void, PageShowPlanDrawing, (const char* svg, int size),
      { TraxplotPage.showPlanDrawing(new TextDecoder().decode(HEAPU8.slice(svg, svg + size))); });
EM_JS(void, PageShowFieldProblem, (int field, const char* problem),
      { TraxplotPage.showFieldProblem(field, UTF8ToString(problem)); });
EM_JS(void, PagePrintPages, (const char* html, int size),
      { TraxplotPage.printPages(new TextDecoder().decode(HEAPU8.slice(html, html + size))); });
EM_JS(void, PageDownloadText, (const char* text, int size, const char* name, const char* type),
      { TraxplotPage.downloadText(HEAPU8.slice(text, text + size), UTF8ToString(name), UTF8ToString(type)); });
EM_JS(int, PageStoredSessionSize, (), { return TraxplotPage.storedSession().length; });
EM_JS(void, PageCopyStoredSession, (char* buffer, int size),
      { HEAPU8.set(TraxplotPage.storedSession().subarray(0, size), buffer); });
EM_JS(int, PageStoreSession, (const char* text, int size, int replace), {
    return TraxplotPage.storeSession(new TextDecoder().decode(HEAPU8.subarray(text, text + size)), replace != 0) ? 1
                                                                                                                 : 0;
});
EM_JS(int, PageKeepRefusedSession, (), { return TraxplotPage.keepRefusedSession() ? 1 : 0; });
EM_JS(int, PageUploadSize, (), { return TraxplotPage.uploadSize(); });
EM_JS(void, PageTakeUpload, (char* buffer), { TraxplotPage.takeUpload(buffer); });
EM_JS(void, PageUploadName, (char* buffer, int size), { stringToUTF8(TraxplotPage.uploadName(), buffer, size); });
EM_JS(void, PageShowUndo, (int can_undo, int can_redo), { TraxplotPage.showUndo(can_undo != 0, can_redo != 0); });
EM_JS(void, PageSay, (const char* text), { TraxplotPage.say(UTF8ToString(text)); });
EM_JS(int, PageConfirm, (const char* question), { return TraxplotPage.confirm(UTF8ToString(question)) ? 1 : 0; });

namespace traxplot {
namespace {

// The kinds of event the page queues; the text after the kind is tab-separated, but for the
// table's and the track width's fields, whose text is taken whole.
enum class PageEvent { None = 0, Key = 1, Command = 2, Resize = 3, Table = 4, TrackWidth = 5 };

// The plan's panel is drawn at most this often while track is laid, and once more after the last
// change; a drawing that takes long (thousands of sections) waits four times as long as it took,
// so that the panel never takes more than a fifth of the page's time.
constexpr std::chrono::milliseconds PlanRedrawInterval{250};
constexpr int PlanCostFactor = 4;

using Clock = HostPlatform::Clock;

std::vector<std::string_view> SplitTabs(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = text.find('\t');
        fields.push_back(text.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        text.remove_prefix(tab + 1);
    }
}

int ToInt(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = std::min(value * 10 + (c - '0'), 1 << 20);
    }
    return value;
}

// The picture as the canvas takes it: RGBA bytes, row by row.
void ToRgba(const RgbImage& picture, std::vector<std::uint8_t>& rgba) {
    const std::vector<RgbColour>& pixels = picture.Pixels();
    rgba.resize(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgba[i * 4] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(pixels[i]);
        rgba[i * 4 + 3] = 0xff;
    }
}

// The table field's text as the plan's table: nothing for a blank field, and the command line's
// message in the field's words for a text that is no table.
std::optional<PlanTable> FieldTable(std::string_view text, std::string& problem) {
    problem.clear();
    if (text.find_first_not_of(" \t") == std::string_view::npos) return std::nullopt;
    std::optional<PlanTable> table = ParseTable(text, problem);
    constexpr std::string_view Option = "--table";
    if (!table && problem.starts_with(Option)) problem.replace(0, Option.size(), "The table");
    return table;
}

// The track width field's text as the fit's track width: nothing (the gauge's own) for a blank
// field; the command line's --track-width figure otherwise, blanks around it allowed.
std::optional<double> FieldTrackWidth(std::string_view text, std::string& problem) {
    problem.clear();
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view figure = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    std::optional<double> width = ParseTrackWidth(figure);
    if (!width) {
        problem = "The track width needs a width in inches from 0 to " + Short(MaxTrackWidthIn) + ", not '" +
                  std::string(figure) + "'";
    }
    return width;
}

// "traxplot-plan-20261223-131500": a download's name stem stamped like a screenshot's.
std::string StampedName(const char* stem) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    return std::string(stem) + stamp;
}

// The session kept in the page's local storage: appended key by key, replaced whole after an
// undo, a redo, the program's end or a session opened.
class PageStorage final : public SessionSink {
public:
    std::optional<std::string> Append(std::string_view text) override { return Store(text, false); }
    std::optional<std::string> Replace(std::string_view text) override { return Store(text, true); }
    // The stored text is one the page could not set aside: it is left as it is, and nothing of
    // this session is stored over it.
    void Hold(std::string reason) { m_held = std::move(reason); }

private:
    std::optional<std::string> Store(std::string_view text, bool replace) {
        if (m_held) return m_held;
        if (PageStoreSession(text.data(), static_cast<int>(text.size()), replace ? 1 : 0) != 0) return std::nullopt;
        return "the browser's storage is full or turned off";
    }
    std::optional<std::string> m_held;
};

// What a run of the page starts from: a checked key script (empty for a new session), and
// whether the storage must be given it (a file opened, a new session after the end).
struct SessionOpening {
    std::string text;
    PackedScript items;
    bool store = false;
    // The stored text could not be set aside: this session is not stored (why, for the title).
    std::optional<std::string> not_stored;
};

// The session the browser kept. A stored text that is no key script (changed by hand, or by an
// older page) is set aside under a name of its own, never lost, and a new session begins.
SessionOpening StoredSession() {
    const int size = PageStoredSessionSize();
    SessionOpening opening;
    if (size <= 0) return opening;
    std::string text(static_cast<std::size_t>(size), '\0');
    PageCopyStoredSession(text.data(), size);
    std::variant<PackedScript, ScriptError> parsed =
        text.size() > MaxKeyScriptBytes
            ? std::variant<PackedScript, ScriptError>(ScriptError{1, 1, "longer than a key script may be"})
            : ParsePackedKeyScript(text);
    if (const ScriptError* error = std::get_if<ScriptError>(&parsed)) {
        // Said as it is: set aside only when the storage took it under the other name.
        if (PageKeepRefusedSession() != 0) {
            const std::string message = "The session kept in this browser is no key script (" + error->Describe() +
                                        "): it is set aside as traxplot-session-refused, and a new session begins.";
            PageSay(message.c_str());
            opening.store = true;
        } else {
            const std::string message =
                "The session kept in this browser is no key script (" + error->Describe() +
                "), and the storage could not set it aside: it stays stored as it was, and the new session is "
                "not kept (Download session keeps it).";
            PageSay(message.c_str());
            opening.not_stored = "the stored session is no key script and could not be set aside";
        }
        return opening;
    }
    opening.text = std::move(text);
    opening.items = std::move(std::get<PackedScript>(parsed));
    return opening;
}

// The sessions that Open session replaced, while the page is open: undo past the first undo point
// of an opened session goes back to the one before it, and redo forward again while nothing new
// was typed. A reload forgets them, as it forgets redo.
struct OpenedSessions {
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// A session text this page kept earlier, to run again. It is a session's own text, so it parses;
// were it ever not to, a new session begins rather than a log that does not match its text.
SessionOpening KeptSession(std::string text) {
    SessionOpening opening;
    opening.store = true;
    std::variant<PackedScript, ScriptError> parsed = ParsePackedKeyScript(text);
    if (PackedScript* items = std::get_if<PackedScript>(&parsed)) {
        opening.items = std::move(*items);
        opening.text = std::move(text);
    }
    return opening;
}

// How long a tick runs the planner before it gives the browser its turn: well inside a frame.
constexpr std::chrono::milliseconds TickSlice{10};

// What a tick asks of the page: the next tick in so many milliseconds (0: as soon as the browser
// has had its turn; negative: at the next event only).
constexpr double TickAtNextEvent = -1.0;

// One session of the planner in the page, from its opening until the planner ends and a key
// starts another, or another session is opened.
class WebHost final : public HostPlatform {
public:
    WebHost(const SessionOpening& opening, OpenedSessions& opened, PlanOptions& plan_options)
        : m_app(*this, Setup(opening, plan_options, m_storage)), m_opened(opened), m_plan_options(plan_options),
          m_start_text(opening.text), m_start_items(opening.items.size()) {
        m_blink.Restart(Clock::now());
        if (opening.not_stored) m_storage.Hold(*opening.not_stored);
    }
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;
    ~WebHost() override = default;

    // One tick: the page's events, then the planner over the session (replayed unpaced first, a
    // slice of it a tick) until it needs a key that is not there, the pace holds it back or the
    // slice is over, then the frame. When the planner ends, its last screen stays, without the
    // cursor, and the page says so until a key starts a new session. Returns when the next tick
    // is wanted, or nothing once this session is over (Next() says what follows it).
    std::optional<double> Tick() {
        WaitForEvents(Clock::duration::zero());
        if (m_opening) {
            if (!m_ended) m_app.Loop().RequestStop();
            if (m_ended) return std::nullopt;
        }
        if (m_ended) {
            // The planner's last plan stays beside its last screen, fitted to a table set since.
            if (m_plan_forced) ShowPlan();
            if (m_app.Keys().Empty()) return TickAtNextEvent;
            PageShowEnded(-1);
            m_opening = SessionOpening{};
            m_opening->store = true;
            return std::nullopt;
        }
        const Clock::time_point now = Clock::now();
        const PumpResult result = m_app.Pump(now + TickSlice);
        switch (result.state) {
            case PumpState::Ended:
            case PumpState::Stopped:
                if (m_opening) return std::nullopt;
                // The key that starts again belongs to no session.
                m_app.Keys().SetListener(nullptr);
                m_ended = true;
                // The plan as the planner left it, even within the panel's interval.
                m_plan_forced = true;
                Show(CursorPhase::Off);
                PageShowEnded(result.state == PumpState::Ended ? 1 : 0);
                return TickAtNextEvent;
            case PumpState::NeedsKey: break;
            case PumpState::Waiting: {
                Present();
                const Clock::time_point after = Clock::now();
                Clock::duration wait = result.due - after;
                if (const std::optional<Clock::duration> plan = PlanDue(after)) wait = std::min(wait, *plan);
                return std::max(0.0, std::chrono::duration<double, std::milli>(wait).count());
            }
            case PumpState::Sliced: Present(); return 0.0;
        }
        Present();
        const Clock::time_point after = Clock::now();
        const std::optional<Clock::duration> wake = WakeWithin(after);
        if (!wake) return TickAtNextEvent;
        return std::max(0.0, std::chrono::duration<double, std::milli>(*wake).count());
    }

    // What the page runs once this session is over.
    SessionOpening Next() { return m_opening ? std::move(*m_opening) : SessionOpening{}; }

    void Present() override {
        if (m_ended || m_app.Replaying() || m_app.FinishingReplayedDemo()) return;
        Show(CursorShown() ? m_blink.PhaseAt(Clock::now()) : CursorPhase::Off);
    }

    // Nothing waits in the page: the events the browser queued since the last look are taken, and
    // the waiting is the browser's, between ticks.
    void WaitForEvents(std::optional<Clock::duration> /*timeout*/) override {
        TakeEvents();
        m_app.Loop().NoteEvents(Clock::now());
        m_app.FinishingReplayedDemo();
    }

    std::optional<Clock::duration> WakeWithin(Clock::time_point now) const override {
        std::optional<Clock::duration> wake = PlanDue(now);
        if (!CursorShown()) return wake;
        const Clock::duration blink = m_blink.NextChange(now) - now;
        return std::min(wake.value_or(blink), blink);
    }

    void Beep() override {
        // Browsers give sound only after the user touched the page; until then a beep is silent.
        const int rate = PageAudioRate();
        if (rate <= 0) return;
        const std::vector<std::int16_t> wave = BeepWave(rate);
        PageBeep(wave.data(), static_cast<int>(wave.size()), rate);
    }

    // Typing shows the cursor at once; the blink starts again from there.
    void KeyTaken() override { m_blink.Restart(Clock::now()); }

private:
    // The storage is given the opened session before the application resumes it.
    static ApplicationSetup Setup(const SessionOpening& opening, const PlanOptions& plan_options,
                                  PageStorage& storage) {
        if (opening.store) storage.Replace(opening.text);
        ApplicationSetup setup;
        setup.plan_options = plan_options;
        setup.sink = &storage;
        setup.resume_text = opening.text;
        setup.resume_items = opening.items;
        return setup;
    }

    const Machine& Planner() const { return m_app.Planner(); }

    bool CursorShown() const { return !m_ended && Planner().Surface().GetEditCursor() != EditCursor::Hidden; }

    // Hands the canvas a new picture when the screen or the cursor's phase changed.
    void Show(CursorPhase phase) {
        // The closure is beside the canvas, not in the title; the speed also on its button.
        const std::string title = m_app.Title(TitleClosure::Left, Clock::now());
        if (title != m_title) {
            m_title = title;
            PageSetTitle(m_title.c_str(), std::string(SpeedName(m_app.Speed())).c_str());
        }
        // A fresh program (after an undo, a redo, a session opened) is shown anew, plan and all.
        const bool again = m_app.ProgramsMade() != m_programs_shown;
        m_programs_shown = m_app.ProgramsMade();
        if (again) m_plan_forced = true;
        if (const std::optional<Clock::duration> due = PlanDue(Clock::now()); due && *due <= Clock::duration::zero()) {
            ShowPlan();
        }
        ShowUndo();
        const std::optional<ChangedRows> changed = m_frames.Compose(Planner().Surface(), phase, again || m_again);
        if (!changed) return;
        m_again = false;
        m_app.Loop().NoteFrame(Clock::now());
        const RgbImage& picture = m_frames.Picture();
        ToRgba(picture, m_rgba);
        PagePresent(m_rgba.data(), picture.Width(), picture.Height());
    }

    bool AtSetup() const { return Planner().Surface().Mode() == 0; }

    // How long until the plan beside the canvas is to be shown again: nothing while it is as
    // shown; zero when due now (at once after a fresh program, a table or the planner's end; the
    // first change after a quiet spell too; then at most every PlanRedrawInterval, or four times
    // what the last drawing took).
    std::optional<Clock::duration> PlanDue(Clock::time_point now) const {
        if (m_plan_forced) return Clock::duration::zero();
        const bool stale = m_app.Plan().Changes() != m_plan_changes_shown || AtSetup() != m_plan_at_setup;
        if (!stale) return std::nullopt;
        if (now < m_plan_shown_at) return Clock::duration::zero();
        const Clock::duration interval = std::max<Clock::duration>(PlanRedrawInterval, m_plan_cost * PlanCostFactor);
        return std::max<Clock::duration>(m_plan_shown_at + interval - now, Clock::duration::zero());
    }

    // The summary beside the canvas and the plan's drawing in its panel, from one snapshot (its
    // joints are the costly part of either). None on the setup screen (after the demo, or a
    // layout quit), where no layout is being laid, nor before the first layout.
    void ShowPlan() {
        const PlanWatch& watch = m_app.Plan();
        const bool at_setup = AtSetup();
        const Clock::time_point start = Clock::now();
        m_plan_forced = false;
        m_plan_changes_shown = watch.Changes();
        m_plan_at_setup = at_setup;
        const Plan plan = at_setup ? Plan{} : watch.Recorder().CurrentPlan();
        PageShowPlan(StatusText(plan).c_str(), watch.Started() ? 1 : 0);
        const std::string drawing = plan.started ? PlanPanelSvg(plan) : std::string();
        PageShowPlanDrawing(drawing.data(), static_cast<int>(drawing.size()));
        m_plan_shown_at = Clock::now();
        m_plan_cost = m_plan_shown_at > start ? m_plan_shown_at - start : Clock::duration::zero();
    }

    // A field's text (the table, the track width): the plan is fitted to it at once, and the
    // field told what is wrong with it; a text that is none fits the plan as an empty field does.
    void SetPlanField(PageEvent field, std::string_view text) {
        std::string problem;
        if (field == PageEvent::Table)
            m_plan_options.table = FieldTable(text, problem);
        else
            m_plan_options.track_width_in = FieldTrackWidth(text, problem);
        m_app.SetPlanOptions(m_plan_options);
        PageShowFieldProblem(static_cast<int>(field), problem.c_str());
        m_plan_forced = true;
    }

    // The undo and redo buttons offer what the session can do now (nothing during the demo).
    void ShowUndo() {
        const bool can_undo = !m_ended && (m_app.CanUndo() || (!Demo() && !m_opened.before.empty()));
        // Redo to a session opened after this one: offered while this one is as long as it began
        // (a count, cheap for every frame); Step compares the text itself before it goes.
        const bool can_redo =
            !m_ended &&
            (m_app.CanRedo() || (!Demo() && !m_opened.after.empty() && m_app.Log().Items().size() == m_start_items));
        const int state = (can_undo ? 1 : 0) | (can_redo ? 2 : 0);
        if (state == m_undo_state) return;
        m_undo_state = state;
        PageShowUndo(can_undo ? 1 : 0, can_redo ? 1 : 0);
    }

    void TakeEvents() {
        std::vector<char> buffer(256);
        // After an undo, a redo or a session opened, the events that follow are the next run's.
        while (!m_app.Loop().Stopping()) {
            const int taken = PageTakeEvent(buffer.data(), static_cast<int>(buffer.size()));
            // An event longer than the buffer (a long text in the table field) stays queued and
            // says how much room it needs: never cut short.
            if (taken < 0) {
                const auto needed = static_cast<std::size_t>(-static_cast<std::int64_t>(taken));
                if (needed <= buffer.size()) return;
                buffer.resize(needed);
                continue;
            }
            const auto kind = static_cast<PageEvent>(taken);
            if (kind == PageEvent::None) return;
            Handle(kind, std::string_view(buffer.data()));
        }
    }

    void Handle(PageEvent kind, std::string_view text) {
        if (kind == PageEvent::Table || kind == PageEvent::TrackWidth) {
            SetPlanField(kind, text);
            return;
        }
        const std::vector<std::string_view> fields = SplitTabs(text);
        switch (kind) {
            case PageEvent::Key: {
                if (fields.size() < 3) return;
                const std::string_view mods = fields[2];
                const BrowserKeyMeaning meaning = MeaningOfBrowserKey(BrowserKeyEvent{
                    fields[0], fields[1], mods.find('c') != std::string_view::npos,
                    mods.find('a') != std::string_view::npos, mods.find('m') != std::string_view::npos});
                for (const Keystroke& key : meaning.keystrokes) m_app.Keys().Push(key);
                // A held key repeats its keystroke, never the front-end's command or an undo.
                if (mods.find('r') != std::string_view::npos) break;
                if (meaning.command) Run(*meaning.command);
                if (meaning.session) Step(*meaning.session);
                break;
            }
            case PageEvent::Command:
                if (fields.empty()) return;
                if (fields[0] == "fast-forward") Run(FrontendCommand::NextPace);
                if (fields[0] == "screenshot") Run(FrontendCommand::SaveScreenshot);
                if (fields[0] == "plan-svg")
                    DownloadText(PlanSvg(m_app.Plan().Recorder().CurrentPlan()), "traxplot-plan", "svg",
                                 "image/svg+xml");
                if (fields[0] == "plan-json")
                    DownloadText(PlanJson(m_app.Plan().Recorder().CurrentPlan()), "traxplot-plan", "json",
                                 "application/json");
                if (fields[0] == "plan-print") {
                    // The PDF's tiles through the browser's print, one a page.
                    const std::string html = PlanPrintHtml(m_app.Plan().Recorder().CurrentPlan(), Paper::Letter);
                    PagePrintPages(html.data(), static_cast<int>(html.size()));
                }
                if (fields[0] == "undo") Step(SessionCommand::Undo);
                if (fields[0] == "redo") Step(SessionCommand::Redo);
                if (fields[0] == "download-session")
                    DownloadText(m_app.Log().Text(), "traxplot-session", "keys", "text/plain");
                if (fields[0] == "open-session") OpenSession();
                break;
            case PageEvent::Resize: {
                if (fields.size() < 2) return;
                // The canvas's size on the page, in device pixels, for the room the page gives it.
                m_place = FitPicture(ToInt(fields[0]), ToInt(fields[1]));
                PagePlaceCanvas(m_place.width, m_place.height);
                break;
            }
            case PageEvent::Table:
            case PageEvent::TrackWidth:
            case PageEvent::None: break;
        }
    }

    bool Demo() const { return Planner().Command().CommandSource == CommandSourceKind::Demo; }

    // Undo and redo as in the window: refused with a beep when there is nothing to do, during the
    // demo, or once the planner has ended. Past the session's own first undo point, undo goes back
    // to the session that Open session replaced; past its own redo, redo goes forward to the one
    // opened after it.
    void Step(SessionCommand command) {
        if (m_ended) {
            Beep();
            return;
        }
        const bool own = command == SessionCommand::Undo ? m_app.CanUndo() : m_app.CanRedo();
        if (own || Demo() || m_app.Replaying()) {
            // The whole session before a run of undos, for a redo that comes back to it from the
            // session before: the session's own redo tail goes with this session's program.
            if (command == SessionCommand::Undo && m_app.Log().RedoDepth() == 0) m_before_undos = m_app.Log().Text();
            if (command == SessionCommand::Undo) {
                m_app.Undo();
            } else {
                m_app.Redo();
            }
            return;
        }
        if (command == SessionCommand::Undo && !m_opened.before.empty()) {
            m_opened.after.push_back(m_app.Log().RedoDepth() > 0 ? m_before_undos : m_app.Log().Text());
            SwitchTo(m_opened.before);
            return;
        }
        if (command == SessionCommand::Redo && !m_opened.after.empty()) {
            // Typed into since it was brought back: what was opened after it is gone, as redo is.
            if (m_app.Log().Text() != m_start_text) {
                m_opened.after.clear();
            } else {
                m_opened.before.push_back(m_app.Log().Text());
                SwitchTo(m_opened.after);
                return;
            }
        }
        Beep();
    }

    // The running program stops; the session taken from the back of `from` runs next.
    void SwitchTo(std::vector<std::string>& from) {
        m_opening = KeptSession(std::move(from.back()));
        from.pop_back();
        m_app.Loop().RequestStop();
    }

    // A key script chosen with Open session: checked whole first; a file that is no key script
    // leaves the session as it was and the page says why. A good one ends the running program
    // and becomes the session, played unpaced as if typed.
    void OpenSession() {
        const int size = PageUploadSize();
        if (size < 0) return;
        char name_buffer[256] = {};
        PageUploadName(name_buffer, sizeof name_buffer);
        const std::string name = name_buffer[0] != '\0' ? name_buffer : "The file";
        if (static_cast<std::size_t>(size) > MaxKeyScriptBytes) {
            PageTakeUpload(nullptr);
            const std::string message =
                name + " is longer than a key script may be (16 MiB); the session goes on as it was.";
            PageSay(message.c_str());
            return;
        }
        std::string text(static_cast<std::size_t>(size), '\0');
        PageTakeUpload(text.data());
        std::variant<PackedScript, ScriptError> parsed = ParsePackedKeyScript(text);
        if (const ScriptError* error = std::get_if<ScriptError>(&parsed)) {
            const std::string message =
                name + " is no key script (" + error->Describe() + "); the session goes on as it was.";
            PageSay(message.c_str());
            return;
        }
        // A session with track is replaced only when the user says so; undo brings it back.
        if (m_app.Plan().AnyTrack()) {
            const std::string question = "Open " + name +
                                         " in place of this session? Its track goes from the page; Undo brings "
                                         "it back.";
            if (PageConfirm(question.c_str()) == 0) {
                const std::string message = name + " was not opened; the session goes on as it was.";
                PageSay(message.c_str());
                return;
            }
        }
        PageSay("");
        const std::string replaced = m_app.Log().Text();
        if (!replaced.empty()) m_opened.before.push_back(replaced);
        m_opened.after.clear();
        m_opening = SessionOpening{std::move(text), std::move(std::get<PackedScript>(parsed)), true, std::nullopt};
        if (!m_ended) m_app.Loop().RequestStop();
    }

    void Run(FrontendCommand command) {
        switch (command) {
            case FrontendCommand::ToggleFullscreen: PageToggleFullscreen(); break;
            case FrontendCommand::NextPace:
                m_app.NextPace(Clock::now());
                Present();
                break;
            case FrontendCommand::SaveScreenshot: SaveScreenshot(); break;
            // The window's other commands (its files) have buttons of the page instead.
            default: break;
        }
    }

    // The picture as the page shows it, 4:3 at the canvas's size on the page, under the window's
    // name for a screenshot; a browser numbers a second one of the same second.
    void SaveScreenshot() {
        const RgbImage picture = PictureAsShown(ScreenPicture(Planner().Surface()), m_place);
        ToRgba(picture, m_shot_rgba);
        const std::string name = Application::ScreenshotNameNow();
        PageDownloadPng(m_shot_rgba.data(), picture.Width(), picture.Height(), name.c_str());
    }

    // A text download named like the screenshot: traxplot-plan-YYYYMMDD-HHMMSS.svg.
    static void DownloadText(const std::string& text, const char* stem, const char* extension, const char* type) {
        const std::string name = StampedName(stem) + "." + extension;
        PageDownloadText(text.data(), static_cast<int>(text.size()), name.c_str(), type);
    }

    PageStorage m_storage;
    Application m_app;
    std::optional<SessionOpening> m_opening;
    OpenedSessions& m_opened;
    // The page's table, which outlives this session's program.
    PlanOptions& m_plan_options;
    // What this session began from, to tell whether it was typed into since.
    std::string m_start_text;
    std::size_t m_start_items = 0;
    std::string m_before_undos;
    bool m_ended = false;
    bool m_plan_at_setup = false;
    FramePresenter m_frames;
    CursorBlink m_blink;
    std::vector<std::uint8_t> m_rgba;
    std::vector<std::uint8_t> m_shot_rgba;
    std::string m_title;
    bool m_again = true;
    std::uint64_t m_programs_shown = 0;
    std::uint64_t m_plan_changes_shown = ~std::uint64_t{0};
    bool m_plan_forced = true;
    Clock::time_point m_plan_shown_at{};
    // What the last drawing of the plan took (the page's parse of it included).
    Clock::duration m_plan_cost{};
    PictureRect m_place;
    int m_undo_state = -1;
};

// The page's whole state: the session running now, the sessions Open session replaced, and the
// table the plan is fitted to.
class WebPage {
public:
    WebPage() : m_host(std::make_unique<WebHost>(StoredSession(), m_opened, m_plan_options)) {}

    double Tick() {
        if (const std::optional<double> next = m_host->Tick()) return *next;
        // The old session's program and storage are gone before the next one starts.
        SessionOpening opening = m_host->Next();
        m_host.reset();
        m_host = std::make_unique<WebHost>(opening, m_opened, m_plan_options);
        return 0.0;
    }

private:
    OpenedSessions m_opened;
    // The table field's table, for every session the page runs.
    PlanOptions m_plan_options;
    std::unique_ptr<WebHost> m_host;
};

}  // namespace

int RunWebFrontend() {
    // The page lives as long as the browser shows it: main returns, and the page's ticks go on.
    PageStart(new WebPage());
    return 0;
}

}  // namespace traxplot

// The page's tick, called from the browser's loop with the page PageStart gave it. Returns when
// the next tick is wanted, in milliseconds (0: after the browser's turn; negative: at an event).
extern "C" EMSCRIPTEN_KEEPALIVE double TraxplotTick(void* page) {
    return static_cast<traxplot::WebPage*>(page)->Tick();
}
