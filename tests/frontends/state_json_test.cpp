// The state JSON: exactly the members of a scripted run's state, the values they take from the
// surface, the plotting record and the command context, the track end worked out from the
// geometry, and floats that read back as the same float (NaN and infinities as strings).
#include "frontends/scripted/state_json.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "support/case_name.hpp"

namespace traxplot {
namespace {

using nlohmann::json;

// The first position of the worked examples: gauge 1 scaled, mode 1, centre (45, 155), heading 0.
PlotState FirstPosition() {
    PlotState plot;
    plot.ScreenMode = 1;
    plot.GaugeName = std::string("S");  // not from the literal: GCC 12 warns falsely (-Wrestrict)
    plot.StraightLength = 20;
    plot.SectionAngle = 30;
    plot.CurveRadius = 40;
    plot.CenterPoint = {45, 155};
    plot.Heading = 0;
    plot.Direction = "CW";
    return plot;
}

// json::parse throws on text that is not valid JSON, so a test that goes through here also fails
// on broken syntax.
json Parse(const DisplaySurface& surface, const PlotState& plot, const CommandContext& command, bool ended) {
    return json::parse(StateJson(surface, plot, command, ended));
}

TEST(StateJson, HoldsExactlyTheStateMembers) {
    const json state = Parse(DisplaySurface{}, PlotState{}, CommandContext{}, true);
    std::set<std::string> names;
    for (const auto& [name, value] : state.items()) names.insert(name);
    const std::set<std::string> expected{"DisplayMode",
                                         "CursorRow",
                                         "CursorColumn",
                                         "ScreenMode",
                                         "CommandSource",
                                         "Ended",
                                         "GaugeName",
                                         "StraightLength",
                                         "SectionAngle",
                                         "CurveRadius",
                                         "CenterPoint",
                                         "RememberedCenter",
                                         "PlacementOrigin",
                                         "Heading",
                                         "Direction",
                                         "FS",
                                         "HS",
                                         "FC",
                                         "HC",
                                         "CommandNumber",
                                         "LayMode",
                                         "TrackEnd"};
    // Comparing the sets fails for a missing member as well as for an extra one; the order in the
    // text is not checked. A new member of the state needs its name in the list above.
    EXPECT_EQ(names, expected);
    for (const char* point : {"CenterPoint", "RememberedCenter", "PlacementOrigin", "TrackEnd"}) {
        ASSERT_TRUE(state[point].is_object()) << point;
        EXPECT_EQ(state[point].size(), 2u) << point;
        EXPECT_TRUE(state[point].contains("x") && state[point].contains("y")) << point;
    }
}

TEST(StateJson, TakesEachValueFromItsPlace) {
    DisplaySurface surface;
    surface.SetDisplayMode(2);
    surface.LocateCursor(3, 1);
    surface.PrintText(std::string(80, '-'));  // the pending-wrap state: column 81
    PlotState plot = FirstPosition();
    plot.ScreenMode = 2;
    plot.RememberedCenter = {12.5f, -3};
    plot.PlacementOrigin = {90, 155};
    // In the order FS, HS, FC, HC, as the checks below show. Four different values, one of them
    // negative, reveal swapped counters or a lost sign.
    plot.Counters = {1, 2, 3, -4};
    CommandContext command;
    command.CommandSource = CommandSourceKind::Demo;
    command.CommandNumber = 3;
    command.LayMode = -1;

    const json state = Parse(surface, plot, command, false);
    EXPECT_EQ(state["DisplayMode"], 2);
    // Eighty characters from column 1 fill row 3 exactly. The cursor stays on that row at column
    // 81, so neither an early move to row 4 nor a clamp to column 80 would pass.
    EXPECT_EQ(state["CursorRow"], 3);
    EXPECT_EQ(state["CursorColumn"], 81);
    // The screen mode comes from the plotting record, the display mode from the surface. json
    // compares integers and floating numbers by value, so 2 and 2.0 in the text would both pass.
    EXPECT_EQ(state["ScreenMode"], 2.0);
    EXPECT_EQ(state["CommandSource"], "demo");
    EXPECT_EQ(state["Ended"], false);
    EXPECT_EQ(state["GaugeName"], "S");
    EXPECT_EQ(state["StraightLength"], 20.0);
    EXPECT_EQ(state["SectionAngle"], 30.0);
    EXPECT_EQ(state["CurveRadius"], 40.0);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(state["CenterPoint"], (json{{"x", 45.0}, {"y", 155.0}}));
    EXPECT_EQ(state["RememberedCenter"], (json{{"x", 12.5}, {"y", -3.0}}));
    EXPECT_EQ(state["PlacementOrigin"], (json{{"x", 90.0}, {"y", 155.0}}));
    EXPECT_EQ(state["Heading"], 0.0);
    EXPECT_EQ(state["Direction"], "CW");
    EXPECT_EQ(state["FS"], 1.0);
    EXPECT_EQ(state["HS"], 2.0);
    EXPECT_EQ(state["FC"], 3.0);
    EXPECT_EQ(state["HC"], -4.0);
    EXPECT_EQ(state["CommandNumber"], 3.0);
    EXPECT_EQ(state["LayMode"], -1.0);
}

// Nothing is set here, so the checks pin the defaults. The cursor counts from 1, and a direction
// not yet set is an empty string, not null.
TEST(StateJson, KeyboardSourceAndAProgramThatEnded) {
    const json state = Parse(DisplaySurface{}, PlotState{}, CommandContext{}, true);
    EXPECT_EQ(state["CommandSource"], "keyboard");
    EXPECT_EQ(state["Ended"], true);
    EXPECT_EQ(state["DisplayMode"], 0);
    EXPECT_EQ(state["CursorRow"], 1);
    EXPECT_EQ(state["CursorColumn"], 1);
    EXPECT_EQ(state["Direction"], "");
}

TEST(StateJson, TextsThatAreNoUtf8StillGiveJson) {
    PlotState plot;
    // The byte FF occurs in no valid UTF-8, and the parser refuses it inside a string, so
    // StateJson must not pass it through. What it writes instead is left open here.
    plot.Direction = "C\xFFW";
    EXPECT_NO_THROW(Parse(DisplaySurface{}, plot, CommandContext{}, true));
}

struct TrackEndCase {
    std::string name;
    float screen_mode;
    Point centre;
    float heading;
    Point track_end;
};

void PrintTo(const TrackEndCase& c, std::ostream* os) { *os << c.name; }

class TrackEnd : public ::testing::TestWithParam<TrackEndCase> {};

TEST_P(TrackEnd, LiesAtTheRadiusAlongTheHeading) {
    PlotState plot = FirstPosition();
    plot.ScreenMode = GetParam().screen_mode;
    plot.CenterPoint = GetParam().centre;
    plot.Heading = GetParam().heading;
    const Point end = TrackEndOnScreen(plot);
    // Sine and cosine of most angles come out rounded, hence the tolerance. Near 159 neighbouring
    // floats lie about 0.000015 apart, so 1e-4 allows some six steps.
    EXPECT_NEAR(end.x, GetParam().track_end.x, 1e-4);
    EXPECT_NEAR(end.y, GetParam().track_end.y, 1e-4);
    const json state = Parse(DisplaySurface{}, plot, CommandContext{}, true);
    // No tolerance here: the text must give back the very float that TrackEndOnScreen returned.
    // The parser yields a double, so it is narrowed before the comparison.
    EXPECT_EQ(static_cast<float>(state["TrackEnd"]["x"].get<double>()), end.x);
    EXPECT_EQ(static_cast<float>(state["TrackEnd"]["y"].get<double>()), end.y);
}

// Radius 40 throughout: the end is 40 px right of the centre at heading 0, 40 up at heading 90;
// in mode 2 the horizontal offset doubles; heading 30 in mode 2 gives 90 + 80 cos 30 = 159.2820.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, TrackEnd,
                         ::testing::Values(TrackEndCase{"HeadingZero", 1, {45, 155}, 0, {85, 45}},
                                           TrackEndCase{"HeadingNinety", 1, {45, 155}, 90, {45, 5}},
                                           TrackEndCase{"ModeTwo", 2, {90, 155}, 0, {170, 45}},
                                           TrackEndCase{"ModeTwoHeadingThirty", 2, {90, 155}, 30, {159.28203f, 25}},
                                           TrackEndCase{"AfterAReversal", 2, {228.5641f, 195}, 210, {159.28203f, 25}},
                                           TrackEndCase{"HeadingTwoSeventy", 1, {45, 135}, 270, {45, 105}}),
                         [](const auto& case_info) { return case_info.param.name; });

// cos 0 is 1 and sin 0 is 0, so no rounding enters: x = 45 + 40 = 85, and y, which counts upward
// for the centre but downward on the screen, is 200 - 155 = 45. The parameterised cases register
// under WorkedExamples/TrackEnd, so this plain test does not clash with their fixture.
TEST(TrackEnd, ExactWhereTheTrigonometryIsExact) {
    PlotState plot = FirstPosition();
    EXPECT_EQ(TrackEndOnScreen(plot).x, 85.0f);
    EXPECT_EQ(TrackEndOnScreen(plot).y, 45.0f);
}

// Comparing with == would take -0.0 for 0.0; the bits tell them apart.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

class FloatRoundTrip : public ::testing::TestWithParam<float> {};

TEST_P(FloatRoundTrip, ReadsBackAsTheSameFloat) {
    PlotState plot;
    plot.Heading = GetParam();
    plot.Counters.FS = GetParam();
    plot.CenterPoint.x = GetParam();
    const json state = Parse(DisplaySurface{}, plot, CommandContext{}, true);
    // A plain member, a counter and a coordinate, in case one of them is written differently. For
    // -0.0 the text needs its decimal point: the parser reads -0 as the integer 0 and the sign is
    // gone.
    for (const json& number : {state["Heading"], state["FS"], state["CenterPoint"]["x"]}) {
        ASSERT_TRUE(number.is_number()) << number;
        EXPECT_EQ(Bits(static_cast<float>(number.get<double>())), Bits(GetParam())) << number;
    }
}

// 359.99997 is the last float below 360. From 16777216, which is 2^24, floats lie 2 apart, so
// 16777218 is the next one. The two bit patterns at the end differ only in the sign bit.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatRoundTrip,
    ::testing::Values(0.0f, -0.0f, 0.1f, 1.0f / 3, 22.5f, 337.5f, 359.99997f, 16777216.0f, 16777218.0f, 3.1415927f,
                      0.017453292f, 1e-7f, -123.456f, std::numeric_limits<float>::denorm_min(),
                      std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::lowest(),
                      // Its shortest text 7.038531e-26 read as a double rounds to the next float up.
                      std::bit_cast<float>(std::uint32_t{0x15ae43fd}), std::bit_cast<float>(std::uint32_t{0x95ae43fd})),
    test::PrintedName{});

TEST(FloatText, IsTheShortestThatReadsBack) {
    PlotState plot;
    plot.Heading = 0.1f;
    plot.Counters.FS = 359.99997f;
    plot.Counters.HS = 1e-7f;
    const std::string text = StateJson(DisplaySurface{}, plot, CommandContext{}, true);
    // The raw text is searched because parsing would hide the digits. 0.1f widened to a double
    // would print as 0.10000000149011612; the comma in the searched text makes sure that no digit
    // follows.
    EXPECT_NE(text.find("\"Heading\": 0.1,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"FS\": 359.99997,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"HS\": 1e-07,"), std::string::npos) << text;
}

TEST(FloatText, NaNAndInfinitiesAreStrings) {
    PlotState plot;
    plot.Heading = std::numeric_limits<float>::quiet_NaN();
    plot.Counters.FS = std::numeric_limits<float>::infinity();
    plot.Counters.HC = -std::numeric_limits<float>::infinity();
    plot.CenterPoint = {std::numeric_limits<float>::infinity(), 0};
    const json state = Parse(DisplaySurface{}, plot, CommandContext{}, true);
    // JSON has no number for these values, hence the strings.
    EXPECT_EQ(state["Heading"], "NaN");
    EXPECT_EQ(state["FS"], "Infinity");
    EXPECT_EQ(state["HC"], "-Infinity");
    EXPECT_EQ(state["CenterPoint"]["x"], "Infinity");
    // A track end worked out from a NaN heading is NaN too.
    EXPECT_EQ(state["TrackEnd"]["x"], "NaN");
    // The centre's y is the finite 0, so the NaN here comes from the heading. For x it wins over
    // the infinite centre, since infinity plus NaN is NaN.
    EXPECT_EQ(state["TrackEnd"]["y"], "NaN");
}

}  // namespace
}  // namespace traxplot
