// Screenshots: the file name with date and time, and a PNG that reads back as written, or no
// file at all when it cannot be written.
#if defined(TRAXPLOT_HAVE_WINDOW)
#include "frontends/window/window_png.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace traxplot {
namespace {

TEST(ScreenshotName, CarriesDateAndTime) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so 126 and 0 here come out as 2026 and 01
    // in the name.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(ScreenshotName(time, 1), "traxplot-20260102-030405.png");
    // The second argument shows only from 2 on: 1 gives the plain name, 2 adds "-2" before the
    // extension.
    EXPECT_EQ(ScreenshotName(time, 2), "traxplot-20260102-030405-2.png");
}

class WritePngTest : public ::testing::Test {
protected:
    // Both tests of a run get this same path, so TearDown removes the folder with its contents to
    // keep one test's files from the next.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("traxplot-png-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(WritePngTest, ReadsBackAsWritten) {
    // Two rows of three pixels; 0x010203 has three different bytes, so swapped channels would
    // show.
    const RgbImage picture{3, 2, {0x000000, 0x55ffff, 0xff55ff, 0xffffff, 0xaaaaaa, 0x010203}};
    const std::string path = (folder / "shot.png").string();
    ASSERT_TRUE(WritePng(picture, path));
    png_image image{};
    // libpng's simplified reader needs a zeroed struct with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    // Set after the header is read and before the size is taken: three bytes a pixel, so 3 * 2 * 3
    // = 18 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr), 0);
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    for (std::size_t i = 0; i < picture.Pixels().size(); ++i) {
        // Pixel 1 takes bytes 3 to 5, 0x55, 0xff and 0xff, which make 0x55ffff.
        const std::uint32_t read = (std::uint32_t{bytes[i * 3]} << 16) | (std::uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
        EXPECT_EQ(read, picture.Pixels()[i]) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

TEST_F(WritePngTest, UnwritableFolderLeavesNoFile) {
    const RgbImage picture{1, 1, {0xffffff}};
    // SetUp creates only the parent folder, so this path has no directory to hold the file.
    const std::filesystem::path path = folder / "missing" / "shot.png";
    EXPECT_FALSE(WritePng(picture, path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Here the folder exists, so the refusal comes from the default-constructed picture and not
    // from the path.
    EXPECT_FALSE(WritePng(RgbImage{}, (folder / "empty.png").string()));
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
}

}  // namespace
}  // namespace traxplot
#endif
