// The plan recorded from whole runs: circles of every gauge in both modes close and measure their
// diameter, the manual's oval closes, a short circle leaves the chord of one section as its gap,
// a new layout forgets the old one while the panel's counters carry over, removals leave out what
// they retrace, and recording changes nothing of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "plan/plan.hpp"
#include "support/program_run.hpp"

namespace traxplot {
namespace {

constexpr double Close = 1e-3;  // inches

struct Recorded {
    explicit Recorded(std::string_view keys) : run(keys) { run.layout = &recorder; }
    Recorded& Go() {
        run.Go();
        return *this;
    }
    Plan Now() const { return recorder.CurrentPlan(); }
    test::ProgramRun run;
    PlanRecorder recorder;
};

Plan PlanAfter(std::string_view keys) { return Recorded(keys).Go().Now(); }

double Distance(PlanPoint a, PlanPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool IsCurve(const PlanSection& s) { return s.kind == SectionKind::FullCurve || s.kind == SectionKind::HalfCurve; }

// Every section starts where the one before it ended, has its kind's length (straights) or its
// radius and turn (curves), and a curve's ends lie on its circle the turn apart.
void ExpectConnectedSections(const Plan& plan) {
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        const PlanSection& s = plan.sections[i];
        SCOPED_TRACE("section " + std::to_string(i));
        if (i > 0) {
            EXPECT_LT(Distance(plan.sections[i - 1].to, s.from), Close);
        }
        if (IsCurve(s)) {
            const double angle = SectionAngleDeg(plan, s.kind);
            EXPECT_NEAR(s.radius, plan.radius_in, 1e-9);
            // The turn between the two radii as the program stored them.
            EXPECT_NEAR(std::fabs(s.turn_deg), angle, 1e-4);
            EXPECT_NEAR(Distance(s.center, s.from), plan.radius_in, Close);
            EXPECT_NEAR(Distance(s.center, s.to), plan.radius_in, Close);
            EXPECT_NEAR(Distance(s.from, s.to), 2 * plan.radius_in * std::sin(angle / 2 * std::numbers::pi / 180),
                        Close);
            // The turn's sign says which way round: counter-clockwise as seen, with y downward.
            const double cross =
                (s.from.x - s.center.x) * (s.to.y - s.center.y) - (s.from.y - s.center.y) * (s.to.x - s.center.x);
            EXPECT_EQ(cross<0, s.turn_deg> 0);
        } else {
            EXPECT_NEAR(Distance(s.from, s.to), SectionLengthIn(plan, s.kind), Close);
        }
    }
}

struct GaugeCase {
    const char* name;
    int number;
    double straight_in;
    double angle_deg;
    double radius_in;
};

constexpr GaugeCase Gauges[] = {
    {"S", 1, 10, 30, 20},      {"O27", 2, 9, 45, 13.5}, {"O", 3, 10, 45, 15}, {"O72", 4, 10, 22.5, 36},
    {"Super O", 5, 9, 30, 18}, {"HO", 6, 9, 30, 18},    {"N", 7, 6, 30, 12},
};

std::string CircleKeys(int mode, int gauge, int curves, const char* direction) {
    return std::to_string(mode) + "\n" + std::to_string(gauge) + "\n1\n1\n0\n" + direction + "\n3\n" +
           std::to_string(curves) + "\n";
}

TEST(PlanCircle, EveryGaugeInBothModesClosesAndMeasuresItsDiameter) {
    for (const GaugeCase& gauge : Gauges) {
        for (int mode : {1, 2}) {
            for (const char* direction : {"cw", "ccw"}) {
                SCOPED_TRACE(std::string(gauge.name) + " mode " + std::to_string(mode) + " " + direction);
                const int curves = static_cast<int>(std::lround(360 / gauge.angle_deg));
                const Plan plan = PlanAfter(CircleKeys(mode, gauge.number, curves, direction));
                EXPECT_EQ(plan.gauge, gauge.name);
                EXPECT_EQ(plan.straight_in, gauge.straight_in);
                EXPECT_EQ(plan.section_deg, gauge.angle_deg);
                EXPECT_EQ(plan.radius_in, gauge.radius_in);
                ASSERT_EQ(plan.sections.size(), static_cast<std::size_t>(curves));
                ExpectConnectedSections(plan);
                for (const PlanSection& s : plan.sections) {
                    EXPECT_EQ(s.kind, SectionKind::FullCurve);
                    EXPECT_EQ(s.turn_deg > 0, std::string(direction) == "ccw");
                }
                EXPECT_EQ(plan.parts[static_cast<std::size_t>(SectionKind::FullCurve)], curves);
                EXPECT_EQ(plan.parts[static_cast<std::size_t>(SectionKind::FullStraight)], 0);
                ASSERT_TRUE(plan.closure);
                EXPECT_TRUE(plan.closed);
                EXPECT_TRUE(plan.joints.open_ends.empty());
                EXPECT_TRUE(plan.joints.turnouts.empty());
                EXPECT_TRUE(plan.joints.crossings.empty());
                EXPECT_LT(plan.closure->gap_in, 1e-3);
                EXPECT_LT(plan.closure->angle_deg, 1e-3);
                EXPECT_EQ(ClosureText(plan), "closed");
                EXPECT_NEAR(plan.extent.width, 2 * gauge.radius_in, Close);
                EXPECT_NEAR(plan.extent.height, 2 * gauge.radius_in, Close);
                // Placed at X = Y = 1: the circle's square starts 1.25 straights from the corner,
                // in inches whatever the mode (the screen's mode factor is undone).
                EXPECT_NEAR(plan.extent.left, 1.25 * gauge.straight_in, Close);
                EXPECT_NEAR(plan.extent.top, 1.25 * gauge.straight_in, Close);
            }
        }
    }
}

TEST(PlanCircle, OneSectionShortLeavesTheChordOfASectionAsTheGap) {
    for (const GaugeCase& gauge : Gauges) {
        SCOPED_TRACE(gauge.name);
        const int curves = static_cast<int>(std::lround(360 / gauge.angle_deg));
        const Plan plan = PlanAfter(CircleKeys(1, gauge.number, curves - 1, "cw"));
        ASSERT_TRUE(plan.closure);
        EXPECT_FALSE(plan.closed);
        EXPECT_EQ(plan.joints.open_ends.size(), 2U);
        EXPECT_NEAR(plan.closure->gap_in, 2 * gauge.radius_in * std::sin(gauge.angle_deg / 2 * std::numbers::pi / 180),
                    Close);
        EXPECT_NEAR(plan.closure->angle_deg, gauge.angle_deg, 1e-3);
    }
}

TEST(PlanCircle, ClosureTextCountsTheOpenEnds) {
    struct Case {
        const char* keys;
        const char* text;
    };
    for (const Case& c :
         {Case{"1\n1\n0\n0\n0\ncw\n3\n2\n", "2 open ends"}, Case{"1\n1\n0\n0\n0\ncw\n3\n12\n", "closed"},
          Case{"1\n1\n0\n0\n0\ncw\n", "no track yet"}, Case{"1\n1\n0\n0\n", "no track yet"},
          Case{"1\n1\n0\n0\n0\ncw\n1\n3\n-1\n3\n", "no track yet"}, Case{"", ""}}) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(ClosureText(PlanAfter(c.keys)), c.text);
    }
    Recorded recorded("1\n1\n0\n0\n0\ncw\n3\n2\n");
    recorded.Go();
    EXPECT_EQ(recorded.recorder.Summary(), "2 parts, 10 in x 1 ft 5.3 in, 2 open ends");
}

// The oval of the manual's example: the track end at the top of the first circle, running right.
constexpr const char* OvalKeys = "1\n1\n0.5\n0.5\n90\ncw\n1\n3\n3\n6\n1\n3\n3\n6\n";

TEST(PlanOval, ClosesWithSixStraightsAndTwelveCurves) {
    const Plan plan = PlanAfter(OvalKeys);
    ASSERT_EQ(plan.sections.size(), 18U);
    ExpectConnectedSections(plan);
    EXPECT_EQ(plan.parts, (std::array<std::int64_t, SectionKinds>{6, 0, 12, 0}));
    ASSERT_TRUE(plan.start && plan.end && plan.closure);
    EXPECT_NEAR(plan.start->point.x, 27.5, Close);
    EXPECT_NEAR(plan.start->point.y, 7.5, Close);
    EXPECT_NEAR(plan.start->heading_deg, 0, Close) << "running to the right";
    EXPECT_TRUE(plan.closed);
    EXPECT_NEAR(plan.extent.left, 7.5, Close);
    EXPECT_NEAR(plan.extent.top, 7.5, Close);
    EXPECT_NEAR(plan.extent.width, 70, Close);
    EXPECT_NEAR(plan.extent.height, 40, Close);
}

TEST(PlanEnds, HeadingIsTheDirectionOfTravel) {
    struct Case {
        const char* keys;
        double heading;
    };
    for (const Case& c : {Case{"1\n1\n0\n0\n0\ncw\n", 270}, Case{"1\n1\n0\n0\n0\nccw\n", 90},
                          Case{"1\n1\n0\n0\n90\ncw\n", 0}, Case{"1\n1\n0\n0\n90\nccw\n", 180},
                          Case{"1\n1\n0\n0\n0\ncw\n4\n", 255}, Case{"1\n1\n0\n0\n0\ncw\n5\n", 270}}) {
        SCOPED_TRACE(c.keys);
        const Plan plan = PlanAfter(c.keys);
        ASSERT_TRUE(plan.end);
        EXPECT_NEAR(plan.end->heading_deg, c.heading, 1e-3);
    }
}

TEST(PlanLayouts, AQuitStartsTheListAfreshWhileThePanelCountersCarryOver) {
    Recorded recorded("1\n1\n0\n0\n0\ncw\n1\n3\n3\n2\n0\ny\n2\n3\n1\n1\n90\nccw\n3\n4\n2\n");
    recorded.Go();
    const Plan plan = recorded.Now();
    EXPECT_EQ(plan.gauge, "O");
    EXPECT_EQ(plan.parts, (std::array<std::int64_t, SectionKinds>{0, 1, 4, 0}));
    EXPECT_EQ(recorded.run.Plot().Counters.FS, 3);
    EXPECT_EQ(recorded.run.Plot().Counters.FC, 6);
    ExpectConnectedSections(plan);
}

TEST(PlanLayouts, EachDemoPlanIsAPlanOfItsOwnAndTheNextLayoutAfterItToo) {
    // The demo has no removals and zeroes the counters at each new plan, so at every item its
    // parts list is the panel's.
    Recorded recorded("9\n");
    test::ProgramRun& run = recorded.run;
    int mismatches = 0;
    std::size_t most_sections = 0;
    run.keyboard.on_poll = [&](int) {
        const Plan plan = recorded.recorder.CurrentPlan();
        const PieceCounters& c = run.Plot().Counters;
        const std::array<std::int64_t, SectionKinds> panel{std::lround(c.FS), std::lround(c.HS), std::lround(c.FC),
                                                           std::lround(c.HC)};
        if (plan.parts != panel) ++mismatches;
        most_sections = std::max(most_sections, plan.sections.size());
    };
    recorded.Go();  // the demo plays to its end; the setup then finds no key and the run ends
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(most_sections, 20U);
    EXPECT_GT(run.keyboard.polls, 300);

    // The layout after the demo counts only its own sections; the panel carries the demo's on.
    Recorded after("9\n");
    after.run.keyboard.press_at_poll = 100;
    after.run.keyboard.keys_at_poll = "x1\n1\n0\n0\n0\ncw\n1\n2\n";
    after.Go();
    const Plan plan = after.Now();
    EXPECT_EQ(plan.parts, (std::array<std::int64_t, SectionKinds>{2, 0, 0, 0}));
    EXPECT_GT(after.run.Plot().Counters.FS + after.run.Plot().Counters.FC, 2);
}

TEST(PlanRemovals, ARetracedSectionIsLeftOut) {
    struct Case {
        const char* name;
        const char* keys;  // after the setup and the position 0, 0, 0, cw
        std::array<std::int64_t, SectionKinds> parts;
        bool closed;
    };
    for (const Case& c : {
             Case{"straights", "1\n3\n-1\n1\n", {2, 0, 0, 0}, false},
             Case{"all straights", "1\n3\n-1\n3\n", {0, 0, 0, 0}, false},
             Case{"curves", "3\n5\n-3\n2\n", {0, 0, 3, 0}, false},
             Case{"half sections", "2\n4\n-4\n-2\n", {0, 0, 0, 0}, false},
             Case{"the newest of two on top of each other", "3\n24\n-3\n12\n", {0, 0, 12, 0}, true},
             Case{"back over the joint", "1\n1\n3\n1\n-3\n1\n-1\n1\n", {0, 0, 0, 0}, false},
             // These retrace nothing that was laid: the track stays, only the end moves.
             Case{"a straight where a curve was laid", "3\n1\n-1\n1\n", {0, 0, 1, 0}, false},
             Case{"a half where a full one was laid", "1\n1\n-2\n", {1, 0, 0, 0}, false},
             Case{"a curve on the other side", "3\n1\n5\n-3\n1\n", {0, 0, 1, 0}, false},
             Case{"nothing laid", "-1\n2\n", {0, 0, 0, 0}, false},
         }) {
        SCOPED_TRACE(c.name);
        const Plan plan = PlanAfter(std::string("1\n1\n0\n0\n0\ncw\n") + c.keys);
        EXPECT_EQ(plan.parts, c.parts);
        ASSERT_TRUE(plan.closure);
        EXPECT_EQ(plan.closed, c.closed);
        // The extent is the track that is left, not the track that was laid.
        SectionsExtent left;
        for (const PlanSection& s : plan.sections) left.Add(s);
        const PlanExtent extent = left.Of(plan.start);
        EXPECT_EQ(plan.extent.left, extent.left);
        EXPECT_EQ(plan.extent.top, extent.top);
        EXPECT_EQ(plan.extent.width, extent.width);
        EXPECT_EQ(plan.extent.height, extent.height);
    }
}

TEST(PlanRemovals, ASectionLaidEarlierIsFoundFromABranch) {
    // Remember the start, lay two straights down, come back to the start and lay two curves;
    // then place the end on the joint between the straights: one straight removed from there
    // retraces the first of them, laid three sections before.
    const Plan plan = PlanAfter("1\n1\n0\n0\n0\ncw\n7\n1\n2\n8\n0\ncw\n3\n2\n6\n0\n1\n0\ncw\n-1\n1\n");
    EXPECT_EQ(plan.parts, (std::array<std::int64_t, SectionKinds>{1, 0, 2, 0}));
    ASSERT_EQ(plan.sections.size(), 3U);
    EXPECT_EQ(plan.sections[0].kind, SectionKind::FullStraight);
    EXPECT_NEAR(plan.sections[0].from.y, 32.5, Close) << "the second straight stays, the first is gone";
}

TEST(PlanRecording, ChangesNothingOfTheProgram) {
    const std::string layout = std::string(OvalKeys) + "-3\n2\n-1\n1\n4\n-4\n5\n7\n8\n30\ncw\n3\n1\n-6\n1\n1\n0\ncw\n";
    for (const std::string& keys : {layout, std::string("9\n")}) {
        test::ProgramRun plain(keys);
        plain.Go();
        Recorded recorded(keys);
        recorded.Go();
        const DisplaySurface& a = plain.Surface();
        const DisplaySurface& b = recorded.run.Surface();
        ASSERT_EQ(a.Mode(), b.Mode());
        for (int y = 0; y < DisplaySurface::CanvasHeight; ++y) {
            for (int x = 0; x < DisplaySurface::MaxCanvasWidth; ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
        }
        for (int row = 1; row <= DisplaySurface::TextRows; ++row) EXPECT_EQ(plain.Row(row), recorded.run.Row(row));
        const PlotState& p = plain.Plot();
        const PlotState& q = recorded.run.Plot();
        EXPECT_EQ(std::memcmp(&p.CenterPoint, &q.CenterPoint, sizeof p.CenterPoint), 0);
        EXPECT_EQ(std::memcmp(&p.Counters, &q.Counters, sizeof p.Counters), 0);
        EXPECT_EQ(std::memcmp(&p.Heading, &q.Heading, sizeof p.Heading), 0);
        EXPECT_EQ(p.Direction, q.Direction);
        EXPECT_EQ(plain.keyboard.polls, recorded.run.keyboard.polls);
    }
}

TEST(PlanBadInput, EndsFarOffOrBeyondFloatsGiveNoSectionsButNoFailure) {
    // 1E38 straights to the right: the centre overflows to infinity, nothing can be drawn.
    const Plan infinite = PlanAfter("1\n1\n1E38\n0\n0\ncw\n1\n2\n3\n2\n");
    EXPECT_TRUE(infinite.sections.empty());
    EXPECT_FALSE(infinite.closure);
    // Far off but finite: kept, off-screen track is part of the plan.
    const Plan far = PlanAfter("1\n1\n1E6\n-1E6\n0\ncw\n1\n2\n");
    ASSERT_EQ(far.sections.size(), 2U);
    EXPECT_NEAR(far.extent.left, 1e7 + 2.5 + 40, 2);
    EXPECT_NEAR(far.extent.height, 20, 0.1);
}

}  // namespace
}  // namespace traxplot
