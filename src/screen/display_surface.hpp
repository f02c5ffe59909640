#pragma once
// The one screen: display mode 0 (text only), 1 (320 x 200, four colours, 40 columns) or
// 2 (640 x 200, two colours, 80 columns); a 25-row character grid whose cells, in the graphics
// modes, are 8 x 8 pixel squares of the canvas. Rows 1 to 24 scroll; row 25 never does.
// Rows and columns are 1-based; column W + 1 is the pending-wrap state.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "screen/number_text.hpp"

namespace traxplot {

// The line editor's cursor, drawn by a front-end at the cursor cell: never part of the canvas.
enum class EditCursor { Hidden, Overwrite, Insert };

class DisplaySurface {
public:
    static constexpr int TextRows = 25;
    static constexpr int ScrollRows = 24;
    static constexpr int MaxColumns = 80;
    static constexpr int CanvasHeight = 200;
    static constexpr int MaxCanvasWidth = 640;

    DisplaySurface();

    // The operations the system calls.
    void SetDisplayMode(int mode);
    void SetTextWidth(int columns);
    void SetTextColor(int colour);
    void ClearScreen();
    void KeyLabelsOff();
    // Inline, as KeepField: the panel calls both for each of its six fields after every section.
    void LocateCursor(int row, int column) {
        m_row = std::clamp(row, 1, TextRows);
        m_column = std::clamp(column, 1, m_columns);
        ++m_generation;
    }
    // As LocateCursor, but column W + 1 is allowed too: the line editor puts the cursor back
    // behind a line whose last character filled the row (the pending-wrap state).
    void PlaceCursor(int row, int column);
    void PrintText(std::string_view text);
    void PrintLine(std::string_view text);
    void PrintNumber(float value);
    // A field in one step: as PrintText(blank), back to where it began, PrintText(label) and
    // PrintText(text); when all of it fits in the row the cells are written once.
    void PrintField(std::string_view blank, std::string_view label, std::string_view text);
    // What PrintField does for a field painted before at the cursor with the same cells, when
    // nothing has changed the row since (RowChanges gave `row_changes` right after painting it):
    // only the cursor and the generation move. False, and nothing done, when it must be painted:
    // the row changed, an observer watches (it is told of every character), or it would not fit.
    bool KeepField(std::uint64_t row_changes, std::size_t blank_size, std::size_t written) {
        const std::size_t room = static_cast<std::size_t>(std::max(0, m_columns - m_column + 1));
        if (RowChanges(m_row) != row_changes || !FitsInOneStep(room, blank_size, written)) return false;
        m_column += static_cast<int>(written);
        m_generation += blank_size + written + 1;
        // The work a repaint would have done: the host's pace stays what it was.
        m_work_units += blank_size + written;
        return true;
    }
    // Grows with every change to a row's characters or to the pixels of its waiting characters,
    // and with every clear and scroll.
    std::uint64_t RowChanges(int row) const { return m_row_changes[static_cast<std::size_t>(row - 1)]; }

    // Writes one character at the cursor (ending the line first in the pending-wrap state).
    void WriteChar(char ch);
    void LineEnd();
    // The pause after "ERROR": counted, never waited for; the host takes its time.
    void CountingPause(int passes);

    // Pixel access for the drawing routines: the colour is stored as given (0 to 3).
    void SetPixel(int x, int y, std::uint8_t colour) {
        if (x >= m_line_width) return;
        if (((m_glyph_rows >> (y >> 3)) & 1u) != 0) SettleGlyph(x, y);
        m_drawn_rows |= std::uint32_t{1} << (y >> 3);
        m_canvas[CanvasOffset(x, y)] = colour;
    }
    std::uint8_t Pixel(int x, int y) const {
        if (x >= m_line_width) return 0;
        if (((m_glyph_rows >> (y >> 3)) & 1u) != 0) {
            const std::uint16_t glyph = m_glyph_colour[CellOf(x, y)];
            if (glyph != 0) return GlyphPixel(x, y, glyph);
        }
        return m_canvas[CanvasOffset(x, y)];
    }
    // For the drawing routines: draws the characters still waiting in the cells that meet the
    // pixel rectangle, after which PlotPixel may set the pixels inside it (and only there) without
    // the check.
    void SettleGlyphs(int x_low, int y_low, int x_high, int y_high);
    void PlotPixel(int x, int y, std::uint8_t colour) { m_canvas[CanvasOffset(x, y)] = colour; }
    // Counts a drawing of `pixels` pixels as work done.
    void NoteDrawing(int pixels);

    int Mode() const { return m_mode; }
    int Columns() const { return m_columns; }
    int CanvasWidth() const { return m_mode == 1 ? 320 : (m_mode == 2 ? 640 : 0); }
    int CursorRow() const { return m_row; }
    int CursorColumn() const { return m_column; }
    int TextColor() const { return m_text_colour; }
    char CharAt(int row, int column) const { return m_grid[Index(row, column)]; }

    // Counts every scroll of rows 1 to 24, so an editor can follow a line that moved up.
    std::uint64_t ScrollCount() const { return m_scroll_count; }
    // Grows with every change of the picture or the cursor, so a front-end can repaint only then.
    std::uint64_t Generation() const { return m_generation; }

    void SetEditCursor(EditCursor cursor);
    EditCursor GetEditCursor() const { return m_edit_cursor; }

    // The work done so far, a rough measure the host's pacing turns into time: one unit per
    // character written, eight per scroll, one per pixel drawn. And the passes of counting pauses.
    std::uint64_t WorkUnits() const { return m_work_units; }
    std::uint64_t PausePasses() const { return m_pause_passes; }

    // A copy for a checkpoint, its canvas packed (runs of equal bytes), and the way back to it.
    DisplaySurface Packed() const;
    void RestoreFrom(const DisplaySurface& packed);
    // The bytes a packed copy holds beyond the object itself.
    std::size_t PackedBytes() const { return m_canvas.PackedBytes(); }

private:
    static std::size_t Index(int row, int column) {
        return static_cast<std::size_t>(row - 1) * MaxColumns + static_cast<std::size_t>(column - 1);
    }
    // Where pixel (x, y) is stored: the canvas is kept in bands of eight lines, one per text row,
    // and a scroll renumbers the bands of rows 1 to 24 instead of moving their pixels. A line is
    // as long as the mode's canvas is wide, so mode 1 touches half the pages mode 2 does.
    static constexpr std::size_t BandBytes = 8 * static_cast<std::size_t>(MaxCanvasWidth);
    static constexpr std::size_t CanvasBytes = BandBytes * TextRows;
    // The canvas bytes, allocated zeroed and at least as large as glibc's default mmap threshold,
    // so that they come straight from the kernel as zero pages: pages never drawn on are never
    // touched, and a run that stays in text mode never pays for them.
    class Canvas {
    public:
        struct PackedTag {};
        Canvas();
        // A packed canvas holds runs instead of bytes: it is only kept and unpacked again.
        Canvas(const Canvas& open, PackedTag);
        Canvas(const Canvas& other);
        Canvas& operator=(const Canvas& other);
        Canvas(Canvas&&) noexcept = default;
        Canvas& operator=(Canvas&&) noexcept = default;
        ~Canvas() = default;
        std::uint8_t& operator[](std::size_t offset) { return m_bytes[offset]; }
        std::uint8_t operator[](std::size_t offset) const { return m_bytes[offset]; }
        // Makes this open canvas's bytes those of the packed one.
        void Unpack(const Canvas& packed);
        std::size_t PackedBytes() const { return m_packed.capacity(); }

    private:
        static constexpr std::size_t Allocation = std::max<std::size_t>(CanvasBytes, std::size_t{128} << 10);
        struct FreeBytes {
            void operator()(std::uint8_t* bytes) const { std::free(bytes); }
        };
        std::unique_ptr<std::uint8_t[], FreeBytes> m_bytes;
        // Pairs of a byte and its run length less one.
        std::vector<std::uint8_t> m_packed;
    };
    struct PackedTag {};
    DisplaySurface(const DisplaySurface& open, PackedTag);
    void CopyFieldsFrom(const DisplaySurface& other);
    std::size_t CanvasOffset(int x, int y) const {
        return m_line_start[static_cast<std::size_t>(y)] + static_cast<std::size_t>(x);
    }
    void NumberLines();
    static std::size_t CellOf(int x, int y) {
        return static_cast<std::size_t>(y >> 3) * MaxColumns + static_cast<std::size_t>(x >> 3);
    }
    // A character's pixels are drawn into the canvas only when something is drawn over its cell
    // (the panel blanks each field and writes it again after every section); until then Pixel
    // reads them from the glyph.
    void SettleGlyph(int x, int y);
    std::uint8_t GlyphPixel(int x, int y, std::uint16_t glyph) const;
    void Fit(std::size_t length);
    void WriteRun(std::string_view text);
    void PutGlyph(int row, int column, char ch);
    void ScrollUp();
    void ClearAll();
    void ClearBand(std::size_t band);
    void ChangeAllRows() {
        for (std::uint64_t& changes : m_row_changes) ++changes;
    }
    static bool FitsInOneStep(std::size_t room, std::size_t blank_size, std::size_t written) {
        return blank_size <= room && written <= room && blank_size <= MaxColumns;
    }
    void Touch(int work_units);

    int m_mode = 0;
    int m_line_width = MaxCanvasWidth;
    int m_columns = MaxColumns;
    int m_row = 1;
    int m_column = 1;
    int m_text_colour = 7;
    EditCursor m_edit_cursor = EditCursor::Hidden;
    std::array<char, std::size_t{TextRows} * std::size_t{MaxColumns}> m_grid{};
    Canvas m_canvas;
    // The band of the canvas that holds each text row's pixels, and where each pixel line starts.
    std::array<std::uint8_t, TextRows> m_band = [] {
        std::array<std::uint8_t, TextRows> bands{};
        for (std::size_t row = 0; row < TextRows; ++row) bands[row] = static_cast<std::uint8_t>(row);
        return bands;
    }();
    std::array<std::uint32_t, CanvasHeight> m_line_start = [] {
        std::array<std::uint32_t, CanvasHeight> starts{};
        for (std::size_t y = 0; y < CanvasHeight; ++y) starts[y] = static_cast<std::uint32_t>(y * MaxCanvasWidth);
        return starts;
    }();
    // Per cell: 0, or GlyphPending with the text colour of a character not yet drawn; one bit
    // per row that has any.
    static constexpr std::uint16_t GlyphPending = 0x100;
    std::array<std::uint16_t, std::size_t{TextRows} * std::size_t{MaxColumns}> m_glyph_colour{};
    std::uint32_t m_glyph_rows = 0;
    // One bit per text row whose band may hold pixels other than 0: a clear or a scroll zeroes
    // only those bands.
    std::uint32_t m_drawn_rows = 0;
    std::uint64_t m_scroll_count = 0;
    std::uint64_t m_generation = 0;
    std::uint64_t m_work_units = 0;
    std::uint64_t m_pause_passes = 0;
    std::array<std::uint64_t, TextRows> m_row_changes{};
    NumberForms m_number_forms;
};

}  // namespace traxplot
