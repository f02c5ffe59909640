#pragma once
// What every interactive host does the same way: it answers the machine's needs in a blocking
// run, keeps the keys in a queue, waits for them while showing the screen, looks for new ones at
// a bounded rate while the program works, and paces the drawing by the budget of each step. A
// Ctrl+Break that comes while the program works stops the pacing at once and stays the next key,
// so the drawing finishes unpaced and the next line input ends the program, as a break would
// have. The host's own part (its window system or terminal) is the platform, given when the loop
// is made.
#include <chrono>
#include <optional>

#include "app/drawing_pace.hpp"
#include "app/key_queue.hpp"
#include "app/machine_driver.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

// The host's own part. When the window was closed or the terminal went away it says so through
// Closed(), and the run stops.
class HostPlatform {
public:
    using Clock = DrawingPace::Clock;

    virtual ~HostPlatform() = default;
    // Shows the screen, when anything shown changed since the last frame.
    virtual void Present() = 0;
    // Blocks until something comes or `timeout` passes (forever without one) and handles all
    // that waits, pushing the keys it brings.
    virtual void WaitForEvents(std::optional<Clock::duration> timeout) = 0;
    // The longest the host may sleep from `now` on (a cursor blink, a held-back Esc, a sounding
    // beep), or nothing for no limit of its own.
    virtual std::optional<Clock::duration> WakeWithin(Clock::time_point now) const = 0;
    virtual void Beep() = 0;
    // Called for every key the program takes.
    virtual void KeyTaken() {}
    // True once the host is going away: the run stops.
    virtual bool Closed() const { return false; }
};

// How often a working program's host shows frames and looks for events.
struct HostTiming {
    std::chrono::milliseconds frame_interval{16};
    std::chrono::milliseconds event_interval{8};
};

class HostLoop final : public RunHost {
public:
    using Clock = DrawingPace::Clock;
    // The work of one paced step: about the pace's wait step, so the drawing is shown as it goes.
    static constexpr std::uint64_t PacedStepUnits = 25;
    // Unpaced, a step still ends this often, so that frames are shown and events looked at.
    static constexpr std::uint64_t UnpacedStepUnits = 20000;

    HostLoop(HostPlatform& platform, HostTiming timing) : m_platform(platform), m_timing(timing) {}
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    // Where the platform puts the keys it receives.
    KeyQueue& Keys() { return m_keys; }
    DrawingPace& Pace() { return m_pace; }
    const DrawingPace& Pace() const { return m_pace; }
    // Fast-forward on or off; either way the owed time is forgotten.
    void TogglePacing();
    // The platform reports that a frame was shown or events were handled, so that the working
    // program does not do either again too soon.
    void NoteFrame(Clock::time_point now) { m_last_frame = now; }
    void NoteEvents(Clock::time_point now) { m_last_events = now; }
    // A Ctrl+Break came while the program worked and has not been taken by a line input yet.
    bool BreakPending() const { return m_break_pending; }

    // The run stops at the next answer (an undo, a session opened); Resume lets the next one go.
    void RequestStop() { m_stop = true; }
    void Resume() { m_stop = false; }

    std::optional<Keystroke> WaitKey() override;
    std::optional<Keystroke> TakeKey() override;
    bool WaitForKey() override;
    std::optional<Keystroke> PollKey() override;
    bool Stopping() const override { return m_stop || m_platform.Closed(); }
    void Beep() override { m_platform.Beep(); }
    std::uint64_t Budget() override;
    void Worked(std::uint64_t work_units, std::uint64_t pause_passes) override;
    // Shows frames and handles events at their rates, and says until when the pace holds the
    // next step back; nothing waits here.
    std::optional<Clock::time_point> WorkedUntil(std::uint64_t work_units, std::uint64_t pause_passes) override;
    // Waits for the pace, showing the screen meanwhile; returns at once when nothing is owed,
    // so that unpaced work is not slowed by a frame after every character.
    void WaitUntil(Clock::time_point due) override;
    bool Hurried() const override { return m_break_pending || Stopping(); }
    // Handles what waits, without waiting, as a working program does at the event rate.
    void Service();

private:
    Keystroke Take();
    // Events handled while the program works: a Ctrl+Break among their keys becomes pending.
    void WaitWhileWorking(std::optional<Clock::duration> timeout);

    HostPlatform& m_platform;
    HostTiming m_timing;
    KeyQueue m_keys;
    DrawingPace m_pace;
    Clock::time_point m_last_frame{};
    Clock::time_point m_last_events{};
    bool m_break_pending = false;
    bool m_stop = false;
};

}  // namespace traxplot
