#pragma once
// The desktop window front-end (SDL2): the canvas shown crisp at 4:3, keys from the window.

namespace traxplot {

// True when a window can be opened (a display is there and the video driver starts).
bool WindowDisplayAvailable();

// Runs the planner in a window until the program ends or the window is closed; returns the
// process exit status.
int RunWindowFrontend();

}  // namespace traxplot
