#pragma once
// Line input: prompt, "? ", one edited line, then the item taken from it. A line that does not
// fit the item asked for is answered by "Redo from start" and asked again.
#include <optional>
#include <string>
#include <string_view>

#include "screen/display_surface.hpp"
#include "screen/key_port.hpp"
#include "screen/keyboard.hpp"
#include "screen/line_editor.hpp"
#include "screen/task.hpp"

namespace traxplot {

class LineInput {
public:
    LineInput(DisplaySurface& surface, KeyPort& port);

    // One text item: leading blanks skipped, a quoted item up to its closing quote, otherwise up
    // to the first comma with trailing blanks removed. The prompt must outlive the input.
    Task<std::string> InputText(std::string_view prompt);
    // One number, rounded to single precision.
    Task<float> InputNumber(std::string_view prompt);
    // One waiting keystroke as a non-empty text, or the empty text: the host answers the poll.
    Task<std::string> PollKey();

    const LineEditor& Editor() const { return m_editor; }

private:
    // Writes the prompt and "? ", reads one line and ends it; Ctrl+C or Ctrl+Break end the program.
    Task<std::string> ReadLine(std::string_view prompt);
    // Answers a rejected line: a line end, the message if there is one, "Redo from start".
    void Reject(std::optional<std::string_view> message);

    DisplaySurface& m_surface;
    KeyPort& m_port;
    LineEditor m_editor;
};

}  // namespace traxplot
