// The window's picture placement and area resampling, with sizes worked out by hand.
#if defined(TRAXPLOT_HAVE_WINDOW)
#include "frontends/common/picture_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "frontends/window/window_rows.hpp"
#include "support/case_name.hpp"

namespace traxplot {
namespace {

struct FitCase {
    int output_width;
    int output_height;
    PictureRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.output_width << "x" << c.output_height; }

class FitPictureTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, KeepsFourToThreeWithWholeMultiplesOf200Lines) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitPicture(c.output_width, c.output_height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FitPictureTest,
                         ::testing::Values(
                             // Exactly 4:3 at five times 200 lines: 1000 * 4 / 3 = 1333.3, rounded to 1333.
                             FitCase{1333, 1000, {0, 0, 1333, 1000}},
                             // 900 lines allow four times 200; 800 * 4 / 3 = 1066.7 -> 1067, centred.
                             FitCase{1400, 900, {166, 50, 1067, 800}},
                             // Full HD: 1000 lines, 1333 wide, black borders on all sides.
                             FitCase{1920, 1080, {293, 40, 1333, 1000}},
                             // A tall narrow window: the width limits the height to 480 * 3 / 4 = 360 -> 200 lines.
                             FitCase{480, 900, {106, 350, 267, 200}},
                             // 640 x 480 allows two times 200 lines, 533 wide.
                             FitCase{640, 480, {53, 40, 533, 400}},
                             // Below 200 lines every line cannot be whole: what fits, still 4:3.
                             FitCase{300, 150, {50, 0, 200, 150}}, FitCase{0, 0, {0, 0, 0, 0}}),
                         test::PrintedName{});

TEST(FirstPictureHeight, LeavesRoomAroundTheWindow) {
    // 85 % of 1200 = 1020 -> five times 200 lines.
    EXPECT_EQ(FirstPictureHeight(1600, 1200), 1000);
    // A 1080-line desktop with a panel: 85 % of 1050 = 892 -> 800.
    EXPECT_EQ(FirstPictureHeight(1920, 1050), 800);
    // 1024 x 768: the width allows 870 * 3 / 4 = 652, the height 652 -> 600.
    EXPECT_EQ(FirstPictureHeight(1024, 768), 600);
    // A very small screen still gets a window of two times 200 lines.
    EXPECT_EQ(FirstPictureHeight(320, 200), 400);
}

// The first window at the edges of its rule: the picture height drops to the next lower multiple
// of 200 lines the moment 85 % of the usable height or of 3/4 of the usable width falls below it,
// never below 400 lines, and the width is 4/3 of it rounded to nearest.
struct FirstWindowCase {
    const char* name;
    int usable_width;
    int usable_height;
    WindowSize expected;
    friend void PrintTo(const FirstWindowCase& c, std::ostream* os) {
        *os << c.name << " (" << c.usable_width << " x " << c.usable_height << ")";
    }
};

class FirstWindow : public ::testing::TestWithParam<FirstWindowCase> {};

TEST_P(FirstWindow, IsTheLargestThatLeavesRoom) {
    const FirstWindowCase& c = GetParam();
    EXPECT_EQ(FirstWindowSize(c.usable_width, c.usable_height), c.expected);
    EXPECT_EQ(FirstPictureHeight(c.usable_width, c.usable_height), c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, FirstWindow,
                         ::testing::Values(
                             // 85 % of 1177 is 1000 (rounded down): five times 200; one line less and it is four.
                             FirstWindowCase{"HeightJustAllowsFive", 2000, 1177, {1333, 1000}},
                             FirstWindowCase{"HeightJustShortOfFive", 2000, 1176, {1067, 800}},
                             FirstWindowCase{"HeightJustAllowsThree", 2000, 706, {800, 600}},
                             FirstWindowCase{"HeightJustShortOfThree", 2000, 705, {533, 400}},
                             // 85 % of 942 is 800, three quarters of that 600; of 941 it is 799 and 599.
                             FirstWindowCase{"WidthJustAllowsThree", 942, 2000, {800, 600}},
                             FirstWindowCase{"WidthJustShortOfThree", 941, 2000, {533, 400}},
                             // Nothing is smaller than two times 200 lines, even with no usable area at all.
                             FirstWindowCase{"TinyScreen", 320, 200, {533, 400}},
                             FirstWindowCase{"NoUsableArea", 0, 0, {533, 400}}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(MapAxis, SameLengthTakesEachSourcePixelWhole) {
    const AxisMap map = MapAxis(4, 4);
    ASSERT_EQ(map.OutputLength(), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(map.first[static_cast<std::size_t>(i) + 1] - map.first[static_cast<std::size_t>(i)], 1);
        EXPECT_EQ(map.taps[static_cast<std::size_t>(i)].source, i);
        EXPECT_EQ(map.taps[static_cast<std::size_t>(i)].weight, 256);
    }
}

TEST(MapAxis, WholeMultipleRepeatsEachLine) {
    // 200 lines on 1000: every output line shows source line y / 5, unmixed.
    const AxisMap map = MapAxis(200, 1000);
    ASSERT_EQ(map.OutputLength(), 1000);
    for (int y : {0, 4, 5, 999}) {
        const int first = map.first[static_cast<std::size_t>(y)];
        ASSERT_EQ(map.first[static_cast<std::size_t>(y) + 1] - first, 1) << y;
        EXPECT_EQ(map.taps[static_cast<std::size_t>(first)].source, y / 5) << y;
    }
}

TEST(MapAxis, EdgeInsideAnOutputPixelIsSharedByArea) {
    // 320 columns on 1333: output pixel 4 covers source 4 * 320 / 1333 = 0.960 to 1.200, so
    // 0.040 of it lies on column 0 and 0.200 on column 1: 53 and 267 parts of 320, which are
    // 42.4 and 213.6 in 256ths; rounded down they lose one, given to the larger share.
    const AxisMap map = MapAxis(320, 1333);
    const int first = map.first[4];
    ASSERT_EQ(map.first[5] - first, 2);
    EXPECT_EQ(map.taps[static_cast<std::size_t>(first)].source, 0);
    EXPECT_EQ(map.taps[static_cast<std::size_t>(first)].weight, 42);
    EXPECT_EQ(map.taps[static_cast<std::size_t>(first) + 1].source, 1);
    EXPECT_EQ(map.taps[static_cast<std::size_t>(first) + 1].weight, 214);
    // Pixels 0 to 3 lie wholly on column 0.
    EXPECT_EQ(map.first[4] - map.first[0], 4);
}

TEST(MapAxis, WeightsAlwaysAddUpTo256) {
    for (const auto& [source, output] :
         {std::pair{320, 1067}, std::pair{640, 1333}, std::pair{640, 533}, std::pair{7, 3}}) {
        const AxisMap map = MapAxis(source, output);
        for (int i = 0; i < map.OutputLength(); ++i) {
            int sum = 0;
            for (int t = map.first[static_cast<std::size_t>(i)]; t < map.first[static_cast<std::size_t>(i) + 1]; ++t) {
                sum += map.taps[static_cast<std::size_t>(t)].weight;
            }
            ASSERT_EQ(sum, 256) << source << " on " << output << ", pixel " << i;
        }
    }
}

class ScaleRowsTest : public ::testing::Test {
protected:
    // Two columns, black and white, over two rows.
    RgbImage source{2, 2, {0x000000, 0xffffff, 0x000000, 0xffffff}};
    RgbImage output{5, 4, std::vector<RgbColour>(20, 0x123456)};
    AxisMap across = MapAxis(2, 5);
    AxisMap down = MapAxis(2, 4);
};

TEST_F(ScaleRowsTest, MixesOnlyThePixelWhereTheColumnsMeet) {
    ScaleRows(source, across, down, 0, 1, output);
    // Output pixel 2 covers 0.8 to 1.2: half black, half white.
    const std::vector<std::uint32_t> row{0x000000, 0x000000, 0x808080, 0xffffff, 0xffffff};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(output.At(x, y), row[static_cast<std::size_t>(x)]) << x << "," << y;
    }
}

TEST_F(ScaleRowsTest, RewritesOnlyTheRowsOfChangedSourceLines) {
    ScaleRows(source, across, down, 1, 1, output);
    // Source line 1 shows on output lines 2 and 3; lines 0 and 1 keep what they had.
    EXPECT_EQ(output.At(0, 1), 0x123456u);
    EXPECT_EQ(output.At(4, 2), 0xffffffu);
    EXPECT_EQ(output.At(0, 3), 0x000000u);
}

TEST(RowsReached, AreTheOutputRowsThatTakeAChangedSourceRow) {
    // 200 lines on 500: source row 1 covers output 2.5 to 5, so rows 2 to 4 take it.
    const AxisMap down = MapAxis(200, 500);
    EXPECT_EQ(RowsReached(down, 1, 1), (OutputRows{2, 4}));
    EXPECT_EQ(RowsReached(down, 0, 199), (OutputRows{0, 499}));
    EXPECT_EQ(RowsReached(down, 199, 199), (OutputRows{497, 499}));
    // Nothing changed: no rows.
    const OutputRows none = RowsReached(down, 200, -1);
    EXPECT_GT(none.top, none.bottom);
}

// A screenshot is the picture as the window shows it: the window's own placement (4:3, whole
// multiples of 200 lines) and its own mapping of rows and columns.
TEST(PictureAsShown, IsThePictureAtTheSizeAndMappingTheWindowGivesIt) {
    const struct {
        int output_width;
        int output_height;
        int width;
        int height;
    } cases[] = {
        {1600, 1200, 1600, 1200}, {1700, 1250, 1600, 1200}, {1400, 900, 1067, 800},
        {400, 300, 267, 200},     {0, 0, 800, 600},  // a minimised window
    };
    RgbImage picture(320, 200);
    picture.Set(0, 0, 0xffffff);
    picture.Set(319, 199, 0x00ff00);
    for (const auto& one : cases) {
        const PictureRect place = FitPicture(one.output_width, one.output_height);
        const RgbImage shot = PictureAsShown(picture, place);
        EXPECT_EQ(shot.Width(), one.width) << one.output_width << " x " << one.output_height;
        EXPECT_EQ(shot.Height(), one.height) << one.output_width << " x " << one.output_height;
        if (one.output_width == 0) continue;
        // Pixel for pixel what the window scales into its texture.
        RgbImage scaled(place.width, place.height);
        ScaleRows(picture, MapAxis(320, place.width), MapAxis(200, place.height), 0, 199, scaled);
        EXPECT_EQ(shot.Pixels(), scaled.Pixels()) << one.output_width << " x " << one.output_height;
    }
    // A place far beyond any screen (a page may claim one) is saved at most 4800 lines tall.
    EXPECT_EQ(ShotPlace(FitPicture(1 << 20, 1 << 20)), (PictureRect{0, 0, 6400, 4800}));
    EXPECT_EQ(ShotPlace(PictureRect{10, 20, 1067, 800}), (PictureRect{10, 20, 1067, 800}));
    // At 1600 x 1200 each canvas pixel is a block of 5 x 6.
    const RgbImage shot = PictureAsShown(picture, PictureRect{0, 0, 1600, 1200});
    EXPECT_EQ(shot.At(4, 5), 0xffffffu);
    EXPECT_EQ(shot.At(5, 5), 0u);
    EXPECT_EQ(shot.At(4, 6), 0u);
    EXPECT_EQ(shot.At(1595, 1194), 0x00ff00u);
}

}  // namespace
}  // namespace traxplot
#endif
