// The terminal picture: braille dots for the canvas (with the pixels each dot stands for worked
// out per layout), the grid's text laid over it as packed runs, the layout that fits a terminal,
// and where the terminal's cursor goes.
#include "frontends/terminal/braille_picture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace traxplot {
namespace {

class BraillePictureTest : public ::testing::Test {
protected:
    void Print(int row, int column, std::string_view text) {
        surface.LocateCursor(row, column);
        surface.PrintText(text);
    }
    // The text of a terminal row without trailing blanks.
    static std::string Row(const BrailleFrame& frame, int row) {
        std::string text = frame.RowText(row, false);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    DisplaySurface surface;
};

TEST_F(BraillePictureTest, LayoutsThatFit) {
    // Mode 0: the text grid itself.
    EXPECT_EQ(FitLayout(surface, 80, 25), (BrailleLayout{1, 1}));
    EXPECT_EQ(FitLayout(surface, 200, 60), (BrailleLayout{1, 1}));
    EXPECT_EQ(FitLayout(surface, 79, 25), std::nullopt);
    EXPECT_EQ(FitLayout(surface, 80, 24), std::nullopt);
    // Mode 1: 40 columns, two terminal cells each; twice that both ways from 160 x 50.
    surface.SetDisplayMode(1);
    EXPECT_EQ(FitLayout(surface, 80, 25), (BrailleLayout{2, 1}));
    EXPECT_EQ(FitLayout(surface, 159, 50), (BrailleLayout{2, 1}));
    EXPECT_EQ(FitLayout(surface, 160, 50), (BrailleLayout{4, 2}));
    // Mode 2: 80 columns, one cell each, or 2 x 2.
    surface.SetDisplayMode(2);
    EXPECT_EQ(FitLayout(surface, 80, 25), (BrailleLayout{1, 1}));
    EXPECT_EQ(FitLayout(surface, 160, 50), (BrailleLayout{2, 2}));
    EXPECT_EQ(LayoutColumns(surface, BaseLayout(surface)), 80);
    EXPECT_EQ(LayoutRows(BaseLayout(surface)), 25);
}

struct DotCase {
    int mode;
    BrailleLayout layout;
    int x;
    int y;
    int row;  // terminal cell lit
    int column;
    char32_t glyph;  // braille character there
};

void PrintTo(const DotCase& c, std::ostream* os) {
    *os << "mode " << c.mode << " cell " << c.layout.cell_columns << "x" << c.layout.cell_rows << " pixel " << c.x
        << " " << c.y;
}

class BrailleDotTest : public ::testing::TestWithParam<DotCase> {};

TEST_P(BrailleDotTest, PixelLightsItsDot) {
    const DotCase& c = GetParam();
    DisplaySurface surface;
    surface.SetDisplayMode(c.mode);
    surface.SetPixel(c.x, c.y, c.mode == 1 ? 3 : 1);
    const BrailleFrame frame = RenderBraille(surface, c.layout);
    EXPECT_EQ(frame.At(c.row, c.column), c.glyph);
    int lit = 0;
    for (char32_t cell : frame.cells) lit += cell != U' ' ? 1 : 0;
    EXPECT_EQ(lit, 1);
}

// Braille dots: left column 1, 2, 3, 7 (bits 0x01, 0x02, 0x04, 0x40), right column 4, 5, 6, 8
// (0x08, 0x10, 0x20, 0x80), top to bottom.
INSTANTIATE_TEST_SUITE_P(Layouts, BrailleDotTest,
                         ::testing::Values(
                             // Mode 2, 80 x 25: a cell is 8 x 8 pixels, a dot 4 x 2.
                             DotCase{2, {1, 1}, 0, 0, 0, 0, U'\u2801'}, DotCase{2, {1, 1}, 3, 1, 0, 0, U'\u2801'},
                             DotCase{2, {1, 1}, 4, 0, 0, 0, U'\u2808'}, DotCase{2, {1, 1}, 0, 2, 0, 0, U'\u2802'},
                             DotCase{2, {1, 1}, 7, 7, 0, 0, U'\u2880'}, DotCase{2, {1, 1}, 639, 199, 24, 79, U'\u2880'},
                             // Mode 1, 80 x 25: a cell is 4 x 8 pixels, a dot 2 x 2.
                             DotCase{1, {2, 1}, 2, 0, 0, 0, U'\u2808'}, DotCase{1, {2, 1}, 4, 6, 0, 1, U'\u2840'},
                             DotCase{1, {2, 1}, 319, 199, 24, 79, U'\u2880'},
                             // Mode 1, 160 x 50: one pixel a dot.
                             DotCase{1, {4, 2}, 1, 1, 0, 0, U'\u2810'}, DotCase{1, {4, 2}, 2, 4, 1, 1, U'\u2801'},
                             // Mode 2, 160 x 50: a dot is 2 x 1 pixels.
                             DotCase{2, {2, 2}, 3, 3, 0, 0, U'\u2880'}, DotCase{2, {2, 2}, 4, 0, 0, 1, U'\u2801'}),
                         test::PrintedName{});

TEST_F(BraillePictureTest, TextScreenIsTheGridItself) {
    Print(13, 1, "Select (1,2 or 9, else Quit) ? ");
    const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    ASSERT_EQ(frame.columns, 80);
    ASSERT_EQ(frame.rows, 25);
    EXPECT_EQ(Row(frame, 12), "Select (1,2 or 9, else Quit) ?");
    EXPECT_EQ(Row(frame, 0), "");
}

TEST_F(BraillePictureTest, TextRunsArePackedWhereTheyStart) {
    surface.SetDisplayMode(1);
    Print(2, 31, "D= 337.5 ");
    Print(1, 31, "TK");
    Print(1, 35, "? 3");
    const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    // Grid column 31 is terminal column 61; "TK" and "? 3" are two runs, two blanks apart.
    EXPECT_EQ(Row(frame, 1), std::string(60, ' ') + "D= 337.5");
    EXPECT_EQ(Row(frame, 0), std::string(60, ' ') + "TK" + std::string(6, ' ') + "? 3");
}

TEST_F(BraillePictureTest, TextCoversTheDrawingInItsCellsOnly) {
    surface.SetDisplayMode(2);
    Print(25, 1, "TRAXPLOT");
    // A drawing through the banner's cells and beyond them.
    for (int x = 0; x < 80; ++x) surface.SetPixel(x, 196, 1);
    const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    // Columns 1 to 8 show the text; columns 9 and 10 the drawing: pixel row 4 of the cell is
    // dot row 2 (bits 0x04 and 0x20).
    EXPECT_EQ(frame.RowText(24, false).substr(0, 8), "TRAXPLOT");
    EXPECT_EQ(frame.At(24, 8), U'\u2824');
    EXPECT_EQ(frame.At(24, 9), U'\u2824');
    EXPECT_EQ(frame.At(24, 10), U' ');
}

TEST_F(BraillePictureTest, FineLayoutPutsTextOnTheTopRowOfItsCells) {
    surface.SetDisplayMode(1);
    Print(8, 31, "HO");
    const BrailleFrame frame = RenderBraille(surface, BrailleLayout{4, 2});
    EXPECT_EQ(Row(frame, 14), std::string(120, ' ') + "HO");
    EXPECT_EQ(Row(frame, 15), "");
}

TEST_F(BraillePictureTest, SingleColourCellsKeepTheirColour) {
    surface.SetDisplayMode(1);
    surface.SetPixel(0, 0, 1);
    surface.SetPixel(4, 0, 2);
    surface.SetPixel(8, 0, 1);
    surface.SetPixel(9, 0, 3);
    const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    EXPECT_EQ(frame.tints[0], CellTint::Cyan);
    EXPECT_EQ(frame.tints[1], CellTint::Magenta);
    EXPECT_EQ(frame.tints[2], CellTint::Plain);
    EXPECT_EQ(frame.RowText(0, true).rfind("\x1b[96m", 0), 0u);
    EXPECT_EQ(frame.RowText(0, false).find('\x1b'), std::string::npos);
}

// F3's plan: any picture, a dot a pixel, its cells rounded up; without tints every cell is plain.
TEST(BraillePicture, APictureIsADotAPixel) {
    RgbImage picture(3, 5);
    picture.Set(0, 0, White);
    picture.Set(1, 3, LightCyan);
    picture.Set(2, 0, LightMagenta);
    picture.Set(2, 4, 0x303030);
    const BrailleFrame frame = RenderBraillePicture(picture);
    ASSERT_EQ(frame.columns, 2);
    ASSERT_EQ(frame.rows, 2);
    EXPECT_EQ(frame.At(0, 0), char32_t{0x2800 + 0x01 + 0x80});
    EXPECT_EQ(frame.At(0, 1), char32_t{0x2801});
    EXPECT_EQ(frame.At(1, 0), U' ');
    EXPECT_EQ(frame.At(1, 1), char32_t{0x2801});
    for (const CellTint tint : frame.tints) EXPECT_EQ(tint, CellTint::Plain);
    EXPECT_FALSE(frame.cursor);
    EXPECT_EQ(RenderBraillePicture(RgbImage{}).cells.size(), 0u);
}

// A cell takes the tint of the first listed colour it shows, whatever else is in it, and stays
// plain with none of them; the tint reaches the row's text as its colour.
TEST(BraillePicture, ACellShowsItsMostTellingMark) {
    const std::array<PictureTint, 3> tints{
        {{LightCyan, CellTint::Cyan}, {White, CellTint::Plain}, {0x303030, CellTint::Grey}}};
    struct Case {
        std::vector<RgbColour> pixels;
        CellTint tint;
    };
    const std::vector<Case> cases{{{0x303030}, CellTint::Grey},
                                  {{0x303030, White}, CellTint::Plain},
                                  {{White, LightCyan, 0x303030}, CellTint::Cyan},
                                  {{LightMagenta}, CellTint::Plain}};
    for (const Case& one : cases) {
        RgbImage picture(2, 4);
        for (std::size_t i = 0; i < one.pixels.size(); ++i) picture.Set(0, static_cast<int>(i), one.pixels[i]);
        const BrailleFrame frame = RenderBraillePicture(picture, tints);
        ASSERT_EQ(frame.tints.size(), 1u);
        EXPECT_EQ(frame.tints[0], one.tint) << one.pixels.size() << " pixels";
    }
    RgbImage grid(2, 4);
    grid.Set(1, 1, 0x303030);
    EXPECT_EQ(RenderBraillePicture(grid, tints).RowText(0, true), "\x1b[90m\u2810\x1b[39m");
}

TEST_F(BraillePictureTest, CursorFollowsThePackedText) {
    surface.SetDisplayMode(1);
    Print(1, 35, "? 12");
    surface.SetEditCursor(EditCursor::Overwrite);
    const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    ASSERT_TRUE(frame.cursor.has_value());
    // Behind "? 12" packed at terminal column 69 (0-based 68): column 72.
    EXPECT_EQ(frame.cursor->row, 0);
    EXPECT_EQ(frame.cursor->column, 72);
    EXPECT_EQ(frame.cursor->shape, TerminalCursorShape::Block);

    surface.SetEditCursor(EditCursor::Insert);
    EXPECT_EQ(RenderBraille(surface, BaseLayout(surface)).cursor->shape, TerminalCursorShape::Underline);
    surface.SetEditCursor(EditCursor::Hidden);
    EXPECT_FALSE(RenderBraille(surface, BaseLayout(surface)).cursor.has_value());
}

TEST_F(BraillePictureTest, TextScreenCursorIsAnUnderlineOrABlock) {
    Print(13, 1, "Select ? ");
    surface.SetEditCursor(EditCursor::Overwrite);
    BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    ASSERT_TRUE(frame.cursor.has_value());
    EXPECT_EQ(frame.cursor->row, 12);
    EXPECT_EQ(frame.cursor->column, 9);
    EXPECT_EQ(frame.cursor->shape, TerminalCursorShape::Underline);
    surface.SetEditCursor(EditCursor::Insert);
    frame = RenderBraille(surface, BaseLayout(surface));
    EXPECT_EQ(frame.cursor->shape, TerminalCursorShape::Block);
}

TEST_F(BraillePictureTest, PendingWrapPutsTheCursorAtTheNextRow) {
    Print(5, 75, "123456");  // ends in column 81, the pending-wrap state
    surface.SetEditCursor(EditCursor::Overwrite);
    const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    EXPECT_EQ(frame.cursor->row, 5);
    EXPECT_EQ(frame.cursor->column, 0);
}

// The terminal cursor next to a packed run, at the edges of the rule: it follows the run's packed
// text from the run's first column to two columns behind its last, and stands at its own cell
// (two terminal columns a grid column in mode 1) outside that. "? 12" fills grid columns 31 to
// 34 and is packed from terminal column 60 (0-based).
struct PackedCursorCase {
    const char* name;
    int row;
    int column;  // 1-based grid column the cursor is placed at
    int terminal_row;
    int terminal_column;
    friend void PrintTo(const PackedCursorCase& c, std::ostream* os) { *os << c.name; }
};

class PackedCursor : public ::testing::TestWithParam<PackedCursorCase> {};

TEST_P(PackedCursor, IsWhereTheNextCharacterShows) {
    const PackedCursorCase& c = GetParam();
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.LocateCursor(1, 31);
    surface.PrintText("? 12");
    surface.LocateCursor(24, 37);
    surface.PrintText("abcd");  // ends in column 40: the pending-wrap state on row 24
    surface.PlaceCursor(c.row, c.column);
    surface.SetEditCursor(EditCursor::Overwrite);
    const BrailleFrame frame = RenderBraille(surface, BaseLayout(surface));
    ASSERT_TRUE(frame.cursor.has_value());
    EXPECT_EQ(frame.cursor->row, c.terminal_row);
    EXPECT_EQ(frame.cursor->column, c.terminal_column);
}

INSTANTIATE_TEST_SUITE_P(ModeOne, PackedCursor,
                         ::testing::Values(PackedCursorCase{"JustBeforeTheRun", 1, 30, 0, 58},
                                           PackedCursorCase{"OnTheRunsFirstCharacter", 1, 31, 0, 60},
                                           PackedCursorCase{"RightBehindTheRun", 1, 35, 0, 64},
                                           PackedCursorCase{"TwoBehindTheRun", 1, 36, 0, 65},
                                           PackedCursorCase{"ThreeBehindTheRunIsItsOwnCell", 1, 37, 0, 72},
                                           PackedCursorCase{"PendingWrapOnRowOneGoesToRowTwo", 1, 41, 1, 0},
                                           PackedCursorCase{"PendingWrapOnRow24StaysOnTheRunsLastCharacter", 24, 41, 23,
                                                            75}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace traxplot
