// The screen's picture at canvas size, as every front-end shows it: the mode's colours, the text
// screen in light grey, the blinking cursor laid over the cursor cell without touching the canvas,
// and the cursor cell itself at the edges of the grid.
#include "screen/screen_picture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "screen/font.hpp"

namespace traxplot {
namespace {

// These tests put pixels, text and a cursor on a DisplaySurface, turn it into an RgbImage and read
// single pixels back. ComposePicture takes a blink phase and lays the edit cursor over the image,
// while ScreenPicture gives the screen without it; CursorCellOf tells which cell the cursor
// occupies. Surface rows and columns count from 1 but pixels from 0, and a cell is 8 by 8, so row
// r, column c starts at x = 8(c - 1), y = 8(r - 1).
TEST(PaletteColour, ColoursOfEachMode) {
    EXPECT_EQ(PaletteColour(1, 0), 0x000000u);
    EXPECT_EQ(PaletteColour(1, 1), 0x55ffffu);
    EXPECT_EQ(PaletteColour(1, 2), 0xff55ffu);
    EXPECT_EQ(PaletteColour(1, 3), 0xffffffu);
    EXPECT_EQ(PaletteColour(2, 0), 0x000000u);
    EXPECT_EQ(PaletteColour(2, 1), 0xffffffu);
    // Laid sections are drawn with 3 in mode 2 as well: white.
    EXPECT_EQ(PaletteColour(2, 3), 0xffffffu);
    EXPECT_EQ(PaletteColour(0, 7), 0xaaaaaau);
}

// Every test gets a new surface, which starts as a text screen; tests that never call SetMode rely
// on that.
class PictureTest : public ::testing::Test {
protected:
    void SetMode(int mode) { surface.SetDisplayMode(mode); }
    // The picture starts out default-constructed, so the sizes checked by the tests are those
    // ComposePicture gave it.
    RgbImage Compose(CursorPhase phase) {
        RgbImage picture;
        ComposePicture(surface, phase, picture);
        return picture;
    }

    DisplaySurface surface;
};

TEST_F(PictureTest, GraphicsModesShowTheCanvasOnePixelEach) {
    SetMode(2);
    surface.SetPixel(639, 199, 1);
    surface.SetPixel(0, 0, 3);
    const RgbImage picture = Compose(CursorPhase::Off);
    // The size is asserted before pixels are read, since At(639, 199) has a meaning only in a
    // picture that large.
    ASSERT_EQ(picture.Width(), 640);
    ASSERT_EQ(picture.Height(), 200);
    EXPECT_EQ(picture.At(639, 199), 0xffffffu);
    EXPECT_EQ(picture.At(0, 0), 0xffffffu);
    EXPECT_EQ(picture.At(1, 0), 0x000000u);

    // The same surface changes mode, so the next picture must follow the new width of 320 and the
    // four-colour palette.
    SetMode(1);
    surface.SetPixel(319, 0, 1);
    const RgbImage four_colours = Compose(CursorPhase::Off);
    EXPECT_EQ(four_colours.Width(), 320);
    EXPECT_EQ(four_colours.At(319, 0), 0x55ffffu);
}

TEST_F(PictureTest, TextScreenDrawsTheFontInLightGrey) {
    surface.SetTextWidth(80);
    surface.LocateCursor(2, 3);
    surface.PrintText("A");
    const RgbImage picture = Compose(CursorPhase::Off);
    ASSERT_EQ(picture.Width(), 640);
    const Glyph& glyph = GlyphFor('A');
    // Row 2, column 3 is the cell at x 16 to 23, y 8 to 15; bit 7 is the leftmost pixel.
    for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            // A glyph is eight bytes, one per line from the top. The mask 0x80 >> bit runs from
            // the left: bit 0 tests 0x80 for x 16, and bit 7 tests 0x01 for x 23.
            const bool set = (glyph[static_cast<std::size_t>(line)] & (0x80 >> bit)) != 0;
            EXPECT_EQ(picture.At(16 + bit, 8 + line), set ? 0xaaaaaau : 0x000000u) << line << "," << bit;
        }
    }
}

// Inverting swaps 0 and 3: the pixel set at x 8 turns black and the blank ones around it white.
// The cell covers x 8 to 15 and y 0 to 7, so (15, 7) is its last pixel and x 16 belongs to the
// next cell.
TEST_F(PictureTest, CursorInvertsTheCellInGraphicsModes) {
    SetMode(1);
    surface.SetPixel(8, 0, 3);  // in the cell at row 1, column 2
    surface.LocateCursor(1, 2);
    surface.SetEditCursor(EditCursor::Overwrite);
    const RgbImage on = Compose(CursorPhase::On);
    EXPECT_EQ(on.At(8, 0), 0x000000u);
    EXPECT_EQ(on.At(9, 0), 0xffffffu);
    EXPECT_EQ(on.At(15, 7), 0xffffffu);
    EXPECT_EQ(on.At(16, 0), 0x000000u);  // the next cell is untouched
    // The canvas itself keeps its pixel, and the off phase shows it plain.
    EXPECT_EQ(surface.Pixel(8, 0), 3);
    EXPECT_EQ(Compose(CursorPhase::Off).At(9, 0), 0x000000u);
}

TEST_F(PictureTest, InsertCursorInvertsTheLowerHalfOnly) {
    SetMode(2);
    surface.LocateCursor(3, 1);
    surface.SetEditCursor(EditCursor::Insert);
    const RgbImage on = Compose(CursorPhase::On);
    EXPECT_EQ(on.At(0, 16 + 3), 0x000000u);
    EXPECT_EQ(on.At(0, 16 + 4), 0xffffffu);
    EXPECT_EQ(on.At(7, 16 + 7), 0xffffffu);
}

TEST_F(PictureTest, TextScreenCursorIsAnUnderlineOrAHalfBlock) {
    surface.LocateCursor(1, 1);
    surface.SetEditCursor(EditCursor::Overwrite);
    RgbImage on = Compose(CursorPhase::On);
    EXPECT_EQ(on.At(0, 5), 0x000000u);
    EXPECT_EQ(on.At(0, 6), 0xaaaaaau);
    EXPECT_EQ(on.At(7, 7), 0xaaaaaau);
    surface.SetEditCursor(EditCursor::Insert);
    on = Compose(CursorPhase::On);
    EXPECT_EQ(on.At(0, 3), 0x000000u);
    EXPECT_EQ(on.At(0, 4), 0xaaaaaau);
}

TEST_F(PictureTest, NoCursorOutsideLineInput) {
    SetMode(1);
    surface.LocateCursor(1, 1);
    surface.SetEditCursor(EditCursor::Hidden);
    // The On phase alone must not draw a cursor: the surface's cursor setting decides whether
    // there is one.
    EXPECT_EQ(Compose(CursorPhase::On).At(0, 0), 0x000000u);
}

TEST_F(PictureTest, PendingWrapShowsTheCursorAtTheStartOfTheNextRow) {
    SetMode(1);
    surface.LocateCursor(5, 40);
    surface.PrintText("x");  // column 41: the pending-wrap state
    surface.SetEditCursor(EditCursor::Overwrite);
    // Row 6 starts at y 40. The second check, at x 8, shows that the inverted cell is only one
    // column wide.
    const RgbImage on = Compose(CursorPhase::On);
    EXPECT_EQ(on.At(0, 40), 0xffffffu);  // row 6, column 1
    EXPECT_EQ(on.At(8, 40), 0x000000u);
}

struct SizeCase {
    int mode;
    int width;
    // A friend defined inside the struct is found by gtest through argument-dependent lookup, so
    // failures show mode and width in words.
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << "mode " << c.mode << ": " << c.width << " wide"; }
};

class ScreenPictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScreenPictureSize, IsTheCanvas) {
    DisplaySurface surface;
    surface.SetDisplayMode(GetParam().mode);
    const RgbImage image = ScreenPicture(surface);
    EXPECT_EQ(image.Width(), GetParam().width);
    EXPECT_EQ(image.Height(), 200);
    // There is one entry for each pixel and no padding between rows: 320 * 200 makes 64000 entries
    // in mode 1 and 640 * 200 makes 128000 in the others.
    EXPECT_EQ(image.Pixels().size(), static_cast<std::size_t>(GetParam().width) * 200);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenPictureSize,
                         ::testing::Values(SizeCase{0, 640}, SizeCase{1, 320}, SizeCase{2, 640}),
                         [](const auto& case_info) { return "Mode" + std::to_string(case_info.param.mode); });

// In mode 0 the width follows the number of text columns. A new surface has 80, hence 640 pixels,
// but here the 40 columns of mode 1 remain, and 40 * 8 gives 320.
TEST(ScreenPicture, ModeZeroAfterModeOneKeepsFortyColumns) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.SetDisplayMode(0);
    EXPECT_EQ(ScreenPicture(surface).Width(), 320);
}

// One canvas value and the colour it must show; the printed form converts value to int, as a
// stream would write a std::uint8_t as a character.
struct ColourCase {
    int mode;
    std::uint8_t value;
    RgbColour colour;
    friend void PrintTo(const ColourCase& c, std::ostream* os) {
        *os << "mode " << c.mode << " value " << int{c.value};
    }
};

class ScreenPictureColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ScreenPictureColour, OfAPixel) {
    DisplaySurface surface;
    surface.SetDisplayMode(GetParam().mode);
    surface.SetPixel(17, 93, GetParam().value);
    const RgbImage image = ScreenPicture(surface);
    EXPECT_EQ(image.At(17, 93), GetParam().colour);
    // The neighbour must stay black, which shows that one canvas pixel colours exactly one picture
    // pixel to its right as well as itself being right.
    EXPECT_EQ(image.At(18, 93), Black);
}

// The name leaves out the mode, so values must not repeat within one instantiation. The prefixes
// ModeOne and ModeTwo keep the two lists apart.
std::string ColourCaseName(const ::testing::TestParamInfo<ColourCase>& info) {
    return "Value" + std::to_string(info.param.value);
}

INSTANTIATE_TEST_SUITE_P(ModeOne, ScreenPictureColour,
                         ::testing::Values(ColourCase{1, 0, 0x000000}, ColourCase{1, 1, 0x55ffff},
                                           ColourCase{1, 2, 0xff55ff}, ColourCase{1, 3, 0xffffff}),
                         ColourCaseName);
// Values 1 and 3 both have to come out white, as this mode has a single foreground colour.
INSTANTIATE_TEST_SUITE_P(ModeTwo, ScreenPictureColour,
                         ::testing::Values(ColourCase{2, 0, 0x000000}, ColourCase{2, 1, 0xffffff},
                                           ColourCase{2, 3, 0xffffff}),
                         ColourCaseName);

// Two opposite corners are lit and (0, 0) is not. A picture mirrored left to right, or turned
// upside down, would bring one of them to (0, 0).
TEST(ScreenPicture, CanvasCornersAreWhereTheyBelong) {
    DisplaySurface surface;
    surface.SetDisplayMode(2);
    surface.SetPixel(639, 0, 1);
    surface.SetPixel(0, 199, 1);
    const RgbImage image = ScreenPicture(surface);
    EXPECT_EQ(image.At(639, 0), White);
    EXPECT_EQ(image.At(0, 199), White);
    EXPECT_EQ(image.At(0, 0), Black);
}

// The space after the A is in column 4, so its cell covers x 24 to 31 and y 8 to 15. A glyph drawn
// too wide or one cell too far right would show there.
TEST(ScreenPicture, ModeZeroLeavesTheSpaceBesideACharacterBlack) {
    DisplaySurface surface;
    surface.LocateCursor(2, 3);
    surface.PrintText("A ");
    const RgbImage image = ScreenPicture(surface);
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 8; ++b) EXPECT_EQ(image.At(24 + b, 8 + r), Black) << "row " << r << " bit " << b;
    }
}

// The same setup with ComposePicture in the On phase would turn this whole cell white.
TEST(ScreenPicture, LeavesTheEditCursorOut) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.LocateCursor(1, 1);
    surface.SetEditCursor(EditCursor::Overwrite);
    const RgbImage image = ScreenPicture(surface);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(image.At(x, y), Black);
    }
}

// Pixels are stored row by row: in a picture 3 wide, (2, 1) is entry 1 * 3 + 2 = 5. Row(1) points
// to the start of the second row, and a pixel not yet set is black.
TEST(RgbImage, SetAndAtAddressOnePixel) {
    RgbImage image(3, 2);
    image.Set(2, 1, 0x010203);
    EXPECT_EQ(image.At(2, 1), 0x010203u);
    EXPECT_EQ(image.At(1, 1), Black);
    EXPECT_EQ(image.Row(1)[2], 0x010203u);
    EXPECT_EQ(image.Pixels()[5], 0x010203u);
}

// Where the cursor shows, at the edges of the grid: the pending-wrap column moves it to the start
// of the next row, except on row 24 (the next row would scroll) and row 25 (which never does).
struct CursorCellCase {
    const char* name;
    int mode;
    int row;
    int last_column;  // printing one character here; 0: the cursor is only placed at (row, 1)
    // Expected row and column, both counted from 1.
    CursorCell cell;
    friend void PrintTo(const CursorCellCase& c, std::ostream* os) { *os << c.name; }
};

class CursorCellAtTheEdge : public ::testing::TestWithParam<CursorCellCase> {};

TEST_P(CursorCellAtTheEdge, IsWhereTheNextCharacterGoes) {
    const CursorCellCase& c = GetParam();
    DisplaySurface surface;
    surface.SetDisplayMode(c.mode);
    if (c.last_column > 0) {
        surface.LocateCursor(c.row, c.last_column);
        // PlaceCursor sets the column past last_column without printing. With last_column 80 that
        // is column 81, the pending wrap; with 79 it is column 80, an ordinary position.
        surface.PlaceCursor(c.row, c.last_column + 1);
    } else {
        surface.LocateCursor(c.row, 1);
    }
    EXPECT_EQ(CursorCellOf(surface), c.cell);
}

// Up to row 23 a pending wrap shows at the start of the next row: (23, 81) becomes (24, 1). On
// rows 24 and 25 it is held in the last column, so (24, 81) becomes (24, 80), or (24, 40) on a
// 40-column screen.
INSTANTIATE_TEST_SUITE_P(Grid, CursorCellAtTheEdge,
                         ::testing::Values(CursorCellCase{"RowStart", 2, 5, 0, {5, 1}},
                                           CursorCellCase{"LastColumnItself", 2, 5, 79, {5, 80}},
                                           CursorCellCase{"PendingWrapOnRowOne", 2, 1, 80, {2, 1}},
                                           CursorCellCase{"PendingWrapOnRow23", 2, 23, 80, {24, 1}},
                                           CursorCellCase{"PendingWrapOnRow24StaysInTheRow", 2, 24, 80, {24, 80}},
                                           CursorCellCase{"PendingWrapOnRow25StaysInTheRow", 2, 25, 80, {25, 80}},
                                           CursorCellCase{"PendingWrapAtFortyColumns", 1, 10, 40, {11, 1}},
                                           CursorCellCase{"PendingWrapAtFortyColumnsOnRow24", 1, 24, 40, {24, 40}}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// This checks the drawn picture where the grid cases check only the cell. The last cell of row 24
// starts at x 312, y 184; a cursor wrapped to row 25 would instead have inverted the pixel at (0,
// 192).
TEST_F(PictureTest, PendingWrapOnRow24ShowsTheCursorInTheLastCell) {
    SetMode(1);
    surface.LocateCursor(24, 40);
    surface.PlaceCursor(24, 41);
    surface.SetEditCursor(EditCursor::Overwrite);
    const RgbImage on = Compose(CursorPhase::On);
    EXPECT_EQ(on.At(39 * 8, 23 * 8), White);  // row 24, column 40 inverted
    EXPECT_EQ(on.At(0, 24 * 8), Black);       // not row 25
}

}  // namespace
}  // namespace traxplot
