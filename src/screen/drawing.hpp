#pragma once
// Lines and arcs on the canvas of display modes 1 and 2, exact to the pixel: the same inputs
// always set the same pixels, so drawing in colour 0 erases what was drawn.
#include "screen/display_surface.hpp"

namespace traxplot {

// The straight line between the two rounded points, both ends included, clipped to the screen.
void DrawLine(DisplaySurface& surface, float x1, float y1, float x2, float y2, int colour);

// The arc of the circle (aspect 1) or ellipse around the rounded centre, swept counter-clockwise
// as seen on the screen from `start` to `end` (radians), through angle 0 when start > end.
void DrawArc(DisplaySurface& surface, float cx, float cy, float radius, int colour, float start, float end,
             float aspect);

}  // namespace traxplot
