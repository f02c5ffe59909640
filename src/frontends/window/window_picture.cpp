// Composing the window's picture. The cursor cell follows the pending-wrap state to the start of
// the next row, where the next character will go.
#include "frontends/window/window_picture.hpp"

#include "screen/font.hpp"

namespace traxplot {
namespace {

// Paints the surface into an RGB image in two layers: ComposePicture sizes the image, fills it
// from the text grid or the canvas according to the mode, then lays the edit cursor on top. The
// cursor must come last, as the fill would paint over it. Its inverted colours are worked out from
// the surface's values, not from the pixels already painted, and nothing is written back to the
// surface.
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t LightGrey = 0xaaaaaa;
constexpr std::uint32_t LightCyan = 0x55ffff;
constexpr std::uint32_t LightMagenta = 0xff55ff;
constexpr std::uint32_t White = 0xffffff;

void DrawTextGrid(const DisplaySurface& surface, RgbImage& picture) {
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        for (int column = 1; column <= surface.Columns(); ++column) {
            const Glyph& glyph = GlyphFor(static_cast<unsigned char>(surface.CharAt(row, column)));
            for (int line = 0; line < 8; ++line) {
                const std::uint8_t bits = glyph[static_cast<std::size_t>(line)];
                std::uint32_t* out = &picture.pixels[static_cast<std::size_t>(((row - 1) * 8 + line) * picture.width +
                                                                              (column - 1) * 8)];
                // The highest bit is the leftmost pixel: 0x81 lights the first and last of the
                // eight.
                for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80u >> bit)) != 0 ? LightGrey : Black;
            }
        }
    }
}

void DrawCanvas(const DisplaySurface& surface, RgbImage& picture) {
    for (int y = 0; y < picture.height; ++y) {
        std::uint32_t* out = &picture.pixels[static_cast<std::size_t>(y * picture.width)];
        for (int x = 0; x < picture.width; ++x) out[x] = PaletteColour(surface.Mode(), surface.Pixel(x, y));
    }
}

void DrawCursor(const DisplaySurface& surface, RgbImage& picture) {
    int row = surface.CursorRow();
    int column = surface.CursorColumn();
    // With 80 columns, column 81 on row 5 becomes row 6, column 1; from row ScrollRows down it
    // stays on column 80. Left at 81, x0 would be 640 and the cell would spill into the left edge
    // of the following scan lines.
    if (column > surface.Columns()) {
        if (row < DisplaySurface::ScrollRows) {
            ++row;
            column = 1;
        } else {
            column = surface.Columns();
        }
    }
    const bool insert = surface.GetEditCursor() == EditCursor::Insert;
    const int x0 = (column - 1) * 8;
    const int y0 = (row - 1) * 8;
    if (surface.Mode() == 0) {
        // An underline of two scan lines, or the lower half of the cell for insert.
        for (int line = insert ? 4 : 6; line < 8; ++line) {
            for (int x = x0; x < x0 + 8; ++x) picture.pixels[static_cast<std::size_t>((y0 + line) * picture.width + x)] = LightGrey;
        }
        return;
    }
    // The cell inverted, or its lower half for insert: each colour value turned into its
    // complement among the mode's colours.
    const std::uint8_t mask = surface.Mode() == 1 ? 3 : 1;
    for (int line = insert ? 4 : 0; line < 8; ++line) {
        for (int x = x0; x < x0 + 8; ++x) {
            std::uint8_t colour = surface.Pixel(x, y0 + line);
            // PaletteColour shows any non-zero value as white in mode 2, so 2 ^ 1 = 3 would stay
            // white and hide the cursor.
            if (surface.Mode() == 2) colour = colour != 0 ? 1 : 0;
            // Values above 3 show white, like 3; unclamped, 5 ^ 3 = 6 would still be white.
            if (colour > 3) colour = 3;
            picture.pixels[static_cast<std::size_t>((y0 + line) * picture.width + x)] =
                PaletteColour(surface.Mode(), static_cast<std::uint8_t>(colour ^ mask));
        }
    }
}

}  // namespace

std::uint32_t PaletteColour(int mode, std::uint8_t colour) {
    if (colour == 0) return Black;
    if (mode == 0) return LightGrey;
    if (mode == 2) return White;
    switch (colour) {
        case 1: return LightCyan;
        case 2: return LightMagenta;
        default: return White;
    }
}

int PictureWidth(const DisplaySurface& surface) {
    return surface.Mode() == 0 ? surface.Columns() * 8 : surface.CanvasWidth();
}

void ComposePicture(const DisplaySurface& surface, CursorPhase phase, RgbImage& picture) {
    picture.width = PictureWidth(surface);
    picture.height = DisplaySurface::CanvasHeight;
    // An unchanged size keeps the old pixels, so the last blink's cursor disappears only because
    // the fill below repaints its cell.
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    if (surface.Mode() == 0) {
        DrawTextGrid(surface, picture);
    } else {
        DrawCanvas(surface, picture);
    }
    if (phase == CursorPhase::On && surface.GetEditCursor() != EditCursor::Hidden) DrawCursor(surface, picture);
}

}  // namespace traxplot
