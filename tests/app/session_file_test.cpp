// The session file: a key script is read and kept, appended key by key and replaced whole; a file
// that is no key script, a folder, a path that cannot be written are refused before anything
// starts, with the file left as it was.
#include "app/session_file.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

class SessionFileTest : public test::TempFolderTest {
protected:
    void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(SessionFileTest, ANewFileIsMadeAndEveryKeyIsInItAtOnce) {
    const std::string path = PathOf("oval.keys");
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    EXPECT_TRUE(start.items.empty());
    EXPECT_EQ(Contents(path), "");
    Session session(start.file.get());
    BeginSession(session, start);
    session.KeyQueued(Keystroke::Char(U'1'));
    EXPECT_EQ(Contents(path), "1");
    session.KeyQueued(Keystroke::Named(Key::Enter));
    EXPECT_EQ(Contents(path), "1\n");
}

TEST_F(SessionFileTest, AnExistingScriptIsResumedAsWrittenAndAppendedTo) {
    const std::string path = PathOf("oval.keys");
    Write(path, "{# oval}1\n1\n");
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    EXPECT_EQ(start.items.size(), 4u);
    Session session(start.file.get());
    BeginSession(session, start);
    session.KeyQueued(Keystroke::Char(U'0'));
    EXPECT_EQ(Contents(path), "{# oval}1\n1\n0");
}

TEST_F(SessionFileTest, AReplacedFileIsAppendedToAfterwards) {
    const std::string path = PathOf("s.keys");
    Write(path, "1\n1\n");
    ::chmod(path.c_str(), 0640);
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    ASSERT_EQ(start.file->Replace("2\n"), std::nullopt);
    ASSERT_EQ(start.file->Append("7"), std::nullopt);
    EXPECT_EQ(Contents(path), "2\n7");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"s.keys"}));
}

TEST_F(SessionFileTest, WhatCannotBeASessionIsRefusedAndLeftAsItWas) {
    Write(PathOf("bad.keys"), "1\n{Hold x}\n");
    std::filesystem::create_directory(PathOf("folder"));
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {PathOf("bad.keys"), "malformed key script " + PathOf("bad.keys") + ": line 2, column 1: bad hold {Hold x}"},
        {PathOf("folder"), "session file " + PathOf("folder") + " is a folder, not a file"},
        {PathOf("none/s.keys"), ""},
        {"", "--session needs a file name, not an empty one"},
    };
    for (const Case& c : cases) {
        SessionStart start;
        const std::optional<std::string> problem = SessionStart::Open(c.path, start);
        ASSERT_TRUE(problem.has_value()) << c.path;
        if (!c.message.empty()) {
            EXPECT_EQ(problem->substr(0, c.message.size()), c.message);
        } else {
            EXPECT_NE(problem->find(c.path), std::string::npos) << *problem;
        }
        EXPECT_FALSE(start.file) << c.path;
    }
    EXPECT_EQ(Contents(PathOf("bad.keys")), "1\n{Hold x}\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"bad.keys", "folder"}));
}

TEST_F(SessionFileTest, AFileThatMayNotBeWrittenIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string path = PathOf("locked.keys");
    Write(path, "1\n");
    ::chmod(path.c_str(), 0444);
    SessionStart start;
    const std::optional<std::string> problem = SessionStart::Open(path, start);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot write session file"), std::string::npos) << *problem;
    EXPECT_EQ(Contents(path), "1\n");
}

}  // namespace
}  // namespace traxplot
