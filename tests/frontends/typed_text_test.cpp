// The shared pieces of the hosts: typed text as keys, UTF-8 decoding and the key name table.
#include "frontends/common/typed_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/key_names.hpp"
#include "app/utf8.hpp"

namespace traxplot {
namespace {

TEST(KeystrokesOfText, TypesEachPrintableAsciiCharacter) {
    const std::vector<Keystroke> keys = KeystrokesOfText("cw 1,2");
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0], Keystroke::Char(U'c'));
    EXPECT_EQ(keys[2], Keystroke::Char(U' '));
    EXPECT_EQ(keys[4], Keystroke::Char(U','));
}

TEST(KeystrokesOfText, LeavesOutWhatTheScreenCannotHold) {
    // An e with an accent (two bytes) and the euro sign (three) type nothing; their neighbours do.
    const std::vector<Keystroke> keys = KeystrokesOfText("x\xc3\xa9y\xe2\x82\xac\x7f");
    // The DEL byte 7F at the end is no printable character either, so five characters give two
    // keys.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], Keystroke::Char(U'x'));
    EXPECT_EQ(keys[1], Keystroke::Char(U'y'));
}

TEST(KeystrokesOfText, AStrayByteTypesNothingButTheNextCharacterDoes) {
    // E2 announces three bytes, but q is no continuation byte. Skipping three bytes on the word of
    // the first would swallow q; the lone 80 must not take r with it either.
    const std::vector<Keystroke> keys = KeystrokesOfText("\xe2\x82q\x80r");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], Keystroke::Char(U'q'));
    EXPECT_EQ(keys[1], Keystroke::Char(U'r'));
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::size_t length;  // 0: malformed
    char32_t code;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class DecodeUtf8Case : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Case, ReadsOneSequence) {
    const Utf8Case& c = GetParam();
    char32_t code = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, code), c.length);
    // A malformed sequence has length 0 and its code is not checked. A good one is encoded again,
    // and AppendUtf8 must give the same bytes.
    if (c.length > 0) {
        EXPECT_EQ(code, c.code);
        std::string again;
        AppendUtf8(again, code);
        EXPECT_EQ(again, c.bytes.substr(0, c.length));
    }
}

// C3 A9 is 3 * 64 + 41 = 233, or E9. The overlong forms C0 AF and E0 80 AF both spell 2F, which
// fits one byte; ED A0 80 would be the surrogate D800, and F4 90 80 80 would be 110000, one above
// the highest code.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8Case,
    ::testing::Values(Utf8Case{"Ascii", "A", 1, U'A'}, Utf8Case{"TwoBytes", "\xc3\xa9", 2, 0xe9},
                      Utf8Case{"ThreeBytes", "\xe2\x82\xac", 3, 0x20ac},
                      Utf8Case{"FourBytes", "\xf0\x9f\x9a\x82", 4, 0x1f682},
                      Utf8Case{"Highest", "\xf4\x8f\xbf\xbf", 4, 0x10ffff},
                      Utf8Case{"AboveHighest", "\xf4\x90\x80\x80", 0, 0}, Utf8Case{"OverlongTwo", "\xc0\xaf", 0, 0},
                      Utf8Case{"OverlongThree", "\xe0\x80\xaf", 0, 0}, Utf8Case{"Surrogate", "\xed\xa0\x80", 0, 0},
                      Utf8Case{"LoneContinuation", "\x80", 0, 0}, Utf8Case{"CutOff", "\xe2\x82", 0, 0}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(KeyNames, EveryNameTypesItsKeyAndNoOtherName) {
    for (const KeyName& entry : KeyNames()) {
        EXPECT_EQ(KeyOfName(entry.name), entry.key) << entry.name;
    }
    EXPECT_EQ(KeyOfName("Ctrl+Break"), Keystroke::Named(Key::CtrlBreak));
    EXPECT_EQ(KeyOfName("F10"), Keystroke::F(10));
    // What the table lacks gives an empty optional: F11 has no name, and the lower-case spelling
    // enter is none either.
    EXPECT_FALSE(KeyOfName("F11").has_value());
    EXPECT_FALSE(KeyOfName("enter").has_value());
    EXPECT_FALSE(KeyOfName("").has_value());
}

TEST(KeyNames, NamedKeysStandInTheOrderOfKey) {
    // The fuzz targets' key bytes count the named keys in this order.
    int expected = static_cast<int>(Key::Enter);
    for (const KeyName& entry : KeyNames()) {
        // The function keys share the one value Key::Function, so the counting ends at the first
        // of them.
        if (entry.key.key == Key::Function) break;
        EXPECT_EQ(static_cast<int>(entry.key.key), expected++) << entry.name;
    }
    // One past CtrlBreak: the loop alone would also pass a table that broke off early.
    EXPECT_EQ(expected, static_cast<int>(Key::CtrlBreak) + 1);
}

}  // namespace
}  // namespace traxplot
