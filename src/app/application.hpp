#pragma once
// The application every interactive host talks to: it owns the host loop, the session and the
// runner over it, the plan recorder, the speeds of F10, the saves of F2 and F12 with the notices
// that say where they went, and the text of the title and the status line. A host only
// translates: it turns its events into these calls and shows the frames and the text it is given.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/host_loop.hpp"
#include "app/key_script.hpp"
#include "app/save_folder.hpp"
#include "app/session.hpp"
#include "app/session_runner.hpp"
#include "plan/plan.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot {

// The speeds F10 steps through, in order, and back to the first.
enum class PaceSpeed {
    Screen,    // the screen's own pace
    Fourfold,  // four times that
    Unpaced,   // as fast as the machine goes
};

PaceSpeed NextSpeed(PaceSpeed speed);
// What the title, the status line and the page call a speed: nothing for the screen's pace.
std::string_view SpeedName(PaceSpeed speed);

// Whether notices are also written to standard error (a window started from a desktop has no
// standard error anyone reads, so its title says them too; a terminal host draws over it).
enum class NoticeEcho { ShownOnly, AlsoToStandardError };

// Where the closure goes in the title: there, or beside the picture (the page).
enum class TitleClosure { Shown, Left };

struct ApplicationSetup {
    HostTiming timing;
    // Where the session is kept (null: in memory only), and the key script it goes on from.
    SessionSink* sink = nullptr;
    std::string resume_text;
    PackedScript resume_items;
    SaveFolder save_folder;
    NoticeEcho echo = NoticeEcho::ShownOnly;
    // The table the plan is to fit and the track's width (--table, --track-width).
    PlanOptions plan_options;
};

// The plan as the track commands build it, counting its changes so that a host showing it
// beside the picture knows when to show it again.
class PlanWatch final : public LayoutObserver {
public:
    void LayoutStarted(const LayoutGauge& gauge) override;
    void TrackEndPlaced(const TrackEndRecord& end) override;
    void SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from, const TrackEndRecord& to) override;

    const PlanRecorder& Recorder() const { return m_recorder; }
    void SetOptions(const PlanOptions& options) { m_recorder.SetOptions(options); }
    bool Started() const { return m_started; }
    // Whether the program laid any track, in any layout of the session so far.
    bool AnyTrack() const { return m_any_track; }
    std::uint64_t Changes() const { return m_changes; }
    // Gone back to a checkpoint: the count goes on from `changes`, so that it still grows.
    void NoteChange(std::uint64_t changes) { m_changes = changes; }

private:
    PlanRecorder m_recorder;
    bool m_started = false;
    bool m_any_track = false;
    std::uint64_t m_changes = 0;
};

class Application {
public:
    using Clock = HostLoop::Clock;
    // How long a notice stays in the title or the status line.
    static constexpr std::chrono::seconds NoticeTime{4};

    Application(HostPlatform& platform, ApplicationSetup setup);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Where the host puts the keys it receives, and the loop it reports its frames and events to.
    HostLoop& Loop() { return m_loop; }
    KeyQueue& Keys() { return m_loop.Keys(); }
    // Runs programs over the session until one ends by itself (true) or the host ends it (false),
    // waiting through the host's loop between pumps.
    bool Run();
    // One tick of a host whose loop is its own (the page): the programs run until one needs a key
    // that is not there, the pace holds it back, `until` has passed or the run is over (Ended,
    // Stopped). Nothing waits here. Run is a loop over the same pump.
    PumpResult Pump(Clock::time_point until) { return m_runner->Pump(until); }

    const Machine& Planner() const { return m_runner->Planner(); }
    // True while the program still replays the session (nothing of it is shown then).
    bool Replaying() const { return m_runner->Replaying(); }
    // Counts the runs begun (a fresh program, or one gone back to a checkpoint by undo or redo): a
    // host that keeps a picture of its own shows the next one anew.
    std::uint64_t ProgramsMade() const { return m_programs_made; }
    const Session& Log() const { return m_session; }
    const PlanWatch& Plan() const { return m_plan; }
    // Another table or track width while the program runs (the page's table field): the plan's
    // next snapshot fits them, and so does every program after it; the layout is untouched.
    void SetPlanOptions(const PlanOptions& options);

    // Ctrl+Z and Ctrl+Y: true when there is something to do, and the run then stops at its next
    // answer and goes on from the log as it then stands (the host's keys after it are the next
    // run's); false, with a beep, when there is nothing to do or the demo plays.
    bool Undo();
    bool Redo();
    // What undo and redo can do now, for a host's buttons.
    bool CanUndo() const;
    bool CanRedo() const;

    // A replay that runs out inside the demo (a reload during it or after it ended, or a redo that
    // reached it) would play the rest of it paced, as if it were new. A host that wants it gone
    // asks this at every look for events and every frame of the live program: the demo then
    // finishes unpaced (and the host shows none of it), so the screen stands where the demo left
    // it. True while that demo runs on.
    bool FinishingReplayedDemo();

    // F10: the next speed.
    void NextPace(Clock::time_point now);
    PaceSpeed Speed() const { return m_speed; }

    // F2: the plan's SVG and JSON in the save folder; F12: `picture`, as the host shows it, as a
    // PNG there. Either way the notice says where they went (whole paths), or why not.
    void SavePlan(Clock::time_point now);
    void SaveScreenshot(const RgbImage& picture, Clock::time_point now);
    // The name F12's file gets at the local time now (a page downloads under it).
    static std::string ScreenshotNameNow();
    const SaveFolder& Saves() const { return m_save_folder; }

    // A notice for a few seconds, from `now` on.
    void Notify(std::string text, Clock::time_point now);
    // The notice, while it stands.
    std::optional<std::string_view> Notice(Clock::time_point now) const;
    // The longest a host may wait from `now` on, so that a notice goes when its time is up.
    std::optional<Clock::duration> WakeWithin(Clock::time_point now) const;

    // Whether the layout's ends meet, once a layout is there; empty before.
    std::string Closure() const;
    // The same as the title and the status line show it: while track is laid it is worked out
    // again at most once every SummaryInterval (a large plan takes a good part of that), and
    // WakeWithin asks for a wake when the last change is due.
    static constexpr std::chrono::milliseconds SummaryInterval{250};
    std::string ShownClosure(Clock::time_point now) const;
    // "traxplot - HO - gap 47.0 in, 180 deg (4x speed) - screenshot saved as ...".
    std::string Title(TitleClosure closure, Clock::time_point now) const;
    // The status line's parts joined: the closure, the speed, the notice, the session's problem.
    std::string StatusLine(Clock::time_point now) const;

private:
    void Prepare();
    // The plan goes back with the machine to a checkpoint, fitted to the options of now.
    class KeptWatch final : public KeptBeside {
    public:
        KeptWatch(PlanWatch& watch, const PlanOptions& options) : m_watch(watch), m_options(options) {}
        std::unique_ptr<Saved> Save() const override;
        void Restore(const Saved& saved) override;

    private:
        PlanWatch& m_watch;
        const PlanOptions& m_options;
    };
    std::optional<std::string> MakeSaveFolder() const;
    // The pace as the speed asks for it (none while a replayed demo finishes).
    void ApplySpeed(Clock::time_point now);

    HostPlatform& m_platform;
    HostLoop m_loop;
    Session m_session;
    PlanWatch m_plan;
    KeptWatch m_kept_plan{m_plan, m_plan_options};
    SaveFolder m_save_folder;
    NoticeEcho m_echo = NoticeEcho::ShownOnly;
    PlanOptions m_plan_options;
    PaceSpeed m_speed = PaceSpeed::Screen;
    std::string m_notice;
    Clock::time_point m_notice_until{};
    std::uint64_t m_programs_made = 0;
    bool m_live_seen = false;
    bool m_finishing_demo = false;
    // ShownClosure's text, for the program and the plan's change it was worked out at, and when.
    struct ShownSummary {
        std::string text;
        std::uint64_t programs = 0;
        std::uint64_t changes = 0;
        bool text_mode = false;  // mode 0 shows none
        Clock::time_point at{};
        bool made = false;
    };
    mutable ShownSummary m_shown;
    bool SummaryStale() const;
    // Made last and gone first: its programs use the loop, the session and the plan.
    std::unique_ptr<SessionRunner> m_runner;
};

}  // namespace traxplot
