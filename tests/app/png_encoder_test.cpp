// The one PNG encoder: what it writes reads back with libpng at the same size and pixels, and an
// empty picture gives no file contents at all.
#include "app/png_encoder.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace traxplot {
namespace {

// Flattens the picture to red, green and blue bytes in the order of Pixels(), without row padding.
// That is the layout libpng gives for PNG_FORMAT_RGB with a row stride of 0, so the two vectors
// can be compared directly.
std::vector<std::uint8_t> RgbBytes(const RgbImage& image) {
    std::vector<std::uint8_t> bytes;
    for (const RgbColour colour : image.Pixels()) {
        bytes.push_back(RedOf(colour));
        bytes.push_back(GreenOf(colour));
        bytes.push_back(BlueOf(colour));
    }
    return bytes;
}

TEST(EncodePng, ReadsBackWithTheSameSizeAndPixels) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.SetPixel(0, 0, 1);
    surface.SetPixel(319, 0, 2);
    surface.SetPixel(160, 199, 3);
    const RgbImage image = ScreenPicture(surface);
    const std::optional<std::string> png = EncodePng(image);
    ASSERT_TRUE(png.has_value());

    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&read, png->data(), png->size()), 0) << read.message;
    EXPECT_EQ(read.width, 320u);
    EXPECT_EQ(read.height, 200u);
    // Set after the header is read, since that call fills in the file's own format; PNG_IMAGE_SIZE
    // depends on it, here 320 * 200 * 3 = 192000 bytes.
    read.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
    ASSERT_NE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr), 0) << read.message;
    EXPECT_EQ(pixels, RgbBytes(image));
    EXPECT_EQ(image.At(0, 0), LightCyan);
    EXPECT_EQ(image.At(319, 0), LightMagenta);
    EXPECT_EQ(image.At(160, 199), White);
}

TEST(EncodePng, IsAnEightBitRgbFile) {
    const std::optional<std::string> png = EncodePng(RgbImage(2, 1, {0x102030, 0xfffefd}));
    ASSERT_TRUE(png.has_value());
    // The signature takes 8 bytes and the IHDR chunk 25, so the type stands at 12, the width at
    // 16, the height at 20 and the bit depth at 24.
    ASSERT_GT(png->size(), 33u);
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png->substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<unsigned char>((*png)[24]), 8u) << "bit depth";
    EXPECT_EQ(static_cast<unsigned char>((*png)[25]), 2u) << "colour type RGB";
}

TEST(EncodePng, NothingForAnEmptyPicture) { EXPECT_FALSE(EncodePng(RgbImage{}).has_value()); }

}  // namespace
}  // namespace traxplot
