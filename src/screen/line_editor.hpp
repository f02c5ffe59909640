#pragma once
// The line editor, fed one keystroke at a time: it never waits, so the blocking line input is a
// thin loop over Feed. It echoes every change at once through the display surface.
#include <cstddef>
#include <string>

#include "screen/display_surface.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

class LineEditor {
public:
    enum class Result {
        More,   // keep feeding
        Done,   // Enter: Line() holds the whole line, the cursor stands behind its echo
        Break,  // Ctrl+C or Ctrl+Break: "*Break*" has been written behind the typed text
    };

    static constexpr std::size_t MaxLength = 255;

    LineEditor(DisplaySurface& surface, Keyboard& keyboard);

    // Starts an empty line at the cursor, in overwrite mode.
    void Begin();
    Result Feed(const Keystroke& key);

    const std::string& Line() const { return m_line; }
    std::size_t Position() const { return m_position; }
    bool InsertMode() const { return m_insert; }

private:
    DisplaySurface& m_surface;
    Keyboard& m_keyboard;
    std::string m_line;
    std::size_t m_position = 0;
    bool m_insert = false;
    int m_start_row = 1;      // where the echo of the line's first character goes
    int m_start_column = 1;   // (column W + 1: the line starts on the next row)
    std::uint64_t m_scrolls_seen = 0;
};

}  // namespace traxplot
