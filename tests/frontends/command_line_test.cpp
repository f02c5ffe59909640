// The traxplot binary on the command line: exit statuses, one-line messages on standard error,
// the usage and the version, scripted runs from a file or standard input, and no output file
// left behind by a run that fails.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"
#include "version.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class CommandLine : public test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        m_results = m_folder.string() + ".results";
        fs::create_directory(m_results);
    }
    void TearDown() override {
        TempFolderTest::TearDown();
        fs::remove_all(m_results);
    }

    // Runs the binary with `arguments` (already quoted for the shell) in a shell; `input` names
    // the file for standard input.
    Outcome Run(const std::string& arguments, const std::string& input = "/dev/null",
                const std::string& environment = "") const {
        const std::string out = m_results + "/out";
        const std::string err = m_results + "/err";
        const std::string command = environment + " '" + std::string(TRAXPLOT_BINARY) + "' " + arguments + " <'" +
                                    input + "' >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = Contents(out);
        outcome.err = Contents(err);
        return outcome;
    }

    std::string KeyFile(const std::string& script, const std::string& name = "k.keys") const {
        std::ofstream(PathOf(name), std::ios::binary) << script;
        return PathOf(name);
    }

    std::string AllOutputs() const {
        return "--screen-text '" + PathOf("s.txt") + "' --screen-image '" + PathOf("s.png") + "' --state '" +
               PathOf("s.json") + "'";
    }

    static void ExpectOneLineFailure(const Outcome& outcome, const std::string& part) {
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        ASSERT_FALSE(outcome.err.empty());
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.err.back(), '\n');
        EXPECT_NE(outcome.err.find(part), std::string::npos) << outcome.err;
    }

    std::string m_results;
};

TEST_F(CommandLine, HelpNamesEveryOptionAndTheWindowKeys) {
    const Outcome outcome = Run("--help");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    for (const char* part : {"--keys", "--screen-text", "--screen-image", "--state", "--window", "--terminal",
                             "--help", "--version", "F10", "F11", "Alt+Enter", "F12", "{Hold N}", "{Stop}"}) {
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
    }
}

TEST_F(CommandLine, VersionIsTheProjectVersion) {
    const Outcome outcome = Run("--version");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, std::string("traxplot ") + ProgramVersion + "\n");
}

TEST_F(CommandLine, WithoutWindowOrTerminalItSaysHowToMakeAScriptedRun) {
    const Outcome outcome = Run("", "/dev/null", "env -u DISPLAY -u WAYLAND_DISPLAY");
    ExpectOneLineFailure(outcome, "--keys FILE");
}

struct MisuseCase {
    std::string name;
    std::string arguments;  // FOLDER stands for the test's folder
    std::string message;    // a part of it
};

void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

class CommandLineMisuse : public CommandLine, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(CommandLineMisuse, FailsWithOneLineAndWritesNothing) {
    KeyFile("\n");
    std::string arguments = GetParam().arguments;
    for (std::size_t at = arguments.find("FOLDER"); at != std::string::npos; at = arguments.find("FOLDER")) {
        arguments.replace(at, 6, m_folder.string());
    }
    ExpectOneLineFailure(Run(arguments), GetParam().message);
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLineMisuse, ::testing::Values(
    MisuseCase{"UnknownOption", "--frobnicate", "unknown option '--frobnicate'"},
    MisuseCase{"StrayArgument", "FOLDER/k.keys", "unknown option"},
    MisuseCase{"KeysWithoutFile", "--keys", "--keys needs a file name"},
    MisuseCase{"OutputWithoutFile", "--keys FOLDER/k.keys --state", "--state needs a file name"},
    MisuseCase{"EmptyFileName", "--keys FOLDER/k.keys --state ''", "--state needs a file name"},
    MisuseCase{"KeysTwice", "--keys FOLDER/k.keys --keys FOLDER/k.keys", "--keys given twice"},
    MisuseCase{"OutputTwice", "--keys FOLDER/k.keys --state FOLDER/a --state FOLDER/b", "--state given twice"},
    MisuseCase{"OutputWithoutKeys", "--screen-text FOLDER/s.txt", "need a scripted run"},
    MisuseCase{"KeysInAWindow", "--window --keys FOLDER/k.keys", "cannot be combined"},
    MisuseCase{"KeysInTheTerminal", "--terminal --keys FOLDER/k.keys", "cannot be combined"},
    MisuseCase{"WindowAndTerminal", "--window --terminal", "exclude each other"},
    MisuseCase{"OneFileForTwoOutputs", "--keys FOLDER/k.keys --screen-text FOLDER/s --state FOLDER/./s",
               "same file"},
    MisuseCase{"UnreadableScript", "--keys FOLDER/missing.keys --state FOLDER/s.json", "cannot read key script"},
    MisuseCase{"ScriptIsAFolder", "--keys FOLDER --state FOLDER/s.json", "cannot read key script"},
    MisuseCase{"OutputInAMissingFolder",
               "--keys FOLDER/k.keys --screen-text FOLDER/s.txt --state FOLDER/missing/s.json",
               "cannot write"},
    MisuseCase{"OutputOverAFolder", "--keys FOLDER/k.keys --screen-text FOLDER/s.txt --state FOLDER",
               "cannot write"}),
    [](const auto& case_info) { return case_info.param.name; });

struct MalformedCase {
    std::string name;
    std::string script;
    std::string message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedScript : public CommandLine, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedScript, NamesLineAndColumnAndWritesNothing) {
    const std::string keys = KeyFile(GetParam().script);
    ExpectOneLineFailure(Run("--keys '" + keys + "' " + AllOutputs()), GetParam().message);
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, MalformedScript, ::testing::Values(
    MalformedCase{"UnknownKey", "1\n1\n{Bogus}", "line 3, column 1: unknown key {Bogus}"},
    MalformedCase{"BadHold", "9\n  {Hold x}", "line 2, column 3: bad hold"},
    MalformedCase{"Unclosed", "{Enter", "line 1, column 1: unclosed {"},
    MalformedCase{"LoneBrace", "ab}", "line 1, column 3: lone }"},
    MalformedCase{"InvalidUtf8", "\r\n\xC3(", "line 2, column 1: invalid UTF-8"}),
    [](const auto& case_info) { return case_info.param.name; });

TEST_F(CommandLine, AFailedRunLeavesAnEarlierOutputAlone) {
    std::ofstream(PathOf("s.txt")) << "earlier";
    const std::string keys = KeyFile("{Bogus}");
    EXPECT_EQ(Run("--keys '" + keys + "' --screen-text '" + PathOf("s.txt") + "'").status, 2);
    EXPECT_EQ(Contents(PathOf("s.txt")), "earlier");
}

TEST_F(CommandLine, AScriptedRunWritesTheThreeOutputsAndNothingElse) {
    const std::string keys = KeyFile("\n");
    const Outcome outcome = Run("--keys '" + keys + "' " + AllOutputs());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys", "s.json", "s.png", "s.txt"}));
    EXPECT_EQ(Contents(PathOf("s.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    const nlohmann::json state = nlohmann::json::parse(Contents(PathOf("s.json")));
    EXPECT_EQ(state["Ended"], true);
    EXPECT_EQ(state["DisplayMode"], 0);
}

TEST_F(CommandLine, NoOutputsAsked) {
    const Outcome outcome = Run("--keys '" + KeyFile("\n") + "'");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

TEST_F(CommandLine, TheScriptFromStandardInput) {
    const std::string keys = KeyFile("\n");
    const Outcome outcome = Run("--keys - --state '" + PathOf("s.json") + "'", keys);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(nlohmann::json::parse(Contents(PathOf("s.json")))["Ended"], true);
}

TEST_F(CommandLine, AMalformedScriptFromStandardInputIsNamedSo) {
    const std::string keys = KeyFile("{Bogus}");
    ExpectOneLineFailure(Run("--keys - --state '" + PathOf("s.json") + "'", keys), "standard input");
}

TEST_F(CommandLine, KeysRunningOutIsNoEnd) {
    const Outcome outcome = Run("--keys '" + KeyFile("1\n1\n") + "' --state '" + PathOf("s.json") + "'");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const nlohmann::json state = nlohmann::json::parse(Contents(PathOf("s.json")));
    EXPECT_EQ(state["Ended"], false);
    EXPECT_EQ(state["DisplayMode"], 1);
}

TEST_F(CommandLine, AStopBeforeAnyHoldShowsTheScreenBeforeStartUp) {
    const Outcome outcome = Run("--keys '" + KeyFile("1\n{Stop}") + "' " + AllOutputs());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const nlohmann::json state = nlohmann::json::parse(Contents(PathOf("s.json")));
    EXPECT_EQ(state["Ended"], false);
    EXPECT_EQ(state["DisplayMode"], 0);
    EXPECT_EQ(state["CursorRow"], 1);
    EXPECT_EQ(state["CursorColumn"], 1);
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    EXPECT_EQ(Contents(PathOf("s.txt")), blank);
}

}  // namespace
}  // namespace traxplot
