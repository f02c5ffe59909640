// Line input with a scripted keyboard: the item taken from a line, the lines answered with
// "Redo from start" (and the conversion's message), where the repeated prompt lands, Ctrl+Break,
// and the key poll.
#include "screen/line_input.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_keyboard.hpp"

namespace traxplot {
namespace {

using test::FakeKeyboard;

// Each test scripts keys into the fake keyboard, runs a task from LineInput until it returns or
// can go no further, and then compares the result with the text left in the cells of the surface.
// The port joins the two sides: it is built on the surface and handed to RunTask together with the
// keyboard. The keys for a line have to be typed before the run, because nothing adds to the
// script while the task is running. Rows and columns count from 1.
class LineInputTest : public ::testing::Test {
protected:
    // Mode 1 gives the 40 columns that the wrapping tests count on; tests that need 80 switch to
    // mode 0 and set the width themselves.
    void SetUp() override { surface.SetDisplayMode(1); }

    // Both ends are included, so Row(1, 35, 40) gives six characters. Blank cells count too, which
    // is why some expected texts end in a space.
    std::string Row(int row, int from, int to) const {
        std::string text;
        for (int column = from; column <= to; ++column) text += surface.CharAt(row, column);
        return text;
    }
    // Searches row by row, so a text that wraps onto the next row is not counted. An empty text
    // would match at every position, so callers must not pass one.
    int CountOnScreen(std::string_view text) const {
        int count = 0;
        for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
            const std::string line = Row(row, 1, surface.Columns());
            for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) ++count;
        }
        return count;
    }

    // The procedure's result; a test fails when it gave none.
    template <typename T>
    T Run(Task<T> task) {
        // A run that breaks off gives an empty optional. It is recorded with EXPECT because
        // gtest's ASSERT macros cannot be used in a function that returns a value; the caller then
        // goes on with a default value.
        std::optional<T> result = test::RunTask(std::move(task), port, keyboard);
        EXPECT_TRUE(result.has_value()) << "the line input did not return";
        return result.value_or(T{});
    }

    // Members are built in the order declared: port needs surface, and input needs both, so this
    // order must stay.
    DisplaySurface surface;
    FakeKeyboard keyboard;
    KeyPort port{surface};
    LineInput input{surface, port};
};

// One script and its outcome. In keys, a name in braces is a special key and \n is Enter. As redos
// lines are refused before one is accepted, keys holds redos + 1 lines.
struct TextCase {
    const char* name;
    std::string keys;
    std::string item;
    int redos;
};

// gtest finds this by argument-dependent lookup and shows the case name in a failure instead of
// the bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class InputTextCases : public LineInputTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(InputTextCases, TakesTheItem) {
    const TextCase& c = GetParam();
    keyboard.Type(c.keys);
    EXPECT_EQ(Run(input.InputText("")), c.item);
    EXPECT_EQ(CountOnScreen("Redo from start"), c.redos);
    // The whole script must be used up: a line accepted when it should be refused would leave the
    // next one waiting here.
    EXPECT_EQ(keyboard.Waiting(), 0u);
}

// A comma outside quotes makes a second item, even an empty one: "y," is refused, and "," too,
// after which Enter alone gives "". Quotes protect commas and blanks, and a missing closing quote
// lets the item run to the end of the line, so "ab, c " keeps its last blank. A quote that does
// not start the item is an ordinary character. Esc drops what was typed so far, leaving "ccw" of
// "cw{Esc}ccw".
INSTANTIATE_TEST_SUITE_P(
    Lines, InputTextCases,
    ::testing::Values(
        TextCase{"EnterAlone", "\n", "", 0}, TextCase{"BlanksAroundRemoved", "  cw  \n", "cw", 0},
        TextCase{"CaseKept", "CcW\n", "CcW", 0}, TextCase{"InnerBlanksKept", "Super O \n", "Super O", 0},
        TextCase{"QuotedWithComma", "\"a,b\"\n", "a,b", 0}, TextCase{"QuotedKeepsBlanks", "  \" a \"  \n", " a ", 0},
        TextCase{"QuoteWithoutClosing", "\"ab, c \n", "ab, c ", 0}, TextCase{"QuoteInsideAnItem", "a\"b\n", "a\"b", 0},
        TextCase{"OnlySpaces", "    \n", "", 0}, TextCase{"TabsGiveEmptyAnswer", "{Tab}{Tab}\n", "", 0},
        TextCase{"TwoItemsRejected", "1,2\n3\n", "3", 1}, TextCase{"TrailingCommaRejected", "y,\ny\n", "y", 1},
        TextCase{"LoneCommaRejected", ",\n\n", "", 1},
        TextCase{"TextAfterClosingQuoteRejected", "\"ab\"c\n\"ab\"\n", "ab", 1},
        TextCase{"RejectedTwice", "a,b\n,\nok\n", "ok", 2}, TextCase{"EditedLine", "cw{Esc}ccw\n", "ccw", 0}),
    [](const ::testing::TestParamInfo<TextCase>& case_info) { return std::string(case_info.param.name); });

struct NumberCase {
    const char* name;
    std::string keys;
    float value;
    int redos;
    // Stays empty for accepted lines and also for lines refused without a conversion message, such
    // as "2x".
    const char* message;  // shown before "Redo from start", or empty
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class InputNumberCases : public LineInputTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(InputNumberCases, ConvertsTheLine) {
    const NumberCase& c = GetParam();
    keyboard.Type(c.keys);
    const float value = Run(input.InputNumber(""));
    // Compared without tolerance: "0.1" has to arrive at the same single-precision value as the
    // literal 0.1f.
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(CountOnScreen("Redo from start"), c.redos);
    if (*c.message != '\0') {
        EXPECT_EQ(CountOnScreen(c.message), 1);
    }
    // The sum also catches a wrong message: "Overflow" next to an expected "Type mismatch" would
    // make it 2, and a plain refusal must give 0.
    EXPECT_EQ(CountOnScreen("Overflow") + CountOnScreen("Type mismatch"), *c.message != '\0' ? 1 : 0);
    EXPECT_EQ(keyboard.Waiting(), 0u);
}

// 1E39 fits a double but not a single, whose limit is about 3.4E38, while 1D400 is beyond even a
// double; both must end in "Overflow". The mark % asks for a whole number, so "3%" is taken as 3
// and "3.5%" is a type mismatch.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputNumberCases,
    ::testing::Values(NumberCase{"Three", "3\n", 3.0f, 0, ""}, NumberCase{"EnterAlone", "\n", 0.0f, 0, ""},
                      NumberCase{"OnlySpaces", "   \n", 0.0f, 0, ""},
                      NumberCase{"BlanksAround", "  2.5  \n", 2.5f, 0, ""},
                      NumberCase{"Negative", "-7\n", -7.0f, 0, ""}, NumberCase{"RoundedToSingle", "0.1\n", 0.1f, 0, ""},
                      NumberCase{"TypeMarkAccepted", "3%\n", 3.0f, 0, ""},
                      NumberCase{"TrailingLetterRejected", "2x\n5\n", 5.0f, 1, ""},
                      NumberCase{"WordRejected", "abc\n6\n", 6.0f, 1, ""},
                      NumberCase{"TwoItemsRejected", "1,2\n8\n", 8.0f, 1, ""},
                      NumberCase{"BeyondSingleRange", "1E39\n4\n", 4.0f, 1, "Overflow"},
                      NumberCase{"BeyondDoubleRange", "1D400\n4\n", 4.0f, 1, "Overflow"},
                      NumberCase{"TypeMarkNotSatisfied", "3.5%\n7\n", 7.0f, 1, "Type mismatch"}),
    [](const ::testing::TestParamInfo<NumberCase>& case_info) { return std::string(case_info.param.name); });

// The "TK" input position of mode 1: row 1, column 35.
TEST_F(LineInputTest, RejectedLineIsAskedAgainOnTheRowsBelow) {
    surface.LocateCursor(1, 35);
    keyboard.Type("1,2\n3\n");
    EXPECT_EQ(Run(input.InputText("")), "3");
    // "? " takes columns 35 and 36 and the answer 37 to 39. Enter ends the line on row 1, row 2
    // stays blank, and the message and the new question follow on rows 3 and 4.
    EXPECT_EQ(Row(1, 35, 40), "? 1,2 ");
    EXPECT_EQ(Row(2, 1, 40), std::string(40, ' '));
    EXPECT_EQ(Row(3, 1, 16), "Redo from start ");
    EXPECT_EQ(Row(4, 1, 4), "? 3 ");
    EXPECT_EQ(surface.CursorRow(), 5);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

// The line wraps onto row 2 and Enter is pressed with the editing position back on row 1: the
// line end comes from row 1, so "Redo from start" and the next "? " stand where they would for a
// short line.
TEST_F(LineInputTest, RejectedWrappedLineEndsFromTheEditingRow) {
    surface.LocateCursor(1, 35);
    // "1,23" fills columns 37 to 40 and "456" goes to row 2. Counting from the tail on row 2
    // instead would put the message on row 4.
    keyboard.Type("1,23456{Home}\n3\n");
    EXPECT_EQ(Run(input.InputText("")), "3");
    EXPECT_EQ(Row(1, 35, 40), "? 1,23");
    EXPECT_EQ(Row(2, 1, 4), "456 ");
    EXPECT_EQ(Row(3, 1, 16), "Redo from start ");
    EXPECT_EQ(Row(4, 1, 4), "? 3 ");
    EXPECT_EQ(surface.CursorRow(), 5);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

// A line started on row 23 whose tail is on row 24, ended with the position on row 23: the line
// end goes to row 24, and neither the screen nor its drawing scrolls.
TEST_F(LineInputTest, TailOnRow24DoesNotScrollAgain) {
    surface.LocateCursor(23, 35);
    // After the ten digits the position is row 24, column 7. Six steps left reach column 1 and the
    // seventh reaches row 23, column 40. The answer is still the whole line, not just the part
    // before the position.
    keyboard.Type("0123456789{Left}{Left}{Left}{Left}{Left}{Left}{Left}\n");
    EXPECT_EQ(Run(input.InputText("")), "0123456789");
    EXPECT_EQ(surface.ScrollCount(), 0u);
    EXPECT_EQ(Row(23, 35, 40), "? 0123");
    EXPECT_EQ(Row(24, 1, 7), "456789 ");
    EXPECT_EQ(surface.CursorRow(), 24);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

// With the position on the last row the line end is taken there, as before.
TEST_F(LineInputTest, TailOnRow24EndedThereScrollsOnce) {
    surface.LocateCursor(23, 35);
    // One step left stays on row 24, so Enter scrolls and both parts of the line move up a row.
    keyboard.Type("0123456789{Left}\n");
    EXPECT_EQ(Run(input.InputText("")), "0123456789");
    EXPECT_EQ(surface.ScrollCount(), 1u);
    EXPECT_EQ(Row(22, 35, 40), "? 0123");
    EXPECT_EQ(Row(23, 1, 7), "456789 ");
    EXPECT_EQ(surface.CursorRow(), 24);
}

TEST_F(LineInputTest, ConversionMessageComesBeforeRedo) {
    surface.LocateCursor(1, 35);
    keyboard.Type("1E39\n4\n");
    EXPECT_EQ(Run(input.InputNumber("")), 4.0f);
    EXPECT_EQ(Row(2, 1, 40), std::string(40, ' '));
    // The conversion message takes row 3, so the redo message, the question and the final cursor
    // each stand one row lower than after a plain refusal.
    EXPECT_EQ(Row(3, 1, 9), "Overflow ");
    EXPECT_EQ(Row(4, 1, 16), "Redo from start ");
    EXPECT_EQ(Row(5, 1, 4), "? 4 ");
    EXPECT_EQ(surface.CursorRow(), 6);
}

TEST_F(LineInputTest, PromptIsWrittenAgainAtTheNewPosition) {
    surface.SetDisplayMode(0);
    surface.SetTextWidth(80);
    surface.LocateCursor(13, 1);
    keyboard.Type("1,2\n1\n");
    EXPECT_EQ(Run(input.InputText("Select (1,2 or 9, else Quit) ")), "1");
    // The prompt is 29 characters, "? " makes 31 and the answer ends in column 34. The repeated
    // prompt starts at column 1 of row 16, after a blank row and the message.
    EXPECT_EQ(Row(13, 1, 34), "Select (1,2 or 9, else Quit) ? 1,2");
    EXPECT_EQ(Row(15, 1, 15), "Redo from start");
    EXPECT_EQ(Row(16, 1, 33), "Select (1,2 or 9, else Quit) ? 1 ");
}

TEST_F(LineInputTest, PromptIgnoresTheFitRule) {
    surface.LocateCursor(1, 35);
    keyboard.Type("5\n");
    // Only six cells are left from column 35, so the eight letters are split after F instead of
    // moving down whole.
    EXPECT_EQ(Run(input.InputText("ABCDEFGH")), "5");
    EXPECT_EQ(Row(1, 35, 40), "ABCDEF");
    EXPECT_EQ(Row(2, 1, 5), "GH? 5");
}

TEST_F(LineInputTest, LineEndingInTheLastColumnMovesDownOnce) {
    surface.LocateCursor(1, 35);
    // "? abcd" fills columns 35 to 40 exactly. The wrap still due and the line end must not add
    // up, or the cursor would land on row 3.
    keyboard.Type("abcd\n");
    EXPECT_EQ(Run(input.InputText("")), "abcd");
    EXPECT_EQ(Row(1, 35, 40), "? abcd");
    EXPECT_EQ(surface.CursorRow(), 2);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

// The gauge question of the setup screen is asked on row 24; Enter scrolls once more.
TEST_F(LineInputTest, EnterOnRow24Scrolls) {
    surface.SetDisplayMode(0);
    surface.SetTextWidth(80);
    surface.LocateCursor(24, 1);
    keyboard.Type("3\n");
    EXPECT_EQ(Run(input.InputNumber("Select (1-7, else Quit) ")), 3.0f);
    EXPECT_EQ(surface.ScrollCount(), 1u);
    EXPECT_EQ(Row(23, 1, 27), "Select (1-7, else Quit) ? 3");
    EXPECT_EQ(surface.CursorRow(), 24);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

TEST_F(LineInputTest, CtrlBreakEndsTheProgramBehindTheText) {
    surface.LocateCursor(1, 31);
    surface.PrintText("TK");
    // The text ends in column 36 although Home put the position back at its start. "*Break*"
    // therefore begins in column 37 and wraps after four characters, leaving the typed 12
    // readable.
    keyboard.Type("12{Home}{Ctrl+Break}");
    test::TaskEnd how;
    EXPECT_FALSE(test::RunTask(input.InputText(""), port, keyboard, &how));
    EXPECT_EQ(how.left, Need::Ended);
    EXPECT_EQ(how.end, EndKind::Break);
    EXPECT_EQ(Row(1, 31, 40), "TK? 12*Bre");
    EXPECT_EQ(Row(2, 1, 4), "ak* ");
}

// Ctrl+C has the same effect as Ctrl+Break, and the number input passes the end on without trying
// to convert the line.
TEST_F(LineInputTest, CtrlCEndsANumberInput) {
    keyboard.Type("{Ctrl+C}");
    test::TaskEnd how;
    EXPECT_FALSE(test::RunTask(input.InputNumber("Select (1-7, else Quit) "), port, keyboard, &how));
    EXPECT_EQ(how.left, Need::Ended);
    EXPECT_EQ(how.end, EndKind::Break);
    EXPECT_EQ(Row(1, 1, 33), "Select (1-7, else Quit) ? *Break*");
}

TEST_F(LineInputTest, KeysRunningOutStopTheRun) {
    // With no Enter in the script the task is still waiting for a key. The empty how.left tells
    // this apart from a program that ended.
    keyboard.Type("12");
    test::TaskEnd how;
    EXPECT_FALSE(test::RunTask(input.InputText(""), port, keyboard, &how));
    EXPECT_TRUE(how.keys_ran_out);
    EXPECT_FALSE(how.left);
}

TEST_F(LineInputTest, PollKeyTakesOneKeyWithoutWaiting) {
    // With no key waiting the poll returns an empty string at once. Later polls take keys in
    // typing order, one per call.
    EXPECT_EQ(Run(input.PollKey()), "");
    keyboard.Type("ab");
    EXPECT_EQ(Run(input.PollKey()), "a");
    EXPECT_EQ(keyboard.Waiting(), 1u);
    EXPECT_EQ(Run(input.PollKey()), "b");
    EXPECT_EQ(Run(input.PollKey()), "");
}

TEST_F(LineInputTest, PollKeyGivesTwoCharactersForOtherKeys) {
    keyboard.Type("{Left}{F1}{Del}");
    for (int i = 0; i < 3; ++i) {
        const std::string text = Run(input.PollKey());
        // An assertion, because text[1] is read below and a poll that found no key would give an
        // empty string.
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(text[0], '\0');
        EXPECT_NE(text[1], '\0');
    }
    // Enter and Esc have character codes of their own, so they come as one character without the
    // leading zero.
    keyboard.Type("\n{Esc}");
    EXPECT_EQ(Run(input.PollKey()).size(), 1u);
    EXPECT_EQ(Run(input.PollKey()).size(), 1u);
}

}  // namespace
}  // namespace traxplot
