// The centre-of-curvature geometry on a hand-made plotting record: the worked example of gauge 1
// placed at grid 0, 0 (centre (45, 155), radius 40) in both modes.
#include "plot/geometry.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

namespace traxplot {
namespace {

// Checks that the geometry turns a plotting record's centre, heading and direction into the right
// points, first against hand-worked values and then bit for bit against the library's sine and
// cosine. Each test fills a PlotState, hands that one record to Geometry for its four parameters
// and reads results back from it, so values set after construction still reach the geometry. The
// direction has to become a sign before the centre is advanced. Plot y grows upwards and screen y
// downwards, so a track point's y is 200 minus its plot y.
PlotState WorkedExample(float screen_mode) {
    PlotState p;
    p.ScreenMode = screen_mode;
    p.Pi = 3.1415927f;
    p.DegToRad = p.Pi / 180;
    p.TwoPi = 2 * p.Pi;
    p.CurveRadius = 40;
    p.StraightLength = 20;
    // Horizontal positions scale with the mode: x is 45 in mode 1 and 90 in mode 2, while y stays
    // 155.
    p.CenterPoint = {45 * screen_mode, 155};
    // Equal to CurveRadius, so the track point lies on the track itself: at heading 0 in mode 1 it
    // is at 45 + 40 = 85 across and 200 - 155 = 45 down.
    p.RadialDistance = 40;
    return p;
}

// Both points are those expected after the move; with a travel of 0 the centre stays put and the
// case tests the track end alone.
struct PointCase {
    const char* name;
    float screen_mode;
    float heading;
    const char* direction;
    float travel;
    Point centre;
    Point track_end;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a case by its name, so it
// must stay in PointCase's namespace.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class AdvanceCenterTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(AdvanceCenterTest, MovesCentreAlongTheDirectionOfTravel) {
    const PointCase& c = GetParam();
    PlotState p = WorkedExample(c.screen_mode);
    p.Heading = c.heading;
    p.Direction = c.direction;
    p.TravelDistance = c.travel;
    Geometry g(p, p, p, p);
    // Must precede the advance, which multiplies the travel by the stored sign: CW gives -1, so a
    // length of 20 at heading 0 takes y from 155 to 135.
    g.SignFromDirection();
    g.AdvanceCenter();
    EXPECT_NEAR(p.CenterPoint.x, c.centre.x, 1e-4);
    EXPECT_NEAR(p.CenterPoint.y, c.centre.y, 1e-4);
    // The advance also leaves the track point belonging to the moved centre, with the angle
    // derived from Heading, since HeadingRad is not set here.
    EXPECT_NEAR(p.TrackPoint.x, c.track_end.x, 1e-4);
    EXPECT_NEAR(p.TrackPoint.y, c.track_end.y, 1e-4);
}

// Heading 45 counter-clockwise, worked: 20 * sin 45 = 14.1421, so the centre goes to (45 -
// 14.1421, 155 + 14.1421); mode 2 doubles the horizontal shift to 28.2843 but not the vertical
// one. The names become test names, which GoogleTest requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    WorkedExample, AdvanceCenterTest,
    ::testing::Values(PointCase{"TrackEndAtStart", 1, 0, "CW", 0, {45, 155}, {85, 45}},
                      PointCase{"ClockwiseMovesDown", 1, 0, "CW", 20, {45, 135}, {85, 65}},
                      PointCase{"CounterClockwiseMovesUp", 1, 0, "CCW", 20, {45, 175}, {85, 25}},
                      PointCase{"HeadingUp", 1, 90, "CW", 0, {45, 155}, {45, 5}},
                      PointCase{"Mode2DoublesHorizontal", 2, 0, "CW", 0, {90, 155}, {170, 45}},
                      PointCase{
                          "Heading45CounterClockwise", 1, 45, "CCW", 20, {30.8579f, 169.1421f}, {59.1421f, 2.5736f}},
                      PointCase{"Heading45Clockwise", 1, 45, "CW", 20, {59.1421f, 140.8579f}, {87.4264f, 30.8579f}},
                      PointCase{"Heading45Mode2", 2, 45, "CCW", 20, {61.7157f, 169.1421f}, {118.2843f, 2.5736f}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A single turn is added or taken away, so 720 gives 360 and -400 gives -40; 360 itself already
// counts as a full turn and becomes 0.
TEST(NormalizeHeadingTest, BringsBackByOneTurnOnly) {
    const struct {
        float in;
        float out;
    } cases[] = {{360, 0}, {-30, 330}, {359.5f, 359.5f}, {720, 360}, {-400, -40}, {0, 0}, {90, 90}};
    for (const auto& c : cases) {
        PlotState p;
        p.Heading = c.in;
        Geometry(p, p, p, p).NormalizeHeading();
        EXPECT_EQ(p.Heading, c.out) << "from " << c.in;
    }
}

// The sign is -1 for exactly "CW", whereas a typed answer also accepts "cw". An answer therefore
// has to be normalised before its sign is taken, or "cw" would run counter-clockwise.
TEST(DirectionTest, SignToggleAndAnswer) {
    const struct {
        const char* stored;
        float sign;
        const char* toggled;
        const char* answered;
    } cases[] = {
        {"CW", -1, "CCW", "CW"}, {"CCW", 1, "CW", "CCW"}, {"cw", 1, "CW", "CW"}, {"", 1, "CW", "CCW"},
        {"ccw", 1, "CW", "CCW"}, {"Cw", 1, "CW", "CCW"},  {"x", 1, "CW", "CCW"},
    };
    for (const auto& c : cases) {
        PlotState p;
        Geometry g(p, p, p, p);
        p.Direction = c.stored;
        g.SignFromDirection();
        EXPECT_EQ(p.DirectionSign, c.sign) << c.stored;
        g.ToggleDirection();
        EXPECT_EQ(p.Direction, c.toggled) << c.stored;
        // The toggle has overwritten the direction, so the stored text is put back before the
        // answer is tried.
        p.Direction = c.stored;
        g.NormalizeDirectionAnswer();
        EXPECT_EQ(p.Direction, c.answered) << c.stored;
    }
}

// The track point and the slid centre as the library's own sine and cosine give them, for
// headings of many sizes (the reduced sine stands in for the library's only where it stores the
// same floats), centres far and near, and fractional lengths.
TEST(GeometryTest, StoresWhatTheLibrarysSineGives) {
    for (int step = 0; step < 200000; ++step) {
        PlotState p = WorkedExample(step % 2 == 0 ? 1.0f : 2.0f);
        p.Heading = static_cast<float>(step) * 7.31f - 100000.0f;
        // Multiplied in long double and rounded to float once; rounding at another point could
        // change the last bit and fail the exact comparison.
        p.HeadingRad = static_cast<float>(static_cast<long double>(p.Heading) * p.DegToRad);
        p.CenterPoint = {static_cast<float>(step % 977) * 0.37f - 40, static_cast<float>(step % 311) * 1.9f - 90};
        p.RadialDistance = 38.0f + static_cast<float>(step % 5);
        p.DirectionSign = step % 3 == 0 ? -1.0f : 1.0f;
        p.TravelDistance = step % 7 == 0 ? 10.0f : 20.0f + static_cast<float>(step % 11) / 8;
        const long double rad = p.HeadingRad;
        const long double sine = std::sin(rad);
        const long double cosine = std::cos(rad);
        Geometry geometry(p, p, p, p);
        geometry.TrackPointAt();
        // Comparing bit patterns is stricter than comparing values: it tells 0 from -0 and allows
        // no tolerance.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(p.TrackPoint.x),
                  std::bit_cast<std::uint32_t>(
                      static_cast<float>(p.CenterPoint.x + cosine * p.RadialDistance * p.ScreenMode)))
            << p.Heading;
        ASSERT_EQ(
            std::bit_cast<std::uint32_t>(p.TrackPoint.y),
            std::bit_cast<std::uint32_t>(static_cast<float>(200.0L - (p.CenterPoint.y + sine * p.RadialDistance))))
            << p.Heading;
        // The advance overwrites CenterPoint, so the starting centre is copied for the expected
        // values.
        const Point centre = p.CenterPoint;
        geometry.AdvanceCenter();
        ASSERT_EQ(std::bit_cast<std::uint32_t>(p.CenterPoint.x),
                  std::bit_cast<std::uint32_t>(
                      static_cast<float>(centre.x - sine * p.DirectionSign * p.TravelDistance * p.ScreenMode)))
            << p.Heading;
        ASSERT_EQ(
            std::bit_cast<std::uint32_t>(p.CenterPoint.y),
            std::bit_cast<std::uint32_t>(static_cast<float>(centre.y + cosine * p.DirectionSign * p.TravelDistance)))
            << p.Heading;
    }
}

// The point a recording takes, from the reduced sine where it may, is PointAtRadius's to the bit:
// headings of many sizes (past the reduction's reach too), centres far and near, both modes.
TEST(GeometryTest, TheReducedPointAtRadiusIsTheLibrarys) {
    for (int step = 0; step < 200000; ++step) {
        PlotState p = WorkedExample(step % 2 == 0 ? 1.0f : 2.0f);
        const float heading = static_cast<float>(step) * 7.31f - 100000.0f;
        const float heading_rad =
            static_cast<float>(static_cast<long double>(heading) * p.DegToRad) * (step % 101 == 0 ? 64.0f : 1.0f);
        p.CenterPoint = {static_cast<float>(step % 977) * 0.37f - 40, static_cast<float>(step % 311) * 1.9f - 90};
        const float radius = 38.0f + static_cast<float>(step % 5) / 4;
        const Point library = PointAtRadius(p, p, heading_rad, radius);
        const Point reduced = PointAtRadiusReduced(p, p, heading_rad, radius);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reduced.x), std::bit_cast<std::uint32_t>(library.x)) << heading_rad;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reduced.y), std::bit_cast<std::uint32_t>(library.y)) << heading_rad;
        // From the turn the geometry keeps for the heading's tick (reduced, or the library's once met
        // often), and at another heading than the one kept.
        Geometry geometry(p, p, p, p);
        // On every third step the geometry is primed with a heading one radian off, so a kept turn
        // must not be used for the heading asked for below.
        p.HeadingRad = step % 3 == 0 ? heading_rad + 1 : heading_rad;
        p.RadialDistance = radius - 2;
        // One to seven calls, depending on the step, so the kept turn is tried both fresh and
        // after repeated use.
        for (int use = 0; use <= step % 7; ++use) geometry.TrackPointAt();
        const Point kept = geometry.PointAtRadiusNow(heading_rad, radius);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.x), std::bit_cast<std::uint32_t>(library.x)) << heading_rad;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.y), std::bit_cast<std::uint32_t>(library.y)) << heading_rad;
    }
}

}  // namespace
}  // namespace traxplot
