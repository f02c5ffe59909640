// The screen model: the pending-wrap state, line ends that scroll rows 1 to 24 with their pixels
// while row 25 stays, the fit rule of printed items, the mode and width switches, clearing, and
// character cells replacing the drawing under them.
#include "screen/display_surface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/font.hpp"
#include "support/case_name.hpp"

namespace traxplot {
namespace {

// Both ends are inclusive and columns count from 1, so Row(surface, 25, 1, 6) reads the six cells
// that hold "banner". A range whose end lies before its start gives an empty string.
std::string Row(const DisplaySurface& surface, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) text += surface.CharAt(row, column);
    return text;
}

// Scans the largest grid and canvas instead of those of the current mode, so text left right of
// column 40 or pixels left right of x 319 still count in mode 1. It may also be called in mode 0,
// where each pixel has to read as 0.
bool ScreenIsBlank(const DisplaySurface& surface) {
    for (int row = 1; row <= DisplaySurface::TextRows; ++row)
        for (int column = 1; column <= DisplaySurface::MaxColumns; ++column)
            if (surface.CharAt(row, column) != ' ') return false;
    for (int y = 0; y < DisplaySurface::CanvasHeight; ++y)
        for (int x = 0; x < DisplaySurface::MaxCanvasWidth; ++x)
            if (surface.Pixel(x, y) != 0) return false;
    return true;
}

class DisplaySurfaceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an untouched
    // surface: mode 0, 80 columns, cursor at row 1, column 1.
    DisplaySurface surface;
};

// ---- Pending wrap ----

class PendingWrap : public DisplaySurfaceTest, public ::testing::WithParamInterface<int> {};

// Filling the last column does not end the line: the cursor stays on row 3 one column past the
// edge, at 41 or 81. The line end that follows then moves down a single row, to 4; had the full
// row already wrapped, it would reach row 5.
TEST_P(PendingWrap, FullRowWaitsForTheNextCharacter) {
    surface.SetDisplayMode(GetParam());
    surface.SetTextWidth(80);
    // Read back after both calls, because the width asked for is not the width every mode gives:
    // mode 1 answers 40 here.
    const int width = surface.Columns();
    surface.LocateCursor(3, 1);
    surface.PrintText(std::string(static_cast<std::size_t>(width), 'x'));
    EXPECT_EQ(surface.CursorRow(), 3);
    EXPECT_EQ(surface.CursorColumn(), width + 1);
    surface.PrintLine("");
    EXPECT_EQ(surface.CursorRow(), 4);
    EXPECT_EQ(surface.CursorColumn(), 1);
}

TEST_P(PendingWrap, NextCharacterEndsTheLineFirst) {
    surface.SetDisplayMode(GetParam());
    surface.SetTextWidth(80);
    const int width = surface.Columns();
    surface.LocateCursor(3, 1);
    surface.PrintText(std::string(static_cast<std::size_t>(width), 'x'));
    // The pending line end is carried out before the character is stored, so 'y' lands at row 4,
    // column 1 and the cursor moves on to column 2.
    surface.WriteChar('y');
    EXPECT_EQ(surface.CharAt(4, 1), 'y');
    EXPECT_EQ(surface.CursorRow(), 4);
    EXPECT_EQ(surface.CursorColumn(), 2);
}

// Mode 1 alone keeps 40 columns; mode 0 gets 80 from SetTextWidth.
INSTANTIATE_TEST_SUITE_P(Modes, PendingWrap, ::testing::Values(0, 1, 2), test::ModeName{});

// PlaceCursor accepts the column one past the edge and so can restore a pending wrap, which the
// next character then resolves on row 8. LocateCursor limits the same column 41 to 40, so the two
// are not interchangeable.
TEST_F(DisplaySurfaceTest, PlaceCursorReachesThePendingWrapState) {
    surface.SetDisplayMode(1);
    surface.PlaceCursor(7, 41);
    EXPECT_EQ(surface.CursorRow(), 7);
    EXPECT_EQ(surface.CursorColumn(), 41);
    surface.WriteChar('a');
    EXPECT_EQ(surface.CharAt(8, 1), 'a');
    surface.LocateCursor(7, 41);
    EXPECT_EQ(surface.CursorColumn(), 40);
}

// ---- Line ends and scrolling ----

struct LineEndCase {
    int from_row;
    int to_row;
    // The expected total for the surface, which equals the scrolls of this single line end because
    // the surface is new.
    std::uint64_t scrolls;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so it has to stay in the namespace of the struct.
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << "row " << c.from_row; }

class LineEnds : public DisplaySurfaceTest, public ::testing::WithParamInterface<LineEndCase> {};

// Row 24 is the last row a line end can reach: from there the screen scrolls and the cursor stays.
// From row 25 it scrolls too, and the cursor goes back up to 24. Starting in column 17 makes the
// return to column 1 visible.
TEST_P(LineEnds, MoveDownOrScroll) {
    surface.SetDisplayMode(1);
    surface.LocateCursor(GetParam().from_row, 17);
    surface.LineEnd();
    EXPECT_EQ(surface.CursorRow(), GetParam().to_row);
    EXPECT_EQ(surface.CursorColumn(), 1);
    EXPECT_EQ(surface.ScrollCount(), GetParam().scrolls);
}

INSTANTIATE_TEST_SUITE_P(Rows, LineEnds,
                         ::testing::Values(LineEndCase{1, 2, 0}, LineEndCase{23, 24, 0}, LineEndCase{24, 24, 1},
                                           LineEndCase{25, 24, 1}),
                         test::PrintedName{});

class Scrolling : public DisplaySurfaceTest, public ::testing::WithParamInterface<int> {};

TEST_P(Scrolling, RowsOneTo24MoveUpWithTheirPixelsRow25Stays) {
    surface.SetDisplayMode(GetParam());
    const int right = surface.CanvasWidth() - 1;
    surface.LocateCursor(1, 1);
    surface.PrintText("lost");
    surface.LocateCursor(2, 3);
    surface.PrintText("kept");
    surface.LocateCursor(25, 1);
    surface.PrintText("banner");
    // The pixels come after the text because writing a character replaces its whole cell: (7, 192)
    // lies in the cell of the "b" of "banner" and would be lost if it were set first.
    surface.SetPixel(5, 12, 1);       // row 2
    surface.SetPixel(right, 191, 1);  // row 24, last line
    surface.SetPixel(7, 192, 1);      // row 25, first line
    surface.SetPixel(right, 199, 1);  // row 25, last line
    surface.LocateCursor(24, 1);
    surface.LineEnd();

    // The two leading blanks come from "kept" starting in column 3; they also show that nothing of
    // "lost" remains on row 1.
    EXPECT_EQ(Row(surface, 1, 1, 6), "  kept");
    EXPECT_EQ(Row(surface, 24, 1, 6), "      ");
    EXPECT_EQ(Row(surface, 25, 1, 6), "banner");
    EXPECT_EQ(surface.Pixel(5, 4), 1);
    // The old places have to read 0 as well, otherwise a scroll that copied the pixels without
    // clearing behind them would pass.
    EXPECT_EQ(surface.Pixel(5, 12), 0);
    EXPECT_EQ(surface.Pixel(right, 183), 1);
    EXPECT_EQ(surface.Pixel(right, 191), 0);
    EXPECT_EQ(surface.Pixel(7, 192), 1);
    EXPECT_EQ(surface.Pixel(right, 199), 1);
    EXPECT_EQ(surface.CursorRow(), 24);
}

// Mode 0 is left out because it has no canvas to draw on, and the test needs pixels that move with
// the rows.
INSTANTIATE_TEST_SUITE_P(Modes, Scrolling, ::testing::Values(1, 2), test::ModeName{});

// ---- The fit rule ----

struct FitCase {
    const char* name;
    int mode;
    int row;
    int column;
    // Receives the surface with the cursor already at (row, column) and may print several items;
    // the fit rule applies to each of them separately.
    std::function<void(DisplaySurface&)> print;
    std::string text;  // what the item shows, found at (text_row, text_column)
    int text_row;
    int text_column;
    // Where the cursor stands after the last item. It may be one past the last column, as with the
    // text that exactly fills its row and ends at 41.
    int cursor_row;
    int cursor_column;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitRule : public DisplaySurfaceTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRule, ItemStartsOnANewRowOnlyWhenItDoesNotFit) {
    const FitCase& c = GetParam();
    surface.SetDisplayMode(c.mode);
    surface.LocateCursor(c.row, c.column);
    c.print(surface);
    // The last column is inclusive to match Row: nine characters from column 31 end at 31 + 9 - 1
    // = 39.
    const int last = c.text_column + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(Row(surface, c.text_row, c.text_column, last), c.text);
    EXPECT_EQ(surface.CursorRow(), c.cursor_row);
    EXPECT_EQ(surface.CursorColumn(), c.cursor_column);
    // An item moved by the fit rule writes nothing on the row it did not fit.
    if (c.text_row != c.row && c.column > 1) {
        // The last column is the one examined because the start of the row need not be blank: in
        // the cases with a label, "D=" stays there while only the number moves. Text that starts
        // in column 1 is exempt, since it fills its row before it wraps.
        EXPECT_EQ(surface.CharAt(c.row, surface.Columns()), ' ');
    }
}

// Label and number are two items. From column 31, "D=" leaves the cursor at 33 with 8 columns
// free: " 337.5 " needs 7 and stays, ending with the cursor at 40, while " 123.4567 " needs 10 and
// moves to the next row.
const auto PanelValue = [](float value) {
    return [value](DisplaySurface& s) {
        s.PrintText("D=");
        s.PrintNumber(value);
    };
};
// The string is captured by value, since the stored function runs long after the argument is gone.
const auto Text = [](std::string text) { return [text](DisplaySurface& s) { s.PrintText(text); }; };

// In 40 columns, five letters from column 36 fill 36 to 40 and six move down whole. Text longer
// than a row is not moved when it already starts in column 1: 45 characters put 40 on row 5 and 5
// on row 6. From column 2, 41 characters first move to row 6, fill it, and leave one on row 7.
INSTANTIATE_TEST_SUITE_P(
    Items, FitRule,
    ::testing::Values(
        FitCase{"NumberFitsBehindLabelMode1", 1, 2, 31, PanelValue(337.5f), "D= 337.5 ", 2, 31, 2, 40},
        FitCase{"NumberMovesToNextRowMode1", 1, 2, 31, PanelValue(123.4567f), " 123.4567 ", 3, 1, 3, 11},
        FitCase{"NumberFitsBehindLabelMode2", 2, 2, 71, PanelValue(337.5f), "D= 337.5 ", 2, 71, 2, 80},
        FitCase{"NumberMovesToNextRowMode2", 2, 2, 71, PanelValue(123.4567f), " 123.4567 ", 3, 1, 3, 11},
        FitCase{"TextExactlyFilling", 1, 5, 36, Text("abcde"), "abcde", 5, 36, 5, 41},
        FitCase{"TextOneTooLong", 1, 5, 36, Text("abcdef"), "abcdef", 6, 1, 6, 7},
        FitCase{"LongTextFromColumnOneWraps", 1, 5, 1, Text(std::string(40, 'a') + "bcdef"), "bcdef", 6, 1, 6, 6},
        FitCase{"LongTextNotFromColumnOne", 1, 5, 2, Text(std::string(41, 'a')), std::string(40, 'a'), 6, 1, 7, 2}),
    [](const ::testing::TestParamInfo<FitCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(DisplaySurfaceTest, PendingWrapLeavesNoRoomForAnItem) {
    surface.SetDisplayMode(1);
    surface.PrintText(std::string(40, '-'));
    // An empty item needs no room, so it must leave the pending wrap as it is and not trigger the
    // line end. The next item, "ab", does trigger it and starts on row 2.
    surface.PrintText("");
    EXPECT_EQ(surface.CursorColumn(), 41);
    surface.PrintText("ab");
    EXPECT_EQ(Row(surface, 2, 1, 3), "ab ");
    EXPECT_EQ(surface.CursorRow(), 2);
    EXPECT_EQ(surface.CursorColumn(), 3);
}

// ---- Modes and widths ----

struct ModeCase {
    const char* name;
    std::function<void(DisplaySurface&)> steps;
    int mode;
    int columns;
    // Text colour expected after the steps. The cases show a real mode switch installing 7, 3 or 1
    // for modes 0, 1 and 2.
    int colour;
    bool text_kept;  // "keep" written at row 5, column 5 before the last step survives
    int cursor_row;
    int cursor_column;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeSwitch : public DisplaySurfaceTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSwitch, FollowsTheModeRules) {
    const ModeCase& c = GetParam();
    c.steps(surface);
    EXPECT_EQ(surface.Mode(), c.mode);
    EXPECT_EQ(surface.Columns(), c.columns);
    EXPECT_EQ(surface.TextColor(), c.colour);
    // Comparing the match with the flag lets one expectation cover both outcomes: the text must
    // survive where the flag is true and must be gone where it is false.
    EXPECT_EQ(Row(surface, 5, 5, 8) == "keep", c.text_kept);
    EXPECT_EQ(surface.CursorRow(), c.cursor_row);
    EXPECT_EQ(surface.CursorColumn(), c.cursor_column);
}

// Writes "keep" at row 5, column 5 and leaves the cursor at row 7, column 9.
void Mark(DisplaySurface& s) {
    s.LocateCursor(5, 5);
    s.PrintText("keep");
    // Away from row 1, column 1, so that a step that homes the cursor can be told from one that
    // leaves it alone.
    s.LocateCursor(7, 9);
}

// Asking for the mode or width already in force is a no-op: text, colour and cursor stay. A real
// change clears the screen and homes the cursor. The width of mode 0 depends on the path taken to
// it: 40 columns after mode 1, 80 after mode 2.
INSTANTIATE_TEST_SUITE_P(
    Steps, ModeSwitch,
    ::testing::Values(ModeCase{"StartsInMode0With80Columns", [](DisplaySurface&) {}, 0, 80, 7, false, 1, 1},
                      ModeCase{"Mode0AgainChangesNothing",
                               [](DisplaySurface& s) {
                                   Mark(s);
                                   s.SetDisplayMode(0);
                               },
                               0, 80, 7, true, 7, 9},
                      ModeCase{"SameGraphicsModeChangesNothing",
                               [](DisplaySurface& s) {
                                   s.SetDisplayMode(1);
                                   Mark(s);
                                   s.SetDisplayMode(1);
                               },
                               1, 40, 3, true, 7, 9},
                      ModeCase{"Mode1Clears",
                               [](DisplaySurface& s) {
                                   Mark(s);
                                   s.SetDisplayMode(1);
                               },
                               1, 40, 3, false, 1, 1},
                      ModeCase{"Mode2Clears",
                               [](DisplaySurface& s) {
                                   Mark(s);
                                   s.SetDisplayMode(2);
                               },
                               2, 80, 1, false, 1, 1},
                      ModeCase{"Mode0After1Keeps40Columns",
                               [](DisplaySurface& s) {
                                   s.SetDisplayMode(1);
                                   Mark(s);
                                   s.SetDisplayMode(0);
                               },
                               0, 40, 7, false, 1, 1},
                      ModeCase{"WidthAfterMode1Clears",
                               [](DisplaySurface& s) {
                                   s.SetDisplayMode(1);
                                   s.SetDisplayMode(0);
                                   Mark(s);
                                   // Here the width really changes, from the 40 columns inherited
                                   // from mode 1 to 80, so the screen is cleared.
                                   s.SetTextWidth(80);
                               },
                               0, 80, 7, false, 1, 1},
                      ModeCase{"Mode0After2Has80Columns",
                               [](DisplaySurface& s) {
                                   s.SetDisplayMode(2);
                                   s.SetDisplayMode(0);
                               },
                               0, 80, 7, false, 1, 1},
                      ModeCase{"WidthAlready80ChangesNothing",
                               [](DisplaySurface& s) {
                                   s.SetDisplayMode(2);
                                   s.SetDisplayMode(0);
                                   Mark(s);
                                   s.SetTextWidth(80);
                               },
                               0, 80, 7, true, 7, 9},
                      ModeCase{"Mode2After1",
                               [](DisplaySurface& s) {
                                   s.SetDisplayMode(1);
                                   s.SetDisplayMode(2);
                               },
                               2, 80, 1, false, 1, 1},
                      ModeCase{"ClearKeepsTextColour",
                               [](DisplaySurface& s) {
                                   // Set to something other than the 7 of mode 0, so the case can
                                   // tell keeping the colour from resetting it.
                                   s.SetTextColor(2);
                                   Mark(s);
                                   s.ClearScreen();
                               },
                               0, 80, 2, false, 1, 1}),
    [](const ::testing::TestParamInfo<ModeCase>& case_info) { return std::string(case_info.param.name); });

// ---- Clearing and character cells ----

class GraphicsMode : public DisplaySurfaceTest, public ::testing::WithParamInterface<int> {};

// Clearing includes row 25, which scrolling leaves alone, and the rightmost pixels of the mode. It
// homes the cursor but stays in the same mode.
TEST_P(GraphicsMode, ClearScreenRemovesDrawingAndAllText) {
    surface.SetDisplayMode(GetParam());
    const int right = surface.CanvasWidth() - 1;
    surface.SetPixel(0, 0, 3);
    surface.SetPixel(right, 100, 3);
    surface.SetPixel(right, 199, 3);
    surface.LocateCursor(12, 4);
    surface.PrintText("TK");
    surface.LocateCursor(25, 1);
    surface.PrintText("banner");
    surface.ClearScreen();
    EXPECT_TRUE(ScreenIsBlank(surface));
    EXPECT_EQ(surface.CursorRow(), 1);
    EXPECT_EQ(surface.CursorColumn(), 1);
    EXPECT_EQ(surface.Mode(), GetParam());
}

TEST_P(GraphicsMode, CharacterReplacesTheWholeCell) {
    surface.SetDisplayMode(GetParam());
    // The text colour is 3 in mode 1 and 1 in mode 2, so it differs from the 2 painted beneath,
    // and a leftover of the drawing cannot pass for part of the letter.
    const int colour = surface.TextColor();
    // A drawing under row 3, column 2 (x 8 to 15, y 16 to 23).
    for (int y = 16; y < 24; ++y)
        for (int x = 8; x < 16; ++x) surface.SetPixel(x, y, 2);
    surface.LocateCursor(3, 2);
    surface.WriteChar('A');
    const Glyph& glyph = GlyphFor('A');
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
            // Each glyph byte is one pixel line with its highest bit at the left: b = 0 tests 0x80
            // and b = 7 tests 0x01.
            const bool lit = (glyph[static_cast<std::size_t>(r)] & (0x80u >> b)) != 0;
            EXPECT_EQ(surface.Pixel(8 + b, 16 + r), lit ? colour : 0) << "pixel " << b << "," << r;
        }
    EXPECT_EQ(surface.Pixel(7, 16), 0);
    surface.LocateCursor(3, 2);
    // A blank replaces the cell like any other character, so it erases what lies under it.
    surface.WriteChar(' ');
    for (int y = 16; y < 24; ++y)
        for (int x = 8; x < 16; ++x) EXPECT_EQ(surface.Pixel(x, y), 0);
}

// Characters are drawn into the canvas only when their cell is drawn over; until then, and after,
// every pixel must read as if each character had been drawn at once, in the colour it was written
// with. The model here draws them at once.
TEST_P(GraphicsMode, CharactersReadAsDrawnThroughDrawingAndScrolling) {
    surface.SetDisplayMode(GetParam());
    // The model uses the widest canvas as its line length in both modes, so the index arithmetic
    // and the scroll below need no case for mode 1.
    std::vector<std::uint8_t> model(DisplaySurface::MaxCanvasWidth * DisplaySurface::CanvasHeight, 0);
    const auto at = [&](int x, int y) -> std::uint8_t& {
        return model[static_cast<std::size_t>(y) * DisplaySurface::MaxCanvasWidth + static_cast<std::size_t>(x)];
    };
    // Computes the pixels straight from row and column, without wrapping or the fit rule, so the
    // text passed must fit on its row. The "D" of "D=" at row 3, column 2 covers x 8 to 15 and y
    // 16 to 23.
    const auto write = [&](int row, int column, const std::string& text) {
        surface.LocateCursor(row, column);
        surface.PrintText(text);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const Glyph& glyph = GlyphFor(static_cast<unsigned char>(text[i]));
            for (int r = 0; r < 8; ++r)
                for (int b = 0; b < 8; ++b) {
                    const bool lit = (glyph[static_cast<std::size_t>(r)] & (0x80u >> b)) != 0;
                    at((column - 1 + static_cast<int>(i)) * 8 + b, (row - 1) * 8 + r) =
                        lit ? static_cast<std::uint8_t>(surface.TextColor()) : 0;
                }
        }
    };
    // The colour is expected back unchanged, so 3 reads as 3 even in mode 2; SetPixel does not map
    // colours as DrawLine does.
    const auto set = [&](int x, int y, std::uint8_t colour) {
        surface.SetPixel(x, y, colour);
        at(x, y) = colour;
    };
    // Reports only the first differing pixel and returns from the lambda, so one fault does not
    // flood the log and the later steps still run.
    const auto same = [&](const char* step) {
        for (int y = 0; y < DisplaySurface::CanvasHeight; ++y)
            for (int x = 0; x < surface.CanvasWidth(); ++x)
                if (surface.Pixel(x, y) != at(x, y)) {
                    ADD_FAILURE() << step << ": pixel " << x << "," << y;
                    return;
                }
    };
    write(3, 2, "AB");
    // Overwrites "AB" before anything has been drawn over it, so characters not yet in the canvas
    // must be replaced too. The "D=" that follows goes over the blanks.
    write(3, 2, "        ");
    write(3, 2, "D=");
    // Changed after "D=" was written: those characters must keep the earlier colour, although
    // their pixels may reach the canvas only later.
    surface.SetTextColor(2);
    write(24, 5, "xy");
    write(25, 1, "banner");
    same("written");
    set(9, 17, 1);    // over the "D"
    set(40, 190, 3);  // over the "x" of row 24
    same("drawn over");
    surface.SetTextColor(1);
    write(3, 2, "W");  // after the cell was drawn over
    same("written again");
    surface.LocateCursor(24, 1);
    surface.LineEnd();  // one scroll: rows 2 to 24 move up, row 25 stays
    std::move(model.begin() + 8 * DisplaySurface::MaxCanvasWidth, model.begin() + 192 * DisplaySurface::MaxCanvasWidth,
              model.begin());
    std::fill(model.begin() + 184 * DisplaySurface::MaxCanvasWidth,
              model.begin() + 192 * DisplaySurface::MaxCanvasWidth, std::uint8_t{0});
    same("scrolled");
    set(12, 10, 3);  // over the "W", now on row 2
    set(3, 196, 2);  // over the "b" of the banner
    same("drawn over after the scroll");
}

// A field written in one step must leave the same cells, pixels and cursor as its three steps,
// whether it fits in the row or not.
TEST_P(GraphicsMode, FieldInOneStepAsBlankThenLabelAndValue) {
    // Only 40 columns put the fit rule to work here. In mode 1, " 100000 " after "FS=" would need
    // columns 34 to 41 and moves down; nine blanks from column 35 do not fit either, though "R="
    // and "CCW" do; " 1234 " after "FC=" ends exactly in column 40 and leaves a pending wrap. In
    // mode 2 every case stays on row 3.
    const struct {
        int column;
        const char* label;
        const char* text;
    } cases[] = {
        {31, "D=", " 0 "},
        {31, "FS=", " 123 "},
        {31, "FS=", " 100000 "},
        {31, "HC=", "-1.234567E+07 "},
        {35, "R=", "CCW"},
        {40, "D=", " 5 "},
        {1, "", ""},
        {32, "FC=", " 1234 "},
    };
    for (const auto& c : cases) {
        DisplaySurface one_step;
        DisplaySurface three_steps;
        for (DisplaySurface* s : {&one_step, &three_steps}) {
            s->SetDisplayMode(GetParam());
            s->LocateCursor(4, 1);
            // Row 4 is filled so that blanks or items pushed down from row 3 show up as
            // overwritten marks; on an empty row, misplaced blanks would go unnoticed.
            s->PrintText(std::string(static_cast<std::size_t>(s->Columns()), '#'));
            s->LocateCursor(3, c.column);
        }
        one_step.PrintField("         ", c.label, c.text);
        three_steps.PrintText("         ");
        // Printing the blanks moved the cursor, possibly to the next row, so the label needs it
        // put back at the start of the field.
        three_steps.LocateCursor(3, c.column);
        three_steps.PrintText(c.label);
        three_steps.PrintText(c.text);
        EXPECT_EQ(one_step.CursorRow(), three_steps.CursorRow()) << c.label << c.text;
        EXPECT_EQ(one_step.CursorColumn(), three_steps.CursorColumn()) << c.label << c.text;
        for (int row = 1; row <= DisplaySurface::TextRows; ++row)
            EXPECT_EQ(Row(one_step, row, 1, one_step.Columns()), Row(three_steps, row, 1, three_steps.Columns()))
                << c.label << c.text << " row " << row;
        for (int y = 0; y < DisplaySurface::CanvasHeight; ++y)
            for (int x = 0; x < one_step.CanvasWidth(); ++x)
                if (one_step.Pixel(x, y) != three_steps.Pixel(x, y)) {
                    ADD_FAILURE() << c.label << c.text << " pixel " << x << "," << y;
                    // The break leaves only the inner loop; pushing y to the limit ends the outer
                    // one too, so each case reports one pixel at most.
                    y = DisplaySurface::CanvasHeight;
                    break;
                }
    }
}

// A clear or a scroll zeroes only the bands that were drawn on, and the bands move with their
// rows: whatever the number of scrolls (two turns of the rows and more), each way of drawing
// (a pixel, a plot after settling, a character drawn over) must be gone after the clear, and a
// copy must show the same pixels and keep them when the source is cleared.
TEST_P(GraphicsMode, DrawnRowsAreClearedAfterAnyNumberOfScrolls) {
    const int right = surface.CanvasWidth() - 1;
    // Rows 1 to 24 take part in a scroll, so 48 scrolls are two full turns and 50 go beyond them.
    for (int scrolls = 0; scrolls <= 50; ++scrolls) {
        // A real switch on every pass, because the surface is in mode 0 at the start and is put
        // back there at the end of each pass. Each pass therefore begins with a cleared screen.
        surface.SetDisplayMode(GetParam());
        surface.SetPixel(right, 3, 2);         // row 1
        // Comes before PlotPixel: the characters under the point are settled first, and the point
        // (5, 100) lies at the end of the range given here.
        surface.SettleGlyphs(0, 100, 5, 100);  // row 13
        surface.PlotPixel(5, 100, 3);
        surface.LocateCursor(24, 2);
        surface.PrintText("Q");
        surface.SetPixel(9, 190, 1);  // settles the "Q" of row 24
        surface.SetPixel(0, 199, 3);  // row 25 never scrolls
        for (int i = 0; i < scrolls; ++i) {
            surface.LocateCursor(24, 1);
            surface.LineEnd();
            if (i % 7 == 3) surface.SetPixel(i, 180 + i % 16, 1);  // rows 23 and 24 on the way
        }
        // Taken after the scrolls and before the clear, so the copy has to carry over whatever
        // arrangement of the rows the scrolls have left.
        const DisplaySurface copy = surface;
        for (int y = 0; y < DisplaySurface::CanvasHeight; ++y)
            for (int x = 0; x <= right; ++x)
                if (copy.Pixel(x, y) != surface.Pixel(x, y)) {
                    ADD_FAILURE() << scrolls << " scrolls: the copy differs at " << x << "," << y;
                    y = DisplaySurface::CanvasHeight;
                    break;
                }
        surface.ClearScreen();
        EXPECT_TRUE(ScreenIsBlank(surface)) << scrolls << " scrolls";
        EXPECT_EQ(copy.Pixel(0, 199), 3) << scrolls << " scrolls";
        // The mode switch clears as well: draw again, switch away and back.
        surface.SetPixel(right, 150, 3);
        surface.SetDisplayMode(0);
        EXPECT_TRUE(ScreenIsBlank(surface)) << scrolls << " scrolls, mode 0";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphicsMode, ::testing::Values(1, 2), test::ModeName{});

// One surface goes through all three modes, so each switch must also replace the colour left by
// the mode before.
TEST_F(DisplaySurfaceTest, TextColoursOfTheModes) {
    surface.SetDisplayMode(1);
    EXPECT_EQ(surface.TextColor(), 3);
    surface.SetDisplayMode(2);
    EXPECT_EQ(surface.TextColor(), 1);
    surface.SetDisplayMode(0);
    EXPECT_EQ(surface.TextColor(), 7);
}

}  // namespace
}  // namespace traxplot
