// Values typed at the prompts are not limited: positions far off the screen, numbers beyond
// single precision, infinities arising from them, headings far outside one turn and absurd
// counts all get a defined answer and the program goes on to the next "TK" prompt.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "plot/track_commands.hpp"
#include "support/program_run.hpp"
#include "support/scenario.hpp"

namespace traxplot {
namespace {

using test::RunKeys;

bool WaitsAtTk(const test::ProgramRun& run) { return run.Surface().Mode() != 0 && run.Row(1, 31, 32) == "TK"; }

TEST(BadInputTest, ProgramGoesOnWhateverIsTyped) {
    const struct {
        const char* name;
        const char* keys;  // after mode 1, gauge 1
    } cases[] = {
        {"X beyond single precision", "1E39\n0\n0\ncw\n1\n3\n3\n2\n5\n"},
        {"X and Y beyond single precision", "-1E39\n1E39\n45\nccw\n3\n4\n1\n2\n4\n2\n"},
        {"X beyond double precision", "1E400\n0\n0\ncw\n1\n1\n"},
        {"coordinates far outside 16 bits", "40000\n-40000\n30\ncw\n1\n2\n3\n5\n"},
        {"track just off the edge", "14\n8\n0\ncw\n1\n3\n3\n12\n"},
        {"heading beyond single precision", "0\n0\n1E39\ncw\n3\n3\n4\n5\n"},
        {"heading far outside one turn", "0\n0\n123456789\nccw\n3\n14\n4\n-3\n2\n"},
        {"negative heading far outside", "0\n0\n-9876543\ncw\n3\n5\n-4\n"},
        {"curves turning many times", "0\n0\n0\ncw\n3\n1000\n-3\n999\n"},
        {"command beyond single precision", "0\n0\n0\ncw\n1E39\n-1E39\n"},
        {"removal of a huge count of nothing", "0\n0\n0\ncw\n-1\n-1E39\n"},
        {"return far away", "0\n0\n0\ncw\n1E30\n7\n8\n1E39\ncw\n3\n2\n"},
    };
    for (const auto& c : cases) {
        auto run = RunKeys(std::string("1\n1\n") + c.keys);
        EXPECT_FALSE(run->ended) << c.name;
        EXPECT_TRUE(WaitsAtTk(*run)) << c.name;
    }
}

TEST(BadInputTest, OverflowingPositionsGiveInfiniteCentres) {
    auto run = RunKeys(test::ScenarioKeys("position-beyond-float"));
    const PlotState& p = run->Plot();
    EXPECT_TRUE(std::isinf(p.CenterPoint.x) && p.CenterPoint.x > 0);
    EXPECT_TRUE(std::isinf(p.CenterPoint.y) && p.CenterPoint.y < 0);
    // The tick of an infinitely far track end draws nothing.
    for (int x = 0; x < 320; ++x) {
        for (int y = 72; y < 192; ++y) ASSERT_EQ(run->Surface().Pixel(x, y), 0) << x << "," << y;
    }
}

TEST(BadInputTest, TypedNumbersSaturateAtTheLargestFloat) {
    auto run = RunKeys(test::ScenarioKeys("heading-beyond-float"));
    EXPECT_EQ(run->Plot().Heading, FLT_MAX);
    auto negative = RunKeys(test::ScenarioKeys("heading-below-float"));
    EXPECT_EQ(negative->Plot().Heading, -FLT_MAX);
}

TEST(BadInputTest, ArcAnglesStayInOneTurnForAnyHeading) {
    for (const char* heading : {"123456789", "-9876543", "1E30", "-1E30", "3600", "-720"}) {
        auto run = RunKeys(std::string("1\n1\n0\n0\n") + heading + "\ncw\n3\n2\n4\n");
        const PlotState& p = run->Plot();
        EXPECT_GE(p.ArcStart, 0) << heading;
        EXPECT_LT(p.ArcStart, p.TwoPi) << heading;
        EXPECT_GE(p.ArcEnd, 0) << heading;
        EXPECT_LT(p.ArcEnd, p.TwoPi) << heading;
    }
}

TEST(BadInputTest, LongRunsKeepDrawingTheRightArc) {
    // 1001 clockwise sections from heading 30 end at heading -30000: the last section runs from
    // -29970 to -30000, which is the arc from 240 to 270 degrees.
    auto run = RunKeys(test::ScenarioKeys("thousand-and-one-curves"));
    const PlotState& p = run->Plot();
    EXPECT_EQ(p.Heading, -30000 + 360);
    EXPECT_NEAR(p.ArcStart, 240 * p.DegToRad, 1e-3);
    EXPECT_NEAR(p.ArcEnd, 270 * p.DegToRad, 1e-3);
}

TEST(BadInputTest, RunCountsAreBoundedAtTwoToTheTwentyFour) {
    const struct {
        float limit;
        std::int64_t sections;
    } cases[] = {
        {0, 0},
        {0.99f, 0},
        {-3, 0},
        {1, 1},
        {2.5f, 2},
        {16777215, 16777215},
        {16777216, 16777216},
        {16777218, 16777216},
        {1e30f, 16777216},
        {FLT_MAX, 16777216},
        {INFINITY, 16777216},
        {-INFINITY, 0},
        {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SectionsInRun(c.limit), c.sections) << c.limit;
}

}  // namespace
}  // namespace traxplot
