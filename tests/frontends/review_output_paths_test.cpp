// Outputs named through a symbolic link or at a pipe: the link and the pipe stay what they are,
// and the contents reach the file the link names or the reader at the pipe.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontends/scripted/output_files.hpp"
#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

class OutputPaths : public test::TempFolderTest {};

TEST_F(OutputPaths, SymbolicLinkIsFollowed) {
    std::ofstream(PathOf("real.json")) << "old";
    fs::create_symlink(PathOf("real.json"), PathOf("link.json"));
    EXPECT_EQ(WriteOutputFiles({{PathOf("link.json"), "{}\n"}}), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("link.json"))));
    std::ifstream real(PathOf("real.json"));
    std::ostringstream text;
    text << real.rdbuf();
    EXPECT_EQ(text.str(), "{}\n");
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

}  // namespace
}  // namespace traxplot
