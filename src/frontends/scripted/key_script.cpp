// The key script parser: the text is first decoded into characters with their line and column
// (a CR LF pair or a lone CR folded into one line break), then read token by token. The first
// fault stops the parse; nothing of a malformed script is typed.
#include "frontends/scripted/key_script.hpp"

#include <array>
#include <optional>
#include <utility>

#include "frontends/common/key_names.hpp"
#include "frontends/common/utf8.hpp"

namespace traxplot {

namespace {

// One decoded character with the place where it starts, kept because decoding UTF-8 and folding
// line breaks lose the position that a fault message needs.
struct ScriptChar {
    char32_t code = 0;
    std::size_t line = 0;
    std::size_t column = 0;
};

constexpr char32_t LineBreak = U'\n';
constexpr std::size_t MaxShownTokenLength = 40;

// Returns either all characters or the first encoding fault. As the whole text is decoded before
// any token is read, a bad byte near the end is reported even when an earlier brace is faulty too.
std::variant<std::vector<ScriptChar>, ScriptError> DecodeScript(std::string_view text) {
    std::vector<ScriptChar> chars;
    chars.reserve(text.size());
    std::size_t pos = 0;
    // A byte-order mark some editors put first is not a key.
    if (text.starts_with("\xEF\xBB\xBF")) pos = 3;
    std::size_t line = 1;
    std::size_t column = 1;
    while (pos < text.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, pos, code);
        if (length == 0) {
            static constexpr std::array<char, 17> Hex{"0123456789ABCDEF"};
            const auto bad = static_cast<unsigned char>(text[pos]);
            std::string problem = "invalid UTF-8 (byte 0x";
            problem += Hex[bad >> 4];
            problem += Hex[bad & 0x0Fu];
            problem += ")";
            return ScriptError{line, column, std::move(problem)};
        }
        pos += length;
        if (code == U'\r') {
            if (pos < text.size() && text[pos] == '\n') ++pos;
            code = LineBreak;
        }
        chars.push_back(ScriptChar{code, line, column});
        if (code == LineBreak) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return chars;
}

// Covers 0x00 to 0x1F and 0x7F to 0x9F. Nothing above 0x9F counts, which is why the parser's
// message gets by with two hex digits after U+00.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// The token as a message shows it: braces around, control characters as "?", long ones cut.
std::string ShownToken(std::u32string_view content) {
    std::string shown = "{";
    for (std::size_t i = 0; i < content.size() && i < MaxShownTokenLength; ++i) {
        AppendUtf8(shown, IsControl(content[i]) ? U'?' : content[i]);
    }
    if (content.size() > MaxShownTokenLength) shown += "...";
    shown += "}";
    return shown;
}

// The key names are ASCII; anything else in braces is no name.
std::optional<std::string> AsciiText(std::u32string_view content) {
    std::string text;
    for (const char32_t code : content) {
        if (code >= 0x80) return std::nullopt;
        text += static_cast<char>(code);
    }
    return text;
}

// "Hold N" with exactly one space and N digits only, at most MaxHoldPolls.
std::optional<HoldTyping> ParseHold(std::string_view text) {
    constexpr std::string_view Prefix = "Hold ";
    // A bare "Hold " has to fail here: the loop below would run over no digits and accept it as 0.
    if (!text.starts_with(Prefix) || text.size() == Prefix.size()) return std::nullopt;
    std::uint64_t polls = 0;
    for (const char digit : text.substr(Prefix.size())) {
        if (digit < '0' || digit > '9') return std::nullopt;
        polls = polls * 10 + static_cast<std::uint64_t>(digit - '0');
        // Checked after each digit, so polls is at most 2147483647 before the next multiplication
        // and cannot overflow 64 bits, however many digits follow. Leading zeros pass: "Hold 007"
        // gives 7.
        if (polls > MaxHoldPolls) return std::nullopt;
    }
    return HoldTyping{static_cast<std::uint32_t>(polls)};
}

// Reads the text between a pair of braces; appends what it types or does, or returns the fault.
std::optional<std::string> ReadBraceToken(std::u32string_view content, std::vector<ScriptItem>& items) {
    // A comment appends nothing. An empty result means success throughout this function, so the
    // caller simply goes on after the closing brace.
    if (!content.empty() && content.front() == U'#') return std::nullopt;
    const std::optional<std::string> text = AsciiText(content);
    if (text.has_value()) {
        if (const std::optional<Keystroke> key = KeyOfName(*text)) {
            items.emplace_back(*key);
            return std::nullopt;
        }
        if (*text == "Stop") {
            items.emplace_back(StopRun{});
            return std::nullopt;
        }
        // An ASCII token that begins with Hold but is neither a key name nor a valid hold, such as
        // {Hold -1}, gets the message about N instead of the one about an unknown key.
        if (text->starts_with("Hold")) {
            if (const std::optional<HoldTyping> hold = ParseHold(*text)) {
                items.emplace_back(*hold);
                return std::nullopt;
            }
            return "bad hold " + ShownToken(content) + ": N must be a whole number from 0 to " +
                   std::to_string(MaxHoldPolls);
        }
    }
    return "unknown key " + ShownToken(content);
}

}  // namespace

std::string ScriptError::Describe() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem;
}

std::variant<std::vector<ScriptItem>, ScriptError> ParseKeyScript(std::string_view text) {
    auto decoded = DecodeScript(text);
    if (auto* error = std::get_if<ScriptError>(&decoded)) return std::move(*error);
    const auto& chars = std::get<std::vector<ScriptChar>>(decoded);

    std::vector<ScriptItem> items;
    const std::size_t count = chars.size();
    std::size_t i = 0;
    while (i < count) {
        const ScriptChar& here = chars[i];
        // Doubled braces are tested before single ones and pair up from the left: {{{Esc} types a
        // literal { and then the Esc key, while {{Esc}} types the five characters {Esc}.
        const bool doubled = i + 1 < count && chars[i + 1].code == here.code;
        if (here.code == U'{' && doubled) {
            items.emplace_back(Keystroke::Char(U'{'));
            i += 2;
        } else if (here.code == U'{') {
            // The first } ends the token, even in a comment, and the search stops at a line break,
            // so a forgotten } is reported at its { instead of swallowing the lines after it.
            std::size_t end = i + 1;
            while (end < count && chars[end].code != U'}' && chars[end].code != LineBreak) ++end;
            if (end == count || chars[end].code == LineBreak) {
                return ScriptError{here.line, here.column,
                                   "unclosed { (a key name closes with } on its line; write {{ for a literal {)"};
            }
            std::u32string content;
            for (std::size_t k = i + 1; k < end; ++k) content += chars[k].code;
            if (std::optional<std::string> problem = ReadBraceToken(content, items)) {
                return ScriptError{here.line, here.column, std::move(*problem)};
            }
            i = end + 1;
        } else if (here.code == U'}' && doubled) {
            items.emplace_back(Keystroke::Char(U'}'));
            i += 2;
        } else if (here.code == U'}') {
            return ScriptError{here.line, here.column, "lone } (write }} for a literal })"};
        } else if (here.code == LineBreak) {
            items.emplace_back(Keystroke::Named(Key::Enter));
            ++i;
        } else if (here.code == U'\t') {
            items.emplace_back(Keystroke::Named(Key::Tab));
            ++i;
        } else if (IsControl(here.code)) {
            // Line breaks and tabs were dealt with above, so a control character that arrives here
            // has no key of its own and stops the parse.
            static constexpr std::array<char, 17> Hex{"0123456789ABCDEF"};
            std::string problem = "control character U+00";
            problem += Hex[(here.code >> 4) & 0x0Fu];
            problem += Hex[here.code & 0x0Fu];
            problem += " (write named keys in braces, such as {Esc})";
            return ScriptError{here.line, here.column, std::move(problem)};
        } else {
            // Characters beyond ASCII become keystrokes too; unlike in KeystrokesOfText, none is
            // dropped.
            items.emplace_back(Keystroke::Char(here.code));
            ++i;
        }
    }
    return items;
}

}  // namespace traxplot
