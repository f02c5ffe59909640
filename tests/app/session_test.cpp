// The session engine: the key log as key-script text, the holds of the demo's polls, the undo
// points at the keyboard's "TK" prompts, the redo tail, the ending key left out; and, with a
// made-up host, that what a session leaves replays to the very screen the host showed.
#include "app/session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/machine_driver.hpp"
#include "app/scripted_keyboard.hpp"
#include "app/session_runner.hpp"
#include "flow/machine.hpp"
#include "frontends/scripted/screen_output.hpp"
#include "frontends/scripted/state_json.hpp"
#include "plan/plan.hpp"
#include "plan/plan_output.hpp"
#include "screen/screen_picture.hpp"
#include "support/scenario.hpp"

namespace traxplot {
namespace {

PackedScript Parsed(std::string_view text) {
    auto parsed = ParsePackedKeyScript(text);
    EXPECT_TRUE(std::holds_alternative<PackedScript>(parsed)) << text;
    return std::holds_alternative<PackedScript>(parsed) ? std::get<PackedScript>(parsed) : PackedScript{};
}

// Keeps what the session hands over, as a file would.
class MemorySink final : public SessionSink {
public:
    std::optional<std::string> Append(std::string_view text) override {
        if (fail) return "disk full";
        contents += text;
        ++appends;
        return std::nullopt;
    }
    std::optional<std::string> Replace(std::string_view text) override {
        if (fail) return "disk full";
        contents = text;
        ++replaces;
        return std::nullopt;
    }
    std::string contents;
    int appends = 0;
    int replaces = 0;
    bool fail = false;
};

void Type(Session& session, std::string_view script) {
    for (const PackedItem item : Parsed(script)) {
        if (item.IsKey()) session.KeyQueued(item.Key());
    }
}

TEST(SessionText, KeysAreWrittenAsTheKeyScriptThatTypesThem) {
    struct Case {
        std::string_view typed;
        std::string_view text;
    };
    const Case cases[] = {
        {"1\n40\n", "1\n40\n"},
        {"{{}}{Esc}{Ctrl+Left}{Backspace}", "{{}}{Esc}{Ctrl+Left}{Backspace}"},
        {"a\tb", "a{Tab}b"},
        {"{F1}{F9}{F10}{Ctrl+C}{Ctrl+Break}", "{F1}{F9}{F10}{Ctrl+C}{Ctrl+Break}"},
    };
    for (const Case& c : cases) {
        MemorySink sink;
        Session session(&sink);
        // Each key taken as it comes, as the program at a line input does.
        for (const PackedItem item : Parsed(c.typed)) {
            session.KeyQueued(item.Key());
            session.KeyTakenFromQueue();
        }
        EXPECT_EQ(session.Text(), c.text) << c.typed;
        EXPECT_EQ(sink.contents, c.text) << c.typed;
        // Written key by key, each at once.
        EXPECT_EQ(sink.appends, static_cast<int>(Parsed(c.typed).size())) << c.typed;
    }
}

TEST(SessionText, ThePollsBeforeAKeyAreAHoldWrittenWithIt) {
    MemorySink sink;
    Session session(&sink);
    Type(session, "9\n");
    for (int i = 0; i < 40; ++i) session.KeyPolled();
    Type(session, "x");
    Type(session, "y");
    EXPECT_EQ(sink.contents, "9\n{Hold 40}xy");
    // Polls after the last key are not written until a key follows them.
    session.KeyPolled();
    EXPECT_EQ(sink.contents, "9\n{Hold 40}xy");
}

TEST(SessionText, AResumedScriptKeepsItsTextAndAnEnterAfterALoneCrStaysOne) {
    MemorySink sink;
    Session session(&sink);
    const std::string recorded = "{# my oval}\n1\n1\r";
    session.Resume(recorded, Parsed(recorded));
    Type(session, "\n");
    EXPECT_EQ(sink.contents, "{Enter}");
    EXPECT_EQ(session.Text(), recorded + "{Enter}");
    EXPECT_EQ(Parsed(session.Text()).size(), Parsed(recorded).size() + 1);
}

TEST(SessionText, AStopInAResumedScriptIsDroppedAndTheFileWrittenWithout) {
    MemorySink sink;
    Session session(&sink);
    session.Resume("9\n{Hold 3}{Stop}", Parsed("9\n{Hold 3}{Stop}"));
    EXPECT_EQ(sink.contents, "9\n{Hold 3}");
    EXPECT_EQ(session.Items().size(), 3u);
}

TEST(SessionText, AfterAFailedWriteTheWholeTextIsWrittenOnceItCanBe) {
    MemorySink sink;
    Session session(&sink);
    Type(session, "1");
    sink.fail = true;
    Type(session, "\n");
    EXPECT_EQ(session.Problem(), "disk full");
    sink.fail = false;
    Type(session, "1");
    EXPECT_EQ(sink.contents, "1\n1");
    EXPECT_FALSE(session.Problem().has_value());
}

TEST(SessionLog, UndoPointsAreTheKeyboardPromptsAndUndoCutsBackToTheLastBeforeTheTakenKeys) {
    MemorySink sink;
    Session session(&sink);
    Type(session, "1\n1\n");
    for (int i = 0; i < 4; ++i) session.KeyTakenFromQueue();
    session.CommandPromptShown(CommandSourceKind::Keyboard);  // at position 4
    session.CommandPromptShown(CommandSourceKind::Keyboard);  // the same point once
    Type(session, "3\n2\n");
    for (int i = 0; i < 4; ++i) session.KeyTakenFromQueue();
    session.CommandPromptShown(CommandSourceKind::Keyboard);  // at 8
    session.CommandPromptShown(CommandSourceKind::Demo);      // never a point
    EXPECT_EQ(session.UndoPoints(), (std::vector<std::size_t>{4, 8}));

    // Waiting at "TK", with a key typed ahead and not yet taken: back to the prompt before.
    Type(session, "5");
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.Text(), "1\n1\n");
    EXPECT_EQ(sink.contents, "1\n1\n");
    EXPECT_EQ(session.RedoDepth(), 1u);
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(sink.contents, "1\n1\n3\n2\n5");
    EXPECT_FALSE(session.Redo());
}

TEST(SessionLog, APartlyTypedCommandIsUndoneToItsOwnPromptAndANewKeyEndsRedo) {
    Session session;
    Type(session, "1\n1\n3");
    for (int i = 0; i < 4; ++i) session.KeyTakenFromQueue();
    session.CommandPromptShown(CommandSourceKind::Keyboard);
    session.KeyTakenFromQueue();  // the 3, in the line input
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(session.Text(), "1\n1\n");
    Type(session, "4");
    EXPECT_EQ(session.RedoDepth(), 0u);
    EXPECT_FALSE(session.Redo());
}

TEST(SessionLog, ABreakThatCutsTheQueueTakesTheKeysTypedAheadOutOfTheLog) {
    MemorySink sink;
    Session session(&sink);
    Type(session, "9\n");
    session.KeyTakenFromQueue();
    session.KeyTakenFromQueue();
    session.KeyPolled();
    Type(session, "ab{Ctrl+Break}c");
    session.QueueCutToBreak();
    // The break waits, with its hold, until the program takes it: a kill meanwhile leaves a file
    // that resumes where the program stood, not one that ends at once.
    EXPECT_EQ(sink.contents, "9\n");
    EXPECT_EQ(session.Text(), "9\n{Hold 1}{Ctrl+Break}");
    // The break is the one key left, and taking it ends the program: it is not kept either.
    session.KeyTakenFromQueue();
    EXPECT_EQ(sink.contents, "9\n{Hold 1}{Ctrl+Break}");
    session.ProgramEnded();
    EXPECT_EQ(sink.contents, "9\n{Hold 1}");
}

TEST(SessionLog, ACtrlCTypedAheadAndWhatFollowsItWaitUntilItIsTaken) {
    MemorySink sink;
    Session session(&sink);
    Type(session, "1\n");
    session.KeyTakenFromQueue();
    session.KeyTakenFromQueue();
    // Typed while the program draws, and the program killed before it took them.
    Type(session, "2{Ctrl+C}3\n");
    EXPECT_EQ(sink.contents, "1\n2");
    session.KeyTakenFromQueue();
    EXPECT_EQ(sink.contents, "1\n2");
    // Taken by a program that goes on (the demo's key poll): written with what waited.
    session.KeyTakenFromQueue();
    EXPECT_EQ(sink.contents, "1\n2{Ctrl+C}3\n");
}

TEST(SessionLog, NoUndoBeforeTheFirstPrompt) {
    Session session;
    Type(session, "1\n1\n");
    session.KeyTakenFromQueue();
    EXPECT_FALSE(session.Undo());
    EXPECT_EQ(session.Text(), "1\n1\n");
}

TEST(SessionLog, TheKeyThatEndsTheProgramAndWhatFollowsItAreNotKept) {
    MemorySink sink;
    Session session(&sink);
    Type(session, "9\n");
    session.KeyTakenFromQueue();
    session.KeyTakenFromQueue();
    for (int i = 0; i < 7; ++i) session.KeyPolled();
    Type(session, "\n1");  // the Enter ends the program at the setup screen; the 1 is never read
    session.KeyTakenFromQueue();
    session.ProgramEnded();
    EXPECT_EQ(session.Text(), "9\n{Hold 7}");
    EXPECT_EQ(sink.contents, "9\n{Hold 7}");
}

// A host whose user does one thing at every wait for a key; keys come only then, except for the
// key that interrupts the demo, which comes after some of its polls.
class FakeHost final : public HostPlatform {
public:
    enum class Do { Type, Undo, Redo };
    struct Step {
        Do what = Do::Type;
        std::string keys;
    };

    explicit FakeHost(std::vector<Step> steps, SessionSink* sink = nullptr, std::string_view resumed = {})
        : m_steps(std::move(steps)), session(Resumed(sink, resumed)),
          runner(loop, *session, [this](Machine&) { plan = PlanRecorder{}; }) {
        loop.TogglePacing();  // no real time in a test
        runner.SetKeptBeside(&kept_plan);
        runner.SetLayoutObserver(&plan);
    }

    void Present() override {}
    void WaitForEvents(std::optional<Clock::duration> timeout) override {
        if (timeout && *timeout == Clock::duration::zero()) {
            if (runner.Replaying() && !typed_in_replay.empty()) {
                ++replay_looks;
                if (typed_in_replay == "close") {
                    m_closed = true;
                } else {
                    Push(typed_in_replay);
                }
                typed_in_replay.clear();
            }
            if (runner.Planner().Command().CommandSource == CommandSourceKind::Demo &&
                ++demo_looks == interrupt_after) {
                if (undo_in_demo && runner.Undo() == SessionStep::Refused) ++beeps;
                Push(interrupt_keys);
            }
            return;
        }
        if (m_next >= m_steps.size()) {
            m_closed = true;
            return;
        }
        const Step step = m_steps[m_next++];
        if (step.what == Do::Type) {
            Push(step.keys);
        } else if ((step.what == Do::Undo ? runner.Undo() : runner.Redo()) == SessionStep::Refused) {
            ++beeps;
        }
    }
    std::optional<Clock::duration> WakeWithin(Clock::time_point) const override { return std::nullopt; }
    void Beep() override {}
    bool Closed() const override { return m_closed; }

    void Push(std::string_view script) {
        for (const PackedItem item : Parsed(script)) loop.Keys().Push(item.Key());
    }

    static std::unique_ptr<Session> Resumed(SessionSink* sink, std::string_view text) {
        auto made = std::make_unique<Session>(sink);
        if (!text.empty()) made->Resume(text, Parsed(text));
        return made;
    }

    int interrupt_after = 0;
    std::string interrupt_keys;
    // Typed (or "close": the window closed) at the first look for events during the replay.
    std::string typed_in_replay;
    int replay_looks = 0;
    bool undo_in_demo = false;
    // Ends as a closed window does, with the program's end tag, rather than as keys run out.
    bool close_as_end = false;
    int demo_looks = 0;
    int beeps = 0;

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_closed = false;

public:
    HostLoop loop{*this, HostTiming{}};
    std::unique_ptr<Session> session;
    // The plan, recorded anew by every fresh machine and taken back with every checkpoint.
    PlanRecorder plan;
    KeptPlan kept_plan{plan};
    SessionRunner runner;
};

// The screen and the state a scripted run of `text` ends with.
struct Replayed {
    explicit Replayed(std::string_view text) : keyboard(Parsed(text)) { RunMachine(program, keyboard); }
    ScriptedKeyboard keyboard;
    Machine program;
};

void ExpectSameScreen(const Machine& live, const Machine& replayed) {
    EXPECT_EQ(ScreenText(live.Surface()), ScreenText(replayed.Surface()));
    const RgbImage a = ScreenPicture(live.Surface());
    const RgbImage b = ScreenPicture(replayed.Surface());
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) differing += a.At(x, y) != b.At(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(live.Plot().Heading, replayed.Plot().Heading);
    EXPECT_EQ(live.Plot().Counters.FC, replayed.Plot().Counters.FC);
    EXPECT_EQ(live.Plot().CenterPoint.x, replayed.Plot().CenterPoint.x);
    EXPECT_EQ(live.Plot().CenterPoint.y, replayed.Plot().CenterPoint.y);
}

constexpr std::string_view SetUpKeys = "1\n1\n0\n0\n0\ncw\n";

TEST(SessionRunner, UndoReturnsToThePromptBeforeTheLastCommandAndRedoBringsItBack) {
    MemorySink sink;
    FakeHost host({{FakeHost::Do::Type, std::string(SetUpKeys) + "3\n2\n"},
                   {FakeHost::Do::Type, "1\n3\n"},
                   {FakeHost::Do::Undo, ""},
                   {FakeHost::Do::Undo, ""},
                   {FakeHost::Do::Redo, ""}},
                  &sink);
    EXPECT_FALSE(host.runner.Run());
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(host.session->Text(), std::string(SetUpKeys) + "3\n2\n");
    EXPECT_EQ(sink.contents, host.session->Text());
    EXPECT_EQ(host.runner.Planner().Plot().Counters.FC, 2);
    EXPECT_EQ(host.runner.Planner().Plot().Counters.FS, 0);
    const Replayed replayed(sink.contents);
    ExpectSameScreen(host.runner.Planner(), replayed.program);
}

TEST(SessionRunner, RepeatedUndoStopsAtTheFirstPromptWithABeep) {
    FakeHost host({{FakeHost::Do::Type, std::string(SetUpKeys) + "3\n2\n"},
                   {FakeHost::Do::Undo, ""},
                   {FakeHost::Do::Undo, ""},
                   {FakeHost::Do::Type, "4\n"}});
    host.runner.Run();
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.session->Text(), std::string(SetUpKeys) + "4\n");
    EXPECT_EQ(host.runner.Planner().Plot().Counters.HC, 1);
    EXPECT_EQ(host.runner.Planner().Plot().Counters.FC, 0);
}

TEST(SessionRunner, AKeyThatInterruptsTheDemoIsKeptBehindItsHoldAndReplaysToTheSameScreen) {
    FakeHost host({{FakeHost::Do::Type, "9\n"}, {FakeHost::Do::Type, std::string(SetUpKeys) + "3\n2\n"}});
    host.interrupt_after = 57;
    host.interrupt_keys = "x";
    host.runner.Run();
    const std::string text = host.session->Text();
    EXPECT_NE(text.find("{Hold "), std::string::npos) << text;
    EXPECT_NE(text.find("}x"), std::string::npos) << text;
    const Replayed replayed(text);
    ExpectSameScreen(host.runner.Planner(), replayed.program);
    // The demo's counters carry over into the layout, as they always did.
    EXPECT_EQ(host.runner.Planner().Plot().Counters.FC, replayed.program.Plot().Counters.FC);
}

TEST(SessionRunner, UndoDuringTheDemoIsRefusedAndTheDemoGoesOn) {
    FakeHost host({{FakeHost::Do::Type, std::string(SetUpKeys) + "3\n2\n0\ny\n9\n"}});
    host.interrupt_after = 30;
    host.interrupt_keys = "x";
    host.undo_in_demo = true;
    host.runner.Run();
    EXPECT_EQ(host.beeps, 1);
    const std::string text = host.session->Text();
    const std::string typed = std::string(SetUpKeys) + "3\n2\n0\ny\n9\n";
    EXPECT_EQ(text.substr(0, typed.size()), typed) << text;
    EXPECT_NE(text.find("}x"), std::string::npos) << text;
    const Replayed replayed(text);
    ExpectSameScreen(host.runner.Planner(), replayed.program);
}

TEST(SessionRunner, AResumedSessionReplaysAndUndoReachesBackIntoIt) {
    MemorySink sink;
    const std::string recorded = "{# the first curves}" + std::string(SetUpKeys) + "3\n2\n";
    sink.contents = recorded;
    FakeHost host({{FakeHost::Do::Type, "1\n2\n"}, {FakeHost::Do::Undo, ""}, {FakeHost::Do::Undo, ""}}, &sink,
                  recorded);
    host.runner.Run();
    // The file's own prompts are found again by the replay.
    EXPECT_EQ(sink.contents, std::string(SetUpKeys));
    EXPECT_EQ(host.beeps, 0);
    const Replayed replayed{std::string(SetUpKeys)};
    ExpectSameScreen(host.runner.Planner(), replayed.program);
}

TEST(SessionRunner, AResumedSessionKeepsItsTextAndAppendsToIt) {
    MemorySink sink;
    const std::string recorded = "{# the first curves}" + std::string(SetUpKeys) + "3\n2\n";
    sink.contents = recorded;
    FakeHost host({{FakeHost::Do::Type, "1\n2\n"}}, &sink, recorded);
    host.runner.Run();
    EXPECT_EQ(sink.contents, recorded + "1\n2\n");
    EXPECT_EQ(host.runner.Planner().Plot().Counters.FS, 2);
    EXPECT_EQ(host.runner.Planner().Plot().Counters.FC, 2);
}

TEST(SessionRunner, TheEndingKeyIsLeftOutSoTheSessionResumesAtTheSetupScreen) {
    MemorySink sink;
    FakeHost host({{FakeHost::Do::Type, std::string(SetUpKeys) + "3\n2\n0\ny\n"}, {FakeHost::Do::Type, "\n"}}, &sink);
    EXPECT_TRUE(host.runner.Run());
    EXPECT_EQ(sink.contents, std::string(SetUpKeys) + "3\n2\n0\ny\n");
    const Replayed replayed(sink.contents);
    EXPECT_EQ(replayed.program.Surface().Mode(), 0);
}

TEST(SessionRunner, AWindowClosedWhileTheProgramWaitsKeepsEveryKey) {
    MemorySink sink;
    FakeHost host({{FakeHost::Do::Type, std::string(SetUpKeys) + "3\n2\n"}}, &sink);
    host.close_as_end = true;
    // Stopped by the host, not ended by the program.
    EXPECT_FALSE(host.runner.Run());
    EXPECT_EQ(sink.contents, std::string(SetUpKeys) + "3\n2\n");
}

// A resume looks at the host while it replays: Ctrl+C, Ctrl+Break and a closed window end the
// program there and drop the rest of the replay (the session keeps every key); other keys typed
// meanwhile follow the replay.
TEST(SessionRunner, AResumeAnswersTheHostWhileItReplays) {
    std::string recorded(SetUpKeys);
    for (int i = 0; i < 50; ++i) recorded += "3\n2\n";
    struct Case {
        std::string typed;
        bool ends;
    };
    for (const Case& c :
         {Case{"{Ctrl+C}", true}, Case{"{Ctrl+Break}", true}, Case{"close", true}, Case{"1\n2\n", false}}) {
        SCOPED_TRACE(c.typed);
        MemorySink sink;
        sink.contents = recorded;
        FakeHost host({}, &sink, recorded);
        host.typed_in_replay = c.typed;
        EXPECT_FALSE(host.runner.Run());
        EXPECT_EQ(host.replay_looks, 1);
        if (c.ends) {
            EXPECT_LT(host.runner.Planner().Plot().Counters.FC, 100) << "the rest of the replay is dropped";
            EXPECT_EQ(sink.contents, recorded);
        } else {
            EXPECT_EQ(host.runner.Planner().Plot().Counters.FC, 100);
            EXPECT_EQ(host.runner.Planner().Plot().Counters.FS, 2);
            EXPECT_EQ(sink.contents, recorded + c.typed);
        }
    }
}

// The pump that a page calls once a tick: a replay goes on a slice at a time, and comes to what
// the blocking run comes to.
TEST(SessionRunner, APumpedReplayRunsInSlicesToTheSameScreen) {
    std::string recorded(SetUpKeys);
    for (int i = 0; i < 20; ++i) recorded += "3\n2\n";
    FakeHost host({}, nullptr, recorded);
    int pumps = 0;
    PumpResult result;
    do {
        ++pumps;
        // A slice already over: one step a pump.
        result = host.runner.Pump(HostLoop::Clock::time_point{});
    } while (result.state == PumpState::Sliced && pumps < 100000);
    EXPECT_EQ(result.state, PumpState::NeedsKey);
    EXPECT_FALSE(host.runner.Replaying());
    EXPECT_GT(pumps, 20);
    const Replayed replayed{recorded};
    ExpectSameScreen(host.runner.Planner(), replayed.program);
}

// Undo and redo through checkpoints against a replay of the whole log, byte for byte, for the
// whole-run scripts of the tests: typed, then taken back and brought back in several ways.
struct CheckpointCase {
    std::string name;
    std::string keys;
};

std::string Outputs(const Machine& machine) {
    const RgbImage picture = ScreenPicture(machine.Surface());
    std::string pixels;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const RgbColour colour = picture.At(x, y);
            for (int shift = 16; shift >= 0; shift -= 8) pixels += static_cast<char>((colour >> shift) & 0xff);
        }
    }
    return ScreenText(machine.Surface()) + StateJson(machine, false) + pixels;
}

TEST(SessionCheckpoints, UndoAndRedoReachWhatAWholeReplayReaches) {
    std::vector<CheckpointCase> cases;
    // Every scenario kept, so that a new one is checked too.
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TRAXPLOT_SOURCE_DIR) / "tests" / "scenarios")) {
        if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) cases.push_back({name, test::ScenarioKeys(name)});
    cases.push_back({"layout", std::string(SetUpKeys) + "3\n2\n1\n3\n-3\n1\n5\n4\n7\n1\n2\n8\n90\nccw\n3\n3\n"});
    cases.push_back({"mode 2", "2\n6\n10\n10\n90\nccw\n3\n8\n-1\n1\n0\nn\n4\n7\n8\n45\ncw\n3\n2\n99\n"});
    using Do = FakeHost::Do;
    const std::vector<std::vector<Do>> sequences = {
        {Do::Undo}, {Do::Undo, Do::Undo, Do::Redo}, {Do::Undo, Do::Redo, Do::Undo, Do::Undo, Do::Undo, Do::Redo}};
    for (const CheckpointCase& c : cases) {
        for (std::size_t s = 0; s < sequences.size(); ++s) {
            std::vector<FakeHost::Step> steps{{Do::Type, c.keys}};
            for (const Do what : sequences[s]) steps.push_back({what, ""});
            steps.push_back({Do::Type, "3\n1\n"});
            steps.push_back({Do::Undo, ""});
            steps.push_back({Do::Redo, ""});
            FakeHost checkpointed(steps);
            FakeHost replayed(steps);
            replayed.runner.UseCheckpoints(false);
            checkpointed.runner.Run();
            replayed.runner.Run();
            EXPECT_EQ(checkpointed.session->Text(), replayed.session->Text()) << c.name << " " << s;
            EXPECT_EQ(checkpointed.beeps, replayed.beeps) << c.name << " " << s;
            EXPECT_TRUE(Outputs(checkpointed.runner.Planner()) == Outputs(replayed.runner.Planner()))
                << c.name << " " << s;
            EXPECT_EQ(PlanJson(checkpointed.plan.CurrentPlan()), PlanJson(replayed.plan.CurrentPlan()))
                << c.name << " " << s;
            EXPECT_GT(checkpointed.runner.Restores(), 0u) << c.name << " " << s;
            EXPECT_EQ(replayed.runner.Restores(), 0u) << c.name << " " << s;
        }
    }
}

TEST(SessionCheckpoints, StayWithinTheirCap) {
    std::string keys(SetUpKeys);
    for (int i = 0; i < 3000; ++i) keys += i % 2 == 0 ? "1\n1\n" : "4\n";
    FakeHost host({{FakeHost::Do::Type, keys}, {FakeHost::Do::Undo, ""}, {FakeHost::Do::Redo, ""}});
    host.runner.Run();
    EXPECT_LE(host.runner.CheckpointBytesHeld(), SessionRunner::CheckpointBytes);
    EXPECT_GE(host.runner.CheckpointCount(), SessionRunner::RecentCheckpoints);
}

}  // namespace
}  // namespace traxplot
