#include "app/host_loop.hpp"

#include <algorithm>

namespace traxplot {

void HostLoop::TogglePacing() {
    m_pace.SetEnabled(!m_pace.Enabled());
    m_pace.Reset(Clock::now());
}

std::optional<Keystroke> HostLoop::WaitKey() {
    for (;;) {
        if (std::optional<Keystroke> key = TakeKey()) return key;
        if (!WaitForKey()) return std::nullopt;
    }
}

std::optional<Keystroke> HostLoop::TakeKey() {
    if (Stopping() || m_keys.Empty()) return std::nullopt;
    m_pace.Reset(Clock::now());
    m_break_pending = false;
    return Take();
}

bool HostLoop::WaitForKey() {
    for (;;) {
        if (Stopping()) return false;
        if (!m_keys.Empty()) return true;
        m_platform.Present();
        m_platform.WaitForEvents(m_platform.WakeWithin(Clock::now()));
    }
}

std::optional<Keystroke> HostLoop::PollKey() {
    Service();
    if (Stopping() || m_keys.Empty()) return std::nullopt;
    // A pending break is seen by a key poll (the demo stops for it as for any key) and still
    // left for the line input that comes next, which ends the program.
    if (m_break_pending) return Keystroke::Named(Key::CtrlBreak);
    return Take();
}

std::uint64_t HostLoop::Budget() { return m_pace.Enabled() && !m_break_pending ? PacedStepUnits : UnpacedStepUnits; }

void HostLoop::Worked(std::uint64_t work_units, std::uint64_t pause_passes) {
    if (const std::optional<Clock::time_point> due = WorkedUntil(work_units, pause_passes)) WaitUntil(*due);
}

std::optional<HostLoop::Clock::time_point> HostLoop::WorkedUntil(std::uint64_t work_units, std::uint64_t pause_passes) {
    const Clock::time_point now = Clock::now();
    if (now - m_last_events >= m_timing.event_interval) Service();
    if (now - m_last_frame >= m_timing.frame_interval) m_platform.Present();
    if (m_break_pending || Stopping()) return std::nullopt;
    // One step's work is far below an int's range: a step ends soon after its budget.
    const auto units = static_cast<int>(std::min<std::uint64_t>(work_units, 1u << 30));
    Clock::time_point due = m_pace.AddWork(units, now);
    if (pause_passes > 0) {
        // The counting pause follows the work's wait, so it is counted from the end of it.
        const auto passes = static_cast<int>(std::min<std::uint64_t>(pause_passes, 1u << 30));
        due = m_pace.AddPause(passes, std::max(due, now));
    }
    if (due <= now) return std::nullopt;
    return due;
}

Keystroke HostLoop::Take() {
    const Keystroke key = *m_keys.Take();
    m_platform.KeyTaken();
    return key;
}

void HostLoop::Service() {
    m_last_events = Clock::now();
    WaitWhileWorking(Clock::duration::zero());
}

void HostLoop::WaitWhileWorking(std::optional<Clock::duration> timeout) {
    m_platform.WaitForEvents(timeout);
    if (m_keys.CutToBreak()) m_break_pending = true;
}

void HostLoop::WaitUntil(Clock::time_point due) {
    for (;;) {
        if (due <= Clock::now()) return;
        m_platform.Present();
        const Clock::time_point now = Clock::now();
        if (due <= now) return;
        Clock::duration timeout = due - now;
        if (const std::optional<Clock::duration> wake = m_platform.WakeWithin(now)) timeout = std::min(timeout, *wake);
        WaitWhileWorking(timeout);
        if (m_break_pending || Stopping()) return;
    }
}

}  // namespace traxplot
