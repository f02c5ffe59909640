// The blocking run: step, pace, answer, until the end or the host's stop.
#include "app/machine_driver.hpp"

#include <vector>

namespace traxplot {

RunEnd RunMachine(Machine& machine, RunHost& host, LayoutObserver* layout) {
    const auto stopped = [&machine] {
        machine.Stop();
        return RunEnd::Stopped;
    };
    machine.RecordLayout(layout != nullptr);
    std::vector<LayoutEvent> events;
    for (;;) {
        if (host.Stopping()) return stopped();
        const Step step = machine.Step(host.Budget());
        if (layout != nullptr) {
            machine.TakeLayoutEvents(events);
            for (const LayoutEvent& event : events) Tell(*layout, event);
        }
        for (std::uint32_t i = 0; i < step.beeps; ++i) host.Beep();
        if (step.needs == Need::Ended) return RunEnd::Ended;
        if (step.at_prompt) host.AtPrompt(machine);
        host.Worked(step.work_units, step.pause_passes);
        if (host.Stopping()) return stopped();
        switch (step.needs) {
            case Need::Key: {
                const std::optional<Keystroke> key = host.WaitKey();
                if (!key || host.Stopping()) return stopped();
                machine.Feed(*key);
                break;
            }
            case Need::Poll: {
                const std::optional<Keystroke> key = host.PollKey();
                if (host.Stopping()) return stopped();
                if (key) machine.Feed(*key);
                break;
            }
            case Need::Time:
            case Need::Restart:
            case Need::Ended: break;
        }
    }
}

}  // namespace traxplot
