// The demo: the ten built-in plans played through the command code, each checked at the item
// that ends it against the counts, track end, heading and direction worked out for it; the
// echo of the items; and the key press that ends the demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/geometry.hpp"
#include "support/program_run.hpp"

namespace traxplot {
namespace {

using test::ProgramRun;

struct PlanEnd {
    PieceCounters counters;
    Point track_end;
    float heading = 0;
    std::string direction;
};

Point TrackEnd(const PlotState& p) { return TrackEndOnScreen(p); }

// The demo echoes each item behind its prompt; the plan's closing items are read at "TK".
bool ShowsClosingItem(const DisplaySurface& s) {
    std::string echo;
    for (int column = 31; column <= 36; ++column) echo += s.CharAt(1, column);
    return echo == "TK? -1" || echo == "TK? -2";
}

// Takes the state when a plan's closing item ("-1" or "-2") has been read, before it acts, and
// the track end at every "TK" prompt of the plan (the joints between commands).
struct PlanRecorder {
    ProgramRun* run = nullptr;
    std::vector<PlanEnd> ends;
    std::vector<Point> highest;  // per plan: the largest x and largest y of the track end
    std::vector<float> lowest_y;
    bool in_closing_item = false;

    void Attach(ProgramRun& program_run) {
        Watch(program_run);
        run->keyboard.on_poll = [this](int) { AtPoll(); };
    }
    // Looks after every item echoed, with steps as short as they can be.
    void Watch(ProgramRun& program_run) {
        run = &program_run;
        run->keyboard.budget = 1;
        run->keyboard.on_step = [this](std::uint64_t, std::uint64_t) { Worked(); };
    }
    void AtPoll() {
        const DisplaySurface& s = run->Surface();
        if (s.CharAt(1, 31) != 'T' || s.CharAt(1, 32) != 'K') return;
        if (highest.size() <= ends.size()) {
            highest.push_back({-1e9f, -1e9f});
            lowest_y.push_back(1e9f);
        }
        const Point end = TrackEnd(run->Plot());
        highest.back().x = std::max(highest.back().x, end.x);
        highest.back().y = std::max(highest.back().y, end.y);
        lowest_y.back() = std::min(lowest_y.back(), end.y);
    }
    void Worked() {
        const PlotState& p = run->Plot();
        const bool closing =
            run->Command().CommandSource == CommandSourceKind::Demo && ShowsClosingItem(run->Surface());
        if (closing && !in_closing_item) ends.push_back({p.Counters, TrackEnd(p), p.Heading, p.Direction});
        in_closing_item = closing;
    }
};

class DemoTest : public ::testing::Test {
protected:
    void PlayWholeDemo() {
        recorder.Attach(run);
        run.Go();
    }
    ProgramRun run{"9\n"};
    PlanRecorder recorder;
};

TEST_F(DemoTest, EveryPlanEndsWhereItsGeometrySays) {
    PlayWholeDemo();
    const PlanEnd expected[] = {
        {{0, 0, 12, 0}, {85, 45}, 0, "CW"},
        {{4, 0, 12, 0}, {45, 85}, 270, "CW"},
        {{8, 0, 12, 0}, {45, 5}, 90, "CCW"},
        {{6, 4, 18, 0}, {73.28f, 16.72f}, 225, "CW"},
        {{18, 0, 16, 0}, {134.28f, 79.64f}, 300, "CCW"},
        {{8, 6, 24, 0}, {87.68f, 95}, 270, "CW"},
        {{14, 4, 21, 0}, {45, 5}, 90, "CCW"},
        {{24, 4, 32, 0}, {12.32f, 75}, 180, "CW"},
        {{44, 0, 36, 0}, {55, 15}, 90, "CCW"},
        {{27, 8, 36, 0}, {72.32f, 115}, 270, "CCW"},
    };
    ASSERT_EQ(recorder.ends.size(), 10u);
    for (int plan = 0; plan < 10; ++plan) {
        const PlanEnd& got = recorder.ends[static_cast<std::size_t>(plan)];
        const PlanEnd& want = expected[plan];
        EXPECT_EQ(got.counters.FS, want.counters.FS) << "plan " << plan + 1;
        EXPECT_EQ(got.counters.HS, want.counters.HS) << "plan " << plan + 1;
        EXPECT_EQ(got.counters.FC, want.counters.FC) << "plan " << plan + 1;
        EXPECT_EQ(got.counters.HC, want.counters.HC) << "plan " << plan + 1;
        EXPECT_NEAR(got.track_end.x, want.track_end.x, 0.01) << "plan " << plan + 1;
        EXPECT_NEAR(got.track_end.y, want.track_end.y, 0.01) << "plan " << plan + 1;
        EXPECT_NEAR(got.heading, want.heading, 1e-3) << "plan " << plan + 1;
        EXPECT_EQ(got.direction, want.direction) << "plan " << plan + 1;
    }
    // Plan 2's top run lies above the screen; plan 9 reaches farthest right and down.
    EXPECT_NEAR(recorder.lowest_y[1], -15, 0.01);
    EXPECT_NEAR(recorder.highest[8].x, 305, 0.01);
    EXPECT_NEAR(recorder.highest[8].y, 185, 0.01);
    for (int plan = 0; plan < 10; ++plan) {
        if (plan == 1) continue;
        EXPECT_GE(recorder.lowest_y[static_cast<std::size_t>(plan)], 0) << "plan " << plan + 1;
        EXPECT_LE(recorder.highest[static_cast<std::size_t>(plan)].x, 305.01) << "plan " << plan + 1;
        EXPECT_LE(recorder.highest[static_cast<std::size_t>(plan)].y, 185.01) << "plan " << plan + 1;
    }
    // "-2" restarts: the setup screen waits for its first answer.
    EXPECT_EQ(run.Surface().Mode(), 0);
    EXPECT_EQ(run.keyboard.polls, 352);
}

TEST_F(DemoTest, ItemsAreEchoedBehindTheirPrompts) {
    std::vector<std::string> fields;
    run.keyboard.on_poll = [&](int) {
        std::string text;
        for (int c = 31; c <= 40; ++c) text += run.Surface().CharAt(1, c);
        fields.push_back(text);
    };
    run.keyboard.press_at_poll = 30;
    run.keyboard.keys_at_poll = "x";
    run.Go();
    ASSERT_GE(fields.size(), 8u);
    EXPECT_EQ(fields[0], "X? 0      ");
    EXPECT_EQ(fields[1], "Y? 0      ");
    EXPECT_EQ(fields[2], "D? 0      ");
    EXPECT_EQ(fields[3], "? cw      ");  // the echo covers the "R" label
    EXPECT_EQ(fields[4], "TK? 3     ");
    EXPECT_EQ(fields[5], "#C? 12    ");
    // "-1" is echoed, then the screen is cleared: only "X" of the next plan's prompt is not there
    // yet, so the field is empty when the poll looks.
    EXPECT_EQ(fields[6], "          ");
    EXPECT_EQ(fields[7], "X? 0      ");
}

TEST_F(DemoTest, KeyPressEndsTheDemoAtTheNextItem) {
    run.keyboard.press_at_poll = 40;  // in plan 3
    run.keyboard.keys_at_poll = "x2\n";
    run.Go();
    EXPECT_EQ(run.keyboard.polls, 41);
    // The poll took the "x" only: "2" and Enter answered the setup screen's first prompt.
    EXPECT_EQ(run.Surface().Mode(), 0);
    EXPECT_EQ(run.Row(24, 1, 26), "Select (1-7, else Quit) ? ");
}

TEST_F(DemoTest, EnteringAgainStartsWithPlanOne) {
    run.keyboard.press_at_poll = 40;
    run.keyboard.keys_at_poll = "x9\n";
    recorder.Watch(run);
    run.Go();
    EXPECT_EQ(run.keyboard.polls, 41 + 352);
    ASSERT_FALSE(recorder.ends.empty());
    EXPECT_EQ(recorder.ends.back().counters.FC, 36);
}

TEST_F(DemoTest, KeyWaitingAtTheEndItemStaysForTheSetupScreen) {
    run.keyboard.press_at_poll = 352;  // typed after the last poll, before "-2" is read
    run.keyboard.keys_at_poll = "x\n";
    run.Go();
    EXPECT_EQ(run.keyboard.polls, 352);
    EXPECT_EQ(run.Row(24, 1, 26), "Select (1-7, else Quit) ? ");
}

}  // namespace
}  // namespace traxplot
