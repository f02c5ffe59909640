// The "TK" prompt and its dispatch: the rounding of the command number to the ten entries,
// "ERROR" above 9, removal mode with its direction inversion and tick handling, and "Quit".
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.hpp"

namespace traxplot {
namespace {

using test::ProgramRun;
using test::RunKeys;

// These keys stop just before the first command's answer, so each test appends its command codes.
// Heading is then 0 and direction CW.
constexpr const char* Placed = "1\n1\n0\n0\n0\ncw\n";  // mode 1, gauge 1, track end (85, 45)

// Remembers what the prompt field showed during the pause after "ERROR".
struct PauseWatcher {
    const DisplaySurface* surface = nullptr;
    int pauses = 0;
    int passes = 0;
    std::string field;
    void Watch(ProgramRun& run) {
        surface = &run.Surface();
        // The callback keeps a pointer to this watcher, which must stay in place while the run
        // steps; the tests declare it before the run. Steps with a count of 0 are not pauses and
        // are skipped.
        run.keyboard.on_step = [this](std::uint64_t, std::uint64_t count) {
            if (count == 0) return;
            ++pauses;
            passes = static_cast<int>(count);
            field.clear();
            for (int c = 31; c <= 35; ++c) field += surface->CharAt(1, c);
        };
    }
};

// At heading 0 the tick is the horizontal stroke from x = 83 to 87 through the track end. Its
// middle pixel is left out of the check, so its colour does not matter here.
bool TickAtStart(const ProgramRun& run) {
    for (int x = 83; x <= 87; ++x) {
        if (x != 85 && run.Surface().Pixel(x, 45) != 3) return false;
    }
    return true;
}

// Stricter than the opposite of TickAtStart: all five pixels must be 0, the middle one included,
// so a half-erased tick satisfies neither.
bool TickErased(const ProgramRun& run) {
    for (int x = 83; x <= 87; ++x) {
        if (run.Surface().Pixel(x, 45) != 0) return false;
    }
    return true;
}

// Halves go to the odd command: 0.5 and 1.5 both reach 1, 2.5 and 3.5 both reach 3, as if the
// number plus one were rounded half to even. Text, an empty answer and "-0" act as 0. The keys run
// out while the item is awaited, which leaves its label on the screen.
TEST(DispatchTest, NumbersSelectTheirPrompt) {
    const struct {
        const char* code;
        const char* prompt;  // the label left in the prompt field while its item is awaited
    } cases[] = {{"0.4", "Quit"}, {"0.5", "#S  "}, {"1.5", "#S  "}, {"2.5", "#C  "}, {"3.5", "#C  "}, {"6.2", "X   "},
                 {"5.6", "X   "}, {"8", "D   "},   {"7.6", "D   "}, {"abc", "Quit"}, {"", "Quit"},    {"-0", "Quit"}};
    for (const auto& c : cases) {
        auto run = RunKeys(std::string(Placed) + c.code + "\n");
        EXPECT_EQ(run->Row(1, 31, 34), c.prompt) << "answer " << c.code;
    }
}

// Codes that round to 2, 4 and 5 finish without asking for anything, so the next "TK" prompt is
// already up. With CW, command 4 turns the heading from 0 back by 15 to 345; command 5 turns it by
// 180 and swaps the direction.
TEST(DispatchTest, CommandsWithoutItems) {
    const struct {
        const char* code;
        float hs;
        float hc;
        float heading;
        const char* direction;
    } cases[] = {{"1.6", 1, 0, 0, "CW"},   {"2.4", 1, 0, 0, "CW"},    {"3.6", 0, 1, 345, "CW"},
                 {"4.4", 0, 1, 345, "CW"}, {"4.5", 0, 0, 180, "CCW"}, {"5.4", 0, 0, 180, "CCW"},
                 {"5.5", 0, 0, 180, "CCW"}};
    for (const auto& c : cases) {
        auto run = RunKeys(std::string(Placed) + c.code + "\n");
        EXPECT_EQ(run->Plot().Counters.HS, c.hs) << c.code;
        EXPECT_EQ(run->Plot().Counters.HC, c.hc) << c.code;
        EXPECT_EQ(run->Plot().Heading, c.heading) << c.code;
        EXPECT_EQ(run->Plot().Direction, c.direction) << c.code;
        EXPECT_EQ(run->Row(1, 31, 34), "TK  ") << c.code;
    }
}

// The error test uses the number as typed, the dispatch the rounded one. So 9.3 and 9.5 show
// "ERROR" and still reach the tick of command 9, while 9.6 rounds past the last entry and draws
// none.
TEST(DispatchTest, ErrorAboveNineWithTickUpToNinePointFive) {
    const struct {
        const char* code;
        bool tick_drawn;
    } cases[] = {{"9.3", true}, {"9.5", true}, {"9.6", false}, {"10", false}, {"300", false}, {"1E30", false}};
    for (const auto& c : cases) {
        PauseWatcher watcher;
        // The "-9" first erases the tick that placing the track end drew; a tick seen at the end
        // can then only come from the code under test.
        ProgramRun run(std::string(Placed) + "-9\n" + c.code + "\n");
        watcher.Watch(run);
        run.Go();
        EXPECT_EQ(watcher.pauses, 1) << c.code;
        EXPECT_EQ(watcher.passes, 501) << c.code;
        EXPECT_EQ(watcher.field, "ERROR") << c.code;
        EXPECT_EQ(TickAtStart(run), c.tick_drawn) << c.code;
        EXPECT_EQ(run.Row(1, 31, 35), "TK  ?") << "a fresh prompt after " << c.code;
    }
}

// The limit itself is not an error: 9 draws the tick with no pause.
TEST(DispatchTest, NineDrawsTheTickWithoutError) {
    PauseWatcher watcher;
    ProgramRun run(std::string(Placed) + "-9\n9\n");
    watcher.Watch(run);
    run.Go();
    EXPECT_EQ(watcher.pauses, 0);
    EXPECT_TRUE(TickAtStart(run));
}

// A negative code erases the tick and inverts the direction before its command runs; both are put
// back when the command is done. Keys that end at an item prompt catch the inverted state. -0.3 is
// negative and so a removal, though it rounds to Quit, whereas "-0" is not. After -9 and -12 the
// direction returns but the tick does not.
TEST(RemovalTest, InvertsBeforeAndRestoresAfter) {
    const struct {
        const char* name;
        std::string keys;
        const char* direction;
        bool tick_drawn;
    } cases[] = {
        {"-3 waiting for its count", std::string(Placed) + "-3\n", "CCW", false},
        {"-3 finished", std::string(Placed) + "-3\n1\n", "CW", false},
        {"-9 erases for good", std::string(Placed) + "-9\n", "CW", false},
        {"-12 erases and errs", std::string(Placed) + "-12\n", "CW", false},
        {"-0.3 waiting at Quit", std::string(Placed) + "-0.3\n", "CCW", false},
        {"-0.3 answered no", std::string(Placed) + "-0.3\nn\n", "CW", true},
        {"minus zero is plain quit", std::string(Placed) + "-0\nn\n", "CW", true},
        {"-1 with count 0", std::string(Placed) + "-1\n0\n", "CW", true},
    };
    for (const auto& c : cases) {
        auto run = RunKeys(c.keys);
        EXPECT_EQ(run->Plot().Direction, c.direction) << c.name;
        EXPECT_EQ(c.tick_drawn ? TickAtStart(*run) : TickErased(*run), true) << c.name;
    }
}

// Removing one curve piece turns the heading from 0 to 30, and the count goes below zero to -1.
// The tick spans radii 38 to 42 about the centre: 45 + 38 * cos 30 is 77.909 and 45 - 38 * sin 30
// is 26, hence pixel (78, 26).
TEST(RemovalTest, TickRedrawnWhereTheCurveRemovalStopped) {
    auto run = RunKeys(std::string(Placed) + "-3\n1\n");
    const PlotState& p = run->Plot();
    EXPECT_EQ(p.Heading, 30);
    EXPECT_EQ(p.Counters.FC, -1);
    // The tick at heading 30 about screen centre (45, 45): from (77.9090, 26) to (81.3731, 24).
    EXPECT_EQ(run->Surface().Pixel(78, 26), 3);
    EXPECT_EQ(run->Surface().Pixel(81, 24), 3);
}

// The panel is painted while the removal has the direction inverted, and restoring it does not
// repaint. Command 7 does, which brings the row back in step with the state.
TEST(RemovalTest, PanelShowsTheInvertedDirectionUntilTheNextRepaint) {
    auto run = RunKeys(std::string(Placed) + "1\n1\n-1\n1\n");
    EXPECT_EQ(run->Plot().Direction, "CW");
    EXPECT_EQ(run->Row(3, 31, 35), "R=CCW");
    auto later = RunKeys(std::string(Placed) + "1\n1\n-1\n1\n7\n");
    EXPECT_EQ(later->Row(3, 31, 35), "R=CW ");
}

// Blanks around the answer are ignored, but the rest must be the single letter, so "yes" does not
// restart. A restart shows in mode 0 and the setup screen; any other answer returns to "TK" in
// mode 1.
TEST(QuitTest, OnlyYOrSmallYRestarts) {
    const struct {
        const char* answer;
        bool restarts;
    } cases[] = {{"Y", true}, {"y", true}, {"  y  ", true}, {"yes", false}, {"n", false}, {"", false}, {"N", false}};
    for (const auto& c : cases) {
        auto run = RunKeys(std::string(Placed) + "0\n" + c.answer + "\n");
        EXPECT_EQ(run->Surface().Mode(), c.restarts ? 0 : 1) << c.answer;
        if (c.restarts) {
            EXPECT_EQ(run->Row(13, 1, 31), "Select (1,2 or 9, else Quit) ? ") << c.answer;
        } else {
            EXPECT_EQ(run->Row(1, 31, 34), "TK  ") << c.answer;
        }
    }
}

TEST(CommandLoopTest, FixedTextsAndPromptPositions) {
    auto run = RunKeys(Placed);
    EXPECT_EQ(run->Row(25, 1, 32), "TRAXPLOT - Ostrovane - May, 1986");
    EXPECT_EQ(run->Row(8, 31, 39), "S        ");
    EXPECT_EQ(run->Row(1, 31, 36), "TK  ? ");
    EXPECT_EQ(run->Surface().CursorRow(), 1);
    EXPECT_EQ(run->Surface().CursorColumn(), 37);
}

// 10000 is above 9, so it only brings up "ERROR" and a new prompt. Its five characters start at
// column 37 of a 40-column row, so the last one wraps to row 2.
TEST(CommandLoopTest, LongAnswersOutliveTheBlankedField) {
    auto run = RunKeys(std::string(Placed) + "10000\n");
    // "? " at columns 35 and 36, the answer from 37 on: 37 to 39 are blanked by the next prompt,
    // the fourth character in column 40 and the fifth on row 2 stay.
    EXPECT_EQ(run->Row(1, 37, 40), "   0");
    EXPECT_EQ(run->Row(2, 1, 1), "0");
}

// In the demo these two numbers close a plan. From the keyboard they remove pieces: -1 takes its
// count from the next line, -2 needs none, and mode 1 at the end shows that nothing restarted.
TEST(CommandLoopTest, KeyboardMinusOneAndMinusTwoAreRemovals) {
    auto run = RunKeys(std::string(Placed) + "-1\n1\n-2\n");
    EXPECT_EQ(run->Plot().Counters.FS, -1);
    EXPECT_EQ(run->Plot().Counters.HS, -1);
    EXPECT_EQ(run->Surface().Mode(), 1);
}

}  // namespace
}  // namespace traxplot
