// The 8 x 8 font: every printable character has its own visible glyph, everything else shows as
// a blank cell, and glyphs keep the right column (and, but for descenders, the bottom row) free
// so that neighbouring characters never touch.
#include "screen/font.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

namespace traxplot {
namespace {

bool IsBlank(const Glyph& glyph) {
    for (std::uint8_t row : glyph)
        if (row != 0) return false;
    return true;
}

TEST(Font, EveryPrintableCharacterButSpaceIsVisible) {
    EXPECT_TRUE(IsBlank(GlyphFor(' ')));
    for (int ch = 33; ch <= 126; ++ch) EXPECT_FALSE(IsBlank(GlyphFor(static_cast<unsigned char>(ch)))) << char(ch);
}

TEST(Font, CharactersOutsidePrintableAsciiAreBlank) {
    for (int ch : {0, 7, 10, 13, 31, 127, 128, 200, 255})
        EXPECT_TRUE(IsBlank(GlyphFor(static_cast<unsigned char>(ch)))) << ch;
}

TEST(Font, NoTwoCharactersShareAGlyph) {
    std::map<Glyph, char> seen;
    for (int ch = 32; ch <= 126; ++ch) {
        const auto [where, inserted] = seen.emplace(GlyphFor(static_cast<unsigned char>(ch)), static_cast<char>(ch));
        EXPECT_TRUE(inserted) << "'" << char(ch) << "' looks like '" << where->second << "'";
    }
}

TEST(Font, GlyphsLeaveTheRightColumnAndBottomRowFree) {
    constexpr std::string_view ReachBottom = ",_gjpqy";
    for (int ch = 32; ch <= 126; ++ch) {
        const Glyph& glyph = GlyphFor(static_cast<unsigned char>(ch));
        for (std::uint8_t row : glyph) EXPECT_EQ(row & 0x01u, 0u) << char(ch);
        if (ReachBottom.find(static_cast<char>(ch)) == std::string_view::npos) {
            EXPECT_EQ(glyph[7], 0u) << char(ch);
        }
    }
}

}  // namespace
}  // namespace traxplot
