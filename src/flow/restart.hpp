#pragma once
// The one way back to the setup screen: thrown wherever a restart is asked for (a confirmed
// "Quit", the demo's end item, a key pressed during the demo) and caught only by the start-up
// loop, so nothing of the abandoned commands resumes.

namespace traxplot {

struct RestartRequest {};

[[noreturn]] inline void Restart() { throw RestartRequest{}; }

}  // namespace traxplot
