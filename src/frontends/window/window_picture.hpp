#pragma once
// The screen as a picture at one pixel per canvas pixel: the canvas of modes 1 and 2 in their
// colours, or in mode 0 the text grid drawn with the planner's font in light grey. The line
// editor's cursor is laid over it when it is in its visible blink phase; it is never part of the
// canvas itself.
#include <cstdint>

#include "frontends/window/window_layout.hpp"
#include "screen/display_surface.hpp"

namespace traxplot {

// 0x00RRGGBB of a canvas colour value in a display mode (mode 0: the text colour).
std::uint32_t PaletteColour(int mode, std::uint8_t colour);

// Width of the picture: the canvas width, or 8 pixels a column in mode 0.
int PictureWidth(const DisplaySurface& surface);

enum class CursorPhase { Off, On };

void ComposePicture(const DisplaySurface& surface, CursorPhase phase, RgbImage& picture);

}  // namespace traxplot
