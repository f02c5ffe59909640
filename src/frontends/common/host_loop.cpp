/*
 * Serves the program's key requests and holds its work to the set pace, while the window goes on
 * being drawn and its events handled. Worked and Paused turn what was done into a due time and
 * wait for it, and keys that arrive meanwhile stay queued for WaitKey or PollKey.
 */
#include "frontends/common/host_loop.hpp"

#include <algorithm>

namespace traxplot {

void HostLoop::TogglePacing() {
    m_pace.SetEnabled(!m_pace.Enabled());
    m_pace.Reset(Clock::now());
}

Keystroke HostLoop::WaitKey() {
    for (;;) {
        if (!m_keys.Empty()) {
            // The pace starts afresh from now, so the time spent waiting for the key isn't counted
            // against the work that follows.
            m_pace.Reset(Clock::now());
            return Take();
        }
        m_platform.Present();
        m_platform.WaitForEvents(m_platform.WakeWithin(Clock::now()));
    }
}

std::optional<Keystroke> HostLoop::PollKey() {
    Service();
    if (m_keys.Empty()) return std::nullopt;
    return Take();
}

void HostLoop::Worked(int work_units) {
    const Clock::time_point now = Clock::now();
    if (now - m_last_events >= m_timing.event_interval) Service();
    if (now - m_last_frame >= m_timing.frame_interval) m_platform.Present();
    WaitUntil(m_pace.AddWork(work_units, now));
}

void HostLoop::Paused(int passes) { WaitUntil(m_pace.AddPause(passes, Clock::now())); }

Keystroke HostLoop::Take() {
    const Keystroke key = *m_keys.Take();
    m_platform.KeyTaken();
    return key;
}

void HostLoop::Service() {
    m_last_events = Clock::now();
    m_platform.WaitForEvents(Clock::duration::zero());
}

void HostLoop::WaitUntil(Clock::time_point due) {
    for (;;) {
        if (due <= Clock::now()) return;
        m_platform.Present();
        // Presenting takes time, so the clock is read again; otherwise the timeout could outlast
        // the due time.
        const Clock::time_point now = Clock::now();
        if (due <= now) return;
        Clock::duration timeout = due - now;
        // With 50 ms left and a wake due in 20 ms it waits at most 20 ms, then goes round to
        // present again.
        if (const std::optional<Clock::duration> wake = m_platform.WakeWithin(now)) timeout = std::min(timeout, *wake);
        m_platform.WaitForEvents(timeout);
    }
}

}  // namespace traxplot
