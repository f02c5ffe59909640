// The screen as files: the text form, the image size and colours of each display mode, the text
// of mode 0 drawn from the grid, and the PNG read back with libpng.
#include "frontends/scripted/screen_output.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <string>
#include <vector>

#include "screen/font.hpp"
#include "support/case_name.hpp"

namespace traxplot {
namespace {

using Rgb = std::array<int, 3>;

Rgb At(const RgbImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line feed";
    return lines;
}

TEST(ScreenText, TwentyFiveLinesOfTheTextWidth) {
    DisplaySurface surface;
    surface.PrintText("Select");
    surface.LocateCursor(25, 1);
    surface.PrintText("TRAXPLOT");
    const std::vector<std::string> lines = Lines(ScreenText(surface));
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(lines[0], "Select" + std::string(74, ' '));
    EXPECT_EQ(lines[12], std::string(80, ' '));
    EXPECT_EQ(lines[24], "TRAXPLOT" + std::string(72, ' '));
}

TEST(ScreenText, FortyColumnsInModeOneAndDrawingsLeaveNoTrace) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.LocateCursor(1, 31);
    surface.PrintText("TK");
    for (int x = 0; x < 320; ++x) surface.SetPixel(x, 100, 3);
    const std::vector<std::string> lines = Lines(ScreenText(surface));
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 40u);
    EXPECT_EQ(lines[0], std::string(30, ' ') + "TK" + std::string(8, ' '));
    EXPECT_EQ(lines[12], std::string(40, ' '));
}

struct SizeCase {
    int mode;
    int width;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class ScreenImageSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScreenImageSize, IsTheCanvas) {
    DisplaySurface surface;
    surface.SetDisplayMode(GetParam().mode);
    const RgbImage image = ScreenImage(surface);
    EXPECT_EQ(image.width, GetParam().width);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.rgb.size(), static_cast<std::size_t>(GetParam().width) * 200 * 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenImageSize,
                         ::testing::Values(SizeCase{0, 640}, SizeCase{1, 320}, SizeCase{2, 640}), test::PrintedName{});

TEST(ScreenImage, ModeZeroAfterModeOneKeepsFortyColumns) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.SetDisplayMode(0);
    EXPECT_EQ(ScreenImage(surface).width, 320);
}

struct ColourCase {
    int mode;
    std::uint8_t value;
    Rgb colour;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << "mode " << c.mode << " value " << static_cast<int>(c.value); }

class ScreenImageColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ScreenImageColour, OfAPixel) {
    DisplaySurface surface;
    surface.SetDisplayMode(GetParam().mode);
    surface.SetPixel(17, 93, GetParam().value);
    const RgbImage image = ScreenImage(surface);
    EXPECT_EQ(At(image, 17, 93), GetParam().colour);
    EXPECT_EQ(At(image, 18, 93), (Rgb{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(ModeOne, ScreenImageColour, ::testing::Values(
    ColourCase{1, 0, {0, 0, 0}}, ColourCase{1, 1, {85, 255, 255}}, ColourCase{1, 2, {255, 85, 255}},
    ColourCase{1, 3, {255, 255, 255}}), test::PrintedName{});
INSTANTIATE_TEST_SUITE_P(ModeTwo, ScreenImageColour, ::testing::Values(
    ColourCase{2, 0, {0, 0, 0}}, ColourCase{2, 1, {255, 255, 255}}, ColourCase{2, 3, {255, 255, 255}}), test::PrintedName{});

TEST(ScreenImage, CanvasCornersAreWhereTheyBelong) {
    DisplaySurface surface;
    surface.SetDisplayMode(2);
    surface.SetPixel(639, 0, 1);
    surface.SetPixel(0, 199, 1);
    const RgbImage image = ScreenImage(surface);
    EXPECT_EQ(At(image, 639, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(image, 0, 199), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(image, 0, 0), (Rgb{0, 0, 0}));
}

TEST(ScreenImage, ModeZeroDrawsTheGridInLightGrey) {
    DisplaySurface surface;
    surface.LocateCursor(2, 3);
    surface.PrintText("A ");
    const Glyph& glyph = GlyphFor('A');
    ASSERT_NE(glyph, Glyph{}) << "the font draws A";
    const RgbImage image = ScreenImage(surface);
    // Cell (2, 3) covers x 16 to 23 and y 8 to 15; bit 7 of a glyph row is its leftmost pixel.
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 8; ++b) {
            const bool lit = (glyph[static_cast<std::size_t>(r)] & (0x80 >> b)) != 0;
            const Rgb expected = lit ? Rgb{170, 170, 170} : Rgb{0, 0, 0};
            EXPECT_EQ(At(image, 16 + b, 8 + r), expected) << "row " << r << " bit " << b;
            EXPECT_EQ(At(image, 24 + b, 8 + r), (Rgb{0, 0, 0})) << "the space beside it";
        }
    }
}

TEST(ScreenImage, LeavesTheEditCursorOut) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.LocateCursor(1, 1);
    surface.SetEditCursor(EditCursor::Overwrite);
    const RgbImage image = ScreenImage(surface);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(image, x, y), (Rgb{0, 0, 0}));
    }
}

TEST(EncodePng, ReadsBackWithTheSameSizeAndPixels) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.SetPixel(0, 0, 1);
    surface.SetPixel(319, 0, 2);
    surface.SetPixel(160, 199, 3);
    const RgbImage image = ScreenImage(surface);
    const std::optional<std::string> png = EncodePng(image);
    ASSERT_TRUE(png.has_value());

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&read, png->data(), png->size()), 0) << read.message;
    EXPECT_EQ(read.width, 320u);
    EXPECT_EQ(read.height, 200u);
    read.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
    ASSERT_NE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr), 0) << read.message;
    EXPECT_EQ(pixels, image.rgb);
    EXPECT_EQ(At(image, 0, 0), (Rgb{85, 255, 255}));
    EXPECT_EQ(At(image, 319, 0), (Rgb{255, 85, 255}));
    EXPECT_EQ(At(image, 160, 199), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace traxplot
