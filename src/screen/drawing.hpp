#pragma once
// Lines and arcs on the canvas of display modes 1 and 2, exact to the pixel: the same inputs
// always set the same pixels, so drawing in colour 0 erases what was drawn.
#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/display_surface.hpp"

namespace traxplot {

// The straight line between the two rounded points, both ends included, clipped to the screen.
void DrawLine(DisplaySurface& surface, float x1, float y1, float x2, float y2, int colour);

// The positions along the circle of the angles drawn lately, each a long double sine or cosine
// with its argument reduction, kept by whoever draws a run of arcs: a section's arc starts or ends
// where the last one did.
class ArcPositions {
public:
    // The position kept for this angle (by its bits), radius and eighth-circle length, or null.
    const int* Find(float angle, int r, int c) const;
    void Keep(float angle, int r, int c, int position);

private:
    struct Entry {
        std::uint32_t angle_bits = 0;
        int r = -1;
        int c = -1;
        int position = 0;
    };
    std::array<Entry, 4> m_entries{};
    std::size_t m_next = 0;
};

// The arc of the circle (aspect 1) or ellipse around the rounded centre, swept counter-clockwise
// as seen on the screen from `start` to `end` (radians), through angle 0 when start > end.
// `recent`, when given, supplies and keeps the positions of the two angles.
void DrawArc(DisplaySurface& surface, float cx, float cy, float radius, int colour, float start, float end,
             float aspect, ArcPositions* recent = nullptr);

}  // namespace traxplot
