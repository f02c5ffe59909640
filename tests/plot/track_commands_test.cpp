// Straights, curves, reversal and positioning, driven from the keyboard through the whole
// program. Expected centres, headings and tick ends are the worked examples of gauge 1
// (straight 20, radius 40 after scaling) placed at grid 0, 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/program_run.hpp"

namespace traxplot {
namespace {

using test::RunKeys;

// Types key scripts into the whole program and checks what each command leaves in the plotting
// record, on the screen and in the status panel. A script answers the prompts in order: mode and
// gauge, then X, Y, heading and direction of the placement, then commands. Commands 1 and 3 are
// followed by a count, 2 and 4 are not, and a negative straight or curve command removes sections.
// A run starts from nothing, so a test that needs an earlier state has to type its way there.
// Positions follow from the centre of curvature, which straights move and curves turn about.
constexpr const char* Mode1Gauge1 = "1\n1\n";
constexpr const char* Mode2Gauge1 = "2\n1\n";
constexpr const char* AtStartCw = "0\n0\n0\ncw\n";

// Joins the parts as they are; each part must end its own lines with a newline, or two answers
// would run together into one.
std::string Keys(std::initializer_list<const char*> parts) {
    std::string keys;
    for (const char* part : parts) keys += part;
    return keys;
}

// A macro rather than a function, so a failure is reported at the test's own line. The point
// expression is evaluated twice and must have no side effects; the loop makes the two checks one
// statement.
#define EXPECT_POINT(point, ex, ey)         \
    do {                                    \
        EXPECT_NEAR((point).x, (ex), 1e-4); \
        EXPECT_NEAR((point).y, (ey), 1e-4); \
    } while (false)

TEST(StraightsTest, TwoFullStraightsDownTheScreen) {
    auto run = RunKeys(Keys({Mode1Gauge1, AtStartCw, "1\n2\n"}));
    const PlotState& p = run->Plot();
    // Clockwise at heading 0 each straight lowers the centre by 20: 155 - 2 * 20 = 115. The track
    // end on the screen goes from y 45 to 200 - 115 = 85.
    EXPECT_POINT(p.CenterPoint, 45, 115);
    EXPECT_EQ(p.Counters.FS, 2);
    EXPECT_EQ(p.Heading, 0);
    const DisplaySurface& s = run->Surface();
    for (int y = 45; y <= 85; ++y) EXPECT_EQ(s.Pixel(85, y), 3) << "line at y " << y;
    // Ticks reach 2 to either side of the radius of 40, so from 45 + 38 = 83 to 45 + 42 = 87.
    for (int x = 83; x <= 87; ++x) {
        EXPECT_EQ(s.Pixel(x, 65), 3) << "joint tick at x " << x;
        EXPECT_EQ(s.Pixel(x, 85), 3) << "end tick at x " << x;
    }
    // One pixel past the end of the line, then one past the end of the joint's tick: neither may
    // be drawn.
    EXPECT_EQ(s.Pixel(85, 86), 0);
    EXPECT_EQ(s.Pixel(88, 65), 0);
}

TEST(StraightsTest, RemovalRetracesTheLastSectionAndRedrawsTheTick) {
    auto run = RunKeys(Keys({Mode1Gauge1, AtStartCw, "1\n2\n", "-1\n1\n"}));
    const PlotState& p = run->Plot();
    EXPECT_POINT(p.CenterPoint, 45, 135);
    EXPECT_EQ(p.Counters.FS, 1);
    // A removal runs with the direction inverted; it has to be back to the layout's own
    // afterwards, or the next section would go the wrong way.
    EXPECT_EQ(p.Direction, "CW");
    const DisplaySurface& s = run->Surface();
    // Starts at 66 because y 65 belongs to the tick that is drawn again at the new track end.
    for (int y = 66; y <= 85; ++y) EXPECT_EQ(s.Pixel(85, y), 0) << "erased line at y " << y;
    for (int x = 83; x <= 87; ++x) {
        EXPECT_EQ(s.Pixel(x, 85), 0) << "erased far tick at x " << x;
        EXPECT_EQ(s.Pixel(x, 65), 3) << "tick redrawn where the removal stopped, x " << x;
    }
    // Leaves out y 45 and y 65, where ticks cross the line.
    for (int y = 46; y <= 64; ++y) EXPECT_EQ(s.Pixel(85, y), 3) << "first section kept at y " << y;
}

// A count is cut down to whole sections, and one below 1 lays nothing. Removal does not check that
// something was laid: with nothing there the centre still moves back, from 155 to 175, and the
// counter goes to -1. Half sections move the centre by 10.
TEST(StraightsTest, PositionsOfSingleSections) {
    const struct {
        const char* name;
        std::string keys;
        Point centre;
        float fs;
        float hs;
    } cases[] = {
        {"counter-clockwise runs up", Keys({Mode1Gauge1, "0\n0\n0\nccw\n1\n1\n"}), {45, 175}, 1, 0},
        {"heading 45 counter-clockwise", Keys({Mode1Gauge1, "0\n0\n45\nccw\n1\n1\n"}), {30.8579f, 169.1421f}, 1, 0},
        {"heading 45 clockwise", Keys({Mode1Gauge1, "0\n0\n45\ncw\n1\n1\n"}), {59.1421f, 140.8579f}, 1, 0},
        {"heading 45 mode 2", Keys({Mode2Gauge1, "0\n0\n45\nccw\n1\n1\n"}), {61.7157f, 169.1421f}, 1, 0},
        {"half straight", Keys({Mode1Gauge1, AtStartCw, "2\n"}), {45, 145}, 0, 1},
        {"count 2.5 lays two", Keys({Mode1Gauge1, AtStartCw, "1\n2.5\n"}), {45, 115}, 2, 0},
        {"count 0 lays none", Keys({Mode1Gauge1, AtStartCw, "1\n0\n"}), {45, 155}, 0, 0},
        {"count -3 lays none", Keys({Mode1Gauge1, AtStartCw, "1\n-3\n"}), {45, 155}, 0, 0},
        {"a word lays none", Keys({Mode1Gauge1, AtStartCw, "1\nabc\n"}), {45, 155}, 0, 0},
        {"removal with nothing laid", Keys({Mode1Gauge1, AtStartCw, "-1\n1\n"}), {45, 175}, -1, 0},
        {"half removal with nothing laid", Keys({Mode1Gauge1, AtStartCw, "-2\n"}), {45, 165}, 0, -1},
    };
    for (const auto& c : cases) {
        auto run = RunKeys(c.keys);
        const PlotState& p = run->Plot();
        EXPECT_NEAR(p.CenterPoint.x, c.centre.x, 1e-4) << c.name;
        EXPECT_NEAR(p.CenterPoint.y, c.centre.y, 1e-4) << c.name;
        EXPECT_EQ(p.Counters.FS, c.fs) << c.name;
        EXPECT_EQ(p.Counters.HS, c.hs) << c.name;
    }
}

// The centre rises to 175, so the line runs from screen y 45 up to 200 - 175 = 25.
TEST(StraightsTest, CounterClockwiseLineDrawnUpwards) {
    auto run = RunKeys(Keys({Mode1Gauge1, "0\n0\n0\nccw\n1\n1\n"}));
    for (int y = 25; y <= 45; ++y) EXPECT_EQ(run->Surface().Pixel(85, y), 3) << y;
}

// The twelve clockwise sections of the circle, one command each, with the tick ends the
// section leaves (the heading is normalised after each run, which moves no point).
TEST(CurvesTest, TwelveClockwiseSectionsTickByTick) {
    // Row n is the state after n sections. Arcs are stored counter-clockwise, so a clockwise
    // section starts at its new heading: the first runs from 0 to 330 degrees and is kept as
    // 5.759587 to 0. Its inner tick end is 45 + 38 * cos 330 = 77.9090 across and 200 - (155 - 19)
    // = 64 down.
    const struct {
        float arc_start;
        float arc_end;
        Point inner;
        Point outer;
    } sections[] = {
        {5.759587f, 0, {77.9090f, 64}, {81.3731f, 66}},
        {5.235988f, 5.759587f, {64, 77.9090f}, {66, 81.3731f}},
        {4.712389f, 5.235988f, {45, 83}, {45, 87}},
        {4.188790f, 4.712389f, {26, 77.9090f}, {24, 81.3731f}},
        {3.665192f, 4.188790f, {12.0910f, 64}, {8.6269f, 66}},
        {3.141593f, 3.665192f, {7, 45}, {3, 45}},
        {2.617994f, 3.141593f, {12.0910f, 26}, {8.6269f, 24}},
        {2.094395f, 2.617994f, {26, 12.0910f}, {24, 8.6269f}},
        {1.570796f, 2.094395f, {45, 7}, {45, 3}},
        {1.047198f, 1.570796f, {64, 12.0910f}, {66, 8.6269f}},
        {0.523599f, 1.047198f, {77.9090f, 26}, {81.3731f, 24}},
        {0, 0.523599f, {83, 45}, {87, 45}},
    };
    std::string keys = Keys({Mode1Gauge1, AtStartCw});
    for (int n = 1; n <= 12; ++n) {
        // The script grows by one section each time round and is run from the beginning, so every
        // intermediate state is checked without stopping a run halfway.
        keys += "3\n1\n";
        auto run = RunKeys(keys);
        const PlotState& p = run->Plot();
        const auto& expected = sections[n - 1];
        EXPECT_NEAR(p.ArcStart, expected.arc_start, 1e-6) << "section " << n;
        EXPECT_NEAR(p.ArcEnd, expected.arc_end, 1e-6) << "section " << n;
        // StartPoint holds the tick's end nearer the centre, at radius 38, and TrackPoint the
        // farther one, at radius 42.
        EXPECT_POINT(p.StartPoint, expected.inner.x, expected.inner.y);
        EXPECT_POINT(p.TrackPoint, expected.outer.x, expected.outer.y);
        EXPECT_EQ(p.Counters.FC, static_cast<float>(n));
    }
}

TEST(CurvesTest, FullCircleInOneRunClosesAndShowsThePanel) {
    auto run = RunKeys(Keys({Mode1Gauge1, AtStartCw, "3\n12\n"}));
    const PlotState& p = run->Plot();
    // Twelve sections of 30 degrees take the heading to -360, and the normalising after the run
    // brings it to 0.
    EXPECT_EQ(p.Heading, 0);
    EXPECT_EQ(p.Counters.FC, 12);
    EXPECT_POINT(p.CenterPoint, 45, 155);
    const DisplaySurface& s = run->Surface();
    // The circle has radius 40 about (45, 45) on the screen; these are its points at headings 0,
    // 90, 180 and 270.
    for (auto [x, y] : {std::pair{85, 45}, {45, 5}, {5, 45}, {45, 85}}) {
        EXPECT_EQ(s.Pixel(x, y), 3) << x << "," << y;
    }
    EXPECT_EQ(s.Pixel(45, 45), 0);
    // Fields are nine columns wide and padded with blanks, so a shorter value leaves nothing of a
    // longer one behind. The space before a number is part of the field.
    EXPECT_EQ(run->Row(2, 31, 39), "D= 0     ");
    EXPECT_EQ(run->Row(3, 31, 39), "R=CW     ");
    EXPECT_EQ(run->Row(4, 31, 39), "FS= 0    ");
    EXPECT_EQ(run->Row(5, 31, 39), "HS= 0    ");
    EXPECT_EQ(run->Row(6, 31, 39), "FC= 12   ");
    EXPECT_EQ(run->Row(7, 31, 39), "HC= 0    ");
    EXPECT_EQ(run->Row(8, 31, 39), "S        ");
    EXPECT_EQ(run->Row(25, 1, 32), "TRAXPLOT - Ostrovane - May, 1986");
}

// The panel keeps its rows in mode 2 but sits 40 columns further right, from 71 instead of 31.
TEST(CurvesTest, PanelInMode2StartsAtColumn71) {
    auto run = RunKeys(Keys({Mode2Gauge1, AtStartCw, "3\n12\n"}));
    EXPECT_EQ(run->Row(6, 71, 79), "FC= 12   ");
    EXPECT_EQ(run->Row(1, 71, 76), "TK  ? ");
}

// Eleven sections stop at heading 330; the twelfth reaches 360, which is stored as 0 both for the
// arc's end and for the heading.
TEST(CurvesTest, CounterClockwiseCircleEndsAtHeadingZero) {
    auto run = RunKeys(Keys({Mode1Gauge1, "0\n0\n0\nccw\n3\n11\n3\n1\n"}));
    const PlotState& p = run->Plot();
    EXPECT_NEAR(p.ArcStart, 5.759586f, 1e-6);
    EXPECT_EQ(p.ArcEnd, 0);
    EXPECT_EQ(p.Heading, 0);
    EXPECT_EQ(p.Counters.FC, 12);
}

// The last section laid ran from heading 30 to 0, so taking it back sweeps from 0 to 30
// counter-clockwise and leaves the heading at 30.
TEST(CurvesTest, RemovingOneSectionAfterTheClockwiseCircle) {
    auto run = RunKeys(Keys({Mode1Gauge1, AtStartCw, "3\n12\n", "-3\n1\n"}));
    const PlotState& p = run->Plot();
    EXPECT_EQ(p.ArcStart, 0);
    EXPECT_NEAR(p.ArcEnd, 0.523599f, 1e-6);
    EXPECT_EQ(p.Heading, 30);
    EXPECT_EQ(p.Counters.FC, 11);
    EXPECT_EQ(p.Direction, "CW");
    // The section from heading 0 to 30 is gone; the one below heading 0 and the far side stay.
    EXPECT_EQ(run->Surface().Pixel(85, 40), 0);
    EXPECT_EQ(run->Surface().Pixel(85, 50), 3);
    EXPECT_EQ(run->Surface().Pixel(5, 45), 3);
}

// This gauge has its centre at (31.5, 168.5) and ticks from radius 25 to 29. A half curve turns
// 22.5 degrees; clockwise that gives -22.5, which becomes 337.5. The two tick positions mirror
// each other about screen y 31.5.
TEST(CurvesTest, HalfCurveInGauge2) {
    const struct {
        const char* direction;
        float arc_start;
        float arc_end;
        float heading;
        Point inner;
        Point outer;
        const char* panel;
    } cases[] = {
        {"ccw", 0, 0.392699f, 22.5f, {54.5970f, 21.9329f}, {58.2925f, 20.4022f}, "D= 22.5  "},
        {"cw", 5.890486f, 0, 337.5f, {54.5970f, 41.0671f}, {58.2925f, 42.5978f}, "D= 337.5 "},
    };
    for (const auto& c : cases) {
        auto run = RunKeys(std::string("1\n2\n0\n0\n0\n") + c.direction + "\n4\n");
        const PlotState& p = run->Plot();
        EXPECT_POINT(p.CenterPoint, 31.5f, 168.5f);
        EXPECT_NEAR(p.ArcStart, c.arc_start, 1e-6) << c.direction;
        EXPECT_NEAR(p.ArcEnd, c.arc_end, 1e-6) << c.direction;
        EXPECT_EQ(p.Heading, c.heading) << c.direction;
        EXPECT_POINT(p.StartPoint, c.inner.x, c.inner.y);
        EXPECT_POINT(p.TrackPoint, c.outer.x, c.outer.y);
        EXPECT_EQ(p.Counters.HC, 1);
        EXPECT_EQ(run->Row(2, 31, 39), c.panel) << c.direction;
    }
}

// A placement keeps a heading of 400 as typed; a curve command brings it back by one turn to 40
// even when its count lays nothing.
TEST(CurvesTest, CountsBelowOneStillNormaliseTheHeading) {
    auto run = RunKeys(Keys({Mode1Gauge1, "0\n0\n400\ncw\n3\n0\n"}));
    EXPECT_EQ(run->Plot().Heading, 40);
    EXPECT_EQ(run->Plot().Counters.FC, 0);
}

// A grid step is 20, doubled across in mode 2: 2, 1 gives 90 + 2 * 40 = 170 and 155 - 20 = 135.
// Reversal mirrors the centre about the track end, from 45 over 85 to 125, and adds half a turn.
// Commands are rounded, so 5.7 and 6.2 both place. With -6 and -8 the direction is inverted again
// after the answer, so "cw" ends as "CCW". Command 8 before any 7 returns to (0, 0).
TEST(PositioningTest, PlacementsAndAnswers) {
    const struct {
        const char* name;
        std::string keys;
        Point centre;
        float heading;
        const char* direction;
    } cases[] = {
        {"grid origin", Keys({Mode1Gauge1, AtStartCw}), {45, 155}, 0, "CW"},
        {"mode 2 at 2, 1", Keys({Mode2Gauge1, "2\n1\n90\nccw\n"}), {170, 135}, 90, "CCW"},
        {"half grid steps", Keys({Mode1Gauge1, ".5\n.5\n90\ncw\n"}), {55, 145}, 90, "CW"},
        {"heading 400 kept", Keys({Mode1Gauge1, "0\n0\n400\ncw\n"}), {45, 155}, 400, "CW"},
        {"heading -30 kept", Keys({Mode1Gauge1, "0\n0\n-30\ncw\n"}), {45, 155}, -30, "CW"},
        {"answer CCW", Keys({Mode1Gauge1, "0\n0\n0\nCCW\n"}), {45, 155}, 0, "CCW"},
        {"answer x", Keys({Mode1Gauge1, "0\n0\n0\nx\n"}), {45, 155}, 0, "CCW"},
        {"empty answer", Keys({Mode1Gauge1, "0\n0\n0\n\n"}), {45, 155}, 0, "CCW"},
        {"answer Cw", Keys({Mode1Gauge1, "0\n0\n0\nCw\n"}), {45, 155}, 0, "CCW"},
        {"reversal", Keys({Mode1Gauge1, AtStartCw, "5\n"}), {125, 155}, 180, "CCW"},
        {"reversal twice", Keys({Mode1Gauge1, AtStartCw, "5\n5\n"}), {45, 155}, 0, "CW"},
        {"reversal at 30 in mode 2", Keys({Mode2Gauge1, "0\n0\n30\ncw\n5\n"}), {228.5641f, 195}, 210, "CCW"},
        {"-5 behaves like 5", Keys({Mode1Gauge1, AtStartCw, "-5\n"}), {125, 155}, 180, "CCW"},
        {"-6 ends opposite to its answer", Keys({Mode1Gauge1, AtStartCw, "-6\n1\n1\n90\ncw\n"}), {65, 135}, 90, "CCW"},
        {"6.2 places like 6", Keys({Mode1Gauge1, AtStartCw, "6.2\n1\n1\n0\ncw\n"}), {65, 135}, 0, "CW"},
        {"5.7 places like 6", Keys({Mode2Gauge1, AtStartCw, "5.7\n1\n1\n0\ncw\n"}), {130, 135}, 0, "CW"},
        {"8 before any 7", Keys({Mode1Gauge1, AtStartCw, "8\n150\ncw\n"}), {0, 0}, 150, "CW"},
        {"7, sections, 8", Keys({Mode1Gauge1, AtStartCw, "7\n1\n3\n8\n150\ncw\n"}), {45, 155}, 150, "CW"},
        {"-7 behaves like 7", Keys({Mode1Gauge1, AtStartCw, "-7\n1\n3\n8\n150\nccw\n"}), {45, 155}, 150, "CCW"},
        {"-8 ends opposite to its answer", Keys({Mode1Gauge1, AtStartCw, "7\n-8\n150\ncw\n"}), {45, 155}, 150, "CCW"},
    };
    for (const auto& c : cases) {
        auto run = RunKeys(c.keys);
        const PlotState& p = run->Plot();
        EXPECT_NEAR(p.CenterPoint.x, c.centre.x, 1e-4) << c.name;
        EXPECT_NEAR(p.CenterPoint.y, c.centre.y, 1e-4) << c.name;
        EXPECT_NEAR(p.Heading, c.heading, 1e-4) << c.name;
        EXPECT_EQ(p.Direction, c.direction) << c.name;
    }
}

TEST(PositioningTest, PlacementTickAndOrigin) {
    auto run = RunKeys(Keys({Mode2Gauge1, "2\n1\n90\nccw\n"}));
    const PlotState& p = run->Plot();
    EXPECT_POINT(p.PlacementOrigin, 170, 135);
    EXPECT_POINT(p.StartPoint, 170, 27);
    // At heading 90 the tick is vertical: 200 - (135 + 38) = 27 down to 200 - (135 + 42) = 23,
    // with x staying at the centre's 170.
    EXPECT_POINT(p.TrackPoint, 170, 23);
    for (int y = 23; y <= 27; ++y) EXPECT_EQ(run->Surface().Pixel(170, y), 1) << y;
}

TEST(PositioningTest, ReversedCurveBendsTowardsTheNewCentre) {
    // After the reversal a counter-clockwise section from heading 180 about (125, 45) on the
    // screen runs down and to the right of the track end (85, 45).
    auto run = RunKeys(Keys({Mode1Gauge1, AtStartCw, "5\n3\n1\n"}));
    const PlotState& p = run->Plot();
    EXPECT_EQ(p.Heading, 210);
    // Works out the track end from the centre, which a curve leaves at (125, 155): 125 - 34.64 =
    // 90.36 across and 200 - (155 - 20) = 65 down.
    const float end_x = p.CenterPoint.x + 40 * std::cos(210 * p.DegToRad);
    const float end_y = 200 - (p.CenterPoint.y + 40 * std::sin(210 * p.DegToRad));
    EXPECT_GT(end_x, 85);
    EXPECT_GT(end_y, 45);
}

// Command 7 remembers the centre (65, 135) in mode 1, and the layout is then ended and begun again
// in mode 2. Returning gives x 65 and not 130: the position is kept as it was plotted and is not
// rescaled to the new mode.
TEST(PositioningTest, RememberedCentreSurvivesARestart) {
    auto run = RunKeys(Keys({Mode1Gauge1, "1\n1\n0\ncw\n7\n0\nY\n", Mode2Gauge1, AtStartCw, "8\n90\ncw\n"}));
    EXPECT_POINT(run->Plot().CenterPoint, 65, 135);
}

}  // namespace
}  // namespace traxplot
