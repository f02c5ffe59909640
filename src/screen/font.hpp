#pragma once
// The planner's own 8 x 8 character font for the printable ASCII characters 32 to 126.
// Row 0 is the top row of a cell; bit 7 of a row is its leftmost pixel.
#include <array>
#include <cstdint>

namespace traxplot {

using Glyph = std::array<std::uint8_t, 8>;

// The glyph of a character; characters outside 32 to 126 show as a blank cell.
const Glyph& GlyphFor(unsigned char ch);

}  // namespace traxplot
