// The plan's picture on small images: the centre lines, the one-foot grid, the table and the marks
// where they belong, fitted and centred; and plans of far, huge or broken figures drawn in bounded
// time without a pixel out of place.
#include "app/plan_picture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace traxplot {
namespace {

PlanSection Straight(PlanPoint from, PlanPoint to) {
    PlanSection section;
    section.kind = SectionKind::FullStraight;
    section.from = from;
    section.to = to;
    return section;
}

Plan PlanOf(std::vector<PlanSection> sections, PlanExtent extent) {
    Plan plan;
    plan.started = true;
    plan.gauge = "HO";
    plan.sections = std::move(sections);
    plan.extent = extent;
    return plan;
}

// The pixel a point of the plan falls on.
std::pair<int, int> PixelOf(const PlanView& view, PlanPoint point) {
    return {static_cast<int>(std::round((point.x - view.left_in) * view.px_per_in)),
            static_cast<int>(std::round((point.y - view.top_in) * view.px_per_in))};
}

TEST(PlanPicture, AStraightIsFittedAndCentredOverTheGridWithItsOpenEnds) {
    Plan plan = PlanOf({Straight({0, 0}, {24, 0})}, {0, 0, 24, 0});
    plan.joints.open_ends = {{{0, 0}, 180}, {{24, 0}, 0}};
    const RgbImage image = PlanPicture(plan, 40, 20);
    ASSERT_EQ(image.Width(), 40);
    ASSERT_EQ(image.Height(), 20);
    // 24 in across 40 px less a margin of 6 px a side: 28 px, centred, on the middle row.
    EXPECT_EQ(image.At(20, 10), PlanTrackColour);
    EXPECT_EQ(image.At(10, 10), PlanTrackColour);
    EXPECT_EQ(image.At(30, 10), PlanTrackColour);
    EXPECT_EQ(image.At(20, 12), PlanGridColour) << "the foot line through the middle of the straight";
    EXPECT_EQ(image.At(10, 12), Black);
    EXPECT_EQ(image.At(0, 0), Black);
    // The open ends' marks, at both ends of the straight.
    EXPECT_EQ(image.At(6, 10), PlanOpenEndColour);
    EXPECT_EQ(image.At(34, 10), PlanOpenEndColour);
    EXPECT_EQ(image.At(6, 9), PlanOpenEndColour);
    EXPECT_EQ(image.At(8, 8), Black) << "the mark is small";
    EXPECT_EQ(image.At(3, 10), PlanGridColour) << "the foot line under the straight goes on past its ends";
}

TEST(PlanPicture, TheTableIsDrawnAroundTheLayoutAndFitsThePicture) {
    Plan plan = PlanOf({Straight({0, 0}, {10, 0})}, {0, 0, 10, 0});
    std::string problem;
    plan.table = ParseTable("24x48", problem);
    plan.fit = FitOn(*plan.table, 10, 0);
    ASSERT_TRUE(plan.fit);
    ASSERT_TRUE(plan.fit->rotated) << "the layout's 10 in run along the table's 48";
    const RgbImage image = PlanPicture(plan, 60, 40);
    const PlanView view = FitPlanView(plan, 60, 40);
    // The table, 48 x 24 in as turned, centred on the straight's middle.
    const auto [left, top] = PixelOf(view, {5 - 24, -12});
    const auto [right, bottom] = PixelOf(view, {5 + 24, 12});
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    ASSERT_LT(right, 60);
    ASSERT_LT(bottom, 40);
    EXPECT_EQ(image.At((left + right) / 2, top), PlanTableColour);
    EXPECT_EQ(image.At(left, (top + bottom) / 2 + 1), PlanTableColour);
    EXPECT_EQ(image.At(right, (top + bottom) / 2 + 1), PlanTableColour);
    const auto [track_x, track_y] = PixelOf(view, {5, 0});
    EXPECT_EQ(image.At(track_x, track_y), PlanTrackColour);
    // Nothing of the table inside it but the track and the grid.
    EXPECT_EQ(image.At(left + 2, top + 2), Black);
}

TEST(PlanPicture, CurvesTurnoutsAndCrossingsLieWhereThePlanHasThem) {
    PlanSection curve;
    curve.kind = SectionKind::FullCurve;
    curve.center = {0, 0};
    curve.radius = 20;
    curve.start_deg = 0;
    curve.turn_deg = 90;
    curve.from = {20, 0};
    curve.to = {0, -20};
    Plan plan = PlanOf({curve, Straight({0, -20}, {-20, -20})}, {-20, -20, 40, 20});
    plan.joints.turnouts = {{{0, -20}, 180, TurnoutHand::Left}};
    plan.joints.crossings = {{{-10, -20}, 90}};
    const RgbImage image = PlanPicture(plan, 81, 61);
    const PlanView view = FitPlanView(plan, 81, 61);
    const double half = 20 * std::sqrt(0.5);
    const auto [mid_x, mid_y] = PixelOf(view, {half, -half});
    EXPECT_EQ(image.At(mid_x, mid_y), PlanTrackColour) << "the middle of the quarter circle, above its centre";
    const auto [inside_x, inside_y] = PixelOf(view, {half / 2, -half / 2});
    EXPECT_NE(image.At(inside_x, inside_y), PlanTrackColour);
    // The turnout's diamond is drawn around its point, the crossing's cross through it.
    const auto [turnout_x, turnout_y] = PixelOf(view, {0, -20});
    EXPECT_EQ(image.At(turnout_x, turnout_y - 3), PlanTurnoutColour);
    const auto [crossing_x, crossing_y] = PixelOf(view, {-10, -20});
    EXPECT_EQ(image.At(crossing_x, crossing_y), PlanCrossingColour);
    EXPECT_EQ(image.At(crossing_x + 2, crossing_y + 2), PlanCrossingColour);
}

TEST(PlanPicture, FarHugeAndBrokenFiguresDrawInBoundedTime) {
    constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double Huge = 1e300;
    PlanSection wide_curve;
    wide_curve.kind = SectionKind::HalfCurve;
    wide_curve.center = {1e30, 0};
    wide_curve.radius = 1e30;
    wide_curve.turn_deg = 1e10;
    wide_curve.to = {1e30, 1e30};
    for (const Plan& plan : {
             PlanOf({Straight({1e30, 1e30}, {1e30 + 1e20, 1e30})}, {1e30, 1e30, 1e20, 0}),
             // Zoomed in far out: the grid's first line is rounded far off the picture.
             PlanOf({Straight({1e30, 5e29}, {1e30 + 24, 5e29})}, {1e30, 5e29, 24, 0}),
             PlanOf({Straight({-3e38, 3e38}, {-3e38 + 24, 3e38})}, {-3e38, 3e38, 24, 0}),
             PlanOf({Straight({-Huge, 0}, {Huge, 0}), wide_curve}, {-Huge, 0, Huge, 1e30}),
             PlanOf({Straight({Nan, 0}, {0, Nan})}, {Nan, Nan, Nan, Nan}),
             PlanOf({Straight({0, 0}, {0, 0})}, {0, 0, 0, 0}),
             Plan{},
         }) {
        const RgbImage image = PlanPicture(plan, 32, 24);
        EXPECT_EQ(image.Width(), 32);
        EXPECT_EQ(image.Height(), 24);
    }
    EXPECT_TRUE(PlanPicture(Plan{}, 0, 10).Empty());
    EXPECT_TRUE(PlanPicture(Plan{}, 10, -1).Empty());
}

}  // namespace
}  // namespace traxplot
