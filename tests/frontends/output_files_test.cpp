// Writing the outputs of a run: all of them land, or none of this call's files remain, and no
// temporary file is ever left in the folder.
#include "frontends/scripted/output_files.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace traxplot {
namespace {

namespace fs = std::filesystem;

// Each test hands WriteOutputFiles a list of path and contents pairs and then compares the folder
// as a whole. An empty optional means success, and a value carries the problem text. Because
// Names() is matched against a complete list, a stray temporary fails a test just as a missing
// output does.
class OutputFiles : public test::TempFolderTest {};

TEST_F(OutputFiles, WritesEveryFileAndLeavesNoTemporary) {
    // The explicit length of 10 keeps the zero byte and the one after it; built from the bare
    // literal, the string would stop after 8 bytes.
    const std::string binary("\x89PNG\r\n\x1a\n\0\xff", 10);
    EXPECT_EQ(WriteOutputFiles({{PathOf("s.txt"), "screen\n"}, {PathOf("s.png"), binary}}), std::nullopt);
    EXPECT_EQ(Names(), (std::vector<std::string>{"s.png", "s.txt"}));
    EXPECT_EQ(Contents(PathOf("s.txt")), "screen\n");
    EXPECT_EQ(Contents(PathOf("s.png")), binary);
}

TEST_F(OutputFiles, ReplacesAnEarlierFile) {
    // The stream is a temporary, closed at the end of the statement, so the old text is on disk
    // before the call. A write that did not truncate would leave its tail.
    std::ofstream(PathOf("s.json")) << "an earlier run, longer than the new one";
    EXPECT_EQ(WriteOutputFiles({{PathOf("s.json"), "{}\n"}}), std::nullopt);
    EXPECT_EQ(Contents(PathOf("s.json")), "{}\n");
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

TEST_F(OutputFiles, ARenameThatFailsTakesBackTheFilesAlreadyInPlace) {
    fs::create_directory(PathOf("taken"));
    // A regular file cannot be renamed onto a folder, so the second entry fails although its
    // parent folder exists.
    const std::optional<std::string> problem =
        WriteOutputFiles({{PathOf("s.txt"), "screen\n"}, {PathOf("taken"), "{}\n"}});
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("taken"), std::string::npos) << *problem;
    EXPECT_EQ(Names(), (std::vector<std::string>{"taken"}));
    EXPECT_TRUE(fs::is_directory(PathOf("taken")));
}

TEST_F(OutputFiles, APathWithoutAFileNameIsRefused) {
    // A path ending in a slash names a folder only.
    EXPECT_TRUE(WriteOutputFiles({{PathOf("") + "/", "x"}}).has_value());
    EXPECT_TRUE(WriteOutputFiles({{"", "x"}}).has_value());
    EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace traxplot
