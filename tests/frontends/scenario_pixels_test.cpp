// One full straight laid clockwise from heading 0 in every gauge and both graphics modes, played
// as a scripted run of the real program: the picture's drawing area must hold exactly the
// section's line and its two joint ticks, worked out here from the gauge dimensions.
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace traxplot {
namespace {

namespace fs = std::filesystem;

struct Gauge {
    int number;
    double straight;  // as in the gauge table, before the doubling
    double radius;
};

void PrintTo(const Gauge& c, std::ostream* os) { *os << "gauge " << c.number; }

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    bool Lit(int x, int y) const {
        const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
        return rgb[at * 3] != 0;
    }
};

Picture ReadPng(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) picture = Picture{};
    return picture;
}

// Pixel coordinates round to nearest, halves to even.
int Px(double v) { return static_cast<int>(std::nearbyint(v)); }

class ScenarioPixels : public ::testing::TestWithParam<std::pair<int, Gauge>> {};

TEST_P(ScenarioPixels, OneStraightFromTheGridOrigin) {
    const auto [mode, gauge] = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("traxplot-scenario-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(mode) + "-" + std::to_string(gauge.number));
    fs::create_directories(folder);
    const std::string keys = (folder / "k.keys").string();
    const std::string image = (folder / "s.png").string();
    std::ofstream(keys) << mode << "\n" << gauge.number << "\n0\n0\n0\ncw\n1\n1\n";
    const std::string command =
        std::string("'") + TRAXPLOT_BINARY + "' --keys '" + keys + "' --screen-image '" + image + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Picture picture = ReadPng(image);
    fs::remove_all(folder);
    ASSERT_EQ(picture.width, 320 * mode);
    ASSERT_EQ(picture.height, 200);

    // Centre of the first curve circle: a quarter section in from the corner, plus the radius.
    const double straight = 2 * gauge.straight;
    const double radius = 2 * gauge.radius;
    const double centre_x = (0.25 * straight + radius) * mode;
    const double end_x = centre_x + radius * mode;  // heading 0: the track end lies to the right
    const double end_y = 0.25 * straight + radius;  // on the screen, downward
    const double next_y = end_y + straight;         // clockwise from heading 0 runs down the screen
    std::set<std::pair<int, int>> expected;
    for (int y = Px(end_y); y <= Px(next_y); ++y) expected.insert({Px(end_x), y});
    for (double y : {end_y, next_y}) {
        for (int x = Px(end_x - 2.0 * mode); x <= Px(end_x + 2.0 * mode); ++x) expected.insert({x, Px(y)});
    }
    // The drawing area left of the panel and above the banner holds nothing else.
    const int area_width = (mode == 1 ? 30 : 70) * 8;
    int wrong = 0;
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < area_width; ++x) {
            const bool want = expected.count({x, y}) != 0;
            if (picture.Lit(x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") should be " << (want ? "lit" : "black");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

const Gauge Gauges[] = {{1, 10, 20}, {2, 9, 13.5}, {3, 10, 15}, {4, 10, 36}, {5, 9, 18}, {6, 9, 18}, {7, 6, 12}};

std::vector<std::pair<int, Gauge>> AllCases() {
    std::vector<std::pair<int, Gauge>> cases;
    for (int mode : {1, 2}) {
        for (const Gauge& gauge : Gauges) cases.emplace_back(mode, gauge);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryGaugeAndMode, ScenarioPixels, ::testing::ValuesIn(AllCases()), [](const auto& case_info) {
    return "Mode" + std::to_string(case_info.param.first) + "Gauge" + std::to_string(case_info.param.second.number);
});

}  // namespace
}  // namespace traxplot
