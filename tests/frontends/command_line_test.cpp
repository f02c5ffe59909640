// The traxplot binary on the command line: exit statuses, one-line messages on standard error,
// the usage and the version, scripted runs from a file or standard input, and no output file
// left behind by a run that fails.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.hpp"
#include "version.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

// Starts the built program as a child process and judges it from outside, by its exit status, its
// two output streams and the files it leaves in the test's folder. Run goes through a shell, so a
// test can use redirections and commands placed before the program; Spawn starts it directly, for
// a standard output that is closed or has no reader. Both hand back an Outcome. The streams are
// caught in a second folder, so that a list of the first shows exactly what a run left there. The
// statuses expected are 0 for success, 1 for help or version that cannot be written, 2 for other
// failures and 3 for a run cut short.
struct Outcome {
    // -1 cannot be an exit status, so it marks a child that did not start or did not end by
    // exiting.
    int status = -1;
    std::string out;
    std::string err;
};

class CommandLine : public test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // Beside the test's folder, not in it: for /tmp/t this is /tmp/t.results. Inside it, the
        // captured streams would turn up in Names() and break the checks for files left behind.
        m_results = m_folder.string() + ".results";
        fs::create_directory(m_results);
    }
    void TearDown() override {
        TempFolderTest::TearDown();
        // The base class knows only its own folder, so this one is removed here.
        fs::remove_all(m_results);
    }

    // Runs the binary with `arguments` (already quoted for the shell) in a shell; `input` names
    // the file for standard input.
    // Runs the binary with `arguments` (already quoted for the shell) in a shell; `input` names
    // the file for standard input, `output` is the redirection of standard output.
    Outcome Run(const std::string& arguments, const std::string& input = "/dev/null",
                const std::string& environment = "", const std::string& output = "") const {
        const std::string out = m_results + "/out";
        const std::string err = m_results + "/err";
        // `environment` is put before the program's name and can be more than variables: `env -u
        // NAME`, `cd 'folder' &&` or `exec 3<>'fifo';` work as well. The paths stand in single
        // quotes and so must not contain one. A given `output` takes the place of the whole
        // redirection of standard output, operator included, which makes `>>'file'` possible.
        const std::string command = environment + " '" + std::string(TRAXPLOT_BINARY) + "' " + arguments + " <'" +
                                    input + "' " + (output.empty() ? ">'" + out + "'" : output) + " 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        Outcome outcome;
        // std::system returns a raw wait status, in which exit status 2 is 512 on Linux, so it has
        // to be unpacked before it is compared.
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = Contents(out);
        outcome.err = Contents(err);
        return outcome;
    }

    // A write to a closed descriptor fails with "Bad file descriptor"; one to a pipe without a
    // reader fails with "Broken pipe", or kills a process that leaves SIGPIPE at its default.
    enum class StandardOutput { Closed, PipeWithoutReader };

    // Runs the binary in a child with standard output closed, or a pipe whose reader is gone;
    // the status is the shell's (128 + n for a signal).
    Outcome Spawn(const std::vector<std::string>& arguments, StandardOutput output) const {
        const std::string err = m_results + "/err";
        // `argv` points into these strings, so the list has to be complete before the first
        // pointer is taken; a later insertion could move them. The copies are also what gives the
        // non-const characters that posix_spawn asks for.
        std::vector<std::string> words = {TRAXPLOT_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int pipe_ends[2] = {-1, -1};
        if (output == StandardOutput::Closed) {
            posix_spawn_file_actions_addclose(&actions, 1);
        } else {
            // Close-on-exec keeps the two original ends out of the child, while the copy that
            // adddup2 makes does not carry the flag and stays open as standard output. The reading
            // end is closed before the child starts, so even its first write finds no reader.
            EXPECT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
            ::close(pipe_ends[0]);
            posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
        }
        pid_t child = -1;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The writing end must stay open until the spawn is done, because the child copies it. It
        // is still -1 when standard output was to be closed.
        if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
        Outcome outcome;
        // `out` stays empty for either kind of output, as there is nothing to read it back from.
        if (spawned != 0) return outcome;
        int raw = 0;
        ::waitpid(child, &raw, 0);
        // A death by SIGPIPE, signal 13, becomes 141 this way, so it cannot be taken for the
        // status 2 of a program that noticed the failed write and reported it.
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
        outcome.err = Contents(err);
        return outcome;
    }

    std::string KeyFile(const std::string& script, const std::string& name = "k.keys") const {
        // The unnamed stream is destroyed at the end of this statement, which writes out and
        // closes the file before a run can read it. Binary mode keeps line ends and invalid bytes
        // as the script gives them.
        std::ofstream(PathOf(name), std::ios::binary) << script;
        return PathOf(name);
    }

    std::string AllOutputs() const {
        return "--screen-text '" + PathOf("s.txt") + "' --screen-image '" + PathOf("s.png") + "' --state '" +
               PathOf("s.json") + "'";
    }

    // The shape of a refusal: status 2, nothing on standard output and one complete line on
    // standard error that contains `part`. A single line end that is also the last character
    // proves the one line.
    static void ExpectOneLineFailure(const Outcome& outcome, const std::string& part) {
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        // This has to be an ASSERT, since back() below is undefined for an empty string.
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
    for (const char* part : {"--keys", "--screen-text", "--screen-image", "--state", "--window", "--terminal", "--help",
                             "--version", "--save-dir", "F10", "F11", "Alt+Enter", "F12", "{Hold N}", "{Stop}"}) {
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
    }
}

TEST_F(CommandLine, VersionIsTheProjectVersion) {
    const Outcome outcome = Run("--version");
    EXPECT_EQ(outcome.status, 0);
    // The whole output is compared, so an extra line or a missing line end fails too.
    EXPECT_EQ(outcome.out, std::string("traxplot ") + ProgramVersion + "\n");
}

TEST_F(CommandLine, WithoutWindowOrTerminalItSaysHowToMakeAScriptedRun) {
    // Without the two variables neither X11 nor Wayland can be reached, and standard input is
    // /dev/null, no terminal. On a desktop the program might otherwise open a window and wait
    // there.
    const Outcome outcome = Run("", "/dev/null", "env -u DISPLAY -u WAYLAND_DISPLAY");
    ExpectOneLineFailure(outcome, "--keys FILE");
}

struct MisuseCase {
    std::string name;
    std::string arguments;  // FOLDER stands for the test's folder
    std::string message;    // a part of it
};

// GoogleTest finds this through the parameter's type, so it has to stay in the same namespace;
// without it a failure would print the bytes of the struct.
void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

// CommandLine already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CommandLineMisuse : public CommandLine, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(CommandLineMisuse, FailsWithOneLineAndWritesNothing) {
    // A valid script of one Enter, so that a failure comes from the options and not from the keys.
    KeyFile("\n");
    std::string arguments = GetParam().arguments;
    // Some cases hold the placeholder several times, so the search starts over until none is left;
    // 6 is the length of the word. The folder's own path must not contain it, or the loop would
    // not end.
    for (std::size_t at = arguments.find("FOLDER"); at != std::string::npos; at = arguments.find("FOLDER")) {
        arguments.replace(at, 6, m_folder.string());
    }
    ExpectOneLineFailure(Run(arguments), GetParam().message);
    // Neither an output nor a temporary may remain, even where the first output could have been
    // written and the second could not.
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores. `nan`, `inf` and 1e300 read as numbers and still have to be refused, so a test
// for the sign alone would not do. `$(basename FOLDER)` is expanded by the shell that Run uses.
// The folder given as a script together with 1e-9 seconds shows that an unreadable script is
// reported as such and not as a run cut short.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineMisuse,
    ::testing::Values(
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
        MisuseCase{"OneFileThroughDotDot",
                   "--keys FOLDER/k.keys --screen-text FOLDER/s --state FOLDER/../$(basename FOLDER)/s", "same file"},
        MisuseCase{"TheKeyScriptAsAnOutput", "--keys FOLDER/k.keys --state FOLDER/k.keys", "the key script"},
        MisuseCase{"TheKeyScriptAsAnOutputByAnotherName", "--keys FOLDER/k.keys --state FOLDER//./k.keys",
                   "the key script"},
        MisuseCase{"MaxSecondsWithoutKeys", "--max-seconds 5", "need a scripted run"},
        MisuseCase{"MaxSecondsZero", "--keys FOLDER/k.keys --max-seconds 0", "above 0"},
        MisuseCase{"MaxSecondsNegative", "--keys FOLDER/k.keys --max-seconds -1", "above 0"},
        MisuseCase{"MaxSecondsNotANumber", "--keys FOLDER/k.keys --max-seconds 5s", "above 0"},
        MisuseCase{"MaxSecondsNaN", "--keys FOLDER/k.keys --max-seconds nan", "above 0"},
        MisuseCase{"MaxSecondsInfinite", "--keys FOLDER/k.keys --max-seconds inf", "above 0"},
        MisuseCase{"MaxSecondsHuge", "--keys FOLDER/k.keys --max-seconds 1e300", "above 0"},
        MisuseCase{"MaxSecondsMissing", "--keys FOLDER/k.keys --max-seconds", "needs a number"},
        MisuseCase{"MaxSecondsTwice", "--keys FOLDER/k.keys --max-seconds 1 --max-seconds 2", "given twice"},
        MisuseCase{"TerminalWithoutATerminal", "--terminal", "terminal"},
        // The table is every front-end's: it is read, and then the missing terminal is what fails.
        MisuseCase{"TableInTheTerminal", "--terminal --table 4x8ft --track-width 2",
                   "--terminal needs standard input and output to be a terminal"},
        MisuseCase{"BadTableInTheTerminal", "--terminal --table 48", "--table needs a size"},
        MisuseCase{"BadTrackWidthInAWindow", "--window --track-width -1", "--track-width needs a width"},
        MisuseCase{"TableTwiceInAWindow", "--window --table 48x96 --table 48x96", "--table given twice"},
        MisuseCase{"UnreadableScript", "--keys FOLDER/missing.keys --state FOLDER/s.json", "cannot read key script"},
        MisuseCase{"ScriptIsAFolder", "--keys FOLDER --state FOLDER/s.json", "cannot read key script"},
        MisuseCase{"ScriptIsAFolderWhateverTheDeadline", "--keys FOLDER --state FOLDER/s.json --max-seconds 1e-9",
                   "cannot read key script"},
        MisuseCase{"OutputInAMissingFolder",
                   "--keys FOLDER/k.keys --screen-text FOLDER/s.txt --state FOLDER/missing/s.json", "cannot write"},
        MisuseCase{"OutputOverAFolder", "--keys FOLDER/k.keys --screen-text FOLDER/s.txt --state FOLDER",
                   "cannot write"},
        MisuseCase{"SaveDirWithoutFolder", "--save-dir", "--save-dir needs a folder"},
        MisuseCase{"SaveDirEmpty", "--save-dir ''", "--save-dir needs a folder, not an empty name"},
        MisuseCase{"SaveDirTwice", "--save-dir FOLDER --save-dir FOLDER", "--save-dir given twice"},
        MisuseCase{"SaveDirInAScriptedRun", "--keys FOLDER/k.keys --save-dir FOLDER", "--save-dir is for F2 and F12"},
        MisuseCase{"SaveDirNotThere", "--save-dir FOLDER/none", "/none: no such folder"},
        MisuseCase{"SaveDirAFile", "--terminal --save-dir FOLDER/k.keys", "is not a folder"}),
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

INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedScript,
    ::testing::Values(MalformedCase{"UnknownKey", "1\n1\n{Bogus}", "line 3, column 1: unknown key {Bogus}"},
                      MalformedCase{"BadHold", "9\n  {Hold x}", "line 2, column 3: bad hold"},
                      MalformedCase{"Unclosed", "{Enter", "line 1, column 1: unclosed {"},
                      MalformedCase{"LoneBrace", "ab}", "line 1, column 3: lone }"},
                      MalformedCase{"InvalidUtf8", "\r\n\xC3(", "line 2, column 1: invalid UTF-8"}),
    [](const auto& case_info) { return case_info.param.name; });

// The output must not be opened for writing before the script has been found good, or the earlier
// text would be cut to nothing.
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
    // These eight bytes are the signature that every PNG file starts with.
    EXPECT_EQ(Contents(PathOf("s.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    const nlohmann::json state = nlohmann::json::parse(Contents(PathOf("s.json")));
    EXPECT_EQ(state["Ended"], true);
    // The key is there only in the state of a run that a time limit cut short, so its absence is
    // part of the result.
    EXPECT_FALSE(state.contains("CutShort"));
    EXPECT_EQ(state["DisplayMode"], 0);
}

// A scripted run may ask for no output at all; it still plays its keys and reports success.
TEST_F(CommandLine, NoOutputsAsked) {
    const Outcome outcome = Run("--keys '" + KeyFile("\n") + "'");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

TEST_F(CommandLine, TheScriptFromStandardInput) {
    // The script still goes through a file, but the program sees it only as its standard input.
    const std::string keys = KeyFile("\n");
    const Outcome outcome = Run("--keys - --state '" + PathOf("s.json") + "'", keys);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(nlohmann::json::parse(Contents(PathOf("s.json")))["Ended"], true);
}

TEST_F(CommandLine, AMalformedScriptFromStandardInputIsNamedSo) {
    const std::string keys = KeyFile("{Bogus}");
    ExpectOneLineFailure(Run("--keys - --state '" + PathOf("s.json") + "'", keys), "standard input");
}

// Running out of keys is a success, though the program itself is still waiting: `Ended` is false,
// and mode 1 shows that both setup answers were played.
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
    // The keys before {Stop} are not played either. A started program would already show its
    // question on row 13; here the screen is blank and the cursor is still in the first cell.
    const nlohmann::json state = nlohmann::json::parse(Contents(PathOf("s.json")));
    EXPECT_EQ(state["Ended"], false);
    EXPECT_EQ(state["DisplayMode"], 0);
    EXPECT_EQ(state["CursorRow"], 1);
    EXPECT_EQ(state["CursorColumn"], 1);
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    EXPECT_EQ(Contents(PathOf("s.txt")), blank);
}

TEST_F(CommandLine, TwoSpellingsOfOneNewFileInTheCurrentFolderAreRefused) {
    KeyFile("\n");
    // The folder has to exist for the spelling that goes through `sub/..`.
    fs::create_directory(PathOf("sub"));
    // s.json does not exist yet, so the program cannot find out by comparing two existing files;
    // it has to see that the names lead to one place. The shell expands $PWD to the full path.
    for (const char* other : {"./s.json", "sub/../s.json", "$PWD/s.json"}) {
        const Outcome outcome = Run("--keys k.keys --screen-text " + std::string(other) + " --state s.json",
                                    "/dev/null", "cd '" + m_folder.string() + "' &&");
        ExpectOneLineFailure(outcome, "same file");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys", "sub"}));
}

TEST_F(CommandLine, DashIsStandardOutputForEveryOutput) {
    const std::string keys = KeyFile("\n");
    const Outcome outcome = Run("--keys '" + keys + "' --state -");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // parse throws on text after the value, so this also shows that standard output holds the
    // state and nothing else.
    EXPECT_EQ(nlohmann::json::parse(outcome.out)["Ended"], true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

// `--state /dev/stdout >> log.txt`, made with a private link to /proc/self/fd/1: the state is
// appended through the descriptor, the earlier text stays and the link stays a link.
TEST_F(CommandLine, AnOutputThroughStandardOutputAppendsToItsFile) {
    const std::string keys = KeyFile("\n");
    std::ofstream(PathOf("log.txt")) << "first\n";
    // /proc/self is resolved by the process that opens it, so the link leads to the standard
    // output of the program under test, not to that of the test.
    fs::create_symlink("/proc/self/fd/1", PathOf("so"));
    for (const std::string& output : {PathOf("so"), std::string("-")}) {
        const Outcome outcome =
            Run("--keys '" + keys + "' --state " + output, "/dev/null", "", ">>'" + PathOf("log.txt") + "'");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    const std::string log = Contents(PathOf("log.txt"));
    // Both runs have written by now. Opening the file anew for writing in either of them would
    // have cut off this first line.
    ASSERT_EQ(log.substr(0, 6), "first\n");
    EXPECT_EQ(std::count(log.begin(), log.end(), '{') >= 2, true) << log;
    // symlink_status looks at the link itself; fs::status would follow it and could not tell
    // whether it had been replaced by a file.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("so"))));
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys", "log.txt", "so"}));
}

// `ln -s /proc/self/fd/1 so; traxplot --keys K --state so >&-`: an error, and `so` stays a link.
TEST_F(CommandLine, AClosedStandardOutputIsAFailedOutputNeverAFileInItsPlace) {
    const std::string keys = KeyFile("\n");
    fs::create_symlink("/proc/self/fd/1", PathOf("so"));
    for (const std::string& output : {PathOf("so"), std::string("-")}) {
        // With descriptor 1 closed, the next file a process opens normally gets that number, so a
        // careless write to standard output could land in it. Both spellings must end in an error
        // instead.
        const Outcome outcome = Spawn({"--keys", keys, "--state", output}, StandardOutput::Closed);
        EXPECT_EQ(outcome.status, 2) << output;
        EXPECT_NE(outcome.err.find("Bad file descriptor"), std::string::npos) << outcome.err;
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("so"))));
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys", "so"}));
}

// `traxplot --keys K --screen-image p.png --state /dev/stdout | true`, with the reader surely gone.
TEST_F(CommandLine, AGoneReaderIsAFailedOutputWithNothingLeftBehind) {
    const std::string keys = KeyFile("\n");
    const Outcome outcome =
        Spawn({"--keys", keys, "--screen-image", PathOf("p.png"), "--state", "-"}, StandardOutput::PipeWithoutReader);
    // Status 2 and not 141: the program outlives the broken pipe and reports it. The picture,
    // which could be written, must not be kept either.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("Broken pipe"), std::string::npos) << outcome.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

// A FIFO whose reader stops reading after one page holds the run in its write of the second
// output; SIGTERM then ends the run by the signal, and the temporary of the file output made
// before the streams were written is gone.
TEST_F(CommandLine, ASignalDuringAStuckWriteLeavesNoTemporary) {
    const std::string keys = KeyFile("\n");
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the writer is only started further
    // down. O_CLOEXEC keeps the reading end from the child, which would otherwise count as a
    // reader itself.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // The call returns the size the pipe really got, so any result that is not negative is a
    // success. In 4096 bytes the 2025 of the text fit, but not the picture after them.
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    std::vector<std::string> words = {TRAXPLOT_BINARY,  "--keys", keys,      "--screen-text", fifo,
                                      "--screen-image", fifo,     "--state", PathOf("s.json")};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    // Spawn waits for its child to end; here the process number is needed while the child is still
    // running.
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The screen text (25 rows of 81 bytes) is in the pipe; the picture does not fit after it.
    int queued = 0;
    // Looks every 10 ms, for about 5 s at most, until the whole text is queued. FIONREAD counts
    // the bytes without taking them out, so the pipe stays as full as it is.
    for (int i = 0; i < 500 && queued < 2025; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(::ioctl(reader, FIONREAD, &queued), 0);
    }
    EXPECT_EQ(queued, 2025);
    // A queued text does not yet prove that the child has gone on to the picture, so it gets a
    // moment to reach the write that blocks.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child, SIGTERM);
    // The child is waited for before the reader is closed. Closing first would end the stuck write
    // with an error, and the run could then finish by itself instead of by the signal.
    int raw = 0;
    ::waitpid(child, &raw, 0);
    ::close(reader);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << raw;
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "k.keys"}));
}

TEST_F(CommandLine, HelpAndVersionThatCannotBeWrittenAreFailures) {
    for (const char* option : {"--help", "--version"}) {
        const Outcome outcome = Spawn({option}, StandardOutput::Closed);
        // Status 1, unlike the 2 of a scripted run whose output fails.
        EXPECT_EQ(outcome.status, 1) << option;
        EXPECT_NE(outcome.err.find("Bad file descriptor"), std::string::npos) << outcome.err;
    }
}

TEST_F(CommandLine, AKeyScriptBeyondSixteenMiBIsRefused) {
    // 16 MiB are 16777216 bytes, and the script is one byte longer, so it is the first length to
    // be refused.
    const std::string keys = KeyFile(std::string((std::size_t{16} << 20) + 1, 'x'));
    ExpectOneLineFailure(Run("--keys '" + keys + "' --state '" + PathOf("s.json") + "'"), "longer than 16 MiB");
    // /dev/zero has no end: reading must stop once the limit is passed, or this run would not
    // return.
    ExpectOneLineFailure(Run("--keys - --state '" + PathOf("s.json") + "'", "/dev/zero"), "longer than 16 MiB");
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys"}));
}

// 2^24 sections, some 40 s of drawing, cut short after a fraction of a second.
TEST_F(CommandLine, MaxSecondsCutsALongRunShortAndWritesItsMoment) {
    const std::string keys = KeyFile("1\n1\n0\n0\n0\ncw\n1\n1e38\n");
    const Outcome outcome = Run("--keys '" + keys + "' --max-seconds 0.2 " + AllOutputs());
    // A run cut short has a status of its own, and unlike a failed run it still writes its three
    // outputs.
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("cut short after 0.2 s"), std::string::npos) << outcome.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys", "s.json", "s.png", "s.txt"}));
    const nlohmann::json state = nlohmann::json::parse(Contents(PathOf("s.json")));
    EXPECT_EQ(state["Ended"], false);
    EXPECT_EQ(state["CutShort"], true);
    // Above 0 shows that drawing had begun. In single precision 16777216 + 1 rounds back to
    // 16777216, so the count cannot pass that value, and staying below it shows that the run was
    // stopped before the end.
    EXPECT_GT(state["FS"].get<double>(), 0);
    EXPECT_LT(state["FS"].get<double>(), 16777216);
}

// The limit covers reading the script too: a FIFO nobody opens for writing, and standard input
// whose writer stays silent (the shell holds the FIFO open for writing on descriptor 3), are
// given up at the deadline, with the screen as it is before start-up.
TEST_F(CommandLine, MaxSecondsAlsoBoundsASilentKeyScript) {
    const std::string unopened = PathOf("unopened.keys");
    const std::string silent = PathOf("silent.keys");
    ASSERT_EQ(::mkfifo(unopened.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string keys;
        std::string input;
        std::string before;
    };
    // In the first case opening the script already blocks, in the second the reading does. `exec
    // 3<>` opens the FIFO for both directions, so the shell's own redirection finds a writer and
    // does not wait, and the program never sees an end of input.
    const Case cases[] = {
        {"a FIFO with no writer", "'" + unopened + "'", "/dev/null", ""},
        {"standard input open and silent", "-", silent, "exec 3<>'" + silent + "';"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            Run("--keys " + c.keys + " --max-seconds 0.2 --state '" + PathOf("s.json") + "'", c.input, c.before);
        EXPECT_EQ(outcome.status, 3) << outcome.err;
        EXPECT_NE(outcome.err.find("cut short after 0.2 s"), std::string::npos) << outcome.err;
        // Even with no script read, the state has to be complete and readable. The second case
        // writes over the file of the first.
        const nlohmann::json state = nlohmann::json::parse(Contents(PathOf("s.json")));
        EXPECT_EQ(state["Ended"], false);
        EXPECT_EQ(state["CutShort"], true);
        EXPECT_EQ(state["DisplayMode"], 0);
    }
}

TEST_F(CommandLine, MaxSecondsNotReachedChangesNothing) {
    const std::string keys = KeyFile("1\n1\n");
    const Outcome limited = Run("--keys '" + keys + "' --max-seconds 60 --state '" + PathOf("a.json") + "'");
    const Outcome plain = Run("--keys '" + keys + "' --state '" + PathOf("b.json") + "'");
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(plain.status, 0) << plain.err;
    // Compared as whole files: a limit that was not reached must leave no trace in the state, not
    // even a `CutShort` that is false.
    EXPECT_EQ(Contents(PathOf("a.json")), Contents(PathOf("b.json")));
}

}  // namespace
}  // namespace traxplot
