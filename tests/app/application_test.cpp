// The application with a made-up host: F10's three speeds and what the title and the status line
// say of them, notices that go when their time is up, F2 and F12 into the save folder with the
// whole path in the notice, and undo with its beep.
#include "app/application.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "flow/machine.hpp"
#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;
using Clock = Application::Clock;
using std::chrono::seconds;

// A script that does not parse is recorded as a failure with its text, and an empty script is
// returned in its place. The std::get is reached only when the variant holds a script, so a bad
// key string fails the test without throwing.
PackedScript Parsed(std::string_view text) {
    auto parsed = ParsePackedKeyScript(text);
    EXPECT_TRUE(std::holds_alternative<PackedScript>(parsed)) << text;
    return std::holds_alternative<PackedScript>(parsed) ? std::get<PackedScript>(parsed) : PackedScript{};
}

// A host whose user does one thing at every wait for a key: types keys or calls the application
// (F2, F12, Ctrl+Z...). When the steps run out the window is closed.
class MadeUpHost final : public HostPlatform {
public:
    using Step = std::function<void(MadeUpHost&)>;

    // Default arguments give a host with no steps, which closes at the first real wait. That is
    // enough for tests that call the application directly and do not run it.
    explicit MadeUpHost(SaveFolder saves = {}, std::vector<Step> steps = {}, PlanOptions plan = {})
        : m_steps(std::move(steps)), app(*this, Setup(std::move(saves), plan)) {}

    // The step keeps its own copy of the keys, as it runs long after the call that made it. One
    // wait delivers the whole string, and the next step comes only when the loop has to wait
    // again.
    static Step Type(std::string keys) {
        return [keys](MadeUpHost& host) {
            for (const PackedItem item : Parsed(keys)) host.app.Keys().Push(item.Key());
        };
    }

    void Present() override {}
    void WaitForEvents(std::optional<Clock::duration> timeout) override {
        // A zero timeout is a poll and must not use up a step. Any other timeout does, a wait made
        // for the drawing's pace included, which is why tests with steps unpace the application
        // before Run.
        if (timeout && *timeout == Clock::duration::zero()) return;
        if (m_next >= m_steps.size()) {
            m_closed = true;
            return;
        }
        // The index moves on before the step is called, so a step that led to another wait would
        // get the following step and not itself again.
        m_steps[m_next++](*this);
    }
    bool Closed() const override { return m_closed; }
    // The host sets no limit on a wait, so a wait for a key does not end early on its account.
    std::optional<Clock::duration> WakeWithin(Clock::time_point) const override { return std::nullopt; }
    void Beep() override { ++beeps; }

    int beeps = 0;

private:
    // Static because it is called in the initializer list, while the host is still being built.
    // Fields not set here keep the defaults of ApplicationSetup.
    static ApplicationSetup Setup(SaveFolder saves, PlanOptions plan) {
        ApplicationSetup setup;
        setup.save_folder = std::move(saves);
        setup.plan_options = plan;
        return setup;
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_closed = false;

public:
    // Declared last because members are built in order of declaration and destroyed in reverse:
    // the application gets a reference to this host, so the steps and flags have to exist before
    // it and outlast it.
    Application app;
};

// Unpaced, so that a test spends no real time on the screen's pace.
void Unpace(Application& app) {
    while (app.Speed() != PaceSpeed::Unpaced) app.NextPace(Clock::now());
}

// Six answers, each ended by Enter, that bring the program to where track can be laid. Tests
// append pairs such as "3\n2\n" to lay some, and one undo takes back one whole pair.
constexpr std::string_view SetUpKeys = "1\n1\n0\n0\n0\ncw\n";

TEST(Application, F10StepsThroughThreeSpeedsAndTheTitleAndStatusLineSaySo) {
    MadeUpHost host;
    Application& app = host.app;
    const Clock::time_point now = Clock::now();
    struct Expected {
        PaceSpeed speed;
        bool paced;
        int speedup;
        const char* title;
        const char* status;
    };
    // Three speeds but four rows: the last repeats the first to show that the cycle wraps. Speedup
    // is 1 both unpaced and at the screen's pace, so only Enabled tells those two apart.
    const Expected cycle[] = {
        {PaceSpeed::Fourfold, true, 4, "traxplot (4x speed)", "4x speed"},
        {PaceSpeed::Unpaced, false, 1, "traxplot (unpaced)", "unpaced"},
        {PaceSpeed::Screen, true, 1, "traxplot", ""},
        {PaceSpeed::Fourfold, true, 4, "traxplot (4x speed)", "4x speed"},
    };
    EXPECT_EQ(app.Speed(), PaceSpeed::Screen);
    EXPECT_EQ(app.Title(TitleClosure::Shown, now), "traxplot");
    for (const Expected& expected : cycle) {
        app.NextPace(now);
        EXPECT_EQ(app.Speed(), expected.speed);
        EXPECT_EQ(app.Loop().Pace().Enabled(), expected.paced);
        EXPECT_EQ(app.Loop().Pace().Speedup(), expected.speedup);
        EXPECT_EQ(app.Title(TitleClosure::Shown, now), expected.title);
        EXPECT_EQ(app.StatusLine(now), expected.status);
    }
}

// Every time is handed in, so nothing sleeps. The four seconds exclude their end: the notice still
// stands at 3 s and is gone at exactly 4 s.
TEST(Application, ANoticeStandsForFourSecondsInTheTitleAndTheStatusLine) {
    MadeUpHost host;
    Application& app = host.app;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(app.WakeWithin(start));
    app.Notify("plan saved as /tmp/x.svg and .json", start);
    EXPECT_EQ(app.Title(TitleClosure::Shown, start + seconds(3)), "traxplot - plan saved as /tmp/x.svg and .json");
    EXPECT_EQ(app.StatusLine(start + seconds(3)), "plan saved as /tmp/x.svg and .json");
    // One second of the four has passed, so the host has to wake in 3 s to take the notice away.
    EXPECT_EQ(app.WakeWithin(start + seconds(1)), Clock::duration(seconds(3)));
    EXPECT_EQ(app.Title(TitleClosure::Shown, start + seconds(4)), "traxplot");
    EXPECT_EQ(app.StatusLine(start + seconds(4)), "");
    EXPECT_FALSE(app.WakeWithin(start + seconds(4)));
}

class ApplicationSaves : public test::TempFolderTest {};

TEST_F(ApplicationSaves, F2AndF12SaveInTheSaveFolderAndTheNoticeGivesTheWholePath) {
    const fs::path folder = m_folder / "Pictures" / "traxplot";
    std::string plan_notice;
    std::string shot_notice;
    // The steps capture the local strings by reference, so those are declared before the host and
    // outlive it.
    MadeUpHost host(SaveFolder{folder, MissingFolder::Make},
                    {MadeUpHost::Type(std::string(SetUpKeys) + "3\n2\n"), [&](MadeUpHost& made) {
                         // Saving has to wait for this second step: it runs once the typed keys
                         // are used up, when there is a layout to save.
                         made.app.SavePlan(Clock::now());
                         // Copied at once, because the screenshot's notice replaces this one.
                         plan_notice = std::string(made.app.Notice(Clock::now()).value_or(""));
                         made.app.SaveScreenshot(RgbImage(800, 600), Clock::now());
                         shot_notice = std::string(made.app.Notice(Clock::now()).value_or(""));
                     }});
    Unpace(host.app);
    host.app.Run();
    ASSERT_TRUE(fs::is_directory(folder)) << "the folder is made at the first save";
    std::vector<std::string> names;
    // The order of a directory listing is unspecified, so only the number of names is compared.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The SVG, the JSON, the screenshot, and the PDF where cairo is there to make it.
    const bool with_pdf = plan_notice.ends_with(".pdf");
    ASSERT_EQ(names.size(), with_pdf ? 4u : 3u);
    // The 24 characters are the 9 of "traxplot-" and the 15 after it. Searching from the end finds
    // the file name even if a folder above it has the same prefix.
    const std::string stem = plan_notice.substr(plan_notice.rfind("traxplot-"), 24);
    // rfind with position 0 looks only at the start, so a result of 0 means "begins with". The
    // rest is left open for the PDF's ending.
    EXPECT_EQ(plan_notice.rfind("plan saved as " + (folder / stem).string() + ".svg, .json", 0), 0u) << plan_notice;
    EXPECT_EQ(shot_notice.rfind("screenshot saved as " + folder.string() + "/traxplot-", 0), 0u) << shot_notice;
    EXPECT_TRUE(fs::exists(shot_notice.substr(std::string("screenshot saved as ").size())));
    // The layout's closure stands in the title before the notice.
    EXPECT_EQ(host.app.Title(TitleClosure::Shown, Clock::now()),
              "traxplot - S - " + host.app.Closure() + " (unpaced) - " + shot_notice);
    // Left omits only the closure text; the S, the speed and the notice stay.
    EXPECT_EQ(host.app.Title(TitleClosure::Left, Clock::now()), "traxplot - S (unpaced) - " + shot_notice);
    // The status line has neither the program's name nor the S, and sets the speed between dashes
    // where the title has brackets.
    EXPECT_EQ(host.app.StatusLine(Clock::now()), host.app.Closure() + " - unpaced - " + shot_notice);
    // Two 30-degree curves of 20 in radius: 20 (1 - cos 60) = 10 in across, 20 sin 60 = 17.3 in.
    EXPECT_EQ(host.app.Closure(), "2 parts, 10 in x 1 ft 5.3 in, 2 open ends");
}

// --table and --track-width reach the plan of every run, also one gone back to by undo.
TEST(Application, TheTableGivenIsFittedInTheTitleAndTheStatusLine) {
    struct Case {
        const char* table;
        std::optional<double> track_width_in;
        const char* fit;
    };
    // The layout is 10 in by 17.3 in. With no track width, 48 - 10 leaves 38 in to spare, and 17.3
    // - 12 is 5 in too long. The first case leaves the width to its default, which takes about 3
    // in more: 35 in to spare.
    for (const Case& c : {Case{"48x96", std::nullopt, "fits a 48 x 96 in table, 35 in to spare"},
                          Case{"4x8ft", 0.0, "fits a 4 x 8 ft table, 38 in to spare"},
                          Case{"12x12", 0.0, "5 in too long for a 12 x 12 in table"}}) {
        SCOPED_TRACE(c.table);
        std::string problem;
        PlanOptions plan{ParseTable(c.table, problem), c.track_width_in};
        ASSERT_TRUE(plan.table) << problem;
        std::string before_undo;
        MadeUpHost host({},
                        {MadeUpHost::Type(std::string(SetUpKeys) + "3\n2\n"),
                         [&](MadeUpHost& made) {
                             before_undo = made.app.Closure();
                             // The next step types the same pair again, so the status line after
                             // the run describes the same two parts, now on a plan that came
                             // through an undo.
                             made.app.Undo();
                         },
                         MadeUpHost::Type("3\n2\n")},
                        plan);
        Unpace(host.app);
        host.app.Run();
        EXPECT_EQ(before_undo, "2 parts, 10 in x 1 ft 5.3 in, 2 open ends, " + std::string(c.fit));
        // Searched for and not compared whole, since the status line also carries the speed.
        EXPECT_NE(host.app.StatusLine(Clock::now()).find(c.fit), std::string::npos)
            << host.app.StatusLine(Clock::now());
    }
}

// A table set while the program runs (the page's field) fits the plan at once, the layout as it
// was, and stays through an undo (a checkpoint kept from before it, or a replay); none takes it off.
TEST(Application, ATableSetWhileRunningFitsAtOnceAndStaysThroughUndo) {
    std::string problem;
    const PlanOptions table{ParseTable("12x12", problem), 0.0};
    ASSERT_TRUE(table.table) << problem;
    std::string before;
    std::string set;
    std::uint64_t changes_before = 0;
    std::uint64_t changes_set = 0;
    std::string after_undo;
    std::string taken_off;
    // Two pairs are laid so that the undo still leaves two parts, whose size can be checked
    // against the table.
    MadeUpHost host({}, {MadeUpHost::Type(std::string(SetUpKeys) + "3\n2\n3\n2\n"),
                         [&](MadeUpHost& made) {
                             before = made.app.Closure();
                             changes_before = made.app.Plan().Changes();
                             // No key is typed between the two readings, so the new text and the
                             // higher change count come from the options alone.
                             made.app.SetPlanOptions(table);
                             changes_set = made.app.Plan().Changes();
                             set = made.app.Closure();
                             made.app.Undo();
                         },
                         [&](MadeUpHost& made) {
                             after_undo = made.app.Closure();
                             // Default options hold no table, so the fit goes from the summary
                             // while the layout stays.
                             made.app.SetPlanOptions({});
                             taken_off = made.app.Closure();
                         }});
    Unpace(host.app);
    host.app.Run();
    // The old summary has to stand unchanged at the front, with the fit only added behind it.
    EXPECT_EQ(set.rfind(before + ", ", 0), 0u) << set;
    EXPECT_NE(set.find("for a 12 x 12 in table"), std::string::npos) << set;
    EXPECT_GT(changes_set, changes_before) << "a host showing the plan must show it again";
    EXPECT_EQ(after_undo, "2 parts, 10 in x 1 ft 5.3 in, 2 open ends, 5 in too long for a 12 x 12 in table");
    EXPECT_EQ(taken_off, "2 parts, 10 in x 1 ft 5.3 in, 2 open ends");
    EXPECT_EQ(host.app.Log().Text(), std::string(SetUpKeys) + "3\n2\n") << "the session is the keys alone";
}

// While track is laid the title's summary is worked out again at most every SummaryInterval,
// and the host is woken to show the last change.
TEST(Application, TheShownSummaryFollowsTheTrackAtMostAFewTimesASecond) {
    // The status line is asked about these chosen times and not the real clock, so the interval
    // passes without the test waiting for it.
    const Clock::time_point start = Clock::now();
    const Clock::time_point soon = start + std::chrono::milliseconds(10);
    const Clock::time_point later = start + Application::SummaryInterval;
    std::string first;
    std::string soon_after;
    std::optional<Clock::duration> wake;
    std::string later_after;
    MadeUpHost host({}, {MadeUpHost::Type(std::string(SetUpKeys) + "3\n1\n"),
                         [&](MadeUpHost& made) {
                             // This first question works out the summary and starts the interval
                             // that the later ones are measured against.
                             first = made.app.StatusLine(start);
                             EXPECT_FALSE(made.app.WakeWithin(start)) << "nothing is stale yet";
                             // Type only makes a step; calling it here pushes the keys after the
                             // first summary was read, and they are worked off before the next
                             // wait.
                             MadeUpHost::Type("3\n1\n")(made);
                         },
                         [&](MadeUpHost& made) {
                             // The order matters: the early question has to come first and get the
                             // old text, as the one at the interval's end works the summary out
                             // anew and leaves nothing to wake for.
                             soon_after = made.app.StatusLine(soon);
                             wake = made.app.WakeWithin(soon);
                             later_after = made.app.StatusLine(later);
                         }});
    Unpace(host.app);
    host.app.Run();
    // One 30-degree curve of 20 in radius: 20 (1 - cos 30) = 2.7 in across, 20 sin 30 = 10 in
    // along.
    EXPECT_EQ(first, "1 part, 2.7 in x 10 in, 2 open ends - unpaced");
    EXPECT_EQ(soon_after, first) << "worked out again too soon";
    ASSERT_TRUE(wake);
    EXPECT_EQ(*wake, Application::SummaryInterval - std::chrono::milliseconds(10));
    EXPECT_EQ(later_after, host.app.Closure() + " - unpaced");
    EXPECT_NE(later_after, first);
    EXPECT_FALSE(host.app.WakeWithin(later));
}

TEST_F(ApplicationSaves, AFolderThatIsNotThereIsNotMadeUnlessChosenSo) {
    const fs::path folder = m_folder / "gone";
    MadeUpHost host(SaveFolder{folder, MissingFolder::Refuse});
    // Saving is called without Run, so the refusal is tested before any key was typed.
    host.app.SavePlan(Clock::now());
    const std::string notice(host.app.Notice(Clock::now()).value_or(""));
    EXPECT_EQ(notice.rfind("plan not saved: ", 0), 0u) << notice;
    EXPECT_NE(notice.find(folder.string()), std::string::npos) << notice;
    host.app.SaveScreenshot(RgbImage(800, 600), Clock::now());
    EXPECT_EQ(std::string(host.app.Notice(Clock::now()).value_or("")).rfind("screenshot not saved: ", 0), 0u);
    // Checked after both saves, so neither the plan nor the screenshot may have made the folder.
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ApplicationSaves, AFolderThatCannotBeMadeSaysWhy) {
    // A file stands where the folder would be made.
    std::ofstream(m_folder / "file") << "x";
    // No folder can be made below a regular file whatever the user's rights, so the failure does
    // not depend on who runs the test.
    MadeUpHost host(SaveFolder{m_folder / "file" / "traxplot", MissingFolder::Make});
    host.app.SavePlan(Clock::now());
    const std::string notice(host.app.Notice(Clock::now()).value_or(""));
    // Only the beginning is compared; the text after the path is left open.
    EXPECT_EQ(notice.rfind("plan not saved: cannot make the folder " + (m_folder / "file" / "traxplot").string(), 0),
              0u)
        << notice;
}

TEST(Application, UndoGoesBackAndAnUndoWithNothingToTakeBackBeeps) {
    bool could_undo = false;
    bool could_redo = false;
    std::uint64_t programs_before = 0;
    MadeUpHost host({}, {
                            [](MadeUpHost& made) { made.app.Undo(); },  // nothing typed yet: a beep
                            MadeUpHost::Type(std::string(SetUpKeys) + "3\n2\n"),
                            [&](MadeUpHost& made) {
                                could_undo = made.app.CanUndo();
                                // Read after the undo that only beeped and before the one that
                                // works, so the count below measures the second alone.
                                programs_before = made.app.ProgramsMade();
                                made.app.Undo();
                            },
                            [&](MadeUpHost& made) { could_redo = made.app.CanRedo(); },
                        });
    Unpace(host.app);
    // The run ends because the steps run out and the host closes, and Run then gives false.
    EXPECT_FALSE(host.app.Run());
    // One beep for two undos: the first had nothing to take back, the second did and stays silent.
    EXPECT_EQ(host.beeps, 1);
    EXPECT_TRUE(could_undo);
    EXPECT_TRUE(could_redo);
    EXPECT_EQ(host.app.ProgramsMade(), programs_before + 1) << "the undo replays the log in a fresh program";
    // Both answers of the pair are gone from the log, not just the last one typed.
    EXPECT_EQ(host.app.Log().Text(), std::string(SetUpKeys));
    EXPECT_EQ(host.app.Planner().Plot().Counters.FC, 0);
}

}  // namespace
}  // namespace traxplot
