// Braille rendering of the canvas with the grid's text laid over it. A grid cell of 8 x 8 pixels
// becomes cell_columns x cell_rows terminal cells, each of 2 x 4 braille dots, so a dot stands
// for (4 / cell_columns) x (2 / cell_rows) pixels; every layout keeps that a whole number.
#include "frontends/terminal/braille_picture.hpp"

#include <array>

#include "app/utf8.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot {
namespace {

// U+2800 is the blank pattern and the 255 others follow it in the order of their dot bits, so
// adding a cell's eight-bit mask gives its character: bits 0x01 and 0x80 together give U+2881.
constexpr char32_t BrailleBase = 0x2800;
// The bit of each braille dot, by dot column and dot row (the Unicode order of dots 1 to 8).
constexpr std::array<std::array<unsigned, 4>, 2> BrailleBits{{{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

// A space counts as not printable, which is what lets blanks part the runs. Bytes from 0x80 up
// fail whether char is signed (they are negative) or not (they exceed 0x7e), so a character that
// passes widens to char32_t unchanged.
bool Printable(char ch) { return ch > ' ' && ch < 0x7f; }

// Runs of text in one grid row: words with single spaces between them.
struct TextRun {
    int first = 0;  // 0-based grid columns, both ends holding characters
    int last = 0;
};

// Takes a 1-based row, as the surface does, but gives 0-based columns, hence the + 1 in each
// CharAt. The runs come out left to right and never overlap. A row holding "AB C  D" gives the
// runs 0 to 3 and 6 to 6: the single space is bridged, the double one is not. An empty row gives
// no runs.
std::vector<TextRun> RunsOfRow(const DisplaySurface& surface, int row) {
    std::vector<TextRun> runs;
    const int width = surface.Columns();
    int column = 0;
    while (column < width) {
        if (!Printable(surface.CharAt(row, column + 1))) {
            ++column;
            continue;
        }
        TextRun run{column, column};
        int next = column + 1;
        while (next < width) {
            if (Printable(surface.CharAt(row, next + 1))) {
                run.last = next++;
            } else if (next + 1 < width && surface.CharAt(row, next + 1) == ' ' &&
                       Printable(surface.CharAt(row, next + 2))) {
                // Only `next` steps over the space; `last` moves when the character behind it is
                // taken on the next pass, so a run never ends on a blank. A byte that is neither
                // printable nor a space ends the run.
                ++next;
            } else {
                break;
            }
        }
        runs.push_back(run);
        column = run.last + 1;
    }
    return runs;
}

// These codes set the foreground alone; 39 puts back the terminal's default foreground and leaves
// other attributes as they are.
const char* TintSgr(CellTint tint) {
    switch (tint) {
        case CellTint::Cyan: return "\x1b[96m";
        case CellTint::Magenta: return "\x1b[95m";
        case CellTint::Green: return "\x1b[92m";
        case CellTint::Yellow: return "\x1b[33m";
        case CellTint::Grey: return "\x1b[90m";
        default: return "\x1b[39m";
    }
}

}  // namespace

// A colour code is written only where the tint changes. Each row starts from Plain and returns to
// it at the end, so a row can be written to the terminal alone and in any order without its colour
// running on. For the tints Plain, Cyan, Cyan, Plain there are two codes, before the second cell
// and before the fourth. Without `colour`, `current` stays Plain and no code is added.
std::string BrailleFrame::RowText(int row, bool colour) const {
    std::string out;
    CellTint current = CellTint::Plain;
    for (int column = 0; column < columns; ++column) {
        const auto index =
            static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
        if (colour && tints[index] != current) {
            current = tints[index];
            out += TintSgr(current);
        }
        AppendUtf8(out, cells[index]);
    }
    if (current != CellTint::Plain) out += TintSgr(CellTint::Plain);
    return out;
}

// Mode 1 takes two terminal cells for each grid column, which makes a dot 2 x 2 pixels; with one
// cell for each, a dot is 4 x 2.
BrailleLayout BaseLayout(const DisplaySurface& surface) {
    return surface.Mode() == 1 ? BrailleLayout{2, 1} : BrailleLayout{1, 1};
}

std::optional<BrailleLayout> FitLayout(const DisplaySurface& surface, int columns, int rows) {
    const BrailleLayout base = BaseLayout(surface);
    if (surface.Mode() != 0) {
        // Doubling is as far as the dots can go: mode 1 reaches 4 x 2 cells, one pixel a dot, and
        // any more would bring the whole-number division in RenderBraille to zero. Mode 0 is left
        // out because its text is placed one character to a terminal cell, without regard to the
        // layout.
        const BrailleLayout fine{base.cell_columns * 2, base.cell_rows * 2};
        if (columns >= LayoutColumns(surface, fine) && rows >= LayoutRows(fine)) return fine;
    }
    if (columns >= LayoutColumns(surface, base) && rows >= LayoutRows(base)) return base;
    return std::nullopt;
}

int LayoutColumns(const DisplaySurface& surface, const BrailleLayout& layout) {
    return surface.Columns() * layout.cell_columns;
}

int LayoutRows(const BrailleLayout& layout) { return DisplaySurface::TextRows * layout.cell_rows; }

// The order matters: the pixels first, then the text, which blanks the braille beneath it, then
// the cursor, which needs the text runs found on the way. The layout is taken as given; whether it
// fits the terminal is for FitLayout to settle beforehand.
BrailleFrame RenderBraille(const DisplaySurface& surface, const BrailleLayout& layout) {
    BrailleFrame frame;
    frame.columns = LayoutColumns(surface, layout);
    frame.rows = LayoutRows(layout);
    const auto size = static_cast<std::size_t>(frame.columns) * static_cast<std::size_t>(frame.rows);
    frame.cells.assign(size, U' ');
    frame.tints.assign(size, CellTint::Plain);
    const int width = surface.Columns();
    const bool text_only = surface.Mode() == 0;

    if (!text_only) {
        const int dot_width = 4 / layout.cell_columns;
        const int dot_height = 2 / layout.cell_rows;
        for (int term_row = 0; term_row < frame.rows; ++term_row) {
            for (int term_column = 0; term_column < frame.columns; ++term_column) {
                unsigned bits = 0;
                std::array<bool, 4> seen{};
                for (int dot_x = 0; dot_x < 2; ++dot_x) {
                    for (int dot_y = 0; dot_y < 4; ++dot_y) {
                        // In the 2 x 1 layout a dot is 2 x 2 pixels, so terminal column 3 with
                        // dot_x 1 starts at x = (3 * 2 + 1) * 2 = 14, the last dot column of grid
                        // column 1.
                        const int x0 = (term_column * 2 + dot_x) * dot_width;
                        const int y0 = (term_row * 4 + dot_y) * dot_height;
                        for (int y = y0; y < y0 + dot_height; ++y) {
                            for (int x = x0; x < x0 + dot_width; ++x) {
                                const std::uint8_t colour = surface.Pixel(x, y);
                                if (colour == 0) continue;
                                bits |= BrailleBits[static_cast<std::size_t>(dot_x)][static_cast<std::size_t>(dot_y)];
                                // Values above 3 share the last place, which keeps the index
                                // inside the array and makes such a cell plain.
                                seen[colour > 3 ? 3 : colour] = true;
                            }
                        }
                    }
                }
                // An unlit cell stays a space, not the blank braille character, so that trailing
                // blanks can be trimmed from a row's text.
                if (bits == 0) continue;
                const auto index = static_cast<std::size_t>(term_row) * static_cast<std::size_t>(frame.columns) +
                                   static_cast<std::size_t>(term_column);
                frame.cells[index] = BrailleBase + bits;
                // Only mode 1 has colours beside white; a cell of one such colour is shown in it.
                if (surface.Mode() == 1 && !seen[3]) {
                    // A cell holding both colours matches neither test and stays plain.
                    if (seen[1] && !seen[2]) frame.tints[index] = CellTint::Cyan;
                    if (seen[2] && !seen[1]) frame.tints[index] = CellTint::Magenta;
                }
            }
        }
    }

    // Kept for all rows because the cursor's place is worked out from them afterwards; in mode 0
    // they stay empty.
    std::vector<std::vector<TextRun>> runs(DisplaySurface::TextRows);
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        const int top = (row - 1) * layout.cell_rows;
        if (text_only) {
            for (int column = 1; column <= width; ++column) {
                const char ch = surface.CharAt(row, column);
                frame.cells[static_cast<std::size_t>(top * frame.columns + column - 1)] =
                    Printable(ch) ? static_cast<char32_t>(ch) : U' ';
            }
            continue;
        }
        runs[static_cast<std::size_t>(row - 1)] = RunsOfRow(surface, row);
        for (const TextRun& run : runs[static_cast<std::size_t>(row - 1)]) {
            const int left = run.first * layout.cell_columns;
            const int right = (run.last + 1) * layout.cell_columns;
            // The run's whole area is blanked, though its packed text fills only part of it: in
            // the 2 x 1 layout a run from 5 to 8 clears terminal columns 10 to 17 and writes its
            // four characters in 10 to 13. With two terminal rows to a grid row, the text goes in
            // the upper one.
            for (int term_row = top; term_row < top + layout.cell_rows; ++term_row) {
                for (int term_column = left; term_column < right; ++term_column) {
                    const auto index = static_cast<std::size_t>(term_row) * static_cast<std::size_t>(frame.columns) +
                                       static_cast<std::size_t>(term_column);
                    frame.cells[index] = U' ';
                    frame.tints[index] = CellTint::Plain;
                }
            }
            for (int column = run.first; column <= run.last; ++column) {
                const char ch = surface.CharAt(row, column + 1);
                frame.cells[static_cast<std::size_t>(top * frame.columns + left + column - run.first)] =
                    Printable(ch) ? static_cast<char32_t>(ch) : U' ';
            }
        }
    }

    const EditCursor look = surface.GetEditCursor();
    if (look != EditCursor::Hidden) {
        const auto [row, column] = CursorCellOf(surface);
        const int grid_column = column - 1;
        int term_column = grid_column * layout.cell_columns;
        if (!text_only) {
            // Next to a run the cursor follows the run's packed text, where the next character
            // typed will show.
            for (const TextRun& run : runs[static_cast<std::size_t>(row - 1)]) {
                // The two columns past the run are those where a new character would join it,
                // directly or over a single space. In the 2 x 1 layout, with a run from 5 to 8 and
                // the cursor at 9, the cursor goes to terminal column 10 + 4 = 14 instead of 18.
                if (grid_column >= run.first && grid_column <= run.last + 2) {
                    const int packed = run.first * layout.cell_columns + grid_column - run.first;
                    if (packed < frame.columns) term_column = packed;
                    break;
                }
            }
        }
        // Mode 0 shows an underline, or a block for insert; the graphics modes an inverted cell,
        // or its lower half for insert: the terminal's block and underline come nearest.
        const bool insert = look == EditCursor::Insert;
        const bool block = text_only ? insert : !insert;
        frame.cursor = TerminalCursor{(row - 1) * layout.cell_rows, term_column,
                                      block ? TerminalCursorShape::Block : TerminalCursorShape::Underline};
    }
    return frame;
}

BrailleFrame RenderBraillePicture(const RgbImage& picture, std::span<const PictureTint> tints) {
    BrailleFrame frame;
    // Both sizes round up so that pixels at the edge keep a cell: a 5 x 5 picture takes 3 columns
    // and 2 rows. The dots of those cells that fall outside the picture are skipped below, before
    // the pixel is read.
    frame.columns = (picture.Width() + 1) / 2;
    frame.rows = (picture.Height() + 3) / 4;
    const auto size = static_cast<std::size_t>(frame.columns) * static_cast<std::size_t>(frame.rows);
    frame.cells.assign(size, U' ');
    frame.tints.assign(size, CellTint::Plain);
    for (int term_row = 0; term_row < frame.rows; ++term_row) {
        for (int term_column = 0; term_column < frame.columns; ++term_column) {
            unsigned bits = 0;
            std::size_t rank = tints.size();  // the first of `tints` seen in the cell
            for (int dot_x = 0; dot_x < 2; ++dot_x) {
                for (int dot_y = 0; dot_y < 4; ++dot_y) {
                    const int x = term_column * 2 + dot_x;
                    const int y = term_row * 4 + dot_y;
                    if (x >= picture.Width() || y >= picture.Height()) continue;
                    const RgbColour colour = picture.At(x, y);
                    if (colour == Black) continue;
                    bits |= BrailleBits[static_cast<std::size_t>(dot_x)][static_cast<std::size_t>(dot_y)];
                    // Only entries ahead of the best one so far are searched, so `rank` can only
                    // fall, and setting it ends the loop. A pixel matching entry 3 followed by one
                    // matching entry 0 leaves 0; a lit cell that matches nothing keeps
                    // tints.size() and stays plain.
                    for (std::size_t i = 0; i < rank; ++i) {
                        if (tints[i].colour == colour) rank = i;
                    }
                }
            }
            if (bits == 0) continue;
            const auto index = static_cast<std::size_t>(term_row) * static_cast<std::size_t>(frame.columns) +
                               static_cast<std::size_t>(term_column);
            frame.cells[index] = BrailleBase + bits;
            if (rank < tints.size()) frame.tints[index] = tints[rank].tint;
        }
    }
    return frame;
}

}  // namespace traxplot
