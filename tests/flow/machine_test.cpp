// The machine as a host steps it: what each step answers, the "TK" prompts of the keyboard it
// stops at, that the size of the steps changes nothing, and that a checkpoint taken at a prompt
// goes on exactly as the machine it was taken from.
#include "flow/machine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/screen_picture.hpp"
#include "support/program_run.hpp"

namespace traxplot {
namespace {

// Typed keys, a fixed budget per step, and the prompts as they stand on the screen.
class PromptLog final : public test::TypedKeyboard {
public:
    PromptLog(std::string_view typed, std::uint64_t step_budget) : TypedKeyboard(typed) { budget = step_budget; }
    void AtPrompt(Machine& machine) override {
        const DisplaySurface& s = machine.Surface();
        std::string field;
        for (int c = 31; c <= 32; ++c) field += s.CharAt(1, c);
        field += ' ';
        field += std::to_string(static_cast<int>(machine.Plot().Counters.FC));
        prompts.push_back(field);
    }
    std::vector<std::string> prompts;
};

constexpr std::string_view Layout = "2\n6\n10\n10\n90\nccw\n3\n8\n-1\n1\n0\nn\n4\n7\n8\n45\ncw\n3\n2\n99\n";

TEST(Machine, EveryKeyboardPromptIsAStepOfItsOwnOnceItIsShown) {
    PromptLog host("1\n1\n0\n0\n0\ncw\n3\n2\n-3\n1\n", Machine::Unlimited);
    Machine machine;
    EXPECT_EQ(RunMachine(machine, host), RunEnd::Stopped);
    EXPECT_EQ(host.prompts, (std::vector<std::string>{"TK 0", "TK 2", "TK 1"}));
}

TEST(Machine, TheDemosPromptsAreNoStopsOfTheKeyboard) {
    PromptLog host("9\n", Machine::Unlimited);
    host.press_at_poll = 40;
    host.keys_at_poll.push_back('x');
    Machine machine;
    RunMachine(machine, host);
    EXPECT_TRUE(host.prompts.empty());
    EXPECT_GE(host.polls, 40);
}

TEST(Machine, TheBudgetOfTheStepsChangesNothing) {
    const auto plain = test::RunKeys(Layout);
    for (const std::uint64_t budget : {std::uint64_t{1}, std::uint64_t{25}, std::uint64_t{1000}}) {
        PromptLog host(Layout, budget);
        Machine machine;
        RunMachine(machine, host);
        EXPECT_TRUE(ScreenPicture(machine.Surface()) == ScreenPicture(plain->Surface())) << budget;
        EXPECT_EQ(machine.Plot().Heading, plain->Plot().Heading) << budget;
        EXPECT_EQ(machine.Plot().Counters.FC, plain->Plot().Counters.FC) << budget;
    }
}

TEST(Machine, AnswersWhatItNeedsAndHowItEnded) {
    Machine machine;
    EXPECT_EQ(machine.Step().needs, Need::Key);
    // No key fed: the same need again, and no work.
    const Step again = machine.Step();
    EXPECT_EQ(again.needs, Need::Key);
    EXPECT_EQ(again.work_units, 0u);
    machine.Feed(Keystroke::Named(Key::Enter));
    const Step end = machine.Step();
    EXPECT_EQ(end.needs, Need::Ended);
    EXPECT_EQ(end.end, EndKind::Own);
    EXPECT_TRUE(machine.Ended());
    EXPECT_EQ(machine.Step().needs, Need::Ended);

    Machine broken;
    broken.Step();
    broken.Feed(Keystroke::Named(Key::CtrlBreak));
    const Step stop = broken.Step();
    EXPECT_EQ(stop.needs, Need::Ended);
    EXPECT_EQ(stop.end, EndKind::Break);
}

TEST(Machine, AConfirmedQuitIsReportedAsARestart) {
    Machine machine;
    std::vector<Need> needs;
    test::TypedKeyboard keys("1\n1\n0\n0\n0\ncw\n0\ny\n");
    for (int i = 0; i < 200 && !machine.Ended(); ++i) {
        const Step step = machine.Step();
        needs.push_back(step.needs);
        if (step.needs == Need::Key) {
            const std::optional<Keystroke> key = keys.WaitKey();
            if (!key) break;
            machine.Feed(*key);
        }
    }
    EXPECT_NE(std::find(needs.begin(), needs.end(), Need::Restart), needs.end());
    // Back at the setup screen, in the text mode.
    EXPECT_EQ(machine.Surface().Mode(), 0);
}

// A machine restored from a prompt's checkpoint and given the keys after it ends as the machine
// that went on.
TEST(Machine, ACheckpointGoesOnAsTheMachineItWasTakenFrom) {
    constexpr std::string_view Before = "1\n1\n0\n0\n0\ncw\n3\n2\n";
    constexpr std::string_view After = "1\n3\n-3\n1\n5\n4\n";
    class Saver final : public test::TypedKeyboard {
    public:
        using TypedKeyboard::TypedKeyboard;
        void AtPrompt(Machine& machine) override {
            std::optional<Checkpoint> checkpoint = machine.Save();
            ASSERT_TRUE(checkpoint);
            saved = std::make_unique<Checkpoint>(std::move(*checkpoint));
        }
        std::unique_ptr<Checkpoint> saved;
    };
    Saver first{Before};
    Machine source;
    RunMachine(source, first);
    ASSERT_TRUE(first.saved);
    EXPECT_GT(first.saved->Bytes(), 0u);

    // Away from a prompt there is nothing to save.
    EXPECT_FALSE(source.Save());

    Machine restored;
    restored.Restore(*first.saved);
    test::TypedKeyboard rest{After};
    RunMachine(restored, rest);

    const auto whole = test::RunKeys(std::string(Before) + std::string(After));
    EXPECT_TRUE(ScreenPicture(restored.Surface()) == ScreenPicture(whole->Surface()));
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(test::RowOf(restored.Surface(), row), whole->Row(row)) << row;
    EXPECT_EQ(restored.Plot().Heading, whole->Plot().Heading);
    EXPECT_EQ(restored.Plot().Counters.FC, whole->Plot().Counters.FC);
    EXPECT_EQ(restored.Plot().CenterPoint.x, whole->Plot().CenterPoint.x);
}

}  // namespace
}  // namespace traxplot
