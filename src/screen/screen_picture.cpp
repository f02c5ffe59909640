// Composing the picture of the screen. Pixels are read only through the surface's public
// accessors, so the picture follows whatever the surface stores.
#include "screen/screen_picture.hpp"

#include "screen/font.hpp"

namespace traxplot {
namespace {

// Sizes the caller's image to the surface, paints it from the text grid in mode 0 or from the
// canvas otherwise, and lays the cursor on top last. That order matters, because the cursor pass
// writes just its own cell and would be painted over if it ran earlier. The surface is only read,
// so a later frame composed without the cursor removes it simply by repainting.
constexpr int CellSize = 8;

// Rows and columns count from 1, pixels from 0: the cell at row 2, column 3 starts at x = 16, y =
// 8.
void DrawTextGrid(const DisplaySurface& surface, RgbImage& picture) {
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        for (int column = 1; column <= surface.Columns(); ++column) {
            const Glyph& glyph = GlyphFor(static_cast<unsigned char>(surface.CharAt(row, column)));
            const int x0 = (column - 1) * CellSize;
            for (int line = 0; line < CellSize; ++line) {
                const std::uint8_t bits = glyph[static_cast<std::size_t>(line)];
                const std::span<RgbColour> out =
                    picture.Row((row - 1) * CellSize + line).subspan(static_cast<std::size_t>(x0), CellSize);
                for (std::size_t bit = 0; bit < out.size(); ++bit) {
                    // The highest bit is the leftmost pixel: a glyph line of 0xC0 lights the first
                    // two.
                    out[bit] = (bits & (0x80u >> bit)) != 0 ? LightGrey : Black;
                }
            }
        }
    }
}

void DrawCanvas(const DisplaySurface& surface, RgbImage& picture) {
    const int mode = surface.Mode();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::span<RgbColour> out = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x) {
            out[static_cast<std::size_t>(x)] = PaletteColour(mode, surface.Pixel(x, y));
        }
    }
}

void DrawCursor(const DisplaySurface& surface, RgbImage& picture) {
    const CursorCell cell = CursorCellOf(surface);
    const bool insert = surface.GetEditCursor() == EditCursor::Insert;
    const int x0 = (cell.column - 1) * CellSize;
    const int y0 = (cell.row - 1) * CellSize;
    if (surface.Mode() == 0) {
        // An underline of two scan lines, or the lower half of the cell for insert.
        for (int line = insert ? 4 : 6; line < CellSize; ++line) {
            for (int x = x0; x < x0 + CellSize; ++x) picture.Set(x, y0 + line, LightGrey);
        }
        return;
    }
    // The cell inverted, or its lower half for insert: each colour value turned into its
    // complement among the mode's colours.
    const std::uint8_t mask = surface.Mode() == 1 ? 3 : 1;
    for (int line = insert ? 4 : 0; line < CellSize; ++line) {
        for (int x = x0; x < x0 + CellSize; ++x) {
            // Read from the surface, since the picture already holds RGB and the complement needs
            // the colour value.
            std::uint8_t colour = surface.Pixel(x, y0 + line);
            // Any nonzero value shows white here. Unreduced, a stored 3 would become 3 ^ 1 = 2,
            // still white, and the cursor would vanish.
            if (surface.Mode() == 2) colour = colour != 0 ? 1 : 0;
            // Matches how the palette shows large values: 7 counts as 3 and inverts to 0, whereas
            // 7 ^ 3 = 4 would stay white.
            if (colour > 3) colour = 3;
            picture.Set(x, y0 + line, PaletteColour(surface.Mode(), static_cast<std::uint8_t>(colour ^ mask)));
        }
    }
}

}  // namespace

CursorCell CursorCellOf(const DisplaySurface& surface) {
    CursorCell cell{surface.CursorRow(), surface.CursorColumn()};
    if (cell.column > surface.Columns()) {
        if (cell.row < DisplaySurface::ScrollRows) {
            ++cell.row;
            cell.column = 1;
        } else {
            // RgbImage::Set checks no bounds, so a column past the last would spill into the next
            // pixel line.
            cell.column = surface.Columns();
        }
    }
    return cell;
}

int PictureWidth(const DisplaySurface& surface) {
    return surface.Mode() == 0 ? surface.Columns() * CellSize : surface.CanvasWidth();
}

void ComposePicture(const DisplaySurface& surface, CursorPhase phase, RgbImage& picture) {
    const int width = PictureWidth(surface);
    // Resize refills all pixels, so it is skipped while the size holds.
    if (picture.Width() != width || picture.Height() != DisplaySurface::CanvasHeight) {
        picture.Resize(width, DisplaySurface::CanvasHeight);
    }
    if (surface.Mode() == 0) {
        DrawTextGrid(surface, picture);
    } else {
        DrawCanvas(surface, picture);
    }
    if (phase == CursorPhase::On && surface.GetEditCursor() != EditCursor::Hidden) DrawCursor(surface, picture);
}

// Starts from an empty image, which ComposePicture then sizes.
RgbImage ScreenPicture(const DisplaySurface& surface) {
    RgbImage picture;
    ComposePicture(surface, CursorPhase::Off, picture);
    return picture;
}

}  // namespace traxplot
