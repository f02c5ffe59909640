// Lines and arcs pixel by pixel: the worked lines and arcs, clipping at every edge in both modes,
// the colour mapping, erasing by redrawing in colour 0, the order of a line's ends, and what the
// drawing does with values the plans never produce (NaN, infinities, huge coordinates).
#include "screen/drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "support/case_name.hpp"

namespace traxplot {
namespace {

using PixelAt = std::pair<int, int>;  // x, y
using PixelSet = std::set<PixelAt>;

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float PiOver6 = static_cast<float>(std::numbers::pi / 6);
constexpr float PiOver2 = static_cast<float>(std::numbers::pi / 2);
constexpr float ElevenPiOver6 = static_cast<float>(11 * std::numbers::pi / 6);
constexpr float TwoPi = static_cast<float>(2 * std::numbers::pi);
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float Largest = std::numeric_limits<float>::max();

PixelSet LitPixels(const DisplaySurface& surface) {
    PixelSet lit;
    for (int y = 0; y < DisplaySurface::CanvasHeight; ++y)
        for (int x = 0; x < DisplaySurface::MaxCanvasWidth; ++x)
            if (surface.Pixel(x, y) != 0) lit.insert({x, y});
    return lit;
}

std::vector<PixelAt> Row(int x_from, int x_to, int y) {
    std::vector<PixelAt> pixels;
    for (int x = x_from; x <= x_to; ++x) pixels.push_back({x, y});
    return pixels;
}

std::vector<PixelAt> Column(int x, int y_from, int y_to) {
    std::vector<PixelAt> pixels;
    for (int y = y_from; y <= y_to; ++y) pixels.push_back({x, y});
    return pixels;
}

std::vector<PixelAt> Diagonal(int from, int to) {
    std::vector<PixelAt> pixels;
    for (int k = from; k <= to; ++k) pixels.push_back({k, k});
    return pixels;
}

// Midpoint circles traced by hand: radius 20 from a = 20, b = 0, d = -19 to a = b = 14; radius 4,
// whose d reaches exactly 0 after (4, 1) and so steps a down there.
constexpr PixelAt Radius20Octant[] = {{20, 0}, {20, 1}, {20, 2},  {20, 3},  {20, 4},  {19, 5},  {19, 6}, {19, 7},
                                      {18, 8}, {18, 9}, {17, 10}, {17, 11}, {16, 12}, {15, 13}, {14, 14}};
constexpr PixelAt Radius4Octant[] = {{4, 0}, {4, 1}, {3, 2}, {3, 3}};

// A whole circle around (cx, cy) from one octant's (a, b) by the eight symmetries, cut to a
// screen of the given width.
template <std::size_t N>
std::vector<PixelAt> WholeCircle(const PixelAt (&octant)[N], int cx, int cy, int width) {
    PixelSet pixels;
    for (const auto& [a, b] : octant) {
        for (const PixelAt& offset : {PixelAt{a, b}, PixelAt{b, a}}) {
            for (int sx : {-1, 1}) {
                for (int sy : {-1, 1}) {
                    const int x = cx + sx * offset.first;
                    const int y = cy + sy * offset.second;
                    if (x >= 0 && x < width && y >= 0 && y < 200) pixels.insert({x, y});
                }
            }
        }
    }
    return {pixels.begin(), pixels.end()};
}

std::vector<PixelAt> Circle20(int cx, int cy, int width) { return WholeCircle(Radius20Octant, cx, cy, width); }

// Radius 20 around (160, 100) from 0 to pi/6: c = 14, positions 0 to 10 of octant 0.
const std::vector<PixelAt> ArcToPiOver6 = {{180, 100}, {180, 99}, {180, 98}, {180, 97}, {180, 96}, {179, 95},
                                           {179, 94},  {179, 93}, {178, 92}, {178, 91}, {177, 90}};

// The same from 11 pi / 6: positions 102 to 112 of octant 7 join positions 0 to 10 through angle 0.
std::vector<PixelAt> ArcThroughZero() {
    std::vector<PixelAt> pixels = ArcToPiOver6;
    const PixelAt below[] = {{180, 101}, {180, 102}, {180, 103}, {180, 104}, {179, 105},
                             {179, 106}, {179, 107}, {178, 108}, {178, 109}, {177, 110}};
    pixels.insert(pixels.end(), std::begin(below), std::end(below));
    return pixels;
}

// Mode 2, radius 40, aspect 0.5 around (320, 100) from 0 to pi/2: octants 0 and 1 of the midpoint
// circle of radius 40 with s(v) = floor((v + 1) / 2) on the vertical offsets (c = 28, P_e = 56).
const std::vector<PixelAt> QuarterEllipse = {
    {320, 80}, {321, 80}, {322, 80}, {323, 80}, {324, 80}, {325, 80}, {326, 80}, {327, 80}, {328, 80}, {329, 80},
    {330, 80}, {331, 81}, {332, 81}, {333, 81}, {334, 81}, {335, 81}, {336, 81}, {337, 82}, {338, 82}, {339, 82},
    {340, 82}, {341, 83}, {342, 83}, {343, 83}, {344, 84}, {345, 84}, {346, 85}, {347, 85}, {348, 85}, {349, 86},
    {350, 86}, {350, 87}, {351, 87}, {352, 88}, {353, 88}, {353, 89}, {354, 89}, {355, 90}, {356, 91}, {357, 92},
    {357, 93}, {358, 93}, {358, 94}, {359, 95}, {359, 96}, {360, 97}, {360, 98}, {360, 99}, {360, 100}};

// With aspect 2 the horizontal offsets are the halved ones: the quarter ellipse mirrored in the
// diagonal through the centre.
std::vector<PixelAt> TallQuarterEllipse() {
    std::vector<PixelAt> pixels;
    for (const auto& [x, y] : QuarterEllipse) pixels.push_back({320 + (100 - y), 100 - (x - 320)});
    return pixels;
}

using Drawing = std::function<void(DisplaySurface&)>;

Drawing Line(float x1, float y1, float x2, float y2) {
    return [=](DisplaySurface& surface) { DrawLine(surface, x1, y1, x2, y2, 3); };
}

Drawing Arc(float cx, float cy, float radius, float start, float end, float aspect = 1.0f) {
    return [=](DisplaySurface& surface) { DrawArc(surface, cx, cy, radius, 3, start, end, aspect); };
}

struct PixelCase {
    const char* name;
    int mode;
    Drawing draw;
    std::vector<PixelAt> expected;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

const PixelCase PixelCases[] = {
    // The quarter-step choice of pixels.
    {"FlatLineFromOrigin",
     1,
     Line(0, 0, 8, 2),
     {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}},
    {"FlatLineReversed", 1, Line(8, 2, 0, 0), {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}},
    {"FlatLineRising", 1, Line(0, 8, 8, 6), {{0, 8}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 6}, {6, 6}, {7, 6}, {8, 6}}},
    {"SteepLine", 1, Line(0, 0, 2, 8), {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}}},
    {"Diagonal", 1, Line(0, 0, 4, 4), Diagonal(0, 4)},
    {"SinglePoint", 1, Line(5, 7, 5, 7), {{5, 7}}},
    {"VerticalUpwards", 2, Line(3, 5, 3, 1), Column(3, 1, 5)},
    // Rounding halves to even.
    {"HalvesRoundToEven", 1, Line(10.5f, 20.5f, 12.5f, 20.5f), Row(10, 12, 20)},
    {"HalfUpToEven", 1, Line(100.5f, 101.5f, 100.5f, 101.5f), {{100, 102}}},
    {"MinusHalfToZero", 1, Line(-0.5f, 3, -0.5f, 3), {{0, 3}}},
    // Clipping: the crossing offset rounds halves away from zero, at every edge in both modes.
    {"LeftEdgeHalfUp", 1, Line(-1, 0, 1, 1), {{0, 1}, {1, 1}}},
    {"LeftEdgeHalfDown", 2, Line(-1, 2, 1, 1), {{0, 1}, {1, 1}}},
    {"LeftEdgeFromMinus100", 1, Line(-100, 50, 4, 102), {{0, 100}, {1, 101}, {2, 101}, {3, 102}, {4, 102}}},
    {"LeftEdgeFlatMode2", 2, Line(-100, 50, 5, 50), Row(0, 5, 50)},
    {"RightEdgeMode1", 1, Line(400, 60, 316, 18), {{316, 18}, {317, 19}, {318, 19}, {319, 19}}},
    {"RightEdgeFrom700Mode1", 1, Line(700, 100, 310, 100), Row(310, 319, 100)},
    {"RightEdgeFrom700Mode2", 2, Line(700, 130, 636, 98), {{636, 98}, {637, 99}, {638, 99}, {639, 99}}},
    {"Mode1EndsAt319", 1, Line(318, 5, 322, 5), Row(318, 319, 5)},
    {"Mode2GoesOnPast319", 2, Line(318, 5, 322, 5), Row(318, 322, 5)},
    {"TopEdgeMode1", 1, Line(10, -3, 11, 3), Column(11, 0, 3)},
    {"TopEdgeMode2", 2, Line(600, -50, 600, 2), Column(600, 0, 2)},
    {"BottomEdgeMode1", 1, Line(50, 300, 50, 195), Column(50, 195, 199)},
    {"BottomEdgeMode2", 2, Line(100, 203, 96, 197), {{96, 197}, {97, 198}, {97, 199}}},
    {"BothEndsOffScreen", 1, Line(-2, -2, 202, 202), Diagonal(0, 199)},
    {"AcrossTheWholeScreen", 2, Line(-100, 100, 700, 100), Row(0, 639, 100)},
    {"BothBeyondLeft", 1, Line(-5, 10, -1, 100), {}},
    {"BothBeyondRightMode1", 1, Line(320, 0, 400, 199), {}},
    {"BothBeyondRightMode2", 2, Line(700, 0, 650, 199), {}},
    {"BothBeyondTop", 1, Line(10, -1, 300, -20), {}},
    {"BothBeyondBottom", 2, Line(0, 200, 639, 250), {}},
    {"MissesTheCorner", 1, Line(-10, 5, 5, -10), {}},
    // With both ends off the screen the first end moves first, onto a left or right edge before
    // a top or bottom one.
    {"FirstEndMovesFirst", 1, Line(3, -1, -1, 1), {{0, 0}, {1, 0}}},
    {"LeftEdgeBeforeTop", 1, Line(-1, -1, 0, 1), {{0, 1}}},
    // Beyond the 16-bit range: cut to the range first, then drawn as usual.
    {"FullRangeDiagonal", 2, Line(-32768, -32768, 32767, 32767), Diagonal(0, 199)},
    {"HalfBeyondTheRange", 1, Line(32767.5f, 10, 300, 10), Row(300, 319, 10)},
    {"FarEndAt1e30", 1, Line(-1e30f, 100, 100, 100), Row(0, 100, 100)},
    {"BothEndsAt1e30", 2, Line(1e30f, 50, -1e30f, 50), Row(0, 639, 50)},
    {"FarDiagonal", 1, Line(-1e9f, -1e9f, 10, 10), Diagonal(0, 10)},
    {"LargestFloats", 1, Line(-Largest, -Largest, Largest, Largest), Diagonal(0, 199)},
    {"FarAwayAndParallel", 1, Line(-1e30f, 1e30f, 1e30f, 1e30f), {}},
    {"NaNLine", 1, Line(NotANumber, 0, 10, 10), {}},
    {"NaNEndLine", 2, Line(0, 0, 10, NotANumber), {}},
    {"InfiniteLine", 1, Line(-Infinity, 50, 10, 50), {}},
    {"InfiniteEndLine", 2, Line(0, 0, 10, Infinity), {}},

    // Arcs.
    {"ArcToPiOver6", 1, Arc(160, 100, 20, 0, PiOver6), ArcToPiOver6},
    {"ArcRoundsCentreAndRadius", 1, Arc(160.5f, 100.5f, 20.5f, 0, PiOver6), ArcToPiOver6},
    {"ArcThroughAngleZero", 1, Arc(160, 100, 20, ElevenPiOver6, PiOver6), ArcThroughZero()},
    {"QuarterEllipseMode2", 2, Arc(320, 100, 40, 0, PiOver2, 0.5f), QuarterEllipse},
    {"AspectAboveOne", 2, Arc(320, 100, 40, 0, PiOver2, 2.0f), TallQuarterEllipse()},
    {"FullCircle", 1, Arc(160, 100, 20, 0, TwoPi), Circle20(160, 100, 320)},
    {"FullCircleRadius4", 2, Arc(10, 10, 4, 0, TwoPi), WholeCircle(Radius4Octant, 10, 10, 640)},
    {"CircleAtLeftEdge", 1, Arc(0, 100, 20, 0, TwoPi), Circle20(0, 100, 320)},
    {"CircleAtBottomRight", 1, Arc(315, 195, 20, 0, TwoPi), Circle20(315, 195, 320)},
    {"CircleAtTopRightMode2", 2, Arc(630, 5, 20, 0, TwoPi), Circle20(630, 5, 640)},
    {"CircleAroundOffScreenCentre", 1, Arc(-15, -15, 20, 0, TwoPi), Circle20(-15, -15, 320)},
    {"CircleWhollyOffScreen", 1, Arc(-21, 100, 20, 0, TwoPi), {}},
    {"RadiusZero", 1, Arc(50, 60, 0, 0, PiOver6), {{50, 60}}},
    // Angles outside 0 to 2 pi are reduced modulo 2 pi.
    {"NegativeStartAngle", 1, Arc(160, 100, 20, -PiOver6, PiOver6), ArcThroughZero()},
    {"EndAngleBeyondTwoPi", 1, Arc(160, 100, 20, 0, TwoPi + PiOver6), ArcToPiOver6},
    {"FourPiEndIsAngleZero", 1, Arc(160, 100, 20, 0, 2 * TwoPi), {{180, 100}}},
    // Arguments that draw nothing.
    {"NegativeRadius", 1, Arc(160, 100, -5, 0, TwoPi), {}},
    {"RadiusBeyond32767", 1, Arc(160, 100, 40000, 0, TwoPi), {}},
    {"CentreBeyondTwoTo24", 1, Arc(3e7f, 100, 30000, 0, TwoPi), {}},
    {"CentreAt1e30", 2, Arc(-1e30f, 100, 20, 0, TwoPi), {}},
    {"AspectZero", 1, Arc(160, 100, 20, 0, TwoPi, 0.0f), {}},
    {"NegativeAspect", 1, Arc(160, 100, 20, 0, TwoPi, -1.0f), {}},
    {"NaNAspect", 1, Arc(160, 100, 20, 0, TwoPi, NotANumber), {}},
    {"InfiniteAspect", 1, Arc(160, 100, 20, 0, TwoPi, Infinity), {}},
    {"NaNRadius", 2, Arc(160, 100, NotANumber, 0, TwoPi), {}},
    {"InfiniteRadius", 1, Arc(160, 100, Infinity, 0, TwoPi), {}},
    {"NaNCentre", 1, Arc(NotANumber, 100, 20, 0, TwoPi), {}},
    {"InfiniteCentre", 1, Arc(160, -Infinity, 20, 0, TwoPi), {}},
    {"NaNStart", 1, Arc(160, 100, 20, NotANumber, TwoPi), {}},
    {"InfiniteEnd", 2, Arc(160, 100, 20, 0, Infinity), {}},
};

class DrawnPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(DrawnPixels, AreExactlyTheExpectedOnes) {
    const PixelCase& c = GetParam();
    DisplaySurface surface;
    surface.SetDisplayMode(c.mode);
    c.draw(surface);
    EXPECT_EQ(LitPixels(surface), PixelSet(c.expected.begin(), c.expected.end()));
}

INSTANTIATE_TEST_SUITE_P(LinesAndArcs, DrawnPixels, ::testing::ValuesIn(PixelCases),
                         [](const ::testing::TestParamInfo<PixelCase>& case_info) { return case_info.param.name; });

// ---- Colours ----

struct ColourCase {
    int mode;
    int colour;
    std::uint8_t shown;
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << "mode " << c.mode << ", colour " << c.colour; }

class ColourMapping : public ::testing::TestWithParam<ColourCase> {};

// The pixel is painted beforehand, so that colour 0 shows as erasing it.
TEST_P(ColourMapping, LinesAndArcsShowTheModesColour) {
    const ColourCase& c = GetParam();
    DisplaySurface surface;
    surface.SetDisplayMode(c.mode);
    surface.SetPixel(10, 10, 2);
    DrawLine(surface, 10, 10, 10, 10, c.colour);
    EXPECT_EQ(surface.Pixel(10, 10), c.shown);
    surface.SetPixel(60, 50, 2);
    DrawArc(surface, 50, 50, 10, c.colour, 0, PiOver6, 1.0f);
    EXPECT_EQ(surface.Pixel(60, 50), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Drawing, ColourMapping,
                         ::testing::Values(ColourCase{1, 0, 0}, ColourCase{1, 1, 1}, ColourCase{1, 2, 2},
                                           ColourCase{1, 3, 3}, ColourCase{1, 4, 3}, ColourCase{1, 255, 3},
                                           ColourCase{2, 0, 0}, ColourCase{2, 1, 1}, ColourCase{2, 3, 1},
                                           ColourCase{2, 255, 1},
                                           // Outside 0 to 255 the value is taken modulo 256.
                                           ColourCase{1, 256, 0}, ColourCase{1, 257, 1}, ColourCase{1, 260, 3},
                                           ColourCase{1, -1, 3}, ColourCase{1, -254, 2}, ColourCase{2, 512, 0},
                                           ColourCase{2, -1, 1}, ColourCase{2, -256, 0}),
                         test::PrintedName{});

// ---- Erasing and the order of the ends ----

// A layout's worth of sections, drawn once in the laying colour and once in colour 0.
void DrawScene(DisplaySurface& surface, int colour) {
    DrawLine(surface, 12.5f, 40.25f, 250.75f, 133.5f, colour);
    DrawLine(surface, -100, 20, 150.5f, 199.5f, colour);
    DrawLine(surface, 639.4f, -3, 300, 210, colour);
    DrawLine(surface, 20, 20, 20, 180, colour);
    DrawArc(surface, 160, 100, 60, colour, 0.3f, 2.9f, 1.0f / static_cast<float>(surface.Mode()));
    DrawArc(surface, 310, 10, 45.5f, colour, 5.5f, 1.2f, 1.0f / static_cast<float>(surface.Mode()));
    DrawArc(surface, 40, 180, 80, colour, 0, TwoPi, 1.0f / static_cast<float>(surface.Mode()));
}

class EachGraphicsMode : public ::testing::TestWithParam<int> {};

TEST_P(EachGraphicsMode, RedrawingInColourZeroRestoresBlack) {
    DisplaySurface surface;
    surface.SetDisplayMode(GetParam());
    DrawScene(surface, 3);
    const PixelSet drawn = LitPixels(surface);
    ASSERT_GT(drawn.size(), 500u);
    for (const auto& [x, y] : drawn) ASSERT_EQ(surface.Pixel(x, y), GetParam() == 1 ? 3 : 1);
    DrawScene(surface, 0);
    EXPECT_TRUE(LitPixels(surface).empty());
}

// With at most one end off the screen, swapping the ends sets the same pixels.
TEST_P(EachGraphicsMode, OrderOfTheEndsDoesNotChangeThePixels) {
    const std::pair<float, float> ends[] = {{0, 0},    {8, 2},     {5.5f, 3.5f}, {100.5f, 50.5f}, {319, 199},
                                            {17, 150}, {160, 100}, {639, 0},     {333.3f, 7.7f},  {-100, 50},
                                            {700, 10}, {40, -30},  {200, 260},   {-7, -9},        {1e6f, 3}};
    const auto on_screen = [](const std::pair<float, float>& p) {
        return p.first >= 0 && p.first <= 319 && p.second >= 0 && p.second <= 199;
    };
    for (const auto& a : ends) {
        for (const auto& b : ends) {
            if (!on_screen(a) && !on_screen(b)) continue;
            DisplaySurface forward;
            DisplaySurface backward;
            forward.SetDisplayMode(GetParam());
            backward.SetDisplayMode(GetParam());
            DrawLine(forward, a.first, a.second, b.first, b.second, 3);
            DrawLine(backward, b.first, b.second, a.first, a.second, 3);
            EXPECT_EQ(LitPixels(forward), LitPixels(backward))
                << "(" << a.first << ", " << a.second << ") to (" << b.first << ", " << b.second << ")";
        }
    }
}

// Lines along each canvas edge, their ends just inside and just beyond the half-pixel where
// rounding (halves to even) takes them off the canvas: a line is drawn exactly when its pixels
// are on it.
TEST_P(EachGraphicsMode, LinesAtTheEdgesAreDrawnExactlyWhenTheyRoundOntoTheCanvas) {
    const float right = GetParam() == 1 ? 319.0f : 639.0f;
    const auto on_canvas = [right](float value, float edge) {
        const double pixel = std::nearbyint(static_cast<double>(value));
        return edge == 0.0f ? pixel >= 0 : pixel <= static_cast<double>(edge);
    };
    for (const float edge : {0.0f, right, 199.0f}) {
        const float half = edge == 0.0f ? -0.5f : edge + 0.5f;
        for (const float value : {std::nextafter(half, -Largest), half, std::nextafter(half, Largest),
                                  edge == 0.0f ? -7.0f : edge + 7.0f, edge == 0.0f ? -32767.0f : 32767.0f}) {
            const bool vertical_edge = edge != 199.0f;
            DisplaySurface surface;
            surface.SetDisplayMode(GetParam());
            if (vertical_edge) {
                DrawLine(surface, value, 20, value, 90, 3);
            } else {
                DrawLine(surface, 20, value, 90, value, 3);
            }
            const bool drawn = !LitPixels(surface).empty();
            EXPECT_EQ(drawn, on_canvas(value, edge)) << "edge " << edge << " at " << value;
        }
        // One end beyond the edge, the other on the canvas: always drawn.
        DisplaySurface surface;
        surface.SetDisplayMode(GetParam());
        DrawLine(surface, edge == 0.0f ? -5.0f : 10.0f, 10, edge == 199.0f ? 10.0f : 12.0f, 10, 3);
        EXPECT_FALSE(LitPixels(surface).empty()) << "edge " << edge;
    }
}

INSTANTIATE_TEST_SUITE_P(Drawing, EachGraphicsMode, ::testing::Values(1, 2), test::ModeName{});

// ---- What the drawing leaves alone, and what it reports ----

TEST(Drawing, CountsThePixelsSetAsWork) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    std::vector<std::uint64_t> work;
    std::uint64_t before = surface.WorkUnits();
    const auto note = [&] {
        work.push_back(surface.WorkUnits() - before);
        before = surface.WorkUnits();
    };
    DrawLine(surface, 0, 0, 8, 2, 3);
    note();
    DrawArc(surface, 160, 100, 20, 3, 0, PiOver6, 1.0f);
    note();
    // Through angle 0 the point (180, 100) belongs to octants 0 and 7 and is set twice.
    DrawArc(surface, 160, 100, 20, 3, ElevenPiOver6, PiOver6, 1.0f);
    note();
    DrawLine(surface, -5, 10, -1, 100, 3);
    note();
    EXPECT_EQ(work, (std::vector<std::uint64_t>{9, 11, 22, 0}));
}

TEST(Drawing, LeavesTheTextGridCursorAndColourAlone) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    surface.LocateCursor(5, 7);
    surface.PrintText("FS=");
    const int colour = surface.TextColor();
    DrawLine(surface, 0, 36, 319, 36, 1);
    DrawArc(surface, 40, 40, 30, 2, 0, TwoPi, 1.0f);
    EXPECT_EQ(surface.CursorRow(), 5);
    EXPECT_EQ(surface.CursorColumn(), 10);
    EXPECT_EQ(surface.TextColor(), colour);
    EXPECT_EQ(surface.CharAt(5, 7), 'F');
    EXPECT_EQ(surface.CharAt(5, 9), '=');
}

TEST(Drawing, DoesNothingWithoutACanvas) {
    DisplaySurface surface;
    const std::uint64_t before = surface.WorkUnits();
    DrawLine(surface, 0, 0, 100, 100, 3);
    DrawArc(surface, 40, 40, 30, 3, 0, TwoPi, 1.0f);
    EXPECT_TRUE(LitPixels(surface).empty());
    EXPECT_EQ(surface.WorkUnits(), before);
}

// An angle far outside one turn still lands on the circle.
TEST(Drawing, HugeAnglesStayOnTheCircle) {
    const PixelSet circle = [] {
        const auto pixels = Circle20(160, 100, 320);
        return PixelSet(pixels.begin(), pixels.end());
    }();
    for (const float start : {1e30f, -1e30f, 1000.0f * Pi, -Largest}) {
        DisplaySurface surface;
        surface.SetDisplayMode(1);
        DrawArc(surface, 160, 100, 20, 3, start, PiOver2, 1.0f);
        const PixelSet lit = LitPixels(surface);
        EXPECT_FALSE(lit.empty()) << start;
        EXPECT_TRUE(std::includes(circle.begin(), circle.end(), lit.begin(), lit.end())) << start;
    }
}

// Arc positions kept between arcs must draw exactly what positions worked out afresh draw: runs of
// sections sharing ends, through angle 0, radii changing under the same angles, angles out of range.
TEST(ArcPositionsTest, KeptPositionsDrawTheSamePixels) {
    DisplaySurface fresh;
    DisplaySurface kept;
    fresh.SetDisplayMode(2);
    kept.SetDisplayMode(2);
    ArcPositions recent;
    const float step = 0.5235988f;
    float angle = -7.0f;
    for (int i = 0; i < 400; ++i) {
        const float radius = static_cast<float>(20 + (i % 7) * 13);
        const float start = angle;
        const float end = i % 5 == 0 ? angle - 3 * step : angle + step;  // some through angle 0
        const int colour = i % 3 == 0 ? 0 : 1;
        DrawArc(fresh, 320, 100, radius, colour, start, end, 0.5f);
        DrawArc(kept, 320, 100, radius, colour, start, end, 0.5f, &recent);
        angle = end;
    }
    for (int y = 0; y < DisplaySurface::CanvasHeight; ++y)
        for (int x = 0; x < fresh.CanvasWidth(); ++x) ASSERT_EQ(kept.Pixel(x, y), fresh.Pixel(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace traxplot
