// The hosts' shared loop with a made-up platform: keys are taken in the order pushed, a wait shows
// the screen and sleeps no longer than the host allows, polls look for events, the pacing can be
// switched off; and the frame presenter composes only what changed.
#include "app/host_loop.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "flow/machine.hpp"
#include "frontends/common/cursor_blink.hpp"
#include "frontends/common/frame_presenter.hpp"

namespace traxplot {
namespace {

using std::chrono::milliseconds;

// Delivers the keys it was given, one batch a wait, and records what the loop asked of it.
class FakePlatform final : public HostPlatform {
public:
    void Present() override { ++presents; }
    void WaitForEvents(std::optional<Clock::duration> timeout) override {
        timeouts.push_back(timeout);
        if (loop == nullptr) return;
        if (next_batch < batches.size()) {
            for (const Keystroke& key : batches[next_batch]) loop->Keys().Push(key);
            ++next_batch;
        } else if (sleep_out_timeouts && timeout) {
            std::this_thread::sleep_for(*timeout);
        } else if (timeout != Clock::duration::zero()) {
            closed = true;  // nothing more will come
        }
    }
    std::optional<Clock::duration> WakeWithin(Clock::time_point) const override { return wake; }
    void Beep() override { ++beeps; }
    void KeyTaken() override { ++taken; }
    bool Closed() const override { return closed; }
    bool closed = false;

    HostLoop* loop = nullptr;
    std::vector<std::vector<Keystroke>> batches;
    std::size_t next_batch = 0;
    std::vector<std::optional<Clock::duration>> timeouts;
    std::optional<Clock::duration> wake;
    bool sleep_out_timeouts = false;
    int presents = 0;
    int beeps = 0;
    int taken = 0;
};

class HostLoopTest : public ::testing::Test {
protected:
    HostLoopTest() { platform.loop = &loop; }

    FakePlatform platform;
    HostLoop loop{platform, HostTiming{milliseconds(16), milliseconds(8)}};
};

TEST_F(HostLoopTest, WaitKeyShowsTheScreenAndWaitsAsLongAsTheHostAllows) {
    platform.wake = milliseconds(267);
    platform.batches = {{}, {Keystroke::Char(U'a'), Keystroke::Named(Key::Enter)}};
    EXPECT_EQ(loop.WaitKey(), Keystroke::Char(U'a'));
    EXPECT_EQ(loop.WaitKey(), Keystroke::Named(Key::Enter));
    EXPECT_EQ(platform.presents, 2);  // once before each wait, none once keys are there
    ASSERT_EQ(platform.timeouts.size(), 2u);
    EXPECT_EQ(platform.timeouts[0], HostPlatform::Clock::duration(milliseconds(267)));
    EXPECT_EQ(platform.taken, 2);
}

TEST_F(HostLoopTest, WaitKeyWithoutAHostLimitWaitsForever) {
    platform.batches = {{Keystroke::F(3)}};
    EXPECT_EQ(loop.WaitKey(), Keystroke::F(3));
    ASSERT_EQ(platform.timeouts.size(), 1u);
    EXPECT_FALSE(platform.timeouts[0].has_value());
}

TEST_F(HostLoopTest, AClosedPlatformStopsTheWait) {
    EXPECT_EQ(loop.WaitKey(), std::nullopt);
    EXPECT_TRUE(loop.Stopping());
}

TEST_F(HostLoopTest, AStopAskedForEndsTheAnswersUntilResumed) {
    platform.batches = {{Keystroke::Char(U'a')}};
    loop.RequestStop();
    EXPECT_TRUE(loop.Stopping());
    EXPECT_EQ(loop.WaitKey(), std::nullopt);
    EXPECT_EQ(loop.PollKey(), std::nullopt);
    loop.Resume();
    EXPECT_FALSE(loop.Stopping());
    EXPECT_EQ(loop.WaitKey(), Keystroke::Char(U'a'));
}

// Pacing is the budget of each step: short steps paced, long ones in fast-forward or after a break.
TEST_F(HostLoopTest, TheStepsBudgetFollowsThePace) {
    EXPECT_EQ(loop.Budget(), HostLoop::PacedStepUnits);
    loop.TogglePacing();
    EXPECT_EQ(loop.Budget(), HostLoop::UnpacedStepUnits);
    loop.TogglePacing();
    platform.batches = {{Keystroke::Named(Key::CtrlBreak)}};
    loop.Worked(1, 0);
    ASSERT_TRUE(loop.BreakPending());
    EXPECT_EQ(loop.Budget(), HostLoop::UnpacedStepUnits);
}

TEST_F(HostLoopTest, PollLooksForEventsWithoutWaiting) {
    EXPECT_EQ(loop.PollKey(), std::nullopt);
    platform.batches = {{Keystroke::Char(U'x')}};
    platform.next_batch = 0;
    EXPECT_EQ(loop.PollKey(), Keystroke::Char(U'x'));
    for (const auto& timeout : platform.timeouts) EXPECT_EQ(timeout, HostPlatform::Clock::duration::zero());
}

TEST_F(HostLoopTest, BeepGoesToThePlatform) {
    loop.Beep();
    EXPECT_EQ(platform.beeps, 1);
}

TEST_F(HostLoopTest, FastForwardOwesNoTime) {
    loop.TogglePacing();
    EXPECT_FALSE(loop.Pace().Enabled());
    platform.batches.assign(100, {});
    loop.Worked(1'000'000, 0);
    loop.Worked(0, 501);
    EXPECT_TRUE(platform.timeouts.size() <= 1u) << "no waiting for the pace";
    loop.TogglePacing();
    EXPECT_TRUE(loop.Pace().Enabled());
}

TEST_F(HostLoopTest, ThePauseIsWaitedForWithTheScreenShown) {
    platform.batches = {{Keystroke::Char(U'1')}};
    loop.WaitKey();  // the owed time starts from here
    platform.timeouts.clear();
    platform.presents = 0;
    platform.sleep_out_timeouts = true;
    platform.wake = milliseconds(5);
    loop.Worked(0, 20);  // 20 ms
    EXPECT_GE(platform.presents, 1);
    ASSERT_FALSE(platform.timeouts.empty());
    for (const auto& timeout : platform.timeouts) {
        ASSERT_TRUE(timeout.has_value());
        EXPECT_LE(*timeout, HostPlatform::Clock::duration(milliseconds(5))) << "no longer than the host allows";
    }
}

// Ctrl+Break while the program works: the rest of the drawing is unpaced, the keys typed ahead
// are dropped, a key poll sees the break and the next line input gets it.
TEST_F(HostLoopTest, ABreakWhileWorkingStopsThePacingAndIsTheNextKey) {
    const Keystroke stop = Keystroke::Named(Key::CtrlBreak);
    platform.batches = {{Keystroke::Char(U'1')}, {Keystroke::Char(U'a'), stop, Keystroke::Char(U'b'), stop}};
    loop.WaitKey();  // the owed time starts from here
    platform.timeouts.clear();
    platform.sleep_out_timeouts = true;
    loop.Worked(1'000'000, 0);  // 400 s of work at the drawing's pace, held to 2 s when paced
    loop.Worked(0, 501);
    loop.Worked(1'000'000, 0);
    EXPECT_TRUE(loop.BreakPending());
    for (const auto& timeout : platform.timeouts) {
        EXPECT_EQ(timeout, HostPlatform::Clock::duration::zero()) << "no waiting for the pace after the break";
    }
    EXPECT_EQ(loop.PollKey(), stop);
    EXPECT_TRUE(loop.BreakPending()) << "a poll leaves the break for the line input";
    EXPECT_EQ(loop.WaitKey(), stop);
    EXPECT_FALSE(loop.BreakPending());
    EXPECT_TRUE(loop.Keys().Empty()) << "the keys around the break are dropped";
}

TEST_F(HostLoopTest, ABreakAtALineInputIsAnOrdinaryKey) {
    const Keystroke stop = Keystroke::Named(Key::CtrlBreak);
    platform.batches = {{Keystroke::Char(U'1'), stop}};
    EXPECT_EQ(loop.WaitKey(), Keystroke::Char(U'1'));
    EXPECT_FALSE(loop.BreakPending());
    EXPECT_EQ(loop.WaitKey(), stop);
}

// The whole program: Ctrl+Break during the paced demo ends it at the setup screen's line input
// with "*Break*", as the break ends a line input, instead of drawing on at the paced rate.
TEST(HostLoopProgram, CtrlBreakDuringThePacedDemoEndsTheProgram) {
    FakePlatform platform;
    HostLoop loop{platform, HostTiming{milliseconds(16), milliseconds(8)}};
    platform.loop = &loop;
    Machine program;
    platform.batches = {{Keystroke::Char(U'9'), Keystroke::Named(Key::Enter)}, {Keystroke::Named(Key::CtrlBreak)}};
    // Once the two batches are out, a paced wait ends the run unfinished (see FakePlatform).
    EXPECT_EQ(RunMachine(program, loop), RunEnd::Ended) << "the program did not end by the break";
    std::string screen;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= program.Surface().Columns(); ++column)
            screen += program.Surface().CharAt(row, column);
    }
    EXPECT_NE(screen.find("*Break*"), std::string::npos) << screen;
}

TEST(CursorBlink, StartsVisibleAndChangesEveryPhase) {
    using Clock = CursorBlink::Clock;
    CursorBlink blink;
    const Clock::time_point start{};
    blink.Restart(start);
    EXPECT_EQ(blink.PhaseAt(start), CursorPhase::On);
    EXPECT_EQ(blink.PhaseAt(start + CursorBlink::Phase - milliseconds(1)), CursorPhase::On);
    EXPECT_EQ(blink.PhaseAt(start + CursorBlink::Phase), CursorPhase::Off);
    EXPECT_EQ(blink.PhaseAt(start + CursorBlink::Phase * 2), CursorPhase::On);
    EXPECT_EQ(blink.NextChange(start), start + CursorBlink::Phase);
    EXPECT_EQ(blink.NextChange(start + CursorBlink::Phase), start + CursorBlink::Phase * 2);
}

TEST(FramePresenter, ComposesOnlyWhatChanged) {
    DisplaySurface surface;
    surface.SetDisplayMode(1);
    FramePresenter frames;
    const std::optional<ChangedRows> first = frames.Compose(surface, CursorPhase::Off, false);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (ChangedRows{0, 199, true}));
    EXPECT_EQ(frames.Picture().Width(), 320);
    // Nothing new: nothing to show, unless the host asks again.
    EXPECT_FALSE(frames.Compose(surface, CursorPhase::Off, false).has_value());
    EXPECT_EQ(frames.Compose(surface, CursorPhase::Off, true), (ChangedRows{200, -1, false}));

    surface.SetPixel(5, 17, 3);
    surface.SetPixel(6, 42, 1);
    surface.NoteDrawing(2);
    EXPECT_EQ(frames.Compose(surface, CursorPhase::Off, false), (ChangedRows{17, 42, false}));
    EXPECT_EQ(frames.Picture().At(5, 17), White);

    // The cursor's blink phase alone makes a new frame of the cursor's rows.
    surface.LocateCursor(3, 1);
    surface.SetEditCursor(EditCursor::Overwrite);
    frames.Compose(surface, CursorPhase::Off, false);
    EXPECT_EQ(frames.Compose(surface, CursorPhase::On, false), (ChangedRows{16, 23, false}));

    surface.SetDisplayMode(2);
    EXPECT_EQ(frames.Compose(surface, CursorPhase::Off, false), (ChangedRows{0, 199, true}));
}

}  // namespace
}  // namespace traxplot
