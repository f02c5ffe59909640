#pragma once
// The terminal front-end: mode 0 as text, modes 1 and 2 drawn in braille, keys read
// in raw mode; the terminal is restored on every exit path.

#include "app/save_folder.hpp"
#include "app/session_file.hpp"
#include "plan/plan.hpp"

namespace traxplot {

// Runs the planner in the terminal until the program ends, over the session `start` starts from,
// saving F2's files in `saves`, its plan fitted as `plan_options` asks; returns the process exit
// status.
int RunTerminalFrontend(const SessionStart& start, const SaveFolder& saves, const PlanOptions& plan_options);

}  // namespace traxplot
