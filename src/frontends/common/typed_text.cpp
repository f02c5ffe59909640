/*
 * Decodes UTF-8 text one character at a time and turns those from 0x20 to 0x7E into character
 * keystrokes; line breaks, tabs and characters beyond ASCII are passed over silently.
 */
#include "frontends/common/typed_text.hpp"

#include "app/utf8.hpp"

namespace traxplot {

std::vector<Keystroke> KeystrokesOfText(std::string_view utf8) {
    std::vector<Keystroke> keys;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(utf8, pos, code);
        if (length == 0) {
            ++pos;  // a stray byte types nothing
            continue;
        }
        pos += length;
        if (code >= 0x20 && code < 0x7f) keys.push_back(Keystroke::Char(code));
    }
    return keys;
}

}  // namespace traxplot
