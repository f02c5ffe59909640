#pragma once
// The desktop window front-end (SDL2): the canvas shown crisp at 4:3, keys from the window.

#include "frontends/common/session_file.hpp"

namespace traxplot {

// True when a window can be opened (a display is there and the video driver starts).
bool WindowDisplayAvailable();

// Runs the planner in a window until the program ends or the window is closed, over the session
// `session` starts from; returns the process exit status.
int RunWindowFrontend(const SessionStart& session);

}  // namespace traxplot
