// The example layouts in examples/: each key script still plays to its end as a scripted run, and
// the picture committed beside it is, pixel for pixel, the screen the program draws from it (run
// examples/make.sh when a change to the program moves a pixel on purpose). Also the README's worked
// example of command 6, in inches.
#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;
    bool operator==(const Picture&) const = default;
};

// The picture's pixels, or an empty picture when the file is no PNG.
Picture ReadPng(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) picture = Picture{};
    return picture;
}

class Examples : public test::TempFolderTest {
protected:
    static std::vector<fs::path> KeyScripts() {
        std::vector<fs::path> scripts;
        for (const auto& entry : fs::directory_iterator(fs::path(TRAXPLOT_SOURCE_DIR) / "examples")) {
            if (entry.path().extension() == ".keys") scripts.push_back(entry.path());
        }
        std::sort(scripts.begin(), scripts.end());
        return scripts;
    }

    // The exit status of a scripted run of `keys` with the output options `outputs`.
    static int Play(const fs::path& keys, const std::string& outputs) {
        std::string command = "'";
        command += TRAXPLOT_BINARY;
        command += "' --keys '";
        command += keys.string();
        command += "' ";
        command += outputs;
        command += " </dev/null >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(Examples, TheReadmesThreeAreThere) {
    std::vector<std::string> names;
    for (const fs::path& keys : KeyScripts()) names.push_back(keys.stem().string());
    for (const char* name : {"figure-eight", "oval", "siding"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

TEST_F(Examples, EachPlaysAndDrawsItsCommittedPicture) {
    for (const fs::path& keys : KeyScripts()) {
        const std::string name = keys.stem().string();
        SCOPED_TRACE(name);
        const std::string drawn = PathOf(name + ".png");
        ASSERT_EQ(Play(keys, "--screen-image '" + drawn + "'"), 0);
        const Picture committed = ReadPng(fs::path(keys).replace_extension(".png").string());
        ASSERT_FALSE(committed.rgb.empty()) << "no picture beside " << keys << ": run examples/make.sh";
        EXPECT_TRUE(ReadPng(drawn) == committed)
            << "the program draws " << name << " differently now: run examples/make.sh if that is meant";
        for (const char* plan : {".svg", ".json"}) {
            EXPECT_TRUE(fs::exists(fs::path(keys).replace_extension(plan))) << name << plan;
        }
    }
}

// HO from X 0, Y 0: the curve circle's centre at (20.25, 20.25) in, and the first track end one
// radius from it at the angle D, the track running at right angles to D.
TEST_F(Examples, TheReadmesCommandSixExampleHolds) {
    struct Case {
        const char* angle;
        double x, y, heading;
    };
    for (const Case& c : {Case{"90", 20.25, 2.25, 0}, Case{"0", 38.25, 20.25, 270}}) {
        SCOPED_TRACE(c.angle);
        std::ofstream(PathOf("start.keys")) << "1\n6\n0\n0\n" << c.angle << "\ncw\n";
        ASSERT_EQ(Play(PathOf("start.keys"), "--plan-json '" + PathOf("start.json") + "'"), 0);
        const nlohmann::json start = nlohmann::json::parse(Contents(PathOf("start.json")))["Start"];
        EXPECT_EQ(start["Point"][0].get<double>(), c.x);
        EXPECT_EQ(start["Point"][1].get<double>(), c.y);
        EXPECT_EQ(start["Heading"].get<double>(), c.heading);
    }
}

}  // namespace
}  // namespace traxplot
