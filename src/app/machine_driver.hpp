#pragma once
// The run of the machine for the hosts: a pump that steps the machine, hands the work of each step
// to the host's pacing and answers the machine's needs from the host's keys, and returns when it
// needs a key that is not there, the pace asks to wait or its time slice is over; and the blocking
// run of the hosts that wait in a loop of their own, which is a loop over that pump. A host that
// wants the run to end says so through Stopping(): the run then stops stepping, and nothing is
// thrown anywhere.
#include <chrono>
#include <cstdint>
#include <optional>

#include "flow/machine.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

class RunHost {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~RunHost() = default;
    // Blocks until a key comes; nothing when none will come any more.
    virtual std::optional<Keystroke> WaitKey() = 0;
    // A waiting key, or nothing at once (the pump's answer to a key need). A host whose WaitKey
    // never blocks (a script) needs nothing else.
    virtual std::optional<Keystroke> TakeKey() { return WaitKey(); }
    // Blocks until a key waits (true) or none will come or the run should stop (false).
    virtual bool WaitForKey() { return false; }
    // A waiting key, or nothing at once. Each poll of the machine is one call.
    virtual std::optional<Keystroke> PollKey() = 0;
    // True once the host wants the run to stop; asked after every call into the host.
    virtual bool Stopping() const { return false; }
    virtual void Beep() {}
    // The budget of work units for the next step.
    virtual std::uint64_t Budget() { return Machine::Unlimited; }
    // The work a step did, before its need is answered: the host paces it and shows it.
    virtual void Worked(std::uint64_t /*work_units*/, std::uint64_t /*pause_passes*/) {}
    // The same without waiting: the time until which the pace holds the next step back, if any.
    virtual std::optional<Clock::time_point> WorkedUntil(std::uint64_t work_units, std::uint64_t pause_passes) {
        Worked(work_units, pause_passes);
        return std::nullopt;
    }
    // Blocks until `due`, showing the screen and taking events meanwhile; it may return sooner
    // when the run is hurried or stopped.
    virtual void WaitUntil(Clock::time_point /*due*/) {}
    // True when the pace no longer holds the run back (a break came, the run stops).
    virtual bool Hurried() const { return false; }
    // A "TK" prompt of the keyboard stands on the screen (the machine may be saved now).
    virtual void AtPrompt(Machine& /*machine*/) {}
};

enum class RunEnd {
    Ended,    // the program ended by itself
    Stopped,  // the host stopped the run first
};

// Where a pump left the run.
enum class PumpState {
    Ended,     // the program ended by itself
    Stopped,   // the host stopped the run
    NeedsKey,  // it waits for a key that is not there yet
    Waiting,   // the pace holds it back until `due`
    Sliced,    // its time slice is over; it goes on at the next pump
};

struct PumpResult {
    PumpState state = PumpState::Sliced;
    RunHost::Clock::time_point due{};
};

// One run of `machine` answered by `host`. With `layout`, the machine records what the track
// commands lay and remove, and `layout` is told of it after every step (before the host's
// AtPrompt).
class MachineRun final {
public:
    using Clock = RunHost::Clock;

    MachineRun(Machine& machine, RunHost& host, LayoutObserver* layout = nullptr);

    // Steps until the machine needs a key that is not there, the pace holds it back, `until` has
    // passed (after at least one step) or the run is over. When the host stops it, the machine is
    // told (the line editor's cursor goes).
    PumpResult Pump(Clock::time_point until = Clock::time_point::max());
    // The host waited for the pace through its own WaitUntil: the wait is over, however it ended.
    void Waited() { m_due.reset(); }
    // The run stops now, as if the host had asked for it.
    PumpResult Stop();
    // Pumps and waits through the host until the run is over. A wait through the host is the
    // pace's whole wait, however it ended.
    RunEnd Finish();

private:
    Machine& m_machine;
    RunHost& m_host;
    LayoutObserver* m_layout;
    Need m_need = Need::Time;
    std::optional<Clock::time_point> m_due;
    bool m_over = false;
    PumpState m_end = PumpState::Ended;
};

// Steps `machine` until it ends or `host` stops it, waiting through the host.
RunEnd RunMachine(Machine& machine, RunHost& host, LayoutObserver* layout = nullptr);

}  // namespace traxplot
