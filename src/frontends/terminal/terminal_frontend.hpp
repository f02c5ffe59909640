#pragma once
// The terminal front-end: mode 0 as text, modes 1 and 2 drawn in braille, keys read
// in raw mode; the terminal is restored on every exit path.

#include "app/save_folder.hpp"
#include "app/session_file.hpp"

namespace traxplot {

// Runs the planner in the terminal until the program ends, over the session `start` starts from,
// saving F2's files in `saves`; returns the process exit status.
int RunTerminalFrontend(const SessionStart& start, const SaveFolder& saves);

}  // namespace traxplot
