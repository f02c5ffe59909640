#pragma once
// The line editor, fed one keystroke at a time: it never waits, so the line input is a thin loop
// over Feed that awaits each key. It echoes every change at once through the display surface.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "screen/display_surface.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

class LineEditor {
public:
    enum class Result {
        More,   // keep feeding
        Done,   // Enter: Line() holds the whole line, the cursor stands at the editing position
        Break,  // Ctrl+C or Ctrl+Break: "*Break*" has been written behind the typed text
    };

    static constexpr std::size_t MaxLength = 255;

    explicit LineEditor(DisplaySurface& surface);

    // Starts an empty line at the cursor, in overwrite mode.
    void Begin();
    Result Feed(const Keystroke& key);

    const std::string& Line() const { return m_line; }
    std::size_t Position() const { return m_position; }
    bool InsertMode() const { return m_insert; }
    // The keys refused so far (the line was full): the host sounds a beep for each.
    std::uint64_t Beeps() const { return m_beeps; }

private:
    // The cell (row, column) that holds the line's character at `index`.
    std::pair<int, int> CellOf(std::size_t index) const;
    // Where the cursor stands before the character at `index` is written.
    std::pair<int, int> WritePositionOf(std::size_t index) const;
    // Rewrites the echo from `from` on and blanks the cells of characters beyond the new end.
    void Rewrite(std::size_t from, std::size_t old_length);
    // Enters `text` at the editing position in the current mode; false (and a beep) when the
    // line would grow beyond MaxLength.
    bool EnterText(std::string_view text);
    void Erase(std::size_t from, std::size_t count);
    void FollowScroll();
    // The cell the cursor marks: the character at the editing position, or behind the line.
    std::pair<int, int> EditingCell() const;
    void ShowCursor();
    void LeaveAtEditingPosition();
    void LeaveBehindLine();

    DisplaySurface& m_surface;
    std::uint64_t m_beeps = 0;
    std::string m_line;
    std::size_t m_position = 0;
    bool m_insert = false;
    int m_start_row = 1;     // where the echo of the line's first character goes
    int m_start_column = 1;  // (column W + 1: the line starts on the next row)
    std::uint64_t m_scrolls_seen = 0;
};

}  // namespace traxplot
