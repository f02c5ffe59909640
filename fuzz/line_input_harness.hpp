#pragma once
// The line input harness: any key sequence at any prompt. The input picks the display mode, the
// text width, where the prompt starts (the pending-wrap column and the row that never scrolls
// included) and the prompt itself, then types into text inputs, number inputs, key polls and the
// bare editor until the keys run out. After every key the editor and the cursor must be sound.
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "fuzz_input.hpp"
#include "screen/display_surface.hpp"
#include "screen/key_port.hpp"
#include "screen/line_editor.hpp"
#include "screen/line_input.hpp"

namespace traxplot::fuzz {

namespace line_input_detail {

inline std::optional<std::string> CheckCursor(const DisplaySurface& surface) {
    if (surface.CursorRow() < 1 || surface.CursorRow() > DisplaySurface::TextRows) return "cursor row off the screen";
    if (surface.CursorColumn() < 1 || surface.CursorColumn() > surface.Columns() + 1) {
        return "cursor column off the screen";
    }
    return std::nullopt;
}

inline std::optional<std::string> CheckEditor(const LineEditor& editor, const DisplaySurface& surface) {
    if (editor.Line().size() > LineEditor::MaxLength) return "line longer than the editor's limit";
    if (editor.Position() > editor.Line().size()) return "editing position behind the line";
    for (const char ch : editor.Line()) {
        if (ch < 32 || ch > 126) return "a key that types nothing got into the line";
    }
    return CheckCursor(surface);
}

// Where the editor's line should stand, as long as nothing has scrolled since it began: the
// characters one after another from the start cell (a start in the pending-wrap column is
// column 1 of the next row), the cursor on the character at the editing position or, at the
// end of the line, behind the last one (column W + 1 when that one fills its row); Enter leaves
// it there, so the line end is taken from the editing position's row.
struct EchoCheck {
    int start_row = 1;
    int start_column = 1;
    std::uint64_t scrolls = 0;

    std::pair<int, int> Cell(const DisplaySurface& surface, std::size_t index) const {
        const int width = surface.Columns();
        const int offset = (start_row - 1) * width + (start_column - 1) + static_cast<int>(index);
        return {offset / width + 1, offset % width + 1};
    }

    std::optional<std::string> Check(const LineEditor& editor, const DisplaySurface& surface) const {
        if (surface.ScrollCount() != scrolls) return std::nullopt;
        const std::string& line = editor.Line();
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto [row, column] = Cell(surface, i);
            if (surface.CharAt(row, column) != line[i]) return "the echo differs from the line";
        }
        std::pair<int, int> cursor{start_row, start_column};
        if (editor.Position() < line.size()) {
            cursor = Cell(surface, editor.Position());
        } else if (!line.empty()) {
            const auto [row, column] = Cell(surface, line.size() - 1);
            cursor = {row, column + 1};
        }
        if (cursor != std::pair{surface.CursorRow(), surface.CursorColumn()}) {
            return "the cursor is not where the editing is";
        }
        return std::nullopt;
    }
};

inline void Place(DisplaySurface& surface, FuzzBytes& bytes) {
    const int mode = bytes.Choice(3);
    surface.SetDisplayMode(mode);
    if (mode == 0) surface.SetTextWidth(bytes.Choice(2) == 0 ? 40 : 80);
    const int row = bytes.Choice(DisplaySurface::TextRows) + 1;
    const int column = bytes.Choice(surface.Columns() + 1) + 1;
    surface.PlaceCursor(row, column);
}

// Steps a procedure of the line input as the machine does: its result, or nothing when it ended
// the program (Ctrl+C, Ctrl+Break) or waited for a key with none left.
template <typename T>
std::optional<T> Drive(Task<T> task, KeyPort& port, FuzzKeyboard& keys) {
    port.BeginStep(~std::uint64_t{0});
    task.Start();
    while (!task.Done()) {
        if (port.Needs() == Need::Key) {
            const std::optional<Keystroke> key = keys.WaitKey();
            if (!key) return std::nullopt;
            port.Feed(*key);
        } else if (port.Needs() == Need::Poll) {
            if (const std::optional<Keystroke> key = keys.PollKey()) port.Feed(*key);
        } else if (port.Needs() != Need::Time) {
            return std::nullopt;
        }
        const std::coroutine_handle<> waiting = port.Waiting();
        port.BeginStep(~std::uint64_t{0});
        waiting.resume();
    }
    return task.Result();
}

}  // namespace line_input_detail

inline std::optional<std::string> RunLineInput(std::span<const std::uint8_t> data) {
    using namespace line_input_detail;
    FuzzBytes bytes(data);
    DisplaySurface surface;
    FuzzKeyboard keyboard(bytes);
    KeyPort port(surface);
    LineInput input(surface, port);
    LineEditor editor(surface);
    Place(surface, bytes);

    while (!bytes.Empty()) {
        const int action = bytes.Choice(8);
        if (action == 7) {
            Place(surface, bytes);
            continue;
        }
        if (action == 6) {
            // The bare editor, checked key by key.
            editor.Begin();
            const EchoCheck echo{surface.CursorRow(), surface.CursorColumn(), surface.ScrollCount()};
            LineEditor::Result result = LineEditor::Result::More;
            while (result == LineEditor::Result::More && !bytes.Empty()) {
                result = editor.Feed(KeyFromByte(bytes.Byte()));
                if (auto problem = CheckEditor(editor, surface)) return problem;
                if (result == LineEditor::Result::Break) break;
                if (auto problem = echo.Check(editor, surface)) return problem;
            }
            continue;
        }
        if (action == 5) {
            const std::string key = Drive(input.PollKey(), port, keyboard).value_or("");
            if (key.size() > 2) return "a polled key longer than two characters";
            continue;
        }
        const std::span<const std::uint8_t> prompt_bytes =
            bytes.Take(static_cast<std::size_t>(bytes.Choice(action == 4 ? 90 : 4)));
        const std::string prompt(prompt_bytes.begin(), prompt_bytes.end());
        // Ctrl+C, Ctrl+Break, or no key left give nothing; whatever is left is typed at the next prompt.
        if (action % 2 == 0) {
            const std::optional<std::string> item = Drive(input.InputText(prompt), port, keyboard);
            if (item && item->size() > LineEditor::MaxLength) return "a text item longer than a line";
        } else {
            const std::optional<float> number = Drive(input.InputNumber(prompt), port, keyboard);
            if (number && (std::isnan(*number) || std::isinf(*number))) return "a typed number that is not finite";
        }
        if (auto problem = CheckCursor(surface)) return problem;
    }
    return std::nullopt;
}

}  // namespace traxplot::fuzz
