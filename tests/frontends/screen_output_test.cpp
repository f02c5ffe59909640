// The screen as text: 25 lines of the text width, drawings leaving no trace.
#include "frontends/scripted/screen_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace traxplot {
namespace {

// Checks ScreenText by drawing on a DisplaySurface and cutting the result back into rows. Lines
// keeps trailing blanks, so the padding to full width can be checked, and reports a failure if the
// text does not end with a line feed.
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
    // Row and column count from 1, so row 25 is lines[24] below.
    surface.LocateCursor(25, 1);
    surface.PrintText("TRAXPLOT");
    const std::vector<std::string> lines = Lines(ScreenText(surface));
    // Must hold before lines[24] is indexed.
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(lines[0], "Select" + std::string(74, ' '));
    EXPECT_EQ(lines[12], std::string(80, ' '));
    EXPECT_EQ(lines[24], "TRAXPLOT" + std::string(72, ' '));
}

TEST(ScreenText, FortyColumnsInModeOneAndDrawingsLeaveNoTrace) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    // Column 31 leaves 30 blanks before the two letters and 8 after, 40 in all.
    surface.LocateCursor(1, 31);
    surface.PrintText("TK");
    // With 200 pixel lines over 25 text rows, each row is 8 high, so y 100 falls in row 100 / 8 =
    // 12, the one checked for blanks below.
    for (int x = 0; x < 320; ++x) surface.SetPixel(x, 100, 3);
    const std::vector<std::string> lines = Lines(ScreenText(surface));
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 40u);
    EXPECT_EQ(lines[0], std::string(30, ' ') + "TK" + std::string(8, ' '));
    EXPECT_EQ(lines[12], std::string(40, ' '));
}

}  // namespace
}  // namespace traxplot
