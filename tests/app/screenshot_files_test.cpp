// Screenshots: the file name with date and time, a PNG that reads back as written, never an
// existing file written over, and no file at all when it cannot be written, with the reason.
#include "app/screenshot_files.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace traxplot {
namespace {

TEST(ScreenshotName, CarriesDateAndTime) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so month 0 has to appear as 01 in the
    // name.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    // Counter 1 adds no suffix; from 2 on the number follows the time.
    EXPECT_EQ(ScreenshotName(time, 1), "traxplot-20260102-030405.png");
    EXPECT_EQ(ScreenshotName(time, 2), "traxplot-20260102-030405-2.png");
}

class SaveScreenshotTest : public ::testing::Test {
protected:
    // The test's name is part of the path, so the tests of this fixture do not share a folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("traxplot-png-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A fixed time makes the names predictable: month 0, day 2 and no hours give
    // traxplot-20260102-000000.png for counter 1.
    std::tm time = [] {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mday = 2;
        return t;
    }();
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override {
        // Gives the owner full rights again before removal, since entries cannot be deleted from a
        // folder without write permission.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder);
    }
    std::string Name(int counter) const { return (folder / ScreenshotName(time, counter)).string(); }
};

// A file that cannot be opened reads as empty, so comparing with "kept" fails for a missing file
// as well as for a changed one.
std::string Contents(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    std::fclose(file);
    return text;
}

TEST_F(SaveScreenshotTest, ReadsBackAsWritten) {
    // Six different pixels over two rows; 0x010203 has three unequal channels, so swapped colours
    // or rows would show.
    const RgbImage picture{3, 2, {0x000000, 0x55ffff, 0xff55ff, 0xffffff, 0xaaaaaa, 0x010203}};
    const ScreenshotSaved saved = SaveScreenshot(picture, folder, time);
    ASSERT_TRUE(saved.saved) << saved.problem;
    EXPECT_EQ(saved.path, Name(1));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, saved.path.c_str()), 0);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr), 0);
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    for (std::size_t i = 0; i < picture.Pixels().size(); ++i) {
        // Packs three bytes back into 0xRRGGBB: 1, 2, 3 become 0x010203. The bytes are widened
        // before shifting to keep the arithmetic unsigned.
        const std::uint32_t read =
            (std::uint32_t{bytes[i * 3]} << 16) | (std::uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
        EXPECT_EQ(read, picture.Pixels()[i]) << i;
    }
    // Counts the folder's entries, so a temporary file left behind would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "nothing but the screenshot is left";
}

// Names taken, past the hundredth and by a dangling link too, are passed over and never written.
TEST_F(SaveScreenshotTest, NeverOverwritesAndTakesTheNextFreeName) {
    for (int counter = 1; counter <= 150; ++counter) {
        // Left free for the link below; with it, names 1 to 150 are all taken and 151 is the first
        // free one.
        if (counter == 120) continue;
        std::FILE* file = std::fopen(Name(counter).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("kept", file);
        std::fclose(file);
    }
    // An existence check that follows links would call this name free, and opening it for writing
    // could create the target "nowhere". The checks at the end rule out both a replaced link and a
    // created target.
    std::filesystem::create_symlink(folder / "nowhere", Name(120));
    const RgbImage picture{1, 1, {0xffffff}};
    const ScreenshotSaved saved = SaveScreenshot(picture, folder, time);
    ASSERT_TRUE(saved.saved) << saved.problem;
    EXPECT_EQ(saved.path, Name(151));
    for (int counter : {1, 2, 99, 100, 150}) EXPECT_EQ(Contents(Name(counter)), "kept") << counter;
    EXPECT_TRUE(std::filesystem::is_symlink(Name(120)));
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
}

TEST_F(SaveScreenshotTest, AnUnwritableFolderSaysWhyAndLeavesNoFile) {
    const RgbImage picture{1, 1, {0xffffff}};
    const ScreenshotSaved missing = SaveScreenshot(picture, folder / "missing", time);
    EXPECT_FALSE(missing.saved);
    EXPECT_NE(missing.problem.find("No such file or directory"), std::string::npos) << missing.problem;
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    // The folder can be written this time, so the failure comes from the empty picture alone, and
    // it too must give a reason.
    const ScreenshotSaved empty = SaveScreenshot(RgbImage{}, folder, time);
    EXPECT_FALSE(empty.saved);
    EXPECT_FALSE(empty.problem.empty());
    // Covers both attempts, as a folder "missing" made by the first would be an entry here.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace traxplot
