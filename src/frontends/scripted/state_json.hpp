#pragma once
// The program's state at the end of a scripted run as one JSON object: the display, the text
// cursor, the gauge, the plotting record, the command context and the track end on the screen.
// Floats are written so that they read back as the same float.
#include <string>

#include "flow/machine.hpp"
#include "plot/geometry.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"

namespace traxplot {

// The track end it reports is the plotting code's TrackEndOnScreen (plot/geometry.hpp).

// A run the program did not end itself: the keys ran out or stopped, or its time limit cut it
// short. A cut-short run's state has `Ended` false and, right after it, `"CutShort": true`; the
// member is there only then, so every other state stays exactly as it was.
enum class RunCut { No, ByTimeLimit };

// `ended` is true when the program ended by itself. Read from the machine's const view.
std::string StateJson(const Machine& machine, bool ended, RunCut cut = RunCut::No);
// The same from the parts of that view (for states made up in tests).
std::string StateJson(const DisplaySurface& surface, const PlotState& plot, const CommandContext& command, bool ended,
                      RunCut cut = RunCut::No);

}  // namespace traxplot
