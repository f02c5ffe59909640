#pragma once
// The desktop window front-end (SDL2): the canvas shown crisp at 4:3, keys from the window.

#include <string>

#include "app/save_folder.hpp"
#include "app/session_file.hpp"
#include "plan/plan.hpp"

namespace traxplot {

// True when a window can be opened and seen: a display is there and answers, and the video driver
// that starts is one that shows a window (never SDL's offscreen or dummy driver).
bool WindowDisplayAvailable();

// The display the window would open on, as messages name it (":0", "wayland-0"); empty when
// none is named.
std::string DisplayName();

// Runs the planner in a window until the program ends or the window is closed, over the session
// `session` starts from, saving F2's and F12's files in `saves`, its plan fitted as `plan_options`
// asks; returns the process exit status.
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end it by the signal.
int RunWindowFrontend(const SessionStart& session, const SaveFolder& saves, const PlanOptions& plan_options);

}  // namespace traxplot
