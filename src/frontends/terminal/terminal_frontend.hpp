#pragma once
// The terminal front-end: mode 0 as text, modes 1 and 2 drawn in braille, keys read
// in raw mode; the terminal is restored on every exit path.

#include "app/session_file.hpp"

namespace traxplot {

// Runs the planner in the terminal until the program ends, over the session `start` starts from;
// returns the process exit status.
int RunTerminalFrontend(const SessionStart& start);

}  // namespace traxplot
