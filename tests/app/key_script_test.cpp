// The key script parser: what every token types, line breaks in their three forms, comments and
// literal braces, and each malformed form with the line and column where it starts; reading one
// that is no file.
#include "app/key_script.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace traxplot {
namespace {

// These helpers let the tables below spell an expected list briefly. Each one returns a
// ScriptItem, so keystrokes, holds and stops can stand side by side in one vector and be compared
// with what the parser returns.
ScriptItem Ch(char32_t c) { return Keystroke::Char(c); }
ScriptItem Named(Key key) { return Keystroke::Named(key); }
ScriptItem Fn(int number) { return Keystroke::F(number); }
ScriptItem Hold(std::uint32_t polls) { return HoldTyping{polls}; }
ScriptItem Stop() { return StopRun{}; }

// One script that must parse, with the full list of items it must give. An empty list is a valid
// expectation: the empty script and a lone comment both type nothing.
struct ParseCase {
    std::string script;
    std::vector<ScriptItem> items;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing case would be shown as raw bytes instead of its script.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << test::Quoted(c.script); }

class KeyScriptTypes : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyScriptTypes, Items) {
    const auto parsed = ParseKeyScript(GetParam().script);
    // FAIL returns from the test, so the std::get below runs only on a parsed list; on an error it
    // would throw std::bad_variant_access and hide the parser's own message with its line and
    // column.
    if (const auto* error = std::get_if<ScriptError>(&parsed)) FAIL() << error->Describe();
    // The vectors are compared whole, so a missing, extra or misplaced item fails as surely as a
    // wrong one.
    EXPECT_EQ(std::get<std::vector<ScriptItem>>(parsed), GetParam().items);
}

// The second script with escapes holds characters of two, three and four bytes, so its nine bytes
// must become three items. In the byte-order mark case the literal is split before the "a" because
// a hex escape takes in every hex digit after it, and \xBFa would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyScriptTypes,
    ::testing::Values(ParseCase{"", {}}, ParseCase{"1a ?", {Ch(U'1'), Ch(U'a'), Ch(U' '), Ch(U'?')}},
                      ParseCase{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                {Ch(U'\u00E9'), Ch(U'\u20AC'), Ch(U'\U0001F600')}},
                      ParseCase{"\t", {Named(Key::Tab)}},
                      // A byte-order mark at the start is not typed; anywhere else it is a character.
                      ParseCase{"\xEF\xBB\xBF"
                                "a\xEF\xBB\xBF",
                                {Ch(U'a'), Ch(U'\uFEFF')}}),
    test::PrintedName{});

// Only CR directly followed by LF counts as a pair. In "a\r\r\nb\n\r" the first CR stands alone,
// the next CR joins its LF, and the closing LF and CR are two separate breaks, which makes four
// Enters around the a and b.
INSTANTIATE_TEST_SUITE_P(LineBreaks, KeyScriptTypes,
                         ::testing::Values(ParseCase{"\n", {Named(Key::Enter)}}, ParseCase{"\r\n", {Named(Key::Enter)}},
                                           ParseCase{"\r", {Named(Key::Enter)}},
                                           ParseCase{"a\r\r\nb\n\r",
                                                     {Ch(U'a'), Named(Key::Enter), Named(Key::Enter), Ch(U'b'),
                                                      Named(Key::Enter), Named(Key::Enter)}},
                                           ParseCase{"\n\n", {Named(Key::Enter), Named(Key::Enter)}}),
                         test::PrintedName{});

// A Ctrl combination is a single key value, not a modifier followed by a key. The function key
// script also shows that tokens may touch each other with nothing between them and still come out
// one by one, in order.
INSTANTIATE_TEST_SUITE_P(
    NamedKeys, KeyScriptTypes,
    ::testing::Values(ParseCase{"{Enter}", {Named(Key::Enter)}}, ParseCase{"{Backspace}", {Named(Key::Backspace)}},
                      ParseCase{"{Tab}", {Named(Key::Tab)}}, ParseCase{"{Esc}", {Named(Key::Esc)}},
                      ParseCase{"{Ins}", {Named(Key::Ins)}}, ParseCase{"{Del}", {Named(Key::Del)}},
                      ParseCase{"{Home}", {Named(Key::Home)}}, ParseCase{"{End}", {Named(Key::End)}},
                      ParseCase{"{Left}", {Named(Key::Left)}}, ParseCase{"{Right}", {Named(Key::Right)}},
                      ParseCase{"{Up}", {Named(Key::Up)}}, ParseCase{"{Down}", {Named(Key::Down)}},
                      ParseCase{"{Ctrl+Left}", {Named(Key::CtrlLeft)}},
                      ParseCase{"{Ctrl+Right}", {Named(Key::CtrlRight)}},
                      ParseCase{"{Ctrl+End}", {Named(Key::CtrlEnd)}}, ParseCase{"{Ctrl+C}", {Named(Key::CtrlC)}},
                      ParseCase{"{Ctrl+Break}", {Named(Key::CtrlBreak)}},
                      ParseCase{"{F1}{F2}{F3}{F4}{F5}{F6}{F7}{F8}{F9}{F10}",
                                {Fn(1), Fn(2), Fn(3), Fn(4), Fn(5), Fn(6), Fn(7), Fn(8), Fn(9), Fn(10)}},
                      ParseCase{"12{Home}{Ins}3\n",
                                {Ch(U'1'), Ch(U'2'), Named(Key::Home), Named(Key::Ins), Ch(U'3'), Named(Key::Enter)}}),
    test::PrintedName{});

// Braces are paired from left to right. In "{{{Esc}" the first two make a typed brace and the
// third opens the key name, so the result is that character and then Esc. The suite name is used
// again for KeyScriptRejects, which does not clash because the fixture name is part of the full
// test name.
INSTANTIATE_TEST_SUITE_P(Braces, KeyScriptTypes,
                         ::testing::Values(ParseCase{"{{", {Ch(U'{')}}, ParseCase{"}}", {Ch(U'}')}},
                                           ParseCase{"{{}}", {Ch(U'{'), Ch(U'}')}},
                                           // A doubled brace is a character, so what follows it is no key name.
                                           ParseCase{"{{Esc}}", {Ch(U'{'), Ch(U'E'), Ch(U's'), Ch(U'c'), Ch(U'}')}},
                                           ParseCase{"{{{Esc}", {Ch(U'{'), Named(Key::Esc)}}),
                         test::PrintedName{});

// A hold of 0 stays in the list as an item, leading zeros are read as decimal (007 is 7), and
// 2147483647 is the largest count accepted. {Stop} does not end the parsing: the a behind it is
// still returned.
INSTANTIATE_TEST_SUITE_P(
    Controls, KeyScriptTypes,
    ::testing::Values(ParseCase{"{Hold 0}", {Hold(0)}}, ParseCase{"{Hold 40}x", {Hold(40), Ch(U'x')}},
                      ParseCase{"{Hold 007}", {Hold(7)}}, ParseCase{"{Hold 2147483647}", {Hold(2147483647)}},
                      ParseCase{"9\n{Hold 120}{Stop}", {Ch(U'9'), Named(Key::Enter), Hold(120), Stop()}},
                      ParseCase{"{Stop}a", {Stop(), Ch(U'a')}}, ParseCase{"a{# a comment}b", {Ch(U'a'), Ch(U'b')}},
                      ParseCase{"{#}", {}},
                      // The line break after a comment is still Enter; a comment ends at its first }.
                      ParseCase{"{# choose mode 1}\n", {Named(Key::Enter)}}, ParseCase{"{# {Bogus}x", {Ch(U'x')}},
                      ParseCase{"{#\ttab and \xC3\xA9 inside}", {}}),
    test::PrintedName{});

// One script that must be refused. Line and column both count from 1 and name the place where the
// offending token or character starts.
struct MalformedCase {
    std::string script;
    std::size_t line;
    std::size_t column;
    std::string problem;  // a part of the message
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << test::Quoted(c.script) << " " << test::Quoted(c.problem);
}

class KeyScriptRejects : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(KeyScriptRejects, WithLineAndColumn) {
    const auto parsed = ParseKeyScript(GetParam().script);
    const auto* error = std::get_if<ScriptError>(&parsed);
    // This has to be an ASSERT: when the script parses after all, get_if gives a null pointer and
    // the checks below would read through it.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, GetParam().line);
    EXPECT_EQ(error->column, GetParam().column);
    // Only a part of the message is looked for, so a case can pin the wording it is about and
    // leave the rest free. The full message is printed when the part is not found.
    EXPECT_NE(error->problem.find(GetParam().problem), std::string::npos) << error->problem;
}

// Names must match exactly: letter case counts and spaces are not trimmed. In "{Stop}{Bogus}" the
// first token takes columns 1 to 6, so the error is at column 7.
INSTANTIATE_TEST_SUITE_P(
    UnknownNames, KeyScriptRejects,
    ::testing::Values(MalformedCase{"{Bogus}", 1, 1, "unknown key {Bogus}"},
                      MalformedCase{"ab{enter}", 1, 3, "unknown key {enter}"},
                      MalformedCase{"{}", 1, 1, "unknown key {}"}, MalformedCase{"{F0}", 1, 1, "unknown key"},
                      MalformedCase{"{F11}", 1, 1, "unknown key"}, MalformedCase{"{ Enter}", 1, 1, "unknown key"},
                      MalformedCase{"{Ctrl+c}", 1, 1, "unknown key"}, MalformedCase{"{stop}", 1, 1, "unknown key"},
                      MalformedCase{"{\xC3\x89nter}", 1, 1, "unknown key {\xC3\x89nter}"},
                      // The whole script is checked, also behind {Stop}.
                      MalformedCase{"{Stop}{Bogus}", 1, 7, "unknown key"}),
    test::PrintedName{});

// A hold takes exactly one space and then decimal digits only. 2147483648 is one above the limit,
// and the very long number must be refused too instead of wrapping round to a small count. A
// missing number is reported as a bad hold, not as an unknown key.
INSTANTIATE_TEST_SUITE_P(BadHolds, KeyScriptRejects,
                         ::testing::Values(MalformedCase{"{Hold x}", 1, 1, "bad hold {Hold x}"},
                                           MalformedCase{"{Hold -1}", 1, 1, "whole number from 0 to 2147483647"},
                                           MalformedCase{"{Hold 1.5}", 1, 1, "bad hold"},
                                           MalformedCase{"{Hold}", 1, 1, "bad hold"},
                                           MalformedCase{"{Hold }", 1, 1, "bad hold"},
                                           MalformedCase{"{Hold  5}", 1, 1, "bad hold"},
                                           MalformedCase{"{Hold 5 }", 1, 1, "bad hold"},
                                           MalformedCase{"{Hold 2147483648}", 1, 1, "bad hold"},
                                           MalformedCase{"{Hold 99999999999999999999999}", 1, 1, "bad hold"},
                                           MalformedCase{"1\n\n  {Hold 1e3}", 3, 3, "bad hold"}),
                         test::PrintedName{});

// An unclosed brace is reported where it opens, and a line break ends the search for its partner,
// so a } on the next line does not close it. In the last case the two comments take 5 and 4
// columns and the euro sign 1, which puts the open brace at column 11. A leading byte-order mark
// takes no column.
INSTANTIATE_TEST_SUITE_P(Braces, KeyScriptRejects,
                         ::testing::Values(MalformedCase{"{Enter", 1, 1, "unclosed {"},
                                           MalformedCase{"x\n  {Enter\n}", 2, 3, "unclosed {"},
                                           MalformedCase{"{# a comment\nthat goes on}", 1, 1, "unclosed {"},
                                           MalformedCase{"a}b", 1, 2, "lone }"}, MalformedCase{"}", 1, 1, "lone }"},
                                           MalformedCase{"}}}", 1, 3, "lone }"},
                                           // CR LF and a lone CR are one line break each.
                                           MalformedCase{"\r\nab}", 2, 3, "lone }"},
                                           MalformedCase{"\rab}", 2, 3, "lone }"},
                                           MalformedCase{"\r\r\n}", 3, 1, "lone }"},
                                           // A tab is one column.
                                           MalformedCase{"\t}", 1, 2, "lone }"},
                                           // Places behind long ASCII runs, wide characters and a
                                           // byte-order mark, and a comment a CR cuts.
                                           MalformedCase{"abcdefghij\xC3\xA9\r\nklmnopqrstuvw}", 2, 14, "lone }"},
                                           MalformedCase{"\xEF\xBB\xBF}", 1, 1, "lone }"},
                                           MalformedCase{"{# comment\r}", 1, 1, "unclosed {"},
                                           MalformedCase{"{# a}{#\xE2\x82\xAC}\xE2\x82\xAC{", 1, 11, "unclosed {"}),
                         test::PrintedName{});

// A bad byte inside a comment is reported at the byte itself, column 4 here, not at the brace that
// opens the comment. A sequence cut off by the end of the script is reported at its first byte.
INSTANTIATE_TEST_SUITE_P(Encoding, KeyScriptRejects,
                         ::testing::Values(MalformedCase{"\xFF", 1, 1, "invalid UTF-8 (byte 0xFF)"},
                                           MalformedCase{"ab\xC3", 1, 3, "invalid UTF-8 (byte 0xC3)"},
                                           MalformedCase{"\xC0\xAF", 1, 1, "invalid UTF-8"},          // overlong /
                                           MalformedCase{"\xE0\x80\xAF", 1, 1, "invalid UTF-8"},      // overlong /
                                           MalformedCase{"\xED\xA0\x80", 1, 1, "invalid UTF-8"},      // a surrogate
                                           MalformedCase{"\xF4\x90\x80\x80", 1, 1, "invalid UTF-8"},  // above U+10FFFF
                                           MalformedCase{"\x80", 1, 1, "invalid UTF-8 (byte 0x80)"},
                                           // Columns count characters, not bytes.
                                           MalformedCase{"\xC3\xA9\xE2\x82\xAC\xFF", 1, 3, "invalid UTF-8"},
                                           MalformedCase{"{# \xFE}", 1, 4, "invalid UTF-8"}),
                         test::PrintedName{});

// The NUL script is built by count because a "\0" literal would convert to an empty string, which
// parses without error. U+0085 takes two bytes, yet the message names the code point.
INSTANTIATE_TEST_SUITE_P(ControlCharacters, KeyScriptRejects,
                         ::testing::Values(MalformedCase{std::string(1, '\0'), 1, 1, "control character U+0000"},
                                           MalformedCase{"ab\x07", 1, 3, "control character U+0007"},
                                           MalformedCase{"\x1B", 1, 1, "control character U+001B"},
                                           MalformedCase{"\x7F", 1, 1, "control character U+007F"},
                                           MalformedCase{"\xC2\x85", 1, 1, "control character U+0085"}),
                         test::PrintedName{});

TEST(KeyScriptError, DescribesLineColumnAndProblem) {
    const auto parsed = ParseKeyScript("1\n1\nab{Bogus}");
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    EXPECT_EQ(std::get<ScriptError>(parsed).Describe(), "line 3, column 3: unknown key {Bogus}");
}

// The unknown-key message quotes the token, here 502 characters with its braces, so without a cut
// the problem would far exceed the 80 bytes allowed.
TEST(KeyScriptError, LongTokenIsCutInTheMessage) {
    const auto parsed = ParseKeyScript("{" + std::string(500, 'x') + "}");
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    EXPECT_LT(std::get<ScriptError>(parsed).problem.size(), 80u);
}

// A folder opens like a file; it is refused before any wait, so a deadline already past does not
// turn it into a run cut short.
TEST(KeyScriptReading, AFolderIsRefusedWhateverTheDeadline) {
    // The system's temporary folder serves because it is sure to be a folder: temp_directory_path
    // throws otherwise.
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const auto deadline : {std::chrono::steady_clock::now() - std::chrono::seconds(1),
                                std::chrono::steady_clock::now() + std::chrono::seconds(5)}) {
        std::string message;
        // Starts as true so that the check below proves the reader clears the flag itself, even
        // with the deadline a second in the past.
        bool timed_out = true;
        EXPECT_EQ(ReadKeyScriptTextBy(folder, deadline, message, timed_out), std::nullopt);
        EXPECT_FALSE(timed_out);
        EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace traxplot
