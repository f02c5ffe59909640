#pragma once
// The screen as terminal cells: mode 0 is the text grid itself; in modes 1 and 2 the canvas is
// drawn in braille (2 x 4 dots a cell, lit when any pixel under a dot is) with the grid's text laid
// over it as real characters, each run of words packed from where it starts so that it reads.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screen/display_surface.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot {

// How many terminal cells one cell of the grid takes.
struct BrailleLayout {
    int cell_columns = 1;
    int cell_rows = 1;
    friend bool operator==(const BrailleLayout&, const BrailleLayout&) = default;
};

// The colour a terminal cell is written in.
enum class CellTint { Plain, Cyan, Magenta, Green, Yellow, Grey };

// Where the terminal's own cursor goes and what it looks like.
enum class TerminalCursorShape { Underline, Block };
struct TerminalCursor {
    int row = 0;     // 0-based terminal row
    int column = 0;  // 0-based terminal column
    TerminalCursorShape shape = TerminalCursorShape::Underline;
};

struct BrailleFrame {
    int columns = 0;
    int rows = 0;
    std::vector<char32_t> cells;  // rows x columns
    std::vector<CellTint> tints;
    std::optional<TerminalCursor> cursor;

    char32_t At(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    }
    // One row as UTF-8; with `colour`, tinted cells carry their SGR colour.
    std::string RowText(int row, bool colour) const;
};

// The coarsest layout, which every terminal must hold: 80 x 25 in every mode (40 x 25 for the
// passing 40-column text screen).
BrailleLayout BaseLayout(const DisplaySurface& surface);
// The finest layout that fits a terminal of the given size, or nothing when even the base
// layout does not fit.
std::optional<BrailleLayout> FitLayout(const DisplaySurface& surface, int columns, int rows);
// The terminal size a layout needs.
int LayoutColumns(const DisplaySurface& surface, const BrailleLayout& layout);
int LayoutRows(const BrailleLayout& layout);

BrailleFrame RenderBraille(const DisplaySurface& surface, const BrailleLayout& layout);

// A colour of a picture and the tint of a cell that shows it.
struct PictureTint {
    RgbColour colour = Black;
    CellTint tint = CellTint::Plain;
};

// Any picture in braille, one dot a pixel, lit where the pixel is not black (F3's plan). A cell
// takes the tint of the first of `tints` whose colour one of its pixels has (so the list goes from
// the most telling mark to the least), and is plain when it has none of them.
BrailleFrame RenderBraillePicture(const RgbImage& picture, std::span<const PictureTint> tints = {});

}  // namespace traxplot
