// The line editor fed key by key with no front-end: the line it builds, the editing position and
// mode, the refusals at 255 characters, and the echo on a real display surface (moved characters
// rewritten, deleted ones blanked, long lines wrapping and scrolling).
#include "screen/line_editor.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/fake_keyboard.hpp"

namespace traxplot {
namespace {

using test::FakeKeyboard;
using test::Keys;

// Shared fixture: scripted keys go into one editor that echoes to a real surface, so a test can
// check both the line held in memory and the cells drawn. The helpers take rows and columns
// counted from 1, as the surface does.
class LineEditorTest : public ::testing::Test {
protected:
    // Feeds the whole script and returns the result of its last key alone, so a key that ends the
    // line belongs at the end of the script. An empty script gives More. It does not call Begin;
    // the test must do that first.
    LineEditor::Result Type(std::string_view script) {
        LineEditor::Result result = LineEditor::Result::More;
        for (const Keystroke& key : Keys(script)) result = editor.Feed(key);
        return result;
    }
    // Both columns are inclusive, so columns 1 to 5 give a string of five characters. Tests often
    // read one cell more than the text fills, to show that the cell behind it is blank.
    std::string Row(int row, int from, int to) const {
        std::string text;
        for (int column = from; column <= to; ++column) text += surface.CharAt(row, column);
        return text;
    }
    // Converts the cell position, counted from 1, to pixels counted from 0: row 1, column 2 covers
    // x 8 to 15 and y 0 to 7. One lit pixel is enough to return false.
    bool CellIsBlack(int row, int column) const {
        for (int y = (row - 1) * 8; y < row * 8; ++y)
            for (int x = (column - 1) * 8; x < column * 8; ++x)
                if (surface.Pixel(x, y) != 0) return false;
        return true;
    }
    // The cursor has to be placed before Begin, because the echo of the new line starts from where
    // the cursor stands at that moment.
    void StartAt(int row, int column) {
        surface.LocateCursor(row, column);
        editor.Begin();
    }

    // Must stay declared before the editor: members are constructed in declaration order, and the
    // editor is built on this surface.
    DisplaySurface surface;
    FakeKeyboard keyboard;
    LineEditor editor{surface};
};

// One key script with the state expected after its last key.
struct EditCase {
    const char* name;
    std::string keys;
    std::string line;
    // Counted from 0 as the number of characters in front of the position, so at the end of the
    // line it equals the line's length.
    std::size_t position;
    bool insert;
    // The default lets cases omit it; the Enter cases, which finish the line, give Done instead.
    LineEditor::Result result = LineEditor::Result::More;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// a raw dump of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the fixture, so parameterised tests keep its helpers and still get a fresh
// editor and surface per case.
class LineEditorKeys : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

// Checks the line as the editor holds it, not its echo. The beep count must stay 0 in all these
// cases, so keys that do nothing, such as Del at the end or F1, are ignored silently rather than
// refused.
TEST_P(LineEditorKeys, BuildsTheLine) {
    const EditCase& c = GetParam();
    editor.Begin();
    EXPECT_EQ(Type(c.keys), c.result);
    EXPECT_EQ(editor.Line(), c.line);
    EXPECT_EQ(editor.Position(), c.position);
    EXPECT_EQ(editor.InsertMode(), c.insert);
    EXPECT_EQ(static_cast<int>(editor.Beeps()), 0);
}

// Tab stops lie 8 characters apart: from position 3 Tab fills up to 8, from 8 up to 16. In insert
// mode at position 2 it puts six spaces in front of "cdef"; in overwrite mode it replaces "cdefgh"
// and leaves "ijk". For the Ctrl+arrow keys a word is a run of letters and digits, so in "A9z_q"
// the next word starts at 4, and with no next word the position goes to the end. The
// control-character script is split into two literals because "\x1b" directly followed by "b"
// would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorKeys,
    ::testing::Values(
        EditCase{"InsertAtStart", "12{Home}{Ins}3", "312", 1, true},
        EditCase{"OverwriteAtStart", "12{Home}3", "32", 1, false},
        EditCase{"EscThenRetype", "cw{Esc}ccw", "ccw", 3, false},
        EditCase{"OverwriteInMiddle", "abc{Left}x", "abx", 3, false},
        EditCase{"InsertInMiddle", "abc{Left}{Ins}x", "abxc", 3, true},
        EditCase{"InsTwiceIsOverwrite", "abc{Home}{Ins}{Ins}x", "xbc", 1, false},
        EditCase{"TabOnEmptyLine", "{Tab}", "        ", 8, false},
        EditCase{"TabToNextStop", "abc{Tab}", "abc     ", 8, false},
        EditCase{"TabAtAStopGoesToTheNext", "abcdefgh{Tab}", "abcdefgh        ", 16, false},
        EditCase{"TabInsertsInInsertMode", "abcdef{Home}{Right}{Right}{Ins}{Tab}", "ab      cdef", 8, true},
        EditCase{"TabOverwritesInOverwriteMode", "abcdefghijk{Home}{Right}{Right}{Tab}", "ab      ijk", 8, false},
        EditCase{"BackspaceAtEnd", "abc{Backspace}", "ab", 2, false},
        EditCase{"BackspaceInMiddle", "abc{Left}{Backspace}", "ac", 1, false},
        EditCase{"BackspaceAtStartDeletesAtPosition", "abc{Home}{Backspace}", "bc", 0, false},
        EditCase{"BackspaceOnEmptyLine", "{Backspace}", "", 0, false},
        EditCase{"DelAtStart", "abc{Home}{Del}", "bc", 0, false},
        EditCase{"DelInMiddle", "abc{Left}{Left}{Del}", "ac", 1, false},
        EditCase{"DelAtEndDoesNothing", "abc{Del}", "abc", 3, false},
        EditCase{"RightAtEndAppendsSpace", "ab{Right}", "ab ", 3, false},
        EditCase{"RightInsideMoves", "ab{Home}{Right}", "ab", 1, false},
        EditCase{"LeftAtStartStays", "ab{Home}{Left}", "ab", 0, false},
        EditCase{"HomeThenEnd", "abc{Home}{End}", "abc", 3, false},
        EditCase{"CtrlEndCutsTheRest", "abcdef{Home}{Right}{Right}{Ctrl+End}", "ab", 2, false},
        EditCase{"CtrlEndAtEnd", "abc{Ctrl+End}", "abc", 3, false},
        EditCase{"CtrlLeftFromEnd", "abc def{Ctrl+Left}", "abc def", 4, false},
        EditCase{"CtrlLeftTwice", "abc def{Ctrl+Left}{Ctrl+Left}", "abc def", 0, false},
        EditCase{"CtrlLeftInsideAWord", "ab,,cd{Left}{Ctrl+Left}", "ab,,cd", 4, false},
        EditCase{"CtrlLeftOverBlanks", "x1 y2  {Ctrl+Left}", "x1 y2  ", 3, false},
        EditCase{"CtrlLeftAtStart", "ab{Home}{Ctrl+Left}", "ab", 0, false},
        EditCase{"CtrlRightFromStart", "abc def{Home}{Ctrl+Right}", "abc def", 4, false},
        EditCase{"CtrlRightWithoutNextWord", "abc def{Home}{Ctrl+Right}{Ctrl+Right}", "abc def", 7, false},
        EditCase{"CtrlRightFromBlanks", "  ab{Home}{Ctrl+Right}", "  ab", 2, false},
        EditCase{"CtrlRightPunctuationSeparates", "a-b{Home}{Ctrl+Right}", "a-b", 2, false},
        EditCase{"CtrlRightUnderscoreSeparates", "A9z_q{Home}{Ctrl+Right}", "A9z_q", 4, false},
        EditCase{"NamedKeysNotInTheTableIgnored", "a{Up}{Down}{F1}{F10}b", "ab", 2, false},
        EditCase{"ControlAndHighCharactersIgnored",
                 "a\x07\x7f\xc3\xa9\x1b"
                 "b",
                 "ab", 2, false},
        EditCase{"EnterWhereverThePositionIs", "abc{Home}\n", "abc", 0, false, LineEditor::Result::Done},
        EditCase{"EnterSwitchesInsertOff", "ab{Ins}\n", "ab", 2, false, LineEditor::Result::Done},
        EditCase{"EnterAlone", "\n", "", 0, false, LineEditor::Result::Done}),
    [](const ::testing::TestParamInfo<EditCase>& case_info) { return std::string(case_info.param.name); });

// Feeds keystrokes directly, so code points that do not fit in one byte reach the editor whole.
// The tab character sent as a plain character is ignored too, whereas the {Tab} key fills with
// spaces.
TEST_F(LineEditorTest, IgnoresCharactersBeyondAscii) {
    editor.Begin();
    editor.Feed(Keystroke::Char(U'\u00e9'));
    editor.Feed(Keystroke::Char(U'\u20ac'));
    editor.Feed(Keystroke::Char(U'\t'));
    EXPECT_EQ(editor.Line(), "");
    EXPECT_EQ(static_cast<int>(editor.Beeps()), 0);
}

// The key script doubles as the source of the test name, so two cases must not reduce to the same
// letters and digits.
struct ModeCase {
    const char* key;
    bool insert_after;
};

// Prints, for example, "{Left} ends insert".
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.key << (c.insert_after ? " keeps insert" : " ends insert");
}

class LineEditorModes : public LineEditorTest, public ::testing::WithParamInterface<ModeCase> {};

// Each key is pressed in insert mode in the middle of a line.
TEST_P(LineEditorModes, InsertModeAfterKey) {
    // Position 2 of "abcd" leaves characters on both sides, so moving, deleting and cutting keys
    // all have something to act on. {Ins} comes last because the {Left} keys would switch insert
    // mode off again.
    editor.Begin();
    Type("abcd{Left}{Left}{Ins}");
    // Stops here on failure: if insert mode had never been on, the cases expecting it to end would
    // pass without proving anything.
    ASSERT_TRUE(editor.InsertMode());
    Type(GetParam().key);
    EXPECT_EQ(editor.InsertMode(), GetParam().insert_after);
}

// Keys that move the position, cut or clear the line, or finish it end insert mode. Keys that edit
// at the position keep it, and so do keys the editor ignores, such as {Up}.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorModes,
    ::testing::Values(ModeCase{"{Left}", false}, ModeCase{"{Right}", false}, ModeCase{"{Home}", false},
                      ModeCase{"{End}", false}, ModeCase{"{Ctrl+Left}", false}, ModeCase{"{Ctrl+Right}", false},
                      ModeCase{"{Ctrl+End}", false}, ModeCase{"{Esc}", false}, ModeCase{"{Enter}", false},
                      ModeCase{"{Ins}", false}, ModeCase{"{Backspace}", true}, ModeCase{"{Del}", true},
                      ModeCase{"{Tab}", true}, ModeCase{"x", true}, ModeCase{"{Up}", true}, ModeCase{"{F1}", true}),
    [](const ::testing::TestParamInfo<ModeCase>& case_info) {
        std::string name;
        // GoogleTest test names may hold only letters, digits and underscores, so braces and plus
        // signs are dropped: "{Ctrl+Left}" becomes "CtrlLeft". The cast is needed because isalnum
        // is undefined for negative char values.
        for (const char* p = case_info.param.key; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
        return name;
    });

// Fills the line to a given length, then presses the keys under test, which are either accepted or
// refused with a beep.
struct LimitCase {
    const char* name;
    std::size_t typed;  // characters "a" typed first
    std::string keys;
    std::size_t length;
    int beeps;
    // Compared over its own length only, so "aaa" shows that the start is untouched and "xaa" that
    // its first character was overwritten.
    std::string head;  // the line's first characters afterwards
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LineEditorLimit : public LineEditorTest, public ::testing::WithParamInterface<LimitCase> {};

// The filling must be silent, including the 255th character, so that the beeps counted afterwards
// come from the keys under test.
TEST_P(LineEditorLimit, RefusesKeysBeyond255Characters) {
    const LimitCase& c = GetParam();
    editor.Begin();
    Type(std::string(c.typed, 'a'));
    ASSERT_EQ(static_cast<int>(editor.Beeps()), 0);
    Type(c.keys);
    EXPECT_EQ(editor.Line().size(), c.length);
    EXPECT_EQ(static_cast<int>(editor.Beeps()), c.beeps);
    EXPECT_EQ(editor.Line().substr(0, c.head.size()), c.head);
}

// The limit applies to the resulting length, so overwriting in a full line is allowed. Tab is
// accepted or refused as a whole: from 247 it adds one space and reaches 248, but from 248 or 249
// the next stop is 256, so it adds nothing and beeps once. Inserting a tab at the start of 250
// characters would need 258 and is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorLimit,
    ::testing::Values(LimitCase{"PrintableAtEnd", 255, "b", 255, 1, "aaa"},
                      LimitCase{"EveryRefusedKeyBeeps", 255, "bcd", 255, 3, "aaa"},
                      LimitCase{"LastCharacterAccepted", 254, "b", 255, 0, "aaa"},
                      LimitCase{"InsertInFullLine", 255, "{Home}{Ins}x", 255, 1, "aaa"},
                      LimitCase{"OverwriteInFullLine", 255, "{Home}x", 255, 0, "xaa"},
                      LimitCase{"RightAtEndOfFullLine", 255, "{Right}", 255, 1, "aaa"},
                      LimitCase{"RightAtEndOfAlmostFullLine", 254, "{Right}", 255, 0, "aaa"},
                      LimitCase{"TabPastTheLimit", 249, "{Tab}", 249, 1, "aaa"},
                      LimitCase{"TabFromAStopPastTheLimit", 248, "{Tab}", 248, 1, "aaa"},
                      LimitCase{"TabUpToTheLimit", 247, "{Tab}", 248, 0, "aaa"},
                      LimitCase{"TabOverwritingInFullLine", 255, "{Home}{Tab}", 255, 0, "        a"},
                      LimitCase{"TabInsertingInFullLine", 250, "{Home}{Ins}{Tab}", 250, 1, "aaa"},
                      LimitCase{"RoomAgainAfterBackspace", 255, "{Backspace}b", 255, 0, "aaa"}),
    [](const ::testing::TestParamInfo<LimitCase>& case_info) { return std::string(case_info.param.name); });

// A refused key must leave more than the text alone: the mode and the position stay as they were.
TEST_F(LineEditorTest, RefusedInsertKeepsInsertMode) {
    editor.Begin();
    Type(std::string(255, 'a') + "{Home}{Ins}x");
    EXPECT_TRUE(editor.InsertMode());
    EXPECT_EQ(editor.Position(), 0u);
}

// The echo on the 40-column graphics screen.
class LineEditorEcho : public LineEditorTest {
protected:
    // Set before Begin is called. The expected positions in the derived tests rest on rows of 40
    // columns, where column 41 stands for a cursor waiting behind a full row.
    void SetUp() override { surface.SetDisplayMode(1); }
};

// The inserted x pushes "abc" one cell right, so those cells must be redrawn, after which the
// cursor has to return from the end of the text to column 2.
TEST_F(LineEditorEcho, InsertRewritesTheMovedCharacters) {
    StartAt(1, 1);
    Type("abc{Home}{Ins}x");
    EXPECT_EQ(Row(1, 1, 5), "xabc ");
    EXPECT_EQ(surface.CursorRow(), 1);
    EXPECT_EQ(surface.CursorColumn(), 2);
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Insert);
}

// Nothing moves in overwrite mode: "bc" stays in its cells and the cursor advances by one.
TEST_F(LineEditorEcho, OverwriteChangesOneCell) {
    StartAt(1, 1);
    Type("abc{Home}x");
    EXPECT_EQ(Row(1, 1, 4), "xbc ");
    EXPECT_EQ(surface.CursorColumn(), 2);
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Overwrite);
}

// A script that shortens the line, with the row and cursor it should leave behind.
struct BlankCase {
    const char* name;
    std::string keys;
    std::string row;  // columns 1 to 6 of row 1
    // The line starts in column 1, so this is the editing position plus one.
    int cursor_column;
};

void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.name; }

class LineEditorBlanks : public LineEditorEcho, public ::testing::WithParamInterface<BlankCase> {};

// Looks at pixels as well as characters, since a cell could read as a space and still show remains
// of the old glyph.
TEST_P(LineEditorBlanks, DeletedCellsAreBlanked) {
    const BlankCase& c = GetParam();
    StartAt(1, 1);
    Type(c.keys);
    EXPECT_EQ(Row(1, 1, 6), c.row);
    // Starts at the first cell behind the remaining line: with "bcd" left it checks columns 4 to
    // 6, after {Esc} all six.
    for (int column = static_cast<int>(editor.Line().size()) + 1; column <= 6; ++column)
        EXPECT_TRUE(CellIsBlack(1, column)) << "column " << column;
    EXPECT_EQ(surface.CursorColumn(), c.cursor_column);
}

// The cases shorten the line at its start, in its middle, from the position to the end, and
// completely. The last one types again over cells that {Esc} has just cleared.
INSTANTIATE_TEST_SUITE_P(Keys, LineEditorBlanks,
                         ::testing::Values(BlankCase{"DelAtStart", "abcd{Home}{Del}", "bcd   ", 1},
                                           BlankCase{"BackspaceInMiddle", "abcd{Left}{Left}{Backspace}", "acd   ", 2},
                                           BlankCase{"BackspaceAtStart", "abcd{Home}{Backspace}", "bcd   ", 1},
                                           BlankCase{"CtrlEnd", "abcdef{Home}{Right}{Right}{Ctrl+End}", "ab    ", 3},
                                           BlankCase{"Esc", "abcdef{Esc}", "      ", 1},
                                           BlankCase{"EscThenRetype", "cw{Esc}ccw", "ccw   ", 4}),
                         [](const ::testing::TestParamInfo<BlankCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// The prompt takes columns 35 and 36, so the line starts in column 37: four digits fit on row 1
// and six go to row 2, leaving the cursor in column 7. The edits that follow must map positions
// across that break.
TEST_F(LineEditorEcho, LongLineContinuesOnTheNextRow) {
    surface.LocateCursor(1, 35);
    surface.PrintText("? ");
    editor.Begin();
    Type("0123456789");
    EXPECT_EQ(Row(1, 35, 40), "? 0123");
    EXPECT_EQ(Row(2, 1, 7), "456789 ");
    EXPECT_EQ(surface.CursorRow(), 2);
    EXPECT_EQ(surface.CursorColumn(), 7);

    // The cursor on a character in column 1 of the second row.
    Type("{Home}{Right}{Right}{Right}{Right}");
    EXPECT_EQ(surface.CursorRow(), 2);
    EXPECT_EQ(surface.CursorColumn(), 1);

    // The line is now eleven characters long: the digit 3 is pushed from the end of row 1 to the
    // start of row 2.
    Type("{Home}{Ins}x");
    EXPECT_EQ(Row(1, 37, 40), "x012");
    EXPECT_EQ(Row(2, 1, 8), "3456789 ");
    EXPECT_EQ(surface.CursorRow(), 1);
    EXPECT_EQ(surface.CursorColumn(), 38);

    // Deletes 0, 1 and 2 behind the x. Three characters move back up to row 1, and the three cells
    // freed at the end of row 2 must be blanked.
    Type("{Del}{Del}{Del}");
    EXPECT_EQ(Row(1, 37, 40), "x345");
    EXPECT_EQ(Row(2, 1, 8), "6789    ");
}

// Six characters from column 35 end exactly in column 40. The cursor then reports column 41 and
// stays on row 1 until something more is written, and neither {End} nor Enter may resolve that
// wait.
TEST_F(LineEditorEcho, LineFillingTheRowLeavesPendingWrap) {
    surface.LocateCursor(1, 35);
    editor.Begin();
    EXPECT_EQ(Type("abcdef"), LineEditor::Result::More);
    EXPECT_EQ(surface.CursorRow(), 1);
    EXPECT_EQ(surface.CursorColumn(), 41);
    EXPECT_EQ(Type("{End}\n"), LineEditor::Result::Done);
    EXPECT_EQ(surface.CursorRow(), 1);
    EXPECT_EQ(surface.CursorColumn(), 41);
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Hidden);
    // Ending the line from the waiting state goes to row 2, not row 3, so a full row is not
    // followed by an empty one.
    surface.LineEnd();
    EXPECT_EQ(surface.CursorRow(), 2);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

// Enter leaves the cursor at the editing position, hidden: on a character of the line, or behind
// the line when the position is at its end; the whole line is the answer either way.
TEST_F(LineEditorEcho, DoneLeavesCursorAtTheEditingPosition) {
    // Position 1 of a line that starts in column 5 is column 6.
    StartAt(3, 5);
    EXPECT_EQ(Type("abc{Left}{Left}\n"), LineEditor::Result::Done);
    EXPECT_EQ(editor.Line(), "abc");
    EXPECT_EQ(surface.CursorRow(), 3);
    EXPECT_EQ(surface.CursorColumn(), 6);
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Hidden);

    // The text runs on to row 6, so {Home} has to bring the cursor back up a row before Enter.
    StartAt(5, 35);
    EXPECT_EQ(Type("abcdefgh{Home}\n"), LineEditor::Result::Done);
    EXPECT_EQ(surface.CursorRow(), 5);
    EXPECT_EQ(surface.CursorColumn(), 35);

    StartAt(7, 1);
    EXPECT_EQ(Type("abc\n"), LineEditor::Result::Done);
    EXPECT_EQ(surface.CursorRow(), 7);
    EXPECT_EQ(surface.CursorColumn(), 4);
}

// Wrapping from row 24 scrolls the text up by one, which moves the prompt and the start of the
// line to row 23. The editor must follow that move, or later redraws would land a row too low. Row
// 25 keeps its "Z" because it does not take part in the scroll.
TEST_F(LineEditorEcho, ScrollsAtRow24AndFollowsTheLine) {
    surface.LocateCursor(25, 1);
    surface.PrintText("Z");
    surface.LocateCursor(24, 35);
    surface.PrintText("? ");
    editor.Begin();
    Type("0123456789");
    EXPECT_EQ(surface.ScrollCount(), 1u);
    EXPECT_EQ(Row(23, 35, 40), "? 0123");
    EXPECT_EQ(Row(24, 1, 7), "456789 ");
    EXPECT_EQ(Row(25, 1, 2), "Z ");
    EXPECT_EQ(surface.CursorRow(), 24);
    EXPECT_EQ(surface.CursorColumn(), 7);

    // Redrawing a line that already reaches row 24 must not scroll again.
    Type("{Home}{Ins}x");
    EXPECT_EQ(surface.ScrollCount(), 1u);
    EXPECT_EQ(Row(23, 37, 40), "x012");
    EXPECT_EQ(Row(24, 1, 8), "3456789 ");
    EXPECT_EQ(surface.CursorRow(), 23);
    EXPECT_EQ(surface.CursorColumn(), 38);

    // Clears both rows of the line but not the prompt, and returns to the start at its scrolled
    // place, row 23. The scroll itself is not undone.
    Type("{Esc}");
    EXPECT_EQ(Row(23, 35, 40), "?     ");
    EXPECT_EQ(Row(24, 1, 8), "        ");
    EXPECT_EQ(surface.CursorRow(), 23);
    EXPECT_EQ(surface.CursorColumn(), 37);
    EXPECT_EQ(surface.ScrollCount(), 1u);
}

TEST_F(LineEditorEcho, FullLineScrollsTwiceAndIsFoundAgain) {
    StartAt(20, 1);
    std::string typed;
    // Cycling through the alphabet makes cells that are one place or one row apart differ, so a
    // misplaced redraw shows up.
    for (int i = 0; i < 255; ++i) typed += static_cast<char>('a' + i % 26);
    Type(typed);
    // 255 characters on 40 columns take rows 20 to 26: two scrolls, the line now starts on row 18.
    EXPECT_EQ(surface.ScrollCount(), 2u);
    EXPECT_EQ(surface.CharAt(18, 1), 'a');
    // 255 characters are six full rows and 15 more, so the last one stands in column 15 of the
    // seventh row.
    EXPECT_EQ(surface.CharAt(24, 15), typed[254]);
    EXPECT_EQ(surface.CursorRow(), 24);
    EXPECT_EQ(surface.CursorColumn(), 16);

    // After the deletion the cell for index i shows typed[i + 1]. Row 18, column 40 is index 39
    // and shows typed[40]; the last character moves to column 14 of row 24 and its old cell is
    // blanked.
    Type("{Home}{Del}");
    EXPECT_EQ(surface.ScrollCount(), 2u);
    EXPECT_EQ(surface.CharAt(18, 1), 'b');
    EXPECT_EQ(surface.CharAt(18, 40), typed[40]);
    EXPECT_EQ(surface.CharAt(19, 1), typed[41]);
    EXPECT_EQ(surface.CharAt(24, 14), typed[254]);
    EXPECT_EQ(surface.CharAt(24, 15), ' ');
    EXPECT_EQ(surface.CursorRow(), 18);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

// Forty dashes fill row 5 and leave the cursor in column 41, so the first typed character goes to
// row 6. {Home} must then stand on that character, not at the recorded start. Once {Esc} empties
// the line, the cursor is back in the waiting state on row 5.
TEST_F(LineEditorEcho, StartInPendingWrapBeginsOnTheNextRow) {
    surface.LocateCursor(5, 1);
    surface.PrintText(std::string(40, '-'));
    ASSERT_EQ(surface.CursorColumn(), 41);
    editor.Begin();
    Type("ab");
    EXPECT_EQ(Row(6, 1, 3), "ab ");
    EXPECT_EQ(Row(5, 39, 40), "--");
    Type("{Home}");
    EXPECT_EQ(surface.CursorRow(), 6);
    EXPECT_EQ(surface.CursorColumn(), 1);
    Type("{Del}");
    EXPECT_EQ(Row(6, 1, 3), "b  ");
    Type("{Esc}");
    EXPECT_EQ(surface.CursorRow(), 5);
    EXPECT_EQ(surface.CursorColumn(), 41);
}

// Here the first character itself causes the scroll, so the dashes move to row 23 while the line
// begins on row 24. The overwrite after {Home} shows that the start is still found there.
TEST_F(LineEditorEcho, StartInPendingWrapOnRow24Scrolls) {
    surface.LocateCursor(24, 1);
    surface.PrintText(std::string(40, '-'));
    editor.Begin();
    Type("ab");
    EXPECT_EQ(surface.ScrollCount(), 1u);
    EXPECT_EQ(Row(23, 39, 40), "--");
    EXPECT_EQ(Row(24, 1, 3), "ab ");
    Type("{Home}x");
    EXPECT_EQ(Row(24, 1, 3), "xb ");
    EXPECT_EQ(surface.CursorRow(), 24);
    EXPECT_EQ(surface.CursorColumn(), 2);
}

// Begin already shows the overwrite shape; {Left} restores it by ending insert mode, and Enter
// hides the cursor.
TEST_F(LineEditorEcho, CursorShapeFollowsTheMode) {
    StartAt(1, 1);
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Overwrite);
    Type("{Ins}");
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Insert);
    Type("a{Left}");
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Overwrite);
    Type("\n");
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Hidden);
}

struct BreakCase {
    const char* name;
    std::string keys;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class LineEditorBreak : public LineEditorEcho, public ::testing::WithParamInterface<BreakCase> {};

// The break text goes behind the end of the line wherever the position is, so "12" is neither
// overwritten nor pushed aside, even in insert mode.
TEST_P(LineEditorBreak, WritesBreakBehindTheTypedText) {
    StartAt(1, 1);
    EXPECT_EQ(Type(GetParam().keys), LineEditor::Result::Break);
    EXPECT_EQ(Row(1, 1, 10), "12*Break* ");
    EXPECT_EQ(surface.GetEditCursor(), EditCursor::Hidden);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditorBreak,
                         ::testing::Values(BreakCase{"CtrlBreakAtEnd", "12{Ctrl+Break}"},
                                           BreakCase{"CtrlBreakAtStart", "12{Home}{Ctrl+Break}"},
                                           BreakCase{"CtrlCInInsertMode", "12{Left}{Ins}{Ctrl+C}"}),
                         [](const ::testing::TestParamInfo<BreakCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// The prompt and "12" fill columns 35 to 38, leaving room for "*B" on row 1; "reak*" continues on
// row 2.
TEST_F(LineEditorEcho, BreakWrapsLikeOtherText) {
    surface.LocateCursor(1, 35);
    surface.PrintText("? ");
    editor.Begin();
    EXPECT_EQ(Type("12{Home}{Ctrl+Break}"), LineEditor::Result::Break);
    EXPECT_EQ(Row(1, 35, 40), "? 12*B");
    EXPECT_EQ(Row(2, 1, 6), "reak* ");
}

// The first line is abandoned in insert mode without Enter. Begin must drop its text, position and
// mode, and the new echo must leave the old row as it was.
TEST_F(LineEditorEcho, BeginStartsAFreshLine) {
    StartAt(1, 1);
    Type("abc{Ins}");
    StartAt(2, 1);
    EXPECT_EQ(editor.Line(), "");
    EXPECT_EQ(editor.Position(), 0u);
    EXPECT_FALSE(editor.InsertMode());
    Type("x");
    EXPECT_EQ(Row(2, 1, 2), "x ");
    EXPECT_EQ(Row(1, 1, 3), "abc");
}

}  // namespace
}  // namespace traxplot
