/*
 * Converts between UTF-8 bytes and code points, one character at a time. Decoding takes the length
 * from the lead byte, then checks each following byte against its allowed range; a result of 0
 * means no valid character starts there, and leaves `code` untouched.
 */
#include "app/utf8.hpp"

namespace traxplot {

// Returns 0 for continuation bytes, for C0 and C1, which could only start overlong forms, and for
// F5 and above.
std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code) {
    if (pos >= text.size()) return 0;
    const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte_at(pos);
    const std::size_t length = Utf8SequenceLength(lead);
    if (length == 1) {
        code = lead;
        return 1;
    }
    // Also covers a character cut off by the end of the text.
    if (length == 0 || text.size() - pos < length) return 0;
    // The second byte's range excludes the overlong forms, the surrogates and what lies above
    // U+10FFFF.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
    // Strips the length marker: for three bytes the mask is 0x0F, so E2 82 AC starts at 2 and
    // grows to 0x82, then 0x20AC.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte_at(pos + i);
        const unsigned char low = i == 1 ? second_low : 0x80;
        const unsigned char high = i == 1 ? second_high : 0xBF;
        if (next < low || next > high) return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    code = value;
    return length;
}

// The smallest fitting form is chosen: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace traxplot
