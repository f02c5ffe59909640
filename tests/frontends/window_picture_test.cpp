// The window's picture at canvas size: the mode's colours, the text screen in light grey, and the
// blinking cursor laid over the cell at the cursor without touching the canvas.
#if defined(TRAXPLOT_HAVE_WINDOW)
#include "frontends/window/window_picture.hpp"

#include <gtest/gtest.h>

#include "screen/font.hpp"

namespace traxplot {
namespace {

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

class PictureTest : public ::testing::Test {
protected:
    void SetMode(int mode) { surface.SetDisplayMode(mode); }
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
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 200);
    EXPECT_EQ(picture.At(639, 199), 0xffffffu);
    EXPECT_EQ(picture.At(0, 0), 0xffffffu);
    EXPECT_EQ(picture.At(1, 0), 0x000000u);

    SetMode(1);
    surface.SetPixel(319, 0, 1);
    const RgbImage four_colours = Compose(CursorPhase::Off);
    EXPECT_EQ(four_colours.width, 320);
    EXPECT_EQ(four_colours.At(319, 0), 0x55ffffu);
}

TEST_F(PictureTest, TextScreenDrawsTheFontInLightGrey) {
    surface.SetTextWidth(80);
    surface.LocateCursor(2, 3);
    surface.PrintText("A");
    const RgbImage picture = Compose(CursorPhase::Off);
    ASSERT_EQ(picture.width, 640);
    const Glyph& glyph = GlyphFor('A');
    // Row 2, column 3 is the cell at x 16 to 23, y 8 to 15; bit 7 is the leftmost pixel.
    for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = (glyph[static_cast<std::size_t>(line)] & (0x80 >> bit)) != 0;
            EXPECT_EQ(picture.At(16 + bit, 8 + line), set ? 0xaaaaaau : 0x000000u) << line << "," << bit;
        }
    }
}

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
    EXPECT_EQ(Compose(CursorPhase::On).At(0, 0), 0x000000u);
}

TEST_F(PictureTest, PendingWrapShowsTheCursorAtTheStartOfTheNextRow) {
    SetMode(1);
    surface.LocateCursor(5, 40);
    surface.PrintText("x");  // column 41: the pending-wrap state
    surface.SetEditCursor(EditCursor::Overwrite);
    const RgbImage on = Compose(CursorPhase::On);
    EXPECT_EQ(on.At(0, 40), 0xffffffu);  // row 6, column 1
    EXPECT_EQ(on.At(8, 40), 0x000000u);
}

}  // namespace
}  // namespace traxplot
#endif
