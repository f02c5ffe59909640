#pragma once
// The blink of the line editor's cursor for a host that draws it into the picture: the CGA
// cursor blinked at a sixteenth of the 60 Hz frame rate per phase, starting visible, and typing
// shows it at once. Worked with the caller's clock, so tests give made-up times.
#include <chrono>

#include "screen/screen_picture.hpp"

namespace traxplot {

class CursorBlink {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Phase{267};

    // Starts the blink again, visible, from `now`.
    void Restart(Clock::time_point now) { m_epoch = now; }

    CursorPhase PhaseAt(Clock::time_point now) const {
        return Phases(now) % 2 == 0 ? CursorPhase::On : CursorPhase::Off;
    }
    // When the phase after the one at `now` begins.
    Clock::time_point NextChange(Clock::time_point now) const { return m_epoch + Phase * (Phases(now) + 1); }

private:
    long long Phases(Clock::time_point now) const { return (now - m_epoch) / Phase; }

    Clock::time_point m_epoch{};
};

}  // namespace traxplot
