// The layouts a planner is used for, laid by their keys: the HO oval closes with no turnout, a
// passing siding needs two turnouts, a figure eight one crossing, three straights leave two open
// ends; the plan's ends are the program's own track ends for any heading, a plan past its cap says
// so, and the table's fit is found in the better orientation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "plan/plan.hpp"
#include "plan/plan_output.hpp"
#include "plan/plan_pdf.hpp"
#include "plan/plan_table.hpp"
#include "plot/geometry.hpp"
#include "support/program_run.hpp"

namespace traxplot {
namespace {

struct Recorded {
    explicit Recorded(std::string_view keys, const PlanOptions& options = {}) : run(keys) {
        recorder.SetOptions(options);
        run.layout = &recorder;
        run.Go();
    }
    test::ProgramRun run;
    PlanRecorder recorder;
};

// HO, mode 1: the oval of six straights a side, placed at (0.5, 0.5) running right.
constexpr const char* HoOval = "1\n6\n0.5\n0.5\n90\ncw\n1\n6\n3\n6\n1\n6\n3\n6\n";
// The same oval with a passing siding inside its lower straight: the centre remembered at the
// lower right, the oval finished, then back there and an S-bend in, two straights and an S-bend
// out, which lands on the far joint of the lower straight.
constexpr const char* HoOvalWithSiding =
    "1\n6\n0.5\n0.5\n90\ncw\n1\n6\n3\n6\n7\n1\n6\n3\n6\n8\n270\ncw\n3\n1\n5\n3\n1\n1\n2\n3\n1\n5\n3\n1\n";
constexpr const char* HoFigureEight = "1\n6\n2\n2\n90\ncw\n1\n2\n3\n9\n1\n4\n5\n3\n9\n1\n2\n";

TEST(PlanJoints, TheLayoutsAPlannerIsUsedFor) {
    struct Case {
        const char* name;
        const char* keys;
        bool closed;
        std::size_t open_ends;
        std::int64_t left_turnouts;
        std::int64_t right_turnouts;
        std::size_t crossings;
        const char* closure_text;
    };
    for (const Case& c : {
             Case{"the HO oval", HoOval, true, 0, 0, 0, 0, "closed"},
             Case{"a passing siding", HoOvalWithSiding, true, 0, 1, 1, 0, "closed"},
             Case{"a figure eight", HoFigureEight, true, 0, 0, 0, 1, "closed"},
             Case{"three straights", "1\n6\n0\n0\n0\ncw\n1\n3\n", false, 2, 0, 0, 0, "2 open ends"},
             Case{"one curve", "1\n6\n0\n0\n0\ncw\n3\n1\n", false, 2, 0, 0, 0, "2 open ends"},
             Case{"a spur from a remembered centre", "1\n6\n1\n1\n0\ncw\n7\n1\n3\n8\n0\ncw\n3\n2\n", false, 3, 0, 1, 0,
                  "3 open ends"},
             Case{"the empty layout", "1\n6\n0\n0\n0\ncw\n", false, 0, 0, 0, 0, "no track yet"},
         }) {
        SCOPED_TRACE(c.name);
        const Recorded recorded(c.keys);
        const Plan plan = recorded.recorder.CurrentPlan();
        EXPECT_EQ(plan.closed, c.closed);
        EXPECT_EQ(plan.joints.open_ends.size(), c.open_ends);
        EXPECT_EQ(plan.Turnouts(TurnoutHand::Left), c.left_turnouts);
        EXPECT_EQ(plan.Turnouts(TurnoutHand::Right), c.right_turnouts);
        EXPECT_EQ(plan.joints.crossings.size(), c.crossings);
        EXPECT_EQ(ClosureText(plan), c.closure_text);
    }
}

TEST(PlanJoints, TheSidingsTurnoutsStandAtTheEndsOfTheLowerStraight) {
    const Plan plan = Recorded(HoOvalWithSiding).recorder.CurrentPlan();
    ASSERT_EQ(plan.joints.turnouts.size(), 2U);
    // Placed at (0.5, 0.5): the circles' centres at x = 0.75 * 9 + 18 and that plus 54, y = 24.75.
    const PlanTurnout& right = plan.joints.turnouts[0];
    EXPECT_NEAR(right.point.x, 78.75, 1e-3);
    EXPECT_NEAR(right.point.y, 42.75, 1e-3);
    EXPECT_NEAR(right.heading_deg, 180, 1e-3) << "from the points the siding runs left, branching right";
    EXPECT_EQ(right.hand, TurnoutHand::Right);
    const PlanTurnout& left = plan.joints.turnouts[1];
    EXPECT_NEAR(left.point.x, 24.75, 1e-3);
    EXPECT_NEAR(left.heading_deg, 0, 1e-3);
    EXPECT_EQ(left.hand, TurnoutHand::Left);
}

TEST(PlanJoints, TheFigureEightCrossesAtRightAngles) {
    const Plan plan = Recorded(HoFigureEight).recorder.CurrentPlan();
    ASSERT_EQ(plan.joints.crossings.size(), 1U);
    EXPECT_NEAR(plan.joints.crossings[0].angle_deg, 90, 1e-3);
    const auto json = nlohmann::ordered_json::parse(PlanJson(plan));
    EXPECT_EQ(json["Parts"]["crossing"], 1);
    EXPECT_EQ(json["Crossings"][0]["Angle"], 90.0);
    EXPECT_EQ(json["Closure"]["Closed"], true);
    EXPECT_EQ(json["Closure"]["OpenEnds"], nlohmann::ordered_json::array());
}

TEST(PlanJoints, OpenEndsPointTheWayTheTrackWouldGoOn) {
    const Plan plan = Recorded("1\n6\n0\n0\n0\ncw\n1\n3\n").recorder.CurrentPlan();
    ASSERT_EQ(plan.joints.open_ends.size(), 2U);
    // Placed at heading 0 clockwise, the straights run down the screen (heading 270).
    EXPECT_NEAR(plan.joints.open_ends[0].heading_deg, 90, 1e-3);
    EXPECT_NEAR(plan.joints.open_ends[1].heading_deg, 270, 1e-3);
    const auto json = nlohmann::ordered_json::parse(PlanJson(plan));
    EXPECT_EQ(json["Closure"]["OpenEnds"].size(), 2U);
    EXPECT_EQ(json["Closure"]["OpenEnds"][1]["Heading"], 270.0);
}

// The state's TrackEnd, in the plan's inches.
PlanPoint StateTrackEndIn(const PlotState& plot) {
    const Point end = TrackEndOnScreen(plot);
    const long double per_inch = plot.PlotScale;
    return {static_cast<double>(static_cast<long double>(end.x) / (plot.ScreenMode * per_inch)),
            static_cast<double>(static_cast<long double>(end.y) / per_inch)};
}

TEST(PlanJoints, ThePlansEndIsTheStatesTrackEndWhateverTheHeading) {
    for (const char* keys : {"1\n6\n0\n0\n1E10\ncw\n1\n2\n3\n3\n", "2\n1\n0\n0\n-3E9\nccw\n3\n5\n1\n1\n",
                             "1\n1\n0\n0\n0\ncw\n3\n12000\n", "1\n6\n0\n0\n1E30\ncw\n4\n"}) {
        SCOPED_TRACE(keys);
        const Recorded recorded(keys);
        const Plan plan = recorded.recorder.CurrentPlan();
        ASSERT_TRUE(plan.end);
        const PlanPoint state = StateTrackEndIn(recorded.run.Plot());
        // A run of curves turns its heading back by one turn after its last section, which moves the
        // end by that step's rounding (a ten-thousandth of an inch after 12,000 curves); the plan
        // holds the end of the last section drawn.
        EXPECT_NEAR(plan.end->point.x, state.x, 1e-3);
        EXPECT_NEAR(plan.end->point.y, state.y, 1e-3);
        ASSERT_FALSE(plan.sections.empty());
        EXPECT_EQ(plan.sections.back().to.x, plan.end->point.x);
        EXPECT_EQ(plan.sections.back().to.y, plan.end->point.y);
    }
    // Straights after the curves take the end the program holds, exactly.
    const Recorded recorded("1\n6\n0\n0\n1E10\ncw\n3\n3\n1\n2\n");
    const PlanPoint state = StateTrackEndIn(recorded.run.Plot());
    const Plan plan = recorded.recorder.CurrentPlan();
    EXPECT_EQ(plan.end->point.x, state.x);
    EXPECT_EQ(plan.end->point.y, state.y);
}

TEST(PlanJoints, APlanPastItsCapSaysSoAndClaimsNoClosure) {
    // Two hundred thousand curves round one circle: the first hundred thousand are kept.
    const Recorded recorded("1\n1\n0\n0\n0\ncw\n3\n200000\n");
    const Plan plan = recorded.recorder.CurrentPlan();
    EXPECT_TRUE(plan.truncated);
    EXPECT_FALSE(plan.closed);
    EXPECT_EQ(plan.sections.size(), MaxPlanSections);
    EXPECT_EQ(ClosureText(plan), "more than 100000 sections, not all kept");
    const auto json = nlohmann::ordered_json::parse(PlanJson(plan));
    EXPECT_EQ(json["Truncated"], true);
    EXPECT_EQ(json["Closure"]["Closed"], false);
    EXPECT_NE(PlanSvg(plan).find("Only the first 100000 sections"), std::string::npos);
    // Below the cap the same circle is one closed track, however often it was laid round.
    const Plan laps = Recorded("1\n1\n0\n0\n0\ncw\n3\n1200\n").recorder.CurrentPlan();
    EXPECT_FALSE(laps.truncated);
    EXPECT_TRUE(laps.closed);
    EXPECT_TRUE(laps.joints.turnouts.empty());
}

// Every finding of a joint search, bit for bit, in order.
std::string Findings(const PlanJoints& joints) {
    std::string text = std::to_string(joints.joints) + (joints.crossings_complete ? " complete" : " cut") + "\n";
    auto number = [&](double value) { text += std::to_string(std::bit_cast<std::uint64_t>(value)) + " "; };
    for (const PlanEnd& e : joints.open_ends) {
        text += "open ";
        number(e.point.x), number(e.point.y), number(e.heading_deg);
    }
    for (const PlanTurnout& t : joints.turnouts) {
        text += t.hand == TurnoutHand::Left ? "left " : "right ";
        number(t.point.x), number(t.point.y), number(t.heading_deg);
    }
    for (const PlanCrossing& c : joints.crossings) {
        text += "crossing ";
        number(c.point.x), number(c.point.y), number(c.angle_deg);
    }
    return text;
}

TEST(PlanJoints, ALargeLayoutSearchedInThreadsFindsWhatOneThreadFinds) {
    // A long line, then curves piled round one circle (more ends on a spot than a side-by-side look
    // keeps); and a thousand figure eights in a row, every third with a spur left by a turnout:
    // many blocks of work, with places, piles, turnouts and crossings across their bounds.
    std::string eights = "1\n6\n2\n2\n90\ncw\n";
    for (int i = 0; i < 1000; ++i) {
        eights += "1\n2\n3\n9\n1\n4\n5\n3\n9\n1\n2\n";
        eights += i % 3 == 0 ? "7\n1\n3\n3\n3\n1\n2\n8\n90\ncw\n1\n6\n" : "1\n5\n";
    }
    for (const std::string& keys : {std::string("1\n1\n0\n0\n0\ncw\n1\n50000\n3\n50000\n"), eights}) {
        const Plan plan = Recorded(keys).recorder.CurrentPlan();
        ASSERT_GT(plan.sections.size(), 33000U);
        const PlanJoints found = FindJoints(plan.sections, 1);
        EXPECT_FALSE(found.open_ends.empty());
        if (keys != eights) {
            // The circle laid over and over is one track, leaving the line by a turnout, however
            // its pile of ends falls across the search's cells: the line's start is the one open end.
            EXPECT_EQ(found.open_ends.size(), 1U);
            EXPECT_EQ(found.turnouts.size(), 1U);
        }
        const std::string alone = Findings(found);
        for (const std::size_t workers : {2U, 3U, 8U}) {
            EXPECT_EQ(Findings(FindJoints(plan.sections, workers)), alone) << workers;
        }
    }
}

PlanSection StraightBetween(PlanPoint from, PlanPoint to) {
    PlanSection s;
    s.from = from;
    s.to = to;
    s.from_heading_deg = s.to_heading_deg =
        std::fmod(std::atan2(-(to.y - from.y), to.x - from.x) * 180 / std::numbers::pi + 360, 360);
    return s;
}

TEST(PlanJoints, ACrossingSearchCutShortIsCutWhereOneThreadCutsIt) {
    // Short straights far apart, a cell each, then in one cell beyond them some 7,000 straights on
    // one spot: parallel, some 25 million pairs (past the search's bound on pairs), or fanned out
    // between two rows of points, crossing millions of times (past its bound on points found).
    for (const bool fanned : {false, true}) {
        std::vector<PlanSection> sections;
        for (int i = 0; i < 40000; ++i) sections.push_back(StraightBetween({0, 1000.0 * i + 1}, {0, 1000.0 * i + 11}));
        sections.push_back(StraightBetween({-2000, 1}, {-1000, 1}));  // cells 1,000 in wide
        for (int a = 0; a < 84; ++a) {
            for (int b = 0; b < 84; ++b) {
                const double x = 5000.5 + 0.06 * (84 * a + b);
                sections.push_back(fanned ? StraightBetween({5000.5 + 0.06 * a, 1}, {5000.5 + 0.06 * b, 11})
                                          : StraightBetween({x, 1}, {x, 11}));
            }
        }
        const PlanJoints alone = FindJoints(sections, 1);
        EXPECT_FALSE(alone.crossings_complete) << fanned;
        EXPECT_EQ(alone.crossings.empty(), !fanned);
        EXPECT_EQ(Findings(FindJoints(sections, 8)), Findings(alone)) << fanned;
    }
}

TEST(PlanJoints, FarAndHugeNumbersGiveAPlanAndItsOutputs) {
    // Placements far off, headings far past a turn, a reversal at a huge heading, track laid on
    // itself many times over: each gives a plan whose outputs are made, with no failure.
    for (const char* keys : {"1\n6\n1E30\n-1E30\n0\ncw\n1\n3\n3\n4\n", "1\n6\n1E6\n1E6\n1E38\nccw\n3\n40\n5\n4\n",
                             "2\n3\n0\n0\n-1E20\ncw\n1\n2\n5\n3\n7\n", "1\n1\n0\n0\n0\ncw\n1\n1\n-1\n1\n1\n1\n-2\n2\n",
                             "1\n7\n3\n3\n45\nccw\n7\n3\n3000\n8\n45\nccw\n4\n4\n1\n5\n8\n225\ncw\n3\n5\n"}) {
        SCOPED_TRACE(keys);
        const Plan plan = Recorded(keys).recorder.CurrentPlan();
        const std::string json = PlanJson(plan);
        EXPECT_TRUE(nlohmann::ordered_json::accept(json));
        EXPECT_NE(PlanSvg(plan).find("</svg>"), std::string::npos);
        EXPECT_FALSE(StatusText(plan).empty());
        const PlanTiling tiling = TilePlan(plan, Paper::Letter);
        EXPECT_LE(tiling.tiles.size(), MaxPlanTiles);
    }
}

TEST(PlanTable, ReadsInchesFeetAndCentimetres) {
    struct Case {
        const char* text;
        double width_in;
        double length_in;
        const char* shown;
    };
    for (const Case& c :
         {Case{"48x96", 48, 96, "48 x 96 in"}, Case{"48X96in", 48, 96, "48 x 96 in"}, Case{"4x8ft", 48, 96, "4 x 8 ft"},
          Case{" 4.5 x 8 ft", 54, 96, "4.5 x 8 ft"}, Case{"120x240cm", 120 / 2.54, 240 / 2.54, "120 x 240 cm"}}) {
        SCOPED_TRACE(c.text);
        std::string problem;
        const std::optional<PlanTable> table = ParseTable(c.text, problem);
        ASSERT_TRUE(table) << problem;
        EXPECT_DOUBLE_EQ(table->width_in, c.width_in);
        EXPECT_DOUBLE_EQ(table->length_in, c.length_in);
        EXPECT_EQ(TableText(*table), c.shown);
    }
    for (const char* bad :
         {"", "48", "48x", "x96", "0x96", "-4x8", "48x96yd", "nanx4", "infx4", "1e7x1", "4x8x2", "48x+96"}) {
        SCOPED_TRACE(bad);
        std::string problem;
        EXPECT_FALSE(ParseTable(bad, problem));
        EXPECT_NE(problem.find("--table needs a size"), std::string::npos);
    }
}

// The track's width for the fit, as --track-width and the page's field take it: plain inches.
TEST(PlanTable, TrackWidthIsPlainInchesUpToTheMost) {
    struct Case {
        const char* text;
        std::optional<double> width_in;
    };
    for (const Case& c :
         {Case{"2", 2.0}, Case{"1.75", 1.75}, Case{"0", 0.0}, Case{"100", 100.0}, Case{"", {}}, Case{"-1", {}},
          Case{"100.5", {}}, Case{"2in", {}}, Case{" 2", {}}, Case{"nan", {}}, Case{"inf", {}}, Case{"1e400", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTrackWidth(c.text), c.width_in);
    }
}

TEST(PlanTable, FitsInTheBetterOrientation) {
    std::string problem;
    const PlanTable inches = *ParseTable("48x96", problem);
    const PlanTable feet = *ParseTable("4x8ft", problem);
    const PlanTable metric = *ParseTable("120x240cm", problem);
    struct Case {
        const PlanTable* table;
        double width_in;
        double height_in;
        bool rotated;
        bool fits;
        double margin_in;
        const char* text;
    };
    for (const Case& c : {
             Case{&inches, 40, 90, false, true, 6, "fits a 48 x 96 in table, 6 in to spare"},
             Case{&inches, 90, 40, true, true, 6, "fits a 48 x 96 in table, 6 in to spare"},
             Case{&inches, 92.8, 44.8, true, true, 3.2, "fits a 48 x 96 in table, 3 in to spare"},
             Case{&feet, 92.8, 44.8, true, true, 3.2, "fits a 4 x 8 ft table, 3 in to spare"},
             Case{&inches, 100.1, 40, true, false, 4.1, "4 in too long for a 48 x 96 in table"},
             Case{&inches, 60, 52, true, false, 4, "4 in too wide for a 48 x 96 in table"},
             Case{&inches, 47.5, 96, false, true, 0, "fits a 48 x 96 in table, less than 1 in to spare"},
             Case{&metric, 40, 80, false, true, 120 / 2.54 - 40, "fits a 120 x 240 cm table, 18 cm to spare"},
         }) {
        SCOPED_TRACE(c.text);
        const std::optional<PlanFit> fit = FitOn(*c.table, c.width_in, c.height_in);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->rotated, c.rotated);
        EXPECT_EQ(fit->fits, c.fits);
        EXPECT_NEAR(c.fits ? fit->spare_in : fit->over_in, c.margin_in, 0.5 + 1e-9);
        EXPECT_EQ(FitText(*c.table, *fit), c.text);
    }
    EXPECT_FALSE(FitOn(inches, std::nan(""), 1));
}

TEST(PlanTable, TheOvalsFootprintCountsHalfTheTrackEachSide) {
    // The HO oval is 90 x 36 in at its centre lines; with 1.25 in of track it is 91.25 x 37.25.
    std::string problem;
    PlanOptions options;
    options.table = ParseTable("40x92", problem);
    const Plan plan = Recorded(HoOval, options).recorder.CurrentPlan();
    EXPECT_NEAR(plan.extent.width, 90, 1e-3);
    EXPECT_NEAR(plan.extent.height, 36, 1e-3);
    EXPECT_EQ(plan.track_width_in, 1.25);
    ASSERT_TRUE(plan.fit);
    EXPECT_TRUE(plan.fit->rotated);
    EXPECT_NEAR(plan.fit->spare_in, 0.75, 1e-3);
    const auto json = nlohmann::ordered_json::parse(PlanJson(plan));
    EXPECT_EQ(json["Fit"]["Table"], nlohmann::ordered_json::parse("[40.0, 92.0]"));
    EXPECT_EQ(json["Fit"]["Rotated"], true);
    EXPECT_EQ(json["Fit"]["Fits"], true);
    EXPECT_NEAR(json["Fit"]["Spare"].get<double>(), 0.75, 1e-3);
    EXPECT_FALSE(json["Fit"].contains("Over"));
    EXPECT_EQ(StatusText(plan), "24 parts, 7 ft 6 in x 3 ft, closed, fits a 40 x 92 in table, less than 1 in to spare");
    // A wider track given for the fit: 2.5 in too big.
    options.track_width_in = 4.5;
    const Plan wide = Recorded(HoOval, options).recorder.CurrentPlan();
    ASSERT_TRUE(wide.fit);
    EXPECT_FALSE(wide.fit->fits);
    EXPECT_NEAR(wide.fit->over_in, 2.5, 1e-3);
    const auto over = nlohmann::ordered_json::parse(PlanJson(wide));
    EXPECT_NEAR(over["Fit"]["Over"].get<double>(), 2.5, 1e-3);
    EXPECT_NE(PlanSvg(wide).find("<rect id=\"table\""), std::string::npos);
}

TEST(PlanTable, NominalTrackWidthsOfEveryGauge) {
    for (const auto& [gauge, width] :
         {std::pair{"S", 2.25}, std::pair{"O27", 2.5}, std::pair{"O", 2.75}, std::pair{"O72", 2.75},
          std::pair{"Super O", 2.75}, std::pair{"HO", 1.25}, std::pair{"N", 0.75}}) {
        EXPECT_EQ(NominalTrackWidthIn(gauge), width) << gauge;
    }
}

}  // namespace
}  // namespace traxplot
