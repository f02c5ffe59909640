// The line editor: overwrite and insert mode, the movement and deletion keys, Tab, the
// 255-character limit and Ctrl+C / Ctrl+Break. The echo is written through the surface's own
// character writes, so a long line wraps and scrolls like any other text; the start of the line
// follows every scroll of rows 1 to 24, which is how its cells are found again.
#include "screen/line_editor.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace traxplot {

namespace {

constexpr std::size_t TabStop = 8;
constexpr std::string_view BreakText = "*Break*";

bool IsWordChar(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Only the printable ASCII characters can be typed into a line; every other code is ignored.
bool IsPrintable(char32_t ch) { return ch >= 32 && ch <= 126; }

}  // namespace

LineEditor::LineEditor(DisplaySurface& surface) : m_surface(surface) {}

void LineEditor::Begin() {
    m_line.clear();
    m_position = 0;
    m_insert = false;
    m_start_row = m_surface.CursorRow();
    m_start_column = m_surface.CursorColumn();
    m_scrolls_seen = m_surface.ScrollCount();
    ShowCursor();
}

void LineEditor::FollowScroll() {
    const std::uint64_t scrolls = m_surface.ScrollCount();
    // A line is at most a few rows long, so the difference always fits an int.
    m_start_row -= static_cast<int>(scrolls - m_scrolls_seen);
    m_scrolls_seen = scrolls;
}

std::pair<int, int> LineEditor::CellOf(std::size_t index) const {
    const int width = m_surface.Columns();
    // A start in the pending-wrap state (column W + 1) counts as column 1 of the next row.
    const int offset = (m_start_row - 1) * width + (m_start_column - 1) + static_cast<int>(index);
    return {offset / width + 1, offset % width + 1};
}

std::pair<int, int> LineEditor::WritePositionOf(std::size_t index) const {
    if (index == 0) return {m_start_row, m_start_column};
    // Behind the previous character, in the pending-wrap state when that one is in column W:
    // the next write then ends the line itself and scrolls if it has to.
    const auto [row, column] = CellOf(index - 1);
    return {row, column + 1};
}

void LineEditor::Rewrite(std::size_t from, std::size_t old_length) {
    const std::size_t until = std::max(m_line.size(), old_length);
    if (from >= until) return;
    const auto [row, column] = WritePositionOf(from);
    m_surface.PlaceCursor(row, column);
    for (std::size_t i = from; i < until; ++i) m_surface.WriteChar(i < m_line.size() ? m_line[i] : ' ');
    FollowScroll();
}

std::pair<int, int> LineEditor::EditingCell() const {
    return m_position < m_line.size() ? CellOf(m_position) : WritePositionOf(m_line.size());
}

void LineEditor::ShowCursor() {
    const auto [row, column] = EditingCell();
    m_surface.PlaceCursor(row, column);
    m_surface.SetEditCursor(m_insert ? EditCursor::Insert : EditCursor::Overwrite);
}

void LineEditor::LeaveAtEditingPosition() {
    const auto [row, column] = EditingCell();
    m_surface.PlaceCursor(row, column);
    m_surface.SetEditCursor(EditCursor::Hidden);
}

void LineEditor::LeaveBehindLine() {
    const auto [row, column] = WritePositionOf(m_line.size());
    m_surface.PlaceCursor(row, column);
    m_surface.SetEditCursor(EditCursor::Hidden);
}

bool LineEditor::EnterText(std::string_view text) {
    const std::size_t old_length = m_line.size();
    const std::size_t new_length = m_insert ? old_length + text.size() : std::max(old_length, m_position + text.size());
    if (new_length > MaxLength) {
        ++m_beeps;
        return false;
    }
    if (m_insert) {
        m_line.insert(m_position, text);
    } else {
        m_line.resize(new_length, ' ');
        m_line.replace(m_position, text.size(), text);
    }
    // In overwrite mode only the entered characters change; in insert mode the rest moves too.
    const std::size_t from = m_position;
    m_position += text.size();
    if (m_insert) {
        Rewrite(from, old_length);
    } else {
        const auto [row, column] = WritePositionOf(from);
        m_surface.PlaceCursor(row, column);
        for (char ch : text) m_surface.WriteChar(ch);
        FollowScroll();
    }
    return true;
}

void LineEditor::Erase(std::size_t from, std::size_t count) {
    const std::size_t old_length = m_line.size();
    m_line.erase(from, count);
    Rewrite(from, old_length);
}

LineEditor::Result LineEditor::Feed(const Keystroke& key) {
    switch (key.key) {
        case Key::Character:
            if (IsPrintable(key.ch)) EnterText(std::string(1, static_cast<char>(key.ch)));
            break;
        case Key::Backspace:
            if (m_position > 0) {
                --m_position;
                Erase(m_position, 1);
            } else if (!m_line.empty()) {
                Erase(0, 1);
            }
            break;
        case Key::Del:
            if (m_position < m_line.size()) Erase(m_position, 1);
            break;
        case Key::Tab: EnterText(std::string(TabStop - m_position % TabStop, ' ')); break;
        case Key::Ins: m_insert = !m_insert; break;
        case Key::Left:
            m_insert = false;
            if (m_position > 0) --m_position;
            break;
        case Key::Right:
            // At the end of the line Right appends a space, which the length limit may refuse.
            if (m_position < m_line.size()) {
                ++m_position;
                m_insert = false;
            } else if (EnterText(" ")) {
                m_insert = false;
            }
            break;
        case Key::Home:
            m_insert = false;
            m_position = 0;
            break;
        case Key::End:
            m_insert = false;
            m_position = m_line.size();
            break;
        case Key::CtrlLeft:
            m_insert = false;
            while (m_position > 0 && !IsWordChar(m_line[m_position - 1])) --m_position;
            while (m_position > 0 && IsWordChar(m_line[m_position - 1])) --m_position;
            break;
        case Key::CtrlRight:
            m_insert = false;
            while (m_position < m_line.size() && IsWordChar(m_line[m_position])) ++m_position;
            while (m_position < m_line.size() && !IsWordChar(m_line[m_position])) ++m_position;
            break;
        case Key::CtrlEnd:
            m_insert = false;
            Erase(m_position, m_line.size() - m_position);
            break;
        case Key::Esc:
            m_insert = false;
            m_position = 0;
            Erase(0, m_line.size());
            break;
        case Key::Enter:
            // The cursor stays with the editing position, so the line input's line end is taken
            // from that row, also when the position is on an earlier row of a wrapped line.
            m_insert = false;
            LeaveAtEditingPosition();
            return Result::Done;
        case Key::CtrlC:
        case Key::CtrlBreak:
            LeaveBehindLine();
            for (char ch : BreakText) m_surface.WriteChar(ch);
            FollowScroll();
            return Result::Break;
        case Key::Up:
        case Key::Down:
        case Key::Function: break;
    }
    ShowCursor();
    return Result::More;
}

}  // namespace traxplot
