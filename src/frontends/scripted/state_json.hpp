#pragma once
// The program's state at the end of a scripted run as one JSON object: the display, the text
// cursor, the gauge, the plotting record, the command context and the track end on the screen.
// Floats are written so that they read back as the same float.
#include <string>

#include "plot/geometry.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"

namespace traxplot {

// The track end it reports is the plotting code's TrackEndOnScreen (plot/geometry.hpp).
// `ended` is true when the program ended by itself.
std::string StateJson(const DisplaySurface& surface, const PlotState& plot, const CommandContext& command,
                      bool ended);

}  // namespace traxplot
