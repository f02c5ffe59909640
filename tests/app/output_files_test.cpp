// Writing the outputs of a run: all of them land, or none of this call's files change or remain,
// no temporary is ever left in the folder (nor one a killed run left), a replaced file keeps its
// mode and its hard links, every valid name can be written, two outputs that are one file (in any
// spelling) or an output that is an input are refused, a deadline bounds a FIFO's wait, and an
// output made piece by piece lands as one made whole.
#include "app/output_files.hpp"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

class OutputFiles : public test::TempFolderTest {
protected:
    mode_t ModeOf(const std::string& path) const {
        struct stat file {};
        EXPECT_EQ(::stat(path.c_str(), &file), 0) << path;
        return file.st_mode & 07777;
    }
};

TEST_F(OutputFiles, WritesEveryFileAndLeavesNoTemporary) {
    const std::string binary("\x89PNG\r\n\x1a\n\0\xff", 10);
    EXPECT_EQ(WriteOutputFiles({{PathOf("s.txt"), "screen\n"}, {PathOf("s.png"), binary}}), std::nullopt);
    EXPECT_EQ(Names(), (std::vector<std::string>{"s.png", "s.txt"}));
    EXPECT_EQ(Contents(PathOf("s.txt")), "screen\n");
    EXPECT_EQ(Contents(PathOf("s.png")), binary);
}

TEST_F(OutputFiles, ReplacesAnEarlierFile) {
    std::ofstream(PathOf("s.json")) << "an earlier run, longer than the new one";
    EXPECT_EQ(WriteOutputFiles({{PathOf("s.json"), "{}\n"}}), std::nullopt);
    EXPECT_EQ(Contents(PathOf("s.json")), "{}\n");
}

TEST_F(OutputFiles, AReplacedFileKeepsItsMode) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0444}, mode_t{0640}, mode_t{0755}}) {
        const std::string path = PathOf("s.json");
        std::ofstream(path) << "earlier";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(WriteOutputFiles({{path, "{}\n"}, {PathOf("s.txt"), "screen\n"}}), std::nullopt);
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(Contents(path), "{}\n");
        fs::remove(path);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"s.txt"}));
}

TEST_F(OutputFiles, AnUnwritableOneLeavesNoneOfThem) {
    const std::string missing_folder = PathOf("missing/s.json");
    const std::optional<std::string> problem =
        WriteOutputFiles({{PathOf("s.txt"), "screen\n"}, {missing_folder, "{}\n"}});
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(missing_folder), std::string::npos) << *problem;
    EXPECT_NE(problem->find("No such file or directory"), std::string::npos) << *problem;
    EXPECT_TRUE(Names().empty());
}

TEST_F(OutputFiles, AFolderIsRefusedAndNeverWrittenThrough) {
    fs::create_directory(PathOf("taken"));
    std::ofstream(PathOf("s.txt")) << "earlier";
    for (const std::string& folder : {PathOf("taken"), PathOf("taken") + "/", PathOf("taken") + "/."}) {
        const std::optional<std::string> problem = WriteOutputFiles({{PathOf("s.txt"), "screen\n"}, {folder, "{}\n"}});
        ASSERT_TRUE(problem.has_value()) << folder;
        EXPECT_NE(problem->find("it is a folder"), std::string::npos) << *problem;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"s.txt", "taken"}));
    EXPECT_TRUE(fs::is_empty(PathOf("taken")));
    EXPECT_EQ(Contents(PathOf("s.txt")), "earlier");
}

// A rename that fails after others have landed (here the second target turns into a folder
// between the check and the rename) takes the landed ones back: an earlier file gets its old
// contents and mode again, a new one goes.
TEST_F(OutputFiles, ARenameThatFailsTakesBackTheFilesAlreadyInPlace) {
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
        if (earlier) {
            std::ofstream(PathOf("s.txt")) << "earlier";
            ASSERT_EQ(::chmod(PathOf("s.txt").c_str(), 0640), 0);
        }
        OutputWriteOptions options;
        options.before_landing = [&] { fs::create_directory(PathOf("s.json")); };
        const std::optional<std::string> problem =
            WriteOutputFiles({{PathOf("s.txt"), "screen\n"}, {PathOf("s.json"), "{}\n"}}, options);
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find("s.json"), std::string::npos) << *problem;
        if (earlier) {
            EXPECT_EQ(Names(), (std::vector<std::string>{"s.json", "s.txt"}));
            EXPECT_EQ(Contents(PathOf("s.txt")), "earlier");
            EXPECT_EQ(ModeOf(PathOf("s.txt")), 0640u);
        } else {
            EXPECT_EQ(Names(), (std::vector<std::string>{"s.json"}));
        }
        fs::remove_all(PathOf("s.json"));
        fs::remove_all(PathOf("s.txt"));
    }
}

// For outputs that must never overwrite (screenshots): an existing file, or one that appears
// while the outputs are written, stays as it is, and none of the set lands.
TEST_F(OutputFiles, KeepingExistingFilesNeverOverwrites) {
    OutputWriteOptions options;
    options.existing = ExistingFiles::Keep;
    std::ofstream(PathOf("shot-1.png")) << "earlier";
    std::optional<std::string> problem = WriteOutputFiles({{PathOf("shot-1.png"), "new"}}, options);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("File exists"), std::string::npos) << *problem;
    EXPECT_EQ(Contents(PathOf("shot-1.png")), "earlier");

    options.before_landing = [&] { std::ofstream(PathOf("shot-3.png")) << "raced"; };
    problem = WriteOutputFiles({{PathOf("shot-2.png"), "two"}, {PathOf("shot-3.png"), "three"}}, options);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("File exists"), std::string::npos) << *problem;
    EXPECT_EQ(Contents(PathOf("shot-3.png")), "raced");
    EXPECT_EQ(Names(), (std::vector<std::string>{"shot-1.png", "shot-3.png"}));

    options.before_landing = nullptr;
    EXPECT_EQ(WriteOutputFiles({{PathOf("shot-2.png"), "two"}}, options), std::nullopt);
    EXPECT_EQ(Contents(PathOf("shot-2.png")), "two");
    EXPECT_EQ(Names(), (std::vector<std::string>{"shot-1.png", "shot-2.png", "shot-3.png"}));
}

TEST_F(OutputFiles, APathWithoutAFileNameIsRefused) {
    EXPECT_TRUE(WriteOutputFiles({{PathOf("") + "/", "x"}}).has_value());
    EXPECT_TRUE(WriteOutputFiles({{"", "x"}}).has_value());
    EXPECT_TRUE(WriteOutputFiles({{PathOf("x/.."), "x"}}).has_value());
    EXPECT_TRUE(Names().empty());
}

// Runs the test's body from inside the folder, so relative spellings can be tried.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(m_before); }

private:
    fs::path m_before;
};

TEST_F(OutputFiles, OneFileInTwoSpellingsIsRefused) {
    fs::create_directory(PathOf("sub"));
    std::ofstream(PathOf("old.json")) << "earlier";
    fs::create_symlink("old.json", PathOf("link.json"));
    fs::create_hard_link(PathOf("old.json"), PathOf("hard.json"));
    const InFolder here(m_folder);
    const std::pair<std::string, std::string> spellings[] = {
        {"s.json", "./s.json"},       {"s.json", PathOf("s.json")},        {"s.json", "sub/../s.json"},
        {"s.json", ".//s.json"},      {"old.json", "link.json"},           {"old.json", "hard.json"},
        {"link.json", "./hard.json"}, {PathOf("sub/../s.json"), "s.json"},
    };
    for (const auto& [a, b] : spellings) {
        const std::optional<std::string> problem = WriteOutputFiles({{a, "one"}, {b, "two"}});
        ASSERT_TRUE(problem.has_value()) << a << " " << b;
        EXPECT_NE(problem->find("same file"), std::string::npos) << *problem;
        EXPECT_EQ(CheckOutputPaths({a, b}), problem);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"hard.json", "link.json", "old.json", "sub"}));
    EXPECT_EQ(Contents(PathOf("old.json")), "earlier");
}

TEST_F(OutputFiles, AnInputOfTheRunIsNeverAnOutput) {
    std::ofstream(PathOf("k.keys")) << "1\n1\n";
    fs::create_symlink("k.keys", PathOf("link.keys"));
    const std::vector<OutputInput> inputs = {{PathOf("k.keys"), "the key script"}};
    for (const std::string& path : {PathOf("k.keys"), PathOf("link.keys"), PathOf("./k.keys")}) {
        OutputWriteOptions options;
        options.inputs = inputs;
        const std::optional<std::string> problem = WriteOutputFiles({{PathOf("s.txt"), "x"}, {path, "{}"}}, options);
        ASSERT_TRUE(problem.has_value()) << path;
        EXPECT_NE(problem->find("the key script"), std::string::npos) << *problem;
        EXPECT_EQ(CheckOutputPaths({path}, inputs), problem);
    }
    EXPECT_EQ(Contents(PathOf("k.keys")), "1\n1\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.keys", "link.keys"}));
}

// A file with other hard links is written in place, so every name shows the new contents; when a
// later output fails it gets its old contents back, and no copy is left.
TEST_F(OutputFiles, AHardLinkedFileIsWrittenInPlaceAndTakenBackFromItsCopy) {
    const std::string path = PathOf("h1.json");
    std::ofstream(path) << "an earlier run, longer than the new one";
    ASSERT_EQ(::link(path.c_str(), PathOf("h2.json").c_str()), 0);
    EXPECT_EQ(WriteOutputFiles({{path, "{}\n"}, {PathOf("s.txt"), "screen\n"}}), std::nullopt);
    EXPECT_EQ(Contents(PathOf("h2.json")), "{}\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"h1.json", "h2.json", "s.txt"}));

    OutputWriteOptions options;
    options.before_landing = [&] { fs::create_directory(PathOf("late.txt")); };
    EXPECT_TRUE(WriteOutputFiles({{path, "[1]\n"}, {PathOf("late.txt"), "x"}}, options).has_value());
    EXPECT_EQ(Contents(PathOf("h2.json")), "{}\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"h1.json", "h2.json", "late.txt", "s.txt"}));
}

// An output made piece by piece lands as one made whole, wherever it goes: a new file, a file
// replaced, a file with other hard links written in place, a pipe; its producer is called once.
TEST_F(OutputFiles, AProducedOutputLandsAsItsPiecesInOrder) {
    std::ofstream(PathOf("old.json")) << "an earlier run, longer than the new one";
    std::ofstream(PathOf("h1.json")) << "an earlier run, longer than the new one";
    ASSERT_EQ(::link(PathOf("h1.json").c_str(), PathOf("h2.json").c_str()), 0);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const std::string through_pipe = "/proc/self/fd/" + std::to_string(pipe_ends[1]);
    int calls = 0;
    const OutputProducer pieces = [&](const OutputPut& put) {
        ++calls;
        put("{");
        put("");
        put(std::string(70000, ' '));
        put("}\n");
    };
    std::string whole = "{";
    whole.append(70000, ' ').append("}\n");
    for (const std::string& path : {PathOf("new.json"), PathOf("old.json"), PathOf("h1.json")}) {
        calls = 0;
        EXPECT_EQ(WriteOutputFiles({{path, pieces}}), std::nullopt) << path;
        EXPECT_EQ(calls, 1) << path;
        EXPECT_EQ(Contents(path), whole) << path;
    }
    EXPECT_EQ(Contents(PathOf("h2.json")), whole);
    EXPECT_EQ(Names(), (std::vector<std::string>{"h1.json", "h2.json", "new.json", "old.json"}));

    // Small enough for the pipe to hold without a reader.
    const OutputProducer short_pieces = [](const OutputPut& put) {
        put("[1");
        put(", 2]\n");
    };
    EXPECT_EQ(WriteOutputFiles({{through_pipe, short_pieces}}), std::nullopt);
    ::close(pipe_ends[1]);
    char got[16] = {};
    EXPECT_EQ(::read(pipe_ends[0], got, sizeof got), 7);
    EXPECT_EQ(std::string(got), "[1, 2]\n");
    ::close(pipe_ends[0]);

    // A write that fails is the output's problem; the pieces after it are let go.
    calls = 0;
    const std::optional<std::string> full = WriteOutputFiles({{"/dev/full", pieces}});
    ASSERT_TRUE(full.has_value());
    EXPECT_NE(full->find("No space left on device"), std::string::npos) << *full;
    EXPECT_EQ(calls, 1);
}

// Several outputs made piece by piece (a plan's JSON and SVG) are made side by side: each lands
// whole beside the outputs made whole, and a producer that runs out of memory, the first or the
// last, leaves every file as it was and no temporary behind.
TEST_F(OutputFiles, ProducedOutputsMadeSideBySideLandOrFailTogether) {
    const auto repeated = [](char c) {
        return OutputProducer([c](const OutputPut& put) {
            for (int i = 0; i < 40; ++i) put(std::string(10000, c));
        });
    };
    std::ofstream(PathOf("b.svg")) << "earlier";
    EXPECT_EQ(WriteOutputFiles({{PathOf("a.json"), repeated('a')},
                                {PathOf("s.txt"), "screen\n"},
                                {PathOf("b.svg"), repeated('b')},
                                {PathOf("c.svg"), repeated('c')}}),
              std::nullopt);
    EXPECT_EQ(Contents(PathOf("a.json")), std::string(400000, 'a'));
    EXPECT_EQ(Contents(PathOf("b.svg")), std::string(400000, 'b'));
    EXPECT_EQ(Contents(PathOf("c.svg")), std::string(400000, 'c'));
    const OutputProducer out_of_memory = [](const OutputPut& put) {
        put(std::string(70000, 'x'));
        throw std::bad_alloc();
    };
    for (const std::size_t failing : {std::size_t{0}, std::size_t{2}}) {
        std::vector<OutputFile> files{
            {PathOf("a.json"), repeated('y')}, {PathOf("s.txt"), "later\n"}, {PathOf("b.svg"), repeated('z')}};
        files[failing].produce = out_of_memory;
        EXPECT_EQ(WriteOutputFiles(files), "cannot write the outputs: out of memory") << failing;
        EXPECT_EQ(Contents(PathOf("a.json")), std::string(400000, 'a'));
        EXPECT_EQ(Contents(PathOf("b.svg")), std::string(400000, 'b'));
        EXPECT_EQ(Contents(PathOf("s.txt")), "screen\n");
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.json", "b.svg", "c.svg", "s.txt"}));
    }
}

// The hidden names stay within the longest file name, whatever the output's name.
TEST_F(OutputFiles, EveryValidNameCanBeWrittenAndReplaced) {
    for (const std::size_t length : {std::size_t{1}, std::size_t{236}, std::size_t{243}, std::size_t{255}}) {
        const std::string path = PathOf(std::string(length, 'n'));
        for (const std::string contents : {"first", "second"}) {
            EXPECT_EQ(WriteOutputFiles({{path, contents}, {PathOf("s.txt"), contents}}), std::nullopt) << length;
            EXPECT_EQ(Contents(path), contents);
        }
        EXPECT_EQ(Names().size(), 2u);
        fs::remove(path);
    }
    // Cut where no UTF-8 character is split: 'e' with an accent is two bytes.
    std::string accents;
    while (accents.size() + 2 <= 255) accents += "\xC3\xA9";
    EXPECT_EQ(WriteOutputFiles({{PathOf(accents), "x"}, {PathOf("s.txt"), "y"}}), std::nullopt);
    EXPECT_EQ(WriteOutputFiles({{PathOf(accents), "x2"}, {PathOf("s.txt"), "y2"}}), std::nullopt);
    EXPECT_EQ(Contents(PathOf(accents)), "x2");
}

// A run killed while it replaced a file leaves its temporary and second name; the next run that
// writes the same output removes them, and leaves those of a process that still runs.
TEST_F(OutputFiles, TheTemporariesOfAKilledRunGoWithTheNextRun) {
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> left = {".a.json.tmp-99999999-0", ".a.json.old-99999999-3",
                                           ".a.json.tmp-" + alive + "-0", ".a.json.tmp-x-0", ".b.json.tmp-99999999-0"};
    for (const std::string& name : left) {
        std::ofstream(PathOf(name)) << "left";
    }
    EXPECT_EQ(WriteOutputFiles({{PathOf("a.json"), "{}\n"}}), std::nullopt);
    EXPECT_EQ(Names(), (std::vector<std::string>{".a.json.tmp-" + alive + "-0", ".a.json.tmp-x-0",
                                                 ".b.json.tmp-99999999-0", "a.json"}));
}

// With a deadline a FIFO that nobody reads is given up at the deadline instead of waited for,
// and the other outputs stay as they were.
TEST_F(OutputFiles, ADeadlineBoundsTheWaitForAFifosReader) {
    ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
    std::ofstream(PathOf("s.txt")) << "earlier";
    bool passed = false;
    OutputWriteOptions options;
    options.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    options.deadline_passed = &passed;
    const std::optional<std::string> problem =
        WriteOutputFiles({{PathOf("s.txt"), "screen\n"}, {PathOf("fifo"), "{}\n"}}, options);
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(passed);
    EXPECT_NE(problem->find("time limit"), std::string::npos) << *problem;
    EXPECT_EQ(Contents(PathOf("s.txt")), "earlier");
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "s.txt"}));
    // Past the deadline a regular file is still written: it waits on nobody.
    passed = true;
    EXPECT_EQ(WriteOutputFiles({{PathOf("s.txt"), "screen\n"}}, options), std::nullopt);
    EXPECT_FALSE(passed);
    EXPECT_EQ(Contents(PathOf("s.txt")), "screen\n");
}

// A thread that may run while files are replaced (and the threads it starts) never takes the
// signals the writer holds, and the thread that starts it keeps its own mask.
TEST(OutputThreads, AThreadStartedHoldingSignalsNeverTakesThem) {
    const auto blocked = [] {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        std::vector<int> held;
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            if (sigismember(&mask, number) == 1) held.push_back(number);
        }
        return held;
    };
    const std::vector<int> before = blocked();
    std::vector<int> inside;
    std::vector<int> nested;
    std::thread outer = StartThreadHoldingSignals([&] {
        inside = blocked();
        std::thread([&] { nested = blocked(); }).join();
    });
    outer.join();
    const std::vector<int> all = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    EXPECT_EQ(inside, all);
    EXPECT_EQ(nested, all);
    EXPECT_EQ(blocked(), before);
}

}  // namespace
}  // namespace traxplot
