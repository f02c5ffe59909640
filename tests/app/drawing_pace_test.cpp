// The pace of the drawing, worked with made-up times: work is gathered until it owes a
// wait worth making, the pause after "ERROR" is about half a second, and nothing is made up
// after the program waited or fell behind.
#include "app/drawing_pace.hpp"

#include <gtest/gtest.h>

namespace traxplot {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = DrawingPace::Clock;

class DrawingPaceTest : public ::testing::Test {
protected:
    Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);
    DrawingPace pace;

    void SetUp() override { pace.Reset(start); }
};

TEST_F(DrawingPaceTest, SmallWorkIsGatheredUntilItOwesAWaitStep) {
    // 400 us a unit: 25 units owe 10 ms, not yet more than a wait step; the 26th does.
    EXPECT_EQ(pace.AddWork(25, start), start);
    EXPECT_EQ(pace.AddWork(1, start), start + microseconds(26 * 400));
}

TEST_F(DrawingPaceTest, TimeThatPassedPaysForTheWork) {
    pace.AddWork(20, start);  // owes 8 ms
    // 5 ms later, 20 more units are due at 16 ms from the start: 11 ms from now.
    const Clock::time_point now = start + milliseconds(5);
    EXPECT_EQ(pace.AddWork(20, now), start + milliseconds(16));
}

TEST_F(DrawingPaceTest, PauseAfterErrorIsAboutHalfASecond) {
    EXPECT_EQ(pace.AddPause(501, start), start + milliseconds(501));
}

TEST_F(DrawingPaceTest, FastForwardNeverWaits) {
    pace.SetEnabled(false);
    EXPECT_EQ(pace.AddWork(1'000'000, start), start);
    EXPECT_EQ(pace.AddPause(501, start), start);
    // Switched back on, nothing of the fast work is owed.
    pace.SetEnabled(true);
    EXPECT_EQ(pace.AddWork(25, start), start);
}

TEST_F(DrawingPaceTest, FourTimesThePaceOwesAQuarterOfTheTime) {
    pace.SetSpeedup(4);
    // 100 units owe 40 ms at the screen's pace, 10 ms at four times it: not yet a wait step.
    EXPECT_EQ(pace.AddWork(100, start), start);
    EXPECT_EQ(pace.AddWork(4, start), start + microseconds(104 * 100));
    pace.Reset(start);
    EXPECT_EQ(pace.AddPause(500, start), start + milliseconds(125));
    // A speedup below one is the screen's pace, never a division by zero.
    pace.SetSpeedup(0);
    EXPECT_EQ(pace.Speedup(), 1);
}

TEST_F(DrawingPaceTest, NoCatchingUpAfterFallingBehind) {
    pace.AddWork(20, start);
    // A second later (a slow frame), the debt reaches back 40 ms at most: 30 units (12 ms) from
    // there are due 28 ms ago, so there is nothing to wait for.
    const Clock::time_point late = start + std::chrono::seconds(1);
    EXPECT_EQ(pace.AddWork(30, late), late);
    // The next 100 units (40 ms) are then due 12 ms after that point.
    EXPECT_EQ(pace.AddWork(100, late), late - milliseconds(40) + milliseconds(12) + milliseconds(40));
}

TEST_F(DrawingPaceTest, HugeWorkHoldsTheScreenTwoSecondsAtMost) {
    EXPECT_EQ(pace.AddWork(2'000'000'000, start), start + std::chrono::seconds(2));
}

TEST_F(DrawingPaceTest, ResetForgetsWhatWasOwed) {
    pace.AddWork(1000, start);  // 400 ms owed
    pace.Reset(start);
    EXPECT_EQ(pace.AddWork(25, start), start);
}

}  // namespace
}  // namespace traxplot
