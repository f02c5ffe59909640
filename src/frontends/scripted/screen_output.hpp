#pragma once
// The screen at the end of a scripted run as files: the character grid as text, and the picture
// as an RGB image at canvas size (mode 0 drawn from the grid with the 8 x 8 font) encoded as PNG.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/display_surface.hpp"

namespace traxplot {

// 25 lines of exactly W characters, each ended by a line feed.
std::string ScreenText(const DisplaySurface& surface);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows from the top
};

// The picture without the line editor's cursor: modes 1 and 2 pixel for pixel from the canvas,
// mode 0 the text grid in light grey on black.
RgbImage ScreenImage(const DisplaySurface& surface);

// The image as the bytes of an 8-bit RGB PNG file, or nothing when libpng fails.
std::optional<std::string> EncodePng(const RgbImage& image);

}  // namespace traxplot
