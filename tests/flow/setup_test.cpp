// The setup screen and its two menus, seen through whole runs: lines, prompts, scrolling,
// the two ways the program ends, and what a restart sets again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/program_run.hpp"
#include "support/scenario.hpp"

namespace traxplot {
namespace {

using test::RunKeys;

// Plays typed keys through the whole program and checks the screen, the plot values and whether
// the program ended. When the keys run out first, the run stops at the open prompt with `ended`
// false, which lets a test look at a menu while it waits. The display mode is asked first and
// then, except for the demo, the gauge; the screen stays in text mode until a gauge is accepted.
// Rows come back padded with spaces, so Trimmed is applied where only the text counts.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(SetupScreenTest, TitleLinesAndModeQuestion) {
    auto run = RunKeys("");
    EXPECT_FALSE(run->ended);
    const char* lines[] = {"T R A X   P L O T t e r",
                           "by  Ostrovane,  May, 1986",
                           "",
                           "Version 8.770 - 9/18/92",
                           "",
                           "",
                           "Select video screen mode:",
                           "",
                           "1 = 40 character mode",
                           "2 = 80 character mode",
                           "9 = Demo track plan mode",
                           ""};
    for (int row = 1; row <= 12; ++row) EXPECT_EQ(Trimmed(run->Row(row)), lines[row - 1]) << "row " << row;
    EXPECT_EQ(run->Row(13, 1, 31), "Select (1,2 or 9, else Quit) ? ");
    EXPECT_EQ(run->Surface().Mode(), 0);
    EXPECT_EQ(run->Surface().Columns(), 80);
    EXPECT_EQ(run->Surface().CursorRow(), 13);
    EXPECT_EQ(run->Surface().CursorColumn(), 32);
}

TEST(SetupScreenTest, EnterAloneEndsTheProgram) {
    auto run = RunKeys("\n2\n");
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(run->Surface().Mode(), 0);
    EXPECT_EQ(Trimmed(run->Row(14)), "");
    // The "2" and the second Enter are still unread: the empty answer ended the program at once.
    EXPECT_EQ(run->keyboard.Waiting(), 2u);
}

TEST(SetupScreenTest, SpacesOnlyAlsoEndTheProgram) { EXPECT_TRUE(RunKeys("   \n")->ended); }

TEST(SetupScreenTest, GaugeMenuScrollsTheTitleAway) {
    auto run = RunKeys("2\n");
    // This line stood on row 2 before the gauge menu; everything moved up by one, the first
    // question from row 13 to row 12.
    EXPECT_EQ(Trimmed(run->Row(1)), "by  Ostrovane,  May, 1986");
    EXPECT_EQ(Trimmed(run->Row(12)), "Select (1,2 or 9, else Quit) ? 2");
    const char* menu[] = {"",
                          "Select Manufacturer / Gauge:",
                          "",
                          "1 = American Flyer / S",
                          "2 = Lionel / O27",
                          "3 = Lionel / O",
                          "4 = Lionel / O72",
                          "5 = Lionel / Super O",
                          "6 = Atlas / HO",
                          "7 = Atlas / N",
                          ""};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Trimmed(run->Row(13 + i)), menu[i]) << "row " << 13 + i;
    EXPECT_EQ(run->Row(24, 1, 26), "Select (1-7, else Quit) ? ");
    EXPECT_EQ(run->Surface().CursorRow(), 24);
}

// A display-mode answer that wraps onto row 14, ended with Home: the line end is taken from
// row 13, where the editing position is, so the gauge menu stands exactly where a short answer
// puts it (the wrapped tail is only spaces).
TEST(SetupScreenTest, LongAnswerEndedAtItsStartKeepsTheGaugeMenuInPlace) {
    // The answer starts in column 32, so 49 of its 56 characters fill row 13 up to column 80 and
    // the last 7 go on to row 14. RunKeys would not do here, as Home has to be pressed between the
    // text and the Enter.
    test::ProgramRun wrapped("2" + std::string(55, ' '));
    wrapped.keyboard.Press(Keystroke::Named(Key::Home));
    wrapped.keyboard.Type("\n");
    wrapped.Go();
    auto short_answer = RunKeys("2\n");
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        EXPECT_EQ(wrapped.Row(row), short_answer->Row(row)) << "row " << row;
    }
    EXPECT_EQ(wrapped.Row(24, 1, 26), "Select (1-7, else Quit) ? ");
    EXPECT_EQ(wrapped.Surface().CursorRow(), 24);
    EXPECT_EQ(wrapped.Surface().ScrollCount(), short_answer->Surface().ScrollCount());
}

TEST(SetupScreenTest, EnterAfterTheGaugeAnswerScrollsOnceMore) {
    // 8 is outside 1 to 7 and ends the program, yet its Enter still scrolls: the question goes
    // from row 24 to 23, the version from row 3 to 2.
    auto run = RunKeys("2\n8\n");
    EXPECT_TRUE(run->ended);
    EXPECT_EQ(Trimmed(run->Row(23)), "Select (1-7, else Quit) ? 8");
    EXPECT_EQ(Trimmed(run->Row(1)), "");
    EXPECT_EQ(Trimmed(run->Row(2)), "Version 8.770 - 9/18/92");
}

// Only the answers equal to 1 give 40 columns here. Other numbers, plain text and 1E39, which is
// above the largest single-precision value of about 3.4E38, give 80.
TEST(SetupScreenTest, ModeAnswers) {
    const struct {
        const char* answer;
        float screen_mode;
        int columns;
    } cases[] = {{"2", 2, 80},   {"3", 2, 80}, {"0", 2, 80},   {"-1", 2, 80},
                 {"abc", 2, 80}, {"1", 1, 40}, {"1.0", 1, 40}, {"1E39", 2, 80}};
    for (const auto& c : cases) {
        // The gauge answer has to follow, because the screen does not change to the chosen mode
        // before a gauge is accepted.
        auto run = RunKeys(std::string(c.answer) + "\n1\n");
        EXPECT_EQ(run->Plot().ScreenMode, c.screen_mode) << c.answer;
        EXPECT_EQ(run->Surface().Mode(), static_cast<int>(c.screen_mode)) << c.answer;
        EXPECT_EQ(run->Surface().Columns(), c.columns) << c.answer;
        EXPECT_EQ(run->Row(1, c.columns - 9, c.columns - 9), "X") << c.answer;
    }
}

TEST(SetupScreenTest, DemoAnswerSkipsTheGaugeMenu) {
    for (const char* answer : {"9\n", "9.0\n"}) {
        auto run = RunKeys(answer);
        // The whole demo played (a poll per item) and ended in a restart at the setup screen.
        EXPECT_EQ(run->keyboard.polls, 352) << answer;  // every item but the closing "-2"
        // The restart put the screen back in text mode, but the plot keeps the demo's last
        // settings, so they can still be read here.
        EXPECT_EQ(run->Plot().ScreenMode, 1) << answer;
        EXPECT_EQ(run->Plot().GaugeName, "S") << answer;
        EXPECT_EQ(run->Plot().CurveRadius, 40) << answer;
        EXPECT_EQ(run->Command().CommandSource, CommandSourceKind::Keyboard) << answer;
        EXPECT_EQ(run->Surface().Mode(), 0) << answer;
        EXPECT_FALSE(run->ended);
    }
}

// The limits hold for the answer with its fraction: 2.5 lies between 1 and 7 and picks gauge 2,
// while 7.2 and 0.9 lie outside and end the program instead of counting as 7 or 1.
TEST(SetupScreenTest, GaugeAnswers) {
    const struct {
        const char* answer;
        bool ends;
        const char* name;
        float straight;
        float angle;
        float radius;
    } cases[] = {
        {"1", false, "S", 20, 30, 40},
        {"2", false, "O27", 18, 45, 27},
        {"3", false, "O", 20, 45, 30},
        {"4", false, "O72", 20, 22.5, 72},
        {"5", false, "Super O", 18, 30, 36},
        {"6", false, "HO", 18, 30, 36},
        {"7", false, "N", 12, 30, 24},
        {"2.5", false, "O27", 18, 45, 27},
        {"7.2", true, "", 0, 0, 0},
        {"0.9", true, "", 0, 0, 0},
        {"0", true, "", 0, 0, 0},
        {"", true, "", 0, 0, 0},
        {"8", true, "", 0, 0, 0},
        {"-3", true, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto run = RunKeys(std::string("1\n") + c.answer + "\n");
        EXPECT_EQ(run->ended, c.ends) << c.answer;
        // A run that ended has chosen no gauge, so the empty name and the zeros of its case are
        // not compared.
        if (c.ends) {
            EXPECT_EQ(run->Surface().Mode(), 0) << c.answer;
            continue;
        }
        EXPECT_EQ(run->Plot().GaugeName, c.name) << c.answer;
        EXPECT_EQ(run->Plot().StraightLength, c.straight) << c.answer;
        EXPECT_EQ(run->Plot().SectionAngle, c.angle) << c.answer;
        EXPECT_EQ(run->Plot().CurveRadius, c.radius) << c.answer;
    }
}

// Unlike the mode question, which takes "abc" as mode 2, the gauge question passes over text and
// takes the next answer, 2.
TEST(SetupScreenTest, NonNumericGaugeAnswerIsAskedAgain) {
    auto run = RunKeys("1\nabc\n2\n");
    EXPECT_FALSE(run->ended);
    EXPECT_EQ(run->Plot().GaugeName, "O27");
}

// 72 and 20 are what gauge 4 gives on a first setup. A later setup has to arrive at the same
// values; a radius doubled once more would show as 144.
TEST(RestartTest, DimensionsAreDoubledOncePerSetup) {
    auto run = RunKeys(test::ScenarioKeys("restart-then-o72"));
    EXPECT_EQ(run->Plot().CurveRadius, 72);
    EXPECT_EQ(run->Plot().StraightLength, 20);
    EXPECT_EQ(run->Plot().GaugeName, "O72");
    auto again = RunKeys(test::ScenarioKeys("o72-three-times-then-mode-2"));
    EXPECT_EQ(again->Plot().CurveRadius, 72);
    EXPECT_EQ(again->Plot().DrawColor, 1);
}

TEST(RestartTest, CountersCarryOverIntoTheNextLayout) {
    auto run = RunKeys(test::ScenarioKeys("counters-carry-over-a-restart"));
    EXPECT_EQ(run->Plot().Counters.FS, 2);
    EXPECT_EQ(run->Plot().Counters.FC, 1);
    EXPECT_EQ(run->Row(4, 71, 79), "FS= 2    ");
    EXPECT_EQ(run->Row(6, 71, 79), "FC= 1    ");
}

TEST(RestartTest, DemoAfterKeyboardWorkAddsPlanOnesCounts) {
    // Plan 1 starts without a new-plan item, so its twelve curves add to the two laid before;
    // its closing "-1" then clears them, so the highest count seen tells.
    float highest = 0;
    test::ProgramRun run(test::ScenarioKeys("two-curves-then-the-demo"));
    // One work unit per step lets on_step see the count after the smallest piece of work. In a
    // longer step the count could reach 14 and be cleared again unseen.
    run.keyboard.budget = 1;
    run.keyboard.on_step = [&](std::uint64_t, std::uint64_t) { highest = std::max(highest, run.Plot().Counters.FC); };
    run.keyboard.press_at_poll = 6;  // X, Y, D, R, "3", "12"; the plan's "-1" finds the key
    run.keyboard.keys_at_poll = "x";
    run.Go();
    EXPECT_EQ(highest, 14);
    EXPECT_EQ(run.Plot().Counters.FC, 0);
}

}  // namespace
}  // namespace traxplot
