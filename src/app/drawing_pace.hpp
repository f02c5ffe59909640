#pragma once
// The pace of the screen, shared by every interactive front-end: every unit of work the
// screen reports takes a fixed time, and the counting pause after "ERROR" a fixed time per pass.
// It only says until when the caller should wait; it never sleeps, so it is worked with made-up
// clocks in tests.
#include <algorithm>
#include <chrono>

namespace traxplot {

class DrawingPace {
public:
    using Clock = std::chrono::steady_clock;

    // A character written or a pixel drawn, slow enough to follow by eye: the demo (about
    // 7000 units a plan, nearly all of it text) then takes about three seconds a plan.
    static constexpr std::chrono::microseconds WorkUnitTime{400};
    // One empty pass of the counting loop: 501 passes make about half a second.
    static constexpr std::chrono::microseconds PassTime{1000};
    // Work is gathered until it owes this much time, so that the caller waits in a few long
    // steps rather than in thousands of tiny ones.
    static constexpr std::chrono::milliseconds WaitStep{10};
    // Time lost to a slow frame is not made up by rushing later: the debt never reaches back
    // further than this.
    static constexpr std::chrono::milliseconds MaxLag{40};
    // Nor does one huge drawing hold the screen for longer than this.
    static constexpr std::chrono::seconds MaxAhead{2};

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // How many times faster than the screen's pace the work is due (1 or more); the limits on
    // lag and lead stay what they are.
    int Speedup() const { return m_speedup; }
    void SetSpeedup(int times) { m_speedup = std::max(times, 1); }

    // Forgets the owed time, e.g. after the program waited for a key.
    void Reset(Clock::time_point now) { m_due = now; }

    // Adds the work just done. Returns the time until which the caller should wait, or nothing
    // to wait for (a time not after `now`).
    Clock::time_point AddWork(int work_units, Clock::time_point now) {
        return Add(WorkUnitTime * std::max(work_units, 0), now, WaitStep);
    }

    // Adds the counting pause; it is waited for at once, however short.
    Clock::time_point AddPause(int passes, Clock::time_point now) {
        return Add(PassTime * std::max(passes, 0), now, Clock::duration::zero());
    }

private:
    Clock::time_point Add(Clock::duration owed, Clock::time_point now, Clock::duration step) {
        if (!m_enabled) {
            m_due = now;
            return now;
        }
        owed /= m_speedup;
        m_due = std::min(std::max(m_due, now - MaxLag) + owed, now + Clock::duration(MaxAhead));
        return m_due - now > step ? m_due : now;
    }

    bool m_enabled = true;
    int m_speedup = 1;
    Clock::time_point m_due{};
};

}  // namespace traxplot
