// What the command loop tells a command observer: every "TK" prompt, with the source the command
// is then read from, at the moment the prompt stands on the screen; and nothing of the program
// changes for being watched.
#include "flow/command_observer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen_picture.hpp"
#include "support/program_run.hpp"

namespace traxplot {
namespace {

// Turns each call into a line such as "keys TK 2": the source, the two label columns read from the
// screen and the full-curve count at that moment. Reading the screen inside the call is what
// proves that the prompt already stands there. It refers to the program without owning it.
class PromptLog final : public CommandObserver {
public:
    explicit PromptLog(const Program& program) : m_program(program) {}
    void CommandPromptShown(CommandSourceKind source) override {
        const DisplaySurface& s = m_program.Surface();
        std::string field;
        for (int c = 31; c <= 32; ++c) field += s.CharAt(1, c);
        std::string prompt = source == CommandSourceKind::Demo ? "demo " : "keys ";
        prompt.append(field).append(" ").append(std::to_string(static_cast<int>(m_program.Plot().Counters.FC)));
        prompts.push_back(std::move(prompt));
    }
    std::vector<std::string> prompts;

private:
    const Program& m_program;
};

// Command 3 with 2 raises the count from 0 to 2, and -3 with 1 lowers it to 1. Just three entries
// also show that the prompts for items, such as "#C", are not told.
TEST(CommandObserver, EveryTkPromptIsToldWithItsSourceOnceItIsShown) {
    test::ProgramRun run("1\n1\n0\n0\n0\ncw\n3\n2\n-3\n1\n");
    PromptLog log(run.program);
    run.program.SetCommandObserver(&log);
    run.Go();
    EXPECT_EQ(log.prompts, (std::vector<std::string>{"keys TK 0", "keys TK 2", "keys TK 1"}));
}

// The key pressed at poll 12 ends the demo early at the setup screen, so no keyboard command
// prompt follows.
TEST(CommandObserver, TheDemosPromptsAreToldAsTheDemos) {
    test::ProgramRun run("9\n");
    run.keyboard.press_at_poll = 12;
    run.keyboard.keys_at_poll.push_back('x');
    PromptLog log(run.program);
    run.program.SetCommandObserver(&log);
    run.Go();
    ASSERT_FALSE(log.prompts.empty());
    for (const std::string& prompt : log.prompts) EXPECT_TRUE(prompt.starts_with("demo TK ")) << prompt;
}

// Plays the same keys with and without an observer and compares text, picture and heading. The
// last check makes sure the observer was really called; otherwise the equality would prove
// nothing.
TEST(CommandObserver, WatchingChangesNothing) {
    constexpr std::string_view Keys = "2\n6\n10\n10\n90\nccw\n3\n8\n-1\n1\n0\nn\n4\n";
    test::ProgramRun watched(Keys);
    PromptLog log(watched.program);
    watched.program.SetCommandObserver(&log);
    watched.Go();
    const auto plain = test::RunKeys(Keys);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(watched.Row(row), plain->Row(row)) << row;
    EXPECT_TRUE(ScreenPicture(watched.Surface()) == ScreenPicture(plain->Surface()));
    EXPECT_EQ(watched.Plot().Heading, plain->Plot().Heading);
    EXPECT_FALSE(log.prompts.empty());
}

}  // namespace
}  // namespace traxplot
