// Outputs named through symbolic links, at a pipe or at one of the process's own descriptors:
// links stay links and are written through (never a dangling one or a loop), the pipe gets the
// contents, and a descriptor is written through itself, keeping its append mode, so a file that
// standard output appends to loses nothing. Links into /proc/self/fd are made privately in the
// test's folder; the machine's own /dev/stdout is never used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/output_files.hpp"
#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

class OutputPaths : public test::TempFolderTest {};

TEST_F(OutputPaths, SymbolicLinksAreWrittenThroughAndStay) {
    fs::create_directory(PathOf("real"));
    std::ofstream(PathOf("real/s.json")) << "old";
    ASSERT_EQ(::chmod(PathOf("real/s.json").c_str(), 0600), 0);
    fs::create_symlink("real/s.json", PathOf("link.json"));
    fs::create_symlink(PathOf("link.json"), PathOf("chain.json"));
    EXPECT_EQ(WriteOutputFiles({{PathOf("chain.json"), "{}\n"}}), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("link.json"))));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("chain.json"))));
    EXPECT_EQ(Contents(PathOf("real/s.json")), "{}\n");
    EXPECT_EQ(fs::status(PathOf("real/s.json")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(), (std::vector<std::string>{"chain.json", "link.json", "real"}));
}

TEST_F(OutputPaths, ADanglingLinkOrALoopIsRefused) {
    fs::create_symlink("nowhere.json", PathOf("dangling.json"));
    fs::create_symlink("loop-b", PathOf("loop-a"));
    fs::create_symlink("loop-a", PathOf("loop-b"));
    const std::pair<std::string, std::string> cases[] = {
        {"dangling.json", "a symbolic link to nothing"},
        {"loop-a", "Too many levels of symbolic links"},
    };
    for (const auto& [name, message] : cases) {
        const std::optional<std::string> problem = WriteOutputFiles({{PathOf("s.txt"), "x"}, {PathOf(name), "{}"}});
        ASSERT_TRUE(problem.has_value()) << name;
        EXPECT_NE(problem->find(message), std::string::npos) << *problem;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling.json", "loop-a", "loop-b"}));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("dangling.json"))));
}

TEST_F(OutputPaths, PipeIsWrittenThrough) {
    const std::string pipe = PathOf("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A reader that is already there, so the writer's open does not wait.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(WriteOutputFiles({{pipe, "screen\n"}, {PathOf("s.json"), "{}\n"}}), std::nullopt);
    char buffer[32] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "screen\n");
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_regular_file(PathOf("s.json")));
}

// A link to /proc/self/fd/N names this process's descriptor N: it is written through, at the end
// of a file opened for appending, and the link and the file stay.
TEST_F(OutputPaths, ALinkToAnOwnDescriptorWritesThroughIt) {
    std::ofstream(PathOf("log.txt")) << "first\n";
    const int log = ::open(PathOf("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    fs::create_symlink("/proc/self/fd/" + std::to_string(log), PathOf("out"));
    fs::create_symlink("/proc/self/fd", PathOf("fd"));
    EXPECT_EQ(WriteOutputFiles({{PathOf("out"), "second\n"}, {PathOf("fd/" + std::to_string(log)), "third\n"}}),
              std::nullopt);
    ::close(log);
    EXPECT_EQ(Contents(PathOf("log.txt")), "first\nsecond\nthird\n");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("out"))));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fd", "log.txt", "out"}));
}

// A link to a descriptor that is not open is an error, never a new file in the link's place.
TEST_F(OutputPaths, ALinkToAClosedDescriptorIsRefused) {
    const int spare = ::open(PathOf(".").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(spare, 0);
    ::close(spare);
    fs::create_symlink("/proc/self/fd/" + std::to_string(spare), PathOf("so"));
    const std::optional<std::string> problem = WriteOutputFiles({{PathOf("so"), "{}\n"}});
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("Bad file descriptor"), std::string::npos) << *problem;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("so"))));
    EXPECT_EQ(Names(), (std::vector<std::string>{"so"}));
}

// A file replaced and a descriptor open on that same file would lose one of the two.
TEST_F(OutputPaths, AFileAndADescriptorOnItAreOneFile) {
    std::ofstream(PathOf("log.txt")) << "first\n";
    const int log = ::open(PathOf("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    fs::create_symlink("/proc/self/fd/" + std::to_string(log), PathOf("out"));
    const std::optional<std::string> problem = WriteOutputFiles({{PathOf("out"), "a"}, {PathOf("log.txt"), "b"}});
    ::close(log);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("same file"), std::string::npos) << *problem;
    EXPECT_EQ(Contents(PathOf("log.txt")), "first\n");
}

}  // namespace
}  // namespace traxplot
