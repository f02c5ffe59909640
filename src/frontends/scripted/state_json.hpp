#pragma once
// The program's state at the end of a scripted run as one JSON object: the display, the text
// cursor, the gauge, the plotting record, the command context and the track end on the screen.
// Floats are written so that they read back as the same float.
#include <string>

#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"

namespace traxplot {

// The track end in screen coordinates: CurveRadius from CenterPoint along Heading, the x offset
// scaled by ScreenMode, y turned downward.
Point TrackEndOnScreen(const PlotState& plot);

// `ended` is true when the program ended by itself.
std::string StateJson(const DisplaySurface& surface, const PlotState& plot, const CommandContext& command,
                      bool ended);

}  // namespace traxplot
