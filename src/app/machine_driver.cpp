// The run of the machine: step, pace, answer, until a need that the host cannot meet now, the end
// or the host's stop; and the blocking run that waits through the host between pumps.
#include "app/machine_driver.hpp"

#include <vector>

namespace traxplot {

MachineRun::MachineRun(Machine& machine, RunHost& host, LayoutObserver* layout)
    : m_machine(machine), m_host(host), m_layout(layout) {
    // Set both ways, so a machine that recorded for an earlier run stops recording when this one
    // has no observer.
    m_machine.RecordLayout(layout != nullptr);
}

PumpResult MachineRun::Stop() {
    // The first end stands: stopping a run that has already ended reports Ended and leaves the
    // machine alone.
    if (!m_over) {
        m_machine.Stop();
        m_over = true;
        m_end = PumpState::Stopped;
    }
    return PumpResult{m_end, {}};
}

PumpResult MachineRun::Pump(Clock::time_point until) {
    if (m_over) return PumpResult{m_end, {}};
    std::vector<LayoutEvent> events;
    for (;;) {
        if (m_host.Stopping()) return Stop();
        // The pace comes before the need, so no key is taken while a step is held back. Returning
        // here keeps `m_due` and `m_need`, and the next pump resumes at this same check.
        if (m_due) {
            if (*m_due > Clock::now() && !m_host.Hurried()) return PumpResult{PumpState::Waiting, *m_due};
            m_due.reset();
        }
        switch (m_need) {
            case Need::Key: {
                const std::optional<Keystroke> key = m_host.TakeKey();
                if (m_host.Stopping()) return Stop();
                // `m_need` is still Key, so the next pump asks the host again before any step.
                if (!key) return PumpResult{PumpState::NeedsKey, {}};
                m_machine.Feed(*key);
                break;
            }
            case Need::Poll: {
                const std::optional<Keystroke> key = m_host.PollKey();
                if (m_host.Stopping()) return Stop();
                // A poll that finds no key feeds nothing, yet the machine steps on.
                if (key) m_machine.Feed(*key);
                break;
            }
            case Need::Time:
            case Need::Restart:
            case Need::Ended: break;
        }
        m_need = Need::Time;
        const Step step = m_machine.Step(m_host.Budget());
        // Taken before the Ended check, so the last step's events and beeps are told too.
        if (m_layout != nullptr) {
            m_machine.TakeLayoutEvents(events);
            m_layout->TellAll(events);
        }
        for (std::uint32_t i = 0; i < step.beeps; ++i) m_host.Beep();
        if (step.needs == Need::Ended) {
            m_over = true;
            m_end = PumpState::Ended;
            return PumpResult{m_end, {}};
        }
        if (step.at_prompt) m_host.AtPrompt(m_machine);
        m_due = m_host.WorkedUntil(step.work_units, step.pause_passes);
        m_need = step.needs;
        if (m_host.Stopping()) return Stop();
        // Tested only after a step: with `until` already past, a pump that is not held up does one
        // step, then returns Sliced.
        if (Clock::now() >= until) return PumpResult{PumpState::Sliced, {}};
    }
}

RunEnd MachineRun::Finish() {
    for (;;) {
        const PumpResult result = Pump();
        switch (result.state) {
            case PumpState::Ended: return RunEnd::Ended;
            case PumpState::Stopped: return RunEnd::Stopped;
            case PumpState::NeedsKey:
                // The result can be dropped because the next Pump returns the stored end at once.
                if (!m_host.WaitForKey()) Stop();
                break;
            case PumpState::Waiting:
                m_host.WaitUntil(result.due);
                // If the host wakes 10 ms into a 50 ms wait, this drops the other 40; otherwise
                // Pump would report Waiting again.
                Waited();
                break;
            case PumpState::Sliced: break;
        }
    }
}

RunEnd RunMachine(Machine& machine, RunHost& host, LayoutObserver* layout) {
    return MachineRun(machine, host, layout).Finish();
}

}  // namespace traxplot
