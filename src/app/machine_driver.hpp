#pragma once
// A blocking run of the machine, for the hosts that wait in a loop of their own: it steps the
// machine, hands the work of each step to the host's pacing, and answers the machine's needs
// from the host's keys. A host that wants the run to end says so through Stopping(): the loop
// then stops stepping, and nothing is thrown anywhere.
#include <cstdint>
#include <optional>

#include "flow/machine.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

class RunHost {
public:
    virtual ~RunHost() = default;
    // Blocks until a key comes; nothing when none will come any more.
    virtual std::optional<Keystroke> WaitKey() = 0;
    // A waiting key, or nothing at once. Each poll of the machine is one call.
    virtual std::optional<Keystroke> PollKey() = 0;
    // True once the host wants the run to stop; asked after every call into the host.
    virtual bool Stopping() const { return false; }
    virtual void Beep() {}
    // The budget of work units for the next step.
    virtual std::uint64_t Budget() { return Machine::Unlimited; }
    // The work a step did, before its need is answered: the host paces it and shows it.
    virtual void Worked(std::uint64_t /*work_units*/, std::uint64_t /*pause_passes*/) {}
    // A "TK" prompt of the keyboard stands on the screen (the machine may be saved now).
    virtual void AtPrompt(Machine& /*machine*/) {}
};

enum class RunEnd {
    Ended,    // the program ended by itself
    Stopped,  // the host stopped the run first
};

// Steps `machine` until it ends or `host` stops it. When the host stops it, the machine is told
// (the line editor's cursor goes). With `layout`, the machine records what the track commands
// lay and remove, and `layout` is told of it after every step (before the host's AtPrompt).
RunEnd RunMachine(Machine& machine, RunHost& host, LayoutObserver* layout = nullptr);

}  // namespace traxplot
