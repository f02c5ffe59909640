#pragma once
// UTF-8 as the front-ends read and write it: key scripts and typed text come in as UTF-8, the
// terminal's braille goes out as UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace traxplot {

// The length of a sequence that starts with `lead` (1 for ASCII), or 0 when `lead` cannot start
// one (a continuation byte, 0xC0, 0xC1, 0xF5 and above).
std::size_t Utf8SequenceLength(unsigned char lead);

// Decodes the well-formed sequence at `pos` into `code` and returns its length, or returns 0 for
// a malformed or cut-off one (overlong forms, surrogates and values above U+10FFFF are malformed).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code);

void AppendUtf8(std::string& out, char32_t code);

}  // namespace traxplot
