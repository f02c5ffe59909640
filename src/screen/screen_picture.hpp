#pragma once
// The screen as a picture at one pixel per canvas pixel, handed to every front-end with its
// palette: the canvas of modes 1 and 2 in their colours, or in mode 0 the text grid drawn with the
// planner's font in light grey. The line editor's cursor is laid over it only when asked for (its
// visible blink phase); it is never part of the canvas itself. Also the cell the cursor shows in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screen/display_surface.hpp"
#include "screen/palette.hpp"

namespace traxplot {

// An RGB picture, row by row from the top.
class RgbImage {
public:
    RgbImage() = default;
    RgbImage(int width, int height) { Resize(width, height); }
    // A picture from its pixels, row by row (pixels.size() must be width * height).
    RgbImage(int width, int height, std::vector<RgbColour> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

    // Gives the picture a new size; every pixel becomes `fill`.
    void Resize(int width, int height, RgbColour fill = Black) {
        m_width = width > 0 ? width : 0;
        m_height = height > 0 ? height : 0;
        m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), fill);
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_pixels.empty(); }

    RgbColour At(int x, int y) const { return m_pixels[Index(x, y)]; }
    void Set(int x, int y, RgbColour colour) { m_pixels[Index(x, y)] = colour; }

    std::span<const RgbColour> Row(int y) const { return {m_pixels.data() + Index(0, y), RowLength()}; }
    std::span<RgbColour> Row(int y) { return {m_pixels.data() + Index(0, y), RowLength()}; }
    const std::vector<RgbColour>& Pixels() const { return m_pixels; }

    friend bool operator==(const RgbImage&, const RgbImage&) = default;

private:
    std::size_t RowLength() const { return static_cast<std::size_t>(m_width); }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<RgbColour> m_pixels;
};

// The grid cell the cursor shows in (1-based). The pending-wrap state (column W + 1) marks the
// start of the next row, where the next character will go; on the last scrolling row, and on
// row 25, which never scrolls, it stays in the row's last column.
struct CursorCell {
    int row = 1;
    int column = 1;
    friend bool operator==(const CursorCell&, const CursorCell&) = default;
};
CursorCell CursorCellOf(const DisplaySurface& surface);

// Width of the picture: the canvas width, or 8 pixels a column in mode 0.
int PictureWidth(const DisplaySurface& surface);

enum class CursorPhase { Off, On };

// Draws the screen into `picture`, which is sized to it (its storage is kept between frames).
void ComposePicture(const DisplaySurface& surface, CursorPhase phase, RgbImage& picture);

// The picture without the line editor's cursor.
RgbImage ScreenPicture(const DisplaySurface& surface);

}  // namespace traxplot
