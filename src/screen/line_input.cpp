// Line input: the prompt and "? " written without the fit rule, one line from the editor, one
// line end, then the item taken from the line. A line with more than the item, or a number that
// cannot be converted, is answered below it and asked again where the cursor then stands.
#include "screen/line_input.hpp"

#include <algorithm>
#include <optional>

#include "data/text_to_number.hpp"

namespace traxplot {

namespace {

constexpr std::string_view RedoText = "Redo from start";

std::size_t SkipSpaces(std::string_view line, std::size_t from) {
    while (from < line.size() && line[from] == ' ') ++from;
    return from;
}

// The text item of a line, or nothing when more than the item follows it.
std::optional<std::string> TakeTextItem(std::string_view line) {
    std::size_t at = SkipSpaces(line, 0);
    std::string item;
    if (at < line.size() && line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string_view::npos) {
            item = line.substr(at + 1);
            at = line.size();
        } else {
            item = line.substr(at + 1, close - at - 1);
            at = close + 1;
        }
    } else {
        const std::size_t comma = std::min(line.find(',', at), line.size());
        std::size_t last = comma;
        while (last > at && line[last - 1] == ' ') --last;
        item = line.substr(at, last - at);
        at = comma;
    }
    if (SkipSpaces(line, at) != line.size()) return std::nullopt;
    return item;
}

// Gives the conversion's message for a number that cannot be stored, nothing otherwise.
std::optional<std::string_view> ConversionMessage(const NumberConversion& conversion) {
    if (conversion.error == NumberError::TypeMismatch) return "Type mismatch";
    if (conversion.error == NumberError::Overflow || conversion.single_overflow) return "Overflow";
    return std::nullopt;
}

// Printable text of a keystroke for the key poll: the character itself for an ordinary key,
// a zero and the key's PC scan code for the others.
std::string KeyText(const Keystroke& key) {
    const auto extended = [](int code) { return std::string{'\0', static_cast<char>(code)}; };
    switch (key.key) {
        case Key::Character:
            if (key.ch >= 1 && key.ch <= 255) return std::string(1, static_cast<char>(key.ch));
            return extended(0);
        case Key::Enter: return "\r";
        case Key::Backspace: return "\b";
        case Key::Tab: return "\t";
        case Key::Esc: return "\x1b";
        case Key::CtrlC:
        case Key::CtrlBreak: return "\x03";
        case Key::Ins: return extended(82);
        case Key::Del: return extended(83);
        case Key::Home: return extended(71);
        case Key::End: return extended(79);
        case Key::Left: return extended(75);
        case Key::Right: return extended(77);
        case Key::Up: return extended(72);
        case Key::Down: return extended(80);
        case Key::CtrlLeft: return extended(115);
        case Key::CtrlRight: return extended(116);
        case Key::CtrlEnd: return extended(117);
        case Key::Function:
            return extended(key.function_number >= 1 && key.function_number <= 10 ? 58 + key.function_number : 0);
    }
    return extended(0);
}

}  // namespace

LineInput::LineInput(DisplaySurface& surface, KeyPort& port) : m_surface(surface), m_port(port), m_editor(surface) {}

Task<std::string> LineInput::ReadLine(std::string_view prompt) {
    for (char ch : prompt) m_surface.WriteChar(ch);
    m_surface.WriteChar('?');
    m_surface.WriteChar(' ');
    m_editor.Begin();
    for (;;) {
        const LineEditor::Result result = m_editor.Feed(co_await m_port.NextKey());
        if (result == LineEditor::Result::Break) co_await m_port.End(EndKind::Break);
        if (result == LineEditor::Result::Done) break;
    }
    // From the row of the editing position, where the editor leaves the cursor.
    m_surface.LineEnd();
    co_return m_editor.Line();
}

void LineInput::Reject(std::optional<std::string_view> message) {
    m_surface.LineEnd();
    if (message) m_surface.PrintLine(*message);
    m_surface.PrintLine(RedoText);
}

Task<std::string> LineInput::InputText(std::string_view prompt) {
    for (;;) {
        const std::string line = co_await ReadLine(prompt);
        if (std::optional<std::string> item = TakeTextItem(line)) co_return *item;
        Reject(std::nullopt);
    }
}

Task<float> LineInput::InputNumber(std::string_view prompt) {
    for (;;) {
        const std::string line = co_await ReadLine(prompt);
        const NumberConversion conversion = ConvertNumber(line);
        // The conversion fails before anything behind the number is looked at.
        if (const auto message = ConversionMessage(conversion)) {
            Reject(message);
        } else if (SkipSpaces(line, std::min(conversion.end, line.size())) != line.size()) {
            Reject(std::nullopt);
        } else {
            co_return ToSingle(conversion.value);
        }
    }
}

Task<std::string> LineInput::PollKey() {
    const std::optional<Keystroke> key = co_await m_port.PollKey();
    co_return key ? KeyText(*key) : std::string{};
}

}  // namespace traxplot
