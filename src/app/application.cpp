// The application over the session runner: speeds, undo with its beep, notices and the title's
// text. Its saves (F2, F12) are in application_saves.cpp, which the web build leaves out: a page
// downloads its files instead.
#include "app/application.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "app/host_names.hpp"

namespace traxplot {

// Unpaced breaks out to the last return, which closes the cycle at Screen; a value outside the
// enum would end there too.
PaceSpeed NextSpeed(PaceSpeed speed) {
    switch (speed) {
        case PaceSpeed::Screen: return PaceSpeed::Fourfold;
        case PaceSpeed::Fourfold: return PaceSpeed::Unpaced;
        case PaceSpeed::Unpaced: break;
    }
    return PaceSpeed::Screen;
}

std::string_view SpeedName(PaceSpeed speed) {
    switch (speed) {
        case PaceSpeed::Screen: break;
        case PaceSpeed::Fourfold: return "4x speed";
        case PaceSpeed::Unpaced: return "unpaced";
    }
    return {};
}

// A new layout leaves m_any_track alone, so once a section has been laid the flag survives later
// layouts of the same program.
void PlanWatch::LayoutStarted(const LayoutGauge& gauge) {
    m_recorder.LayoutStarted(gauge);
    m_started = true;
    ++m_changes;
}

void PlanWatch::TrackEndPlaced(const TrackEndRecord& end) {
    m_recorder.TrackEndPlaced(end);
    ++m_changes;
}

void PlanWatch::SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from, const TrackEndRecord& to) {
    m_recorder.SectionDone(kind, action, from, to);
    m_any_track = true;
    ++m_changes;
}

// The saved script goes into the session before the runner is built over it. The callback captures
// this, so the object has to stay at one address; the deleted copy operations see to that.
Application::Application(HostPlatform& platform, ApplicationSetup setup)
    : m_platform(platform), m_loop(platform, setup.timing), m_session(setup.sink),
      m_save_folder(std::move(setup.save_folder)), m_echo(setup.echo), m_plan_options(setup.plan_options) {
    if (!setup.resume_items.empty() || !setup.resume_text.empty()) {
        m_session.Resume(setup.resume_text, setup.resume_items);
    }
    m_runner = std::make_unique<SessionRunner>(m_loop, m_session, [this](Machine& /*program*/) { Prepare(); });
    m_runner->SetKeptBeside(&m_kept_plan);
    m_runner->SetLayoutObserver(&m_plan);
    m_plan.SetOptions(m_plan_options);
}

Application::~Application() = default;

bool Application::Run() { return m_runner->Run(); }

// Every fresh program records its plan anew (the replay lays the same track again).
void Application::Prepare() {
    // This also sets the change count back to zero. SummaryStale therefore compares
    // m_programs_made as well: a new program that reaches the same count as the last one is still
    // told apart.
    m_plan = PlanWatch{};
    m_plan.SetOptions(m_plan_options);
    ++m_programs_made;
    m_live_seen = false;
}

namespace {
struct SavedWatch final : KeptBeside::Saved {
    explicit SavedWatch(const PlanWatch& plan) : watch(plan) {}
    std::size_t Bytes() const override { return sizeof(SavedWatch) + watch.Recorder().Bytes(); }
    PlanWatch watch;
};
}  // namespace

std::unique_ptr<KeptBeside::Saved> Application::KeptWatch::Save() const {
    return std::make_unique<SavedWatch>(m_watch);
}

void Application::KeptWatch::Restore(const Saved& saved) {
    // Counted as a change, so that a host showing the plan shows it again.
    const std::uint64_t changes = m_watch.Changes();
    // The cast holds only for an object that Save of this class made.
    m_watch = static_cast<const SavedWatch&>(saved).watch;
    // The checkpoint may predate a table changed since.
    m_watch.SetOptions(m_options);
    // With 40 changes counted and a checkpoint taken at 12, the count becomes 41, not 12, so it
    // can't land on a number a host has already shown.
    m_watch.NoteChange(changes + 1);
}

// The options are kept here as well as in the plan, because Prepare and KeptWatch::Restore fit
// later plans from m_plan_options.
void Application::SetPlanOptions(const PlanOptions& options) {
    m_plan_options = options;
    m_plan.SetOptions(options);
    // Counted as a change, so that a host showing the plan shows it again.
    m_plan.NoteChange(m_plan.Changes() + 1);
}

bool Application::Undo() {
    if (m_runner->Undo() == SessionStep::Refused) {
        m_platform.Beep();
        return false;
    }
    // Set here and not left to Prepare, since a run that goes back to a checkpoint needs the new
    // number and the fresh look at the demo too.
    ++m_programs_made;
    m_live_seen = false;
    return true;
}

bool Application::Redo() {
    if (m_runner->Redo() == SessionStep::Refused) {
        m_platform.Beep();
        return false;
    }
    ++m_programs_made;
    m_live_seen = false;
    return true;
}

bool Application::CanUndo() const {
    if (Replaying() || Planner().Command().CommandSource == CommandSourceKind::Demo) return false;
    const std::vector<std::size_t>& points = m_session.UndoPoints();
    // Needs the points in ascending order, and is true when at least one lies strictly before the
    // consumed count. With points 3 and 7, a count of 5 gives true and a count of 3 gives false;
    // with no points, begin equals end and the answer is false.
    return std::lower_bound(points.begin(), points.end(), m_session.Consumed()) != points.begin();
}

bool Application::CanRedo() const {
    if (Replaying() || Planner().Command().CommandSource == CommandSourceKind::Demo) return false;
    return m_session.RedoDepth() > 0;
}

// Only the first look after a replay can start the unpaced finish. m_live_seen then stays set, so
// a demo begun later by a live key plays at the chosen speed.
bool Application::FinishingReplayedDemo() {
    if (Replaying()) return false;
    const bool demo = Planner().Command().CommandSource == CommandSourceKind::Demo;
    if (!m_live_seen) {
        m_live_seen = true;
        if (demo && !m_finishing_demo) {
            m_finishing_demo = true;
            ApplySpeed(Clock::now());
        }
    }
    if (m_finishing_demo && !demo) {
        m_finishing_demo = false;
        ApplySpeed(Clock::now());
        // Shown anew from here on.
        ++m_programs_made;
    }
    return m_finishing_demo;
}

// While a replayed demo finishes, the new speed is only remembered; the pace stays off until the
// demo is over.
void Application::NextPace(Clock::time_point now) {
    m_speed = NextSpeed(m_speed);
    ApplySpeed(now);
}

void Application::ApplySpeed(Clock::time_point now) {
    DrawingPace& pace = m_loop.Pace();
    pace.SetEnabled(m_speed != PaceSpeed::Unpaced && !m_finishing_demo);
    pace.SetSpeedup(m_speed == PaceSpeed::Fourfold ? 4 : 1);
    // The time owed at the old speed is not paid at the new one.
    pace.Reset(now);
}

std::string Application::ScreenshotNameNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ScreenshotName(local, 1);
}

// A second notice replaces the first and starts the full time again.
void Application::Notify(std::string text, Clock::time_point now) {
    m_notice = std::move(text);
    m_notice_until = now + NoticeTime;
    if (m_echo == NoticeEcho::AlsoToStandardError) std::fprintf(stderr, "traxplot: %s\n", m_notice.c_str());
}

// The view points into m_notice, so it must be used or copied before the next Notify.
std::optional<std::string_view> Application::Notice(Clock::time_point now) const {
    if (now >= m_notice_until || m_notice.empty()) return std::nullopt;
    return std::string_view(m_notice);
}

// Empty means nothing is due. With 3 s left on a notice and a stale summary shown 100 ms ago, the
// answer is the smaller wait, 150 ms. An overdue summary asks for 1 ms, never zero or a negative
// time.
std::optional<Application::Clock::duration> Application::WakeWithin(Clock::time_point now) const {
    std::optional<Clock::duration> wake;
    if (Notice(now)) wake = m_notice_until - now;
    if (SummaryStale()) {
        const Clock::duration due =
            std::max<Clock::duration>(m_shown.at + SummaryInterval - now, std::chrono::milliseconds(1));
        wake = std::min(wake.value_or(due), due);
    }
    return wake;
}

// Only once a host has shown the summary does a change leave it stale: a host that never shows it
// is never woken for it.
bool Application::SummaryStale() const {
    return m_shown.made && (m_shown.programs != m_programs_made || m_shown.changes != m_plan.Changes() ||
                            m_shown.text_mode != (Planner().Surface().Mode() == 0));
}

std::string Application::ShownClosure(Clock::time_point now) const {
    // A stale text is still returned until the interval has passed, even for a new program. A
    // `now` earlier than the stored time counts as due, or the text could stand too long.
    if (!m_shown.made || (SummaryStale() && (now - m_shown.at >= SummaryInterval || now < m_shown.at))) {
        m_shown =
            ShownSummary{Closure(), m_programs_made, m_plan.Changes(), Planner().Surface().Mode() == 0, now, true};
    }
    return m_shown.text;
}

std::string Application::Closure() const {
    if (Planner().Surface().Mode() == 0) return {};
    return m_plan.Recorder().Summary();
}

// With Left, ShownClosure is not called, so a title alone neither works out the summary nor makes
// WakeWithin ask for a wake on its account.
std::string Application::Title(TitleClosure closure, Clock::time_point now) const {
    std::string title =
        HostTitle(Planner(), closure == TitleClosure::Shown ? ShownClosure(now) : std::string(), SpeedName(m_speed));
    if (const std::optional<std::string_view> notice = Notice(now)) title += " - " + std::string(*notice);
    if (m_session.Problem()) title += " - session not saved: " + *m_session.Problem();
    return title;
}

std::string Application::StatusLine(Clock::time_point now) const {
    std::string status;
    // Empty parts are skipped before the separator is added, so at fourfold speed with no closure,
    // notice or problem the line is just "4x speed".
    auto add = [&status](std::string_view part) {
        if (part.empty()) return;
        if (!status.empty()) status += " - ";
        status += part;
    };
    add(ShownClosure(now));
    add(SpeedName(m_speed));
    if (const std::optional<std::string_view> notice = Notice(now)) add(*notice);
    if (m_session.Problem()) add("session not saved: " + *m_session.Problem());
    return status;
}

}  // namespace traxplot
