// The typing of a key script, driven through the Keyboard interface as the program drives it:
// typed-ahead keys, holds counted in polls, the pause that a waiting line input ends, {Stop}, and
// the end when nothing is left.
#include "app/scripted_keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace traxplot {
namespace {

// What a call gave: "a" a character key, "Enter", "-" a poll that found nothing, "END" the
// run stopped.
std::string Shown(const Keystroke& key) {
    if (key.key == Key::Enter) return "Enter";
    if (key.key == Key::Character && key.ch < 0x80) return std::string(1, static_cast<char>(key.ch));
    return "?";
}

struct TypingCase {
    std::string name;
    std::string script;
    bool stopped_at_start;
    // Calls in order, "P:x" a PollKey and "W:x" a WaitKey with what each is to give.
    std::string calls;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class ScriptedTyping : public ::testing::TestWithParam<TypingCase> {};

std::string CaseName(const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; }

TEST_P(ScriptedTyping, CallsGiveTheScriptedKeys) {
    const TypingCase& scenario = GetParam();
    auto parsed = ParseKeyScript(scenario.script);
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptItem>>(parsed));
    ScriptedKeyboard keyboard(std::get<std::vector<ScriptItem>>(std::move(parsed)));
    EXPECT_EQ(keyboard.Stopped(), scenario.stopped_at_start);

    std::istringstream calls(scenario.calls);
    std::string call;
    int number = 0;
    while (calls >> call) {
        ++number;
        ASSERT_GE(call.size(), 3u);
        const std::string expected = call.substr(2);
        std::string got;
        if (call[0] == 'P') {
            const std::optional<Keystroke> key = keyboard.PollKey();
            got = keyboard.Stopping() ? std::string("END") : key ? Shown(*key) : std::string("-");
        } else {
            const std::optional<Keystroke> key = keyboard.WaitKey();
            got = key ? Shown(*key) : std::string("END");
        }
        EXPECT_EQ(got, expected) << "call " << number << " (" << call << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holds, ScriptedTyping,
    ::testing::Values(TypingCase{"TypedAheadKeysAreQueuedAtTheStart", "ab\n", false, "P:a W:b W:Enter P:- W:END"},
                      TypingCase{"TheNthPollDoesNotSeeTheKeysItReleases", "{Hold 3}x", false, "P:- P:- P:- P:x P:-"},
                      TypingCase{"PollsThatTakeAKeyCountToo", "ab{Hold 2}c", false, "P:a P:b P:c P:-"},
                      TypingCase{"ReleasedKeysStayQueued", "{Hold 1}ab", false, "P:- P:a W:b W:END"},
                      TypingCase{"HoldZeroDoesNotPause", "a{Hold 0}b", false, "W:a W:b W:END"},
                      TypingCase{"HoldsInARowAddUp", "{Hold 1}{Hold 2}x", false, "P:- P:- P:- P:x"},
                      TypingCase{"EachHoldCountsFromItsRelease", "{Hold 2}a{Hold 1}b", false, "P:- P:- P:a P:b"},
                      TypingCase{"TheDemoExample", "9\n{Hold 3}x\n", false,
                                 "W:9 W:Enter P:- P:- P:- P:x W:Enter W:END"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Waiting, ScriptedTyping,
    ::testing::Values(TypingCase{"WaitingEndsThePauseAtOnce", "{Hold 100}x", false, "W:x"},
                      TypingCase{"WaitingOnQueuedKeysKeepsThePause", "a{Hold 2}b", false, "W:a P:- P:- P:b"},
                      TypingCase{"WaitingEndsPauseAfterPause", "{Hold 5}{Hold 5}x", false, "W:x P:-"},
                      TypingCase{"PollsAfterAnEndedPauseCountTheNextHold", "{Hold 9}a{Hold 2}b", false,
                                 "W:a P:- P:- P:b"},
                      TypingCase{"NothingQueuedAndNothingLeftEndsTheRun", "", false, "P:- W:END"},
                      TypingCase{"AHoldAtTheEndReleasesNothing", "a{Hold 3}", false, "W:a W:END"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Stop, ScriptedTyping,
    ::testing::Values(TypingCase{"StopWithNothingBeforeIt", "{Stop}", true, "P:END W:END"},
                      TypingCase{"StopBehindTypedAheadKeys", "1\n{Stop}", true, "W:END"},
                      TypingCase{"StopRightAfterTheReleasingPoll", "{Hold 2}{Stop}", false, "P:- P:END"},
                      TypingCase{"KeysBeforeTheStopAreNotSeen", "{Hold 1}a{Stop}", false, "P:END"},
                      TypingCase{"StopWhileWaiting", "{Hold 2}{Stop}", false, "W:END"},
                      TypingCase{"TheReleasingPollEndsTheRunWithAKeyQueued", "{Hold 1}a{Hold 1}{Stop}", false,
                                 "P:- P:END"},
                      TypingCase{"AfterTheStopEveryCallEnds", "{Hold 1}{Stop}", false, "P:END P:END W:END"},
                      TypingCase{"TextBehindTheStopIsNeverTyped", "{Hold 1}{Stop}abc", false, "P:END W:END"}),
    CaseName);

TEST(ScriptedKeyboard, StoppedTurnsTrueWhenTypingReachesTheStop) {
    ScriptedKeyboard keyboard({HoldTyping{1}, StopRun{}});
    EXPECT_FALSE(keyboard.Stopped());
    keyboard.PollKey();
    EXPECT_TRUE(keyboard.Stopping());
    EXPECT_TRUE(keyboard.Stopped());
}

TEST(ScriptedKeyboard, NamedAndFunctionKeysArriveAsTyped) {
    ScriptedKeyboard keyboard({Keystroke::Named(Key::CtrlBreak), Keystroke::F(10), Keystroke::Char(U'\u00E9')});
    EXPECT_EQ(keyboard.WaitKey(), Keystroke::Named(Key::CtrlBreak));
    EXPECT_EQ(keyboard.PollKey(), Keystroke::F(10));
    EXPECT_EQ(keyboard.WaitKey(), Keystroke::Char(U'\u00E9'));
}

}  // namespace
}  // namespace traxplot

namespace traxplot {
namespace {

// A session's replay: it goes on at the real keyboard where the script runs out, so it asks for
// keys without the end, knows when nothing is left, and where in the script the last key was.
TEST(ScriptedKeyboardReplay, RunsOutWithoutEndingAndTellsWhereItsKeysWere) {
    auto parsed = ParsePackedKeyScript("9\n{Hold 2}x");
    ASSERT_TRUE(std::holds_alternative<PackedScript>(parsed));
    ScriptedKeyboard keyboard(std::get<PackedScript>(parsed));
    EXPECT_EQ(keyboard.TakenPosition(), 0u);
    EXPECT_EQ(keyboard.TakeWaiting(), Keystroke::Char(U'9'));
    EXPECT_EQ(keyboard.TakenPosition(), 1u);
    EXPECT_EQ(keyboard.TakeWaiting(), Keystroke::Named(Key::Enter));
    EXPECT_FALSE(keyboard.Finished());  // the hold and the x are still to come
    EXPECT_EQ(keyboard.PollKey(), std::nullopt);
    EXPECT_EQ(keyboard.PollKey(), std::nullopt);
    EXPECT_FALSE(keyboard.Finished());  // the x is queued now
    EXPECT_EQ(keyboard.PollKey(), Keystroke::Char(U'x'));
    EXPECT_EQ(keyboard.TakenPosition(), 4u);
    EXPECT_TRUE(keyboard.Finished());
    EXPECT_EQ(keyboard.TakeWaiting(), std::nullopt);
}

TEST(ScriptedKeyboardReplay, AWaitEndsAHoldThatIsLeft) {
    auto parsed = ParsePackedKeyScript("1{Hold 5}");
    ASSERT_TRUE(std::holds_alternative<PackedScript>(parsed));
    ScriptedKeyboard keyboard(std::get<PackedScript>(parsed));
    EXPECT_EQ(keyboard.TakeWaiting(), Keystroke::Char(U'1'));
    EXPECT_FALSE(keyboard.Finished());
    EXPECT_EQ(keyboard.TakeWaiting(), std::nullopt);
    EXPECT_TRUE(keyboard.Finished());
}

}  // namespace
}  // namespace traxplot
