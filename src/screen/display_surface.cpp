// The screen model: character writes with the pending-wrap state, line ends that scroll rows 1
// to 24 (pixels included) and leave row 25 alone, and the fit rule that starts an item on a new
// line when it does not fit behind the cursor.
#include "screen/display_surface.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "screen/font.hpp"
#include "screen/number_text.hpp"

namespace traxplot {

// Text printing runs through Fit, WriteRun and PutGlyph, which updates the character grid at once
// but leaves a cell's pixels pending until something is drawn over it. SettleGlyph then turns the
// pending character into canvas bytes, after which the drawing may overwrite them. Scrolls rotate
// the band table and renumber the lines instead of moving pixels. Two row masks, one for pending
// characters and one for bands that may hold non-zero pixels, let drawing, clears and scrolls skip
// rows with nothing to do. Along the way the change, generation and work counters are kept up for
// callers that repaint or pace themselves.
DisplaySurface::DisplaySurface() { m_grid.fill(' '); }

DisplaySurface::Canvas::Canvas() : m_bytes(static_cast<std::uint8_t*>(std::calloc(Allocation, 1))) {
    if (!m_bytes) throw std::bad_alloc();
}

// A packed source has no bytes, so its runs are copied as they are. An open source needs a fresh
// allocation first, because the assignment below only copies into bytes that already exist.
DisplaySurface::Canvas::Canvas(const Canvas& other) {
    if (!other.m_bytes) {
        m_packed = other.m_packed;
        return;
    }
    *this = Canvas();
    std::memcpy(m_bytes.get(), other.m_bytes.get(), CanvasBytes);
}

// Both canvases must be open: bytes go into the existing allocation and the packed runs are not
// looked at.
DisplaySurface::Canvas& DisplaySurface::Canvas::operator=(const Canvas& other) {
    if (this != &other) std::memcpy(m_bytes.get(), other.m_bytes.get(), CanvasBytes);
    return *this;
}

// A run stops at 256 bytes so that its length less one fits in a byte. 300 equal bytes of value 0
// become the pairs (0, 255) and (0, 43), and an all-zero canvas of 128000 bytes packs into 500
// pairs.
DisplaySurface::Canvas::Canvas(const Canvas& open, PackedTag) {
    std::size_t at = 0;
    while (at < CanvasBytes) {
        const std::uint8_t value = open.m_bytes[at];
        std::size_t run = 1;
        while (run < 256 && at + run < CanvasBytes && open.m_bytes[at + run] == value) ++run;
        m_packed.push_back(value);
        m_packed.push_back(static_cast<std::uint8_t>(run - 1));
        at += run;
    }
    m_packed.shrink_to_fit();
}

// The runs of a packed canvas add up to exactly CanvasBytes, so every byte is overwritten and
// nothing has to be cleared first.
void DisplaySurface::Canvas::Unpack(const Canvas& packed) {
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < packed.m_packed.size(); i += 2) {
        const std::size_t run = std::size_t{packed.m_packed[i + 1]} + 1;
        std::memset(&m_bytes[at], packed.m_packed[i], run);
        at += run;
    }
}

DisplaySurface::DisplaySurface(const DisplaySurface& open, PackedTag) : m_canvas(open.m_canvas, Canvas::PackedTag{}) {
    CopyFieldsFrom(open);
}

// The result's canvas has no bytes to read or plot on, so the copy is only for keeping and for
// handing to RestoreFrom.
DisplaySurface DisplaySurface::Packed() const { return DisplaySurface(*this, PackedTag{}); }

void DisplaySurface::RestoreFrom(const DisplaySurface& packed) {
    CopyFieldsFrom(packed);
    m_canvas.Unpack(packed.m_canvas);
}

void DisplaySurface::CopyFieldsFrom(const DisplaySurface& other) {
    m_mode = other.m_mode;
    m_columns = other.m_columns;
    m_row = other.m_row;
    m_column = other.m_column;
    m_text_colour = other.m_text_colour;
    m_edit_cursor = other.m_edit_cursor;
    m_grid = other.m_grid;
    m_band = other.m_band;
    m_line_start = other.m_line_start;
    m_glyph_colour = other.m_glyph_colour;
    m_glyph_rows = other.m_glyph_rows;
    m_drawn_rows = other.m_drawn_rows;
    m_scroll_count = other.m_scroll_count;
    m_generation = other.m_generation;
    m_work_units = other.m_work_units;
    m_pause_passes = other.m_pause_passes;
}

// Negative work counts as none, since the cast to unsigned would otherwise add a huge number; the
// generation moves either way.
void DisplaySurface::Touch(int work_units) {
    ++m_generation;
    m_work_units += static_cast<std::uint64_t>(std::max(work_units, 0));
}

void DisplaySurface::ClearAll() {
    m_grid.fill(' ');
    for (std::size_t row = 0; row < TextRows; ++row) {
        // A row without its bit has an all-zero band, so skipping it is correct and leaves canvas
        // pages that were never drawn on untouched. The band is looked up because scrolls may have
        // moved the row to another one.
        if (((m_drawn_rows >> row) & 1u) != 0) ClearBand(m_band[row]);
    }
    m_drawn_rows = 0;
    m_glyph_colour.fill(0);
    m_glyph_rows = 0;
    m_row = 1;
    m_column = 1;
    ChangeAllRows();
}

// Takes a band number, not a row. Its size follows the current line length: 2560 bytes at 320
// pixels, 5120 at 640.
void DisplaySurface::ClearBand(std::size_t band) {
    const std::size_t band_bytes = 8 * static_cast<std::size_t>(m_line_width);
    std::memset(&m_canvas[band * band_bytes], 0, band_bytes);
}

void DisplaySurface::SetDisplayMode(int mode) {
    // Setting the current mode again changes nothing, and does not clear the screen either.
    if (mode == m_mode) return;
    const int previous = m_mode;
    m_mode = mode;
    // Cleared in the old line length; every pixel is 0 then, so the new one may number the lines.
    ClearAll();
    m_line_width = mode == 1 ? 320 : MaxCanvasWidth;
    NumberLines();
    switch (mode) {
        case 1:
            m_columns = 40;
            m_text_colour = 3;
            break;
        case 2:
            m_columns = 80;
            m_text_colour = 1;
            break;
        default:
            // Text mode keeps the 40 columns of mode 1; coming from mode 2 it gets 80.
            m_columns = previous == 1 ? 40 : 80;
            m_text_colour = 7;
            break;
    }
    Touch(1);
}

void DisplaySurface::SetTextWidth(int columns) {
    // The width can be changed in text mode only, and only to 40 or 80; other requests, or the
    // present width, leave the screen uncleared.
    if (m_mode != 0 || columns == m_columns || (columns != 40 && columns != 80)) return;
    m_columns = columns;
    ClearAll();
    Touch(1);
}

void DisplaySurface::SetTextColor(int colour) { m_text_colour = colour; }

void DisplaySurface::ClearScreen() {
    ClearAll();
    Touch(1);
}

void DisplaySurface::KeyLabelsOff() {}

void DisplaySurface::PlaceCursor(int row, int column) {
    m_row = std::clamp(row, 1, TextRows);
    m_column = std::clamp(column, 1, m_columns + 1);
    ++m_generation;
}

namespace {
// Each glyph row (bit 7 leftmost) spread to eight bytes of 0 or 1, left pixel in the lowest byte,
// so a row of a cell is one multiply and one 8-byte store.
constexpr std::array<std::uint64_t, 256> SpreadRows = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned b = 0; b < 8; ++b) {
            // The leftmost pixel goes to the lowest byte, so bits 0xC0 give 0x0101. Multiplied by
            // colour 3 that is 0x0303, two pixels of colour 3; a colour of at most 0xff cannot
            // carry into the next byte.
            if ((bits & (0x80u >> b)) != 0) table[bits] |= std::uint64_t{1} << (8 * b);
        }
    }
    return table;
}();
static_assert(std::endian::native == std::endian::little, "the row spreading assumes little-endian bytes");
}  // namespace

void DisplaySurface::PutGlyph(int row, int column, char ch) {
    const std::size_t cell = Index(row, column);
    m_grid[cell] = ch;
    ++m_row_changes[static_cast<std::size_t>(row - 1)];
    if (m_mode == 0) return;
    // All 64 pixels of the cell will be replaced: glyph pixels in the text colour, the rest black.
    m_glyph_colour[cell] = static_cast<std::uint16_t>(GlyphPending | (m_text_colour & 0xff));
    m_glyph_rows |= std::uint32_t{1} << (row - 1);
}

void DisplaySurface::SettleGlyph(int x, int y) {
    const std::size_t cell = CellOf(x, y);
    const std::uint16_t glyph = m_glyph_colour[cell];
    if (glyph == 0) return;
    // Only the cell's entry is cleared. The row's bit in m_glyph_rows stays, because other cells
    // of the row may still be waiting; a bit left over costs only a check.
    m_glyph_colour[cell] = 0;
    // Whatever is drawn next may spoil the character, so the row counts as changed and KeepField
    // will have the field painted again.
    ++m_row_changes[static_cast<std::size_t>(y >> 3)];
    const Glyph& pattern = GlyphFor(static_cast<unsigned char>(m_grid[cell]));
    const auto colour = static_cast<std::uint64_t>(glyph & 0xff);
    const auto x0 = static_cast<std::size_t>(x & ~7);
    const auto y0 = static_cast<std::size_t>(y & ~7);
    for (std::size_t r = 0; r < 8; ++r) {
        const std::uint64_t pixels = SpreadRows[pattern[r]] * colour;
        std::memcpy(&m_canvas[CanvasOffset(static_cast<int>(x0), static_cast<int>(y0 + r))], &pixels, sizeof pixels);
    }
}

void DisplaySurface::SettleGlyphs(int x_low, int y_low, int x_high, int y_high) {
    x_low = std::clamp(x_low, 0, m_line_width - 1);
    x_high = std::clamp(x_high, 0, m_line_width - 1);
    y_low = std::clamp(y_low, 0, CanvasHeight - 1);
    y_high = std::clamp(y_high, 0, CanvasHeight - 1);
    if (x_low > x_high || y_low > y_high) return;
    const int first_row = y_low >> 3;
    const int last_row = y_high >> 3;
    // One bit per text row the rectangle meets. For y from 10 to 30, rows 1 to 3 counted from 0,
    // this is 15 & ~1 = 14.
    const std::uint32_t rows = ((std::uint32_t{2} << last_row) - 1) & ~((std::uint32_t{1} << first_row) - 1);
    // The caller is about to plot inside the rectangle.
    m_drawn_rows |= rows;
    if ((m_glyph_rows & rows) == 0) return;
    for (int row = first_row; row <= last_row; ++row) {
        if (((m_glyph_rows >> row) & 1u) == 0) continue;
        // Starts at the left edge of the first cell, since a cell is settled whole even when the
        // rectangle meets only part of it.
        for (int x = x_low & ~7; x <= x_high; x += 8) SettleGlyph(x, row * 8);
    }
}

// Answers for a waiting character without drawing it, so reading pixels leaves the canvas and the
// counters as they are.
std::uint8_t DisplaySurface::GlyphPixel(int x, int y, std::uint16_t glyph) const {
    const Glyph& pattern = GlyphFor(static_cast<unsigned char>(m_grid[CellOf(x, y)]));
    const bool lit = (pattern[static_cast<std::size_t>(y & 7)] & (0x80u >> (x & 7))) != 0;
    return lit ? static_cast<std::uint8_t>(glyph & 0xff) : std::uint8_t{0};
}

void DisplaySurface::WriteChar(char ch) {
    // The line ends only when another character arrives, so filling the last column of row 24 does
    // not scroll by itself.
    if (m_column > m_columns) LineEnd();
    PutGlyph(m_row, m_column, ch);
    ++m_column;
    Touch(1);
}

void DisplaySurface::ScrollUp() {
    std::memmove(&m_grid[0], &m_grid[MaxColumns], static_cast<std::size_t>(ScrollRows - 1) * MaxColumns);
    std::fill_n(&m_grid[Index(ScrollRows, 1)], MaxColumns, ' ');
    // The band of row 1 becomes the new, blank row 24.
    const std::uint8_t top = m_band[0];
    std::memmove(&m_band[0], &m_band[1], ScrollRows - 1);
    m_band[ScrollRows - 1] = top;
    // Must follow the rotation of m_band, from which the line starts are computed.
    NumberLines();
    // Tests the mask before it is shifted below, while bit 0 still stands for the old row 1 whose
    // band is being reused.
    if ((m_drawn_rows & 1u) != 0) ClearBand(top);
    // Characters not yet drawn move up with their row; the new row 24 has none, row 25 keeps its.
    std::memmove(&m_glyph_colour[0], &m_glyph_colour[MaxColumns],
                 static_cast<std::size_t>(ScrollRows - 1) * MaxColumns * sizeof m_glyph_colour[0]);
    std::fill_n(&m_glyph_colour[Index(ScrollRows, 1)], MaxColumns, std::uint16_t{0});
    constexpr std::uint32_t moved_rows = (std::uint32_t{1} << (ScrollRows - 1)) - 1;
    constexpr std::uint32_t fixed_row = std::uint32_t{1} << (TextRows - 1);
    // Bits 1 to 23 come down by one, and the mask drops row 25's shifted bit, which would
    // otherwise land on the new row 24. Row 25's own bit is then put back in place.
    m_glyph_rows = ((m_glyph_rows >> 1) & moved_rows) | (m_glyph_rows & fixed_row);
    m_drawn_rows = ((m_drawn_rows >> 1) & moved_rows) | (m_drawn_rows & fixed_row);
    ++m_scroll_count;
    ChangeAllRows();
    Touch(8);
}

void DisplaySurface::NumberLines() {
    const auto width = static_cast<std::size_t>(m_line_width);
    for (std::size_t y = 0; y < CanvasHeight; ++y) {
        m_line_start[y] = static_cast<std::uint32_t>((std::size_t{m_band[y >> 3]} * 8 + (y & 7)) * width);
    }
}

void DisplaySurface::LineEnd() {
    m_column = 1;
    if (m_row < ScrollRows) {
        ++m_row;
    } else {
        // A line end on row 25 also scrolls rows 1 to 24 and leaves the cursor on row 24.
        m_row = ScrollRows;
        ScrollUp();
    }
    ++m_generation;
}

void DisplaySurface::Fit(std::size_t length) {
    const auto room = static_cast<std::size_t>(std::max(0, m_columns - m_column + 1));
    // With 80 columns and the cursor at 70 there is room for 11 characters; a text of 12 starts a
    // new line. At column 1 nothing is gained by that, so a longer text simply wraps in WriteRun.
    if (length > room && m_column > 1) LineEnd();
}

void DisplaySurface::PrintText(std::string_view text) {
    Fit(text.size());
    WriteRun(text);
}

// As WriteChar for each character, a row's share of the text at a time.
void DisplaySurface::WriteRun(std::string_view text) {
    while (!text.empty()) {
        if (m_column > m_columns) LineEnd();
        const std::size_t run = std::min(text.size(), static_cast<std::size_t>(m_columns - m_column + 1));
        for (std::size_t i = 0; i < run; ++i) PutGlyph(m_row, m_column + static_cast<int>(i), text[i]);
        m_column += static_cast<int>(run);
        m_generation += run;
        m_work_units += run;
        text.remove_prefix(run);
    }
}

void DisplaySurface::PrintLine(std::string_view text) {
    PrintText(text);
    LineEnd();
}

void DisplaySurface::PrintField(std::string_view blank, std::string_view label, std::string_view text) {
    const int row = m_row;
    const int column = m_column;
    const std::size_t room = static_cast<std::size_t>(std::max(0, m_columns - column + 1));
    const std::size_t written = label.size() + text.size();
    // Blank and written text start at the same column, so each must fit by itself, not their sum.
    // Otherwise line ends may come into play, and the steps are done one by one.
    if (!FitsInOneStep(room, blank.size(), written)) {
        PrintText(blank);
        LocateCursor(row, column);
        PrintText(label);
        PrintText(text);
        return;
    }
    // Label and text over the blank; the blank's cells beyond them stay blank. As PutGlyph for
    // each cell, the row's bookkeeping once.
    const std::size_t cells = std::max(written, blank.size());
    const std::size_t first = Index(row, column);
    const auto waiting = static_cast<std::uint16_t>(GlyphPending | (m_text_colour & 0xff));
    for (std::size_t i = 0; i < cells; ++i) {
        // With a label of 2, a text of 4 and a blank of 8, cells 0 and 1 take the label, 2 to 5
        // the text, and 6 and 7 the blank's own characters.
        m_grid[first + i] = i < label.size() ? label[i] : i < written ? text[i - label.size()] : blank[i];
        if (m_mode != 0) m_glyph_colour[first + i] = waiting;
    }
    if (cells > 0) {
        m_row_changes[static_cast<std::size_t>(row - 1)] += cells;
        if (m_mode != 0) m_glyph_rows |= std::uint32_t{1} << (row - 1);
    }
    m_column = column + static_cast<int>(written);
    // The same totals as the separate steps, the extra 1 being the cursor's move back. KeepField
    // adds the same amounts, so the three ways must be changed together.
    m_generation += blank.size() + written + 1;
    m_work_units += blank.size() + written;
}

void DisplaySurface::PrintNumber(float value) { PrintText(m_number_forms.Of(value)); }

void DisplaySurface::CountingPause(int passes) { m_pause_passes += static_cast<std::uint64_t>(std::max(passes, 0)); }

void DisplaySurface::NoteDrawing(int pixels) { Touch(pixels); }

void DisplaySurface::SetEditCursor(EditCursor cursor) {
    m_edit_cursor = cursor;
    ++m_generation;
}

}  // namespace traxplot
