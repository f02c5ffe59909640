// The session file: a key script is read and kept, appended key by key and rewritten in place; a
// file that is no key script, a folder, a path that cannot be written, a file another program
// keeps its session in are refused before anything starts, with the file left as it was. Writes
// are whole keys: a file cut off in a key resumes up to its last whole one.
#include "app/session_file.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

// Exercises opening, appending to and rewriting a session's key file, with each test in a
// temporary folder and checked on the bytes and names found there. SessionStart::Open gives back
// nothing on success, or the problem as text, and fills the start with the parsed items, the text,
// a notice and the open file. Tests then write through that file directly, or through a Session
// that gets a raw pointer to it, so the start must outlive the session. An open file also holds a
// lock, so it is reset before the same path is opened afresh.
class SessionFileTest : public test::TempFolderTest {
protected:
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a following Open. Binary mode keeps every byte as given, and an existing file is replaced.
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
    // Read while the session still has the file open, so a key held back in a buffer until closing
    // would fail here.
    EXPECT_EQ(Contents(path), "1");
    session.KeyQueued(Keystroke::Named(Key::Enter));
    EXPECT_EQ(Contents(path), "1\n");
}

TEST_F(SessionFileTest, AnExistingScriptIsResumedAsWrittenAndAppendedTo) {
    const std::string path = PathOf("oval.keys");
    Write(path, "{# oval}1\n1\n");
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    // The four items are 1, Enter, 1, Enter: the {# oval} comment gives no item, though it stays
    // in the file's text.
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
    // Two bytes replace four, so the old tail must go and the next append must land at byte 2,
    // giving "2\n7".
    ASSERT_EQ(start.file->Replace("2\n"), std::nullopt);
    ASSERT_EQ(start.file->Append("7"), std::nullopt);
    EXPECT_EQ(Contents(path), "2\n7");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // No helper file may remain beside the session file once the rewrite is done.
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
        // The case without a message only has to name its path. The empty path needs its message,
        // since searching for an empty string succeeds in any text.
        if (!c.message.empty()) {
            EXPECT_EQ(problem->substr(0, c.message.size()), c.message);
        } else {
            EXPECT_NE(problem->find(c.path), std::string::npos) << *problem;
        }
        EXPECT_FALSE(start.file) << c.path;
    }
    EXPECT_EQ(Contents(PathOf("bad.keys")), "1\n{Hold x}\n");
    // The refused path none/s.keys must not have made its missing folder either.
    EXPECT_EQ(Names(), (std::vector<std::string>{"bad.keys", "folder"}));
}

TEST_F(SessionFileTest, AFileThatMayNotBeWrittenIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string path = PathOf("locked.keys");
    Write(path, "1\n");
    ::chmod(path.c_str(), 0444);
    SessionStart start;
    // Mode 0444 still lets the script be read, so the refusal has to come from the missing write
    // permission, at opening and not at the first key.
    const std::optional<std::string> problem = SessionStart::Open(path, start);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot write session file"), std::string::npos) << *problem;
    EXPECT_EQ(Contents(path), "1\n");
}

TEST_F(SessionFileTest, ARewriteStaysInTheSameFileWithItsLinksAndItsLock) {
    const std::string path = PathOf("s.keys");
    Write(path, "1\n1\n0\n");
    // A rewrite that renamed a new file over the path would leave this second name on the old
    // inode with the old text.
    ASSERT_EQ(::link(path.c_str(), PathOf("second-name.keys").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    // From 6 bytes the lengths go to 4, 11, 7 and 13, so the file both shrinks and grows. Some
    // texts share a beginning with the one before and "2{Home}" differs from its first byte.
    for (const std::string text : {"1\n1\n", "1\n{Hold 3}5", "2{Home}", "2{Home}{End}\n"}) {
        ASSERT_EQ(start.file->Replace(text), std::nullopt) << text;
        EXPECT_EQ(Contents(path), text);
        EXPECT_EQ(Contents(PathOf("second-name.keys")), text);
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Names(), (std::vector<std::string>{"s.keys", "second-name.keys"}));
    SessionStart second;
    // The first start is still open here. A rewrite that moved the path to another inode could let
    // this second opening through.
    EXPECT_TRUE(SessionStart::Open(path, second).has_value()) << "the rewrite kept the lock";
}

TEST_F(SessionFileTest, ASecondProgramOnTheFileIsRefusedAndTheHolderNamed) {
    const std::string path = PathOf("two.keys");
    SessionStart first;
    ASSERT_EQ(SessionStart::Open(path, first), std::nullopt);
    ASSERT_EQ(first.file->Append("1\n"), std::nullopt);
    SessionStart second;
    // Both openings are in this one process, so the lock must set two openings apart; a record
    // lock owned by the process would not. It is also why the holder named below is our own
    // process number.
    const std::optional<std::string> problem = SessionStart::Open(path, second);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("is in use by process " + std::to_string(::getpid())), std::string::npos) << *problem;
    EXPECT_FALSE(second.file);
    EXPECT_EQ(Contents(path), "1\n");
    // The program's own descriptor of it, handed on (to the window module), shares the lock.
    SessionStart shared;
    EXPECT_EQ(SessionStart::Open(path, shared, first.file->Descriptor()), std::nullopt);
    // The whole text must come back although the first opening has already written through this
    // descriptor.
    EXPECT_EQ(shared.text, "1\n");
    first.file.reset();
    shared.file.reset();
    SessionStart later;
    EXPECT_EQ(SessionStart::Open(path, later), std::nullopt) << "the lock goes with the program";
}

TEST_F(SessionFileTest, AFileCutOffInAKeyResumesUpToItsLastWholeKey) {
    struct Case {
        std::string text;
        std::string resumed;
    };
    // A doubled brace is one whole key, so "5{{" stays as it is, while a single brace at the end
    // is half a key and goes. The last two cases end inside a UTF-8 character, after one byte of
    // two and two bytes of three.
    const Case cases[] = {
        {"1\n}}3{H", "1\n}}3"}, {"1\n{Hold 12", "1\n"}, {"5{{", "5{{"}, {"5{", "5"}, {"5}", "5"},
        {"5\xC3", "5"},         {"5\xE2\x82", "5"},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf("cut.keys");
        Write(path, c.text);
        SessionStart start;
        ASSERT_EQ(SessionStart::Open(path, start), std::nullopt) << c.text;
        EXPECT_EQ(start.text, c.resumed);
        // A notice is given exactly when something was cut; of these cases only "5{{" has none.
        EXPECT_EQ(start.notice.empty(), c.text == c.resumed) << start.notice;
        // Cut away only when a key is added.
        EXPECT_EQ(Contents(path), c.text);
        ASSERT_EQ(start.file->Append("7"), std::nullopt);
        // The cut comes before the new key: "5{" becomes "57", not "5{7".
        EXPECT_EQ(Contents(path), c.resumed + "7");
        start.file.reset();
    }
    // A fault before the end is the script's own: refused, as --keys refuses the cut-off file.
    Write(PathOf("bad.keys"), "{Hold x}1{H");
    SessionStart start;
    // This text has both a bad hold early on and a cut-off end; the early one decides.
    EXPECT_TRUE(SessionStart::Open(PathOf("bad.keys"), start).has_value());
    EXPECT_TRUE(std::holds_alternative<ScriptError>(ParsePackedKeyScript("1\n}}3{H")));
}

TEST_F(SessionFileTest, AWriteThatStopsShortIsTakenBackToTheLastWholeKey) {
    const std::string path = PathOf("full.keys");
    Write(path, "1\n");
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    Session session(start.file.get());
    BeginSession(session, start);
    // A file-size limit stands in for a full disk; as the program does, SIGXFSZ is ignored.
    struct sigaction ignore {};
    struct sigaction before {};
    // The default action of SIGXFSZ ends the process; ignored, the signal lets the write fail with
    // an error instead.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    // Only the soft limit is lowered, so it can be raised again without privileges. The 3 brings
    // the file to 3 bytes and fits; {Home} needs 6 more, so only 2 of them could be written before
    // the limit of 5.
    small.rlim_cur = 5;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    session.KeyQueued(Keystroke::Char(U'3'));
    session.KeyQueued(Keystroke::Named(Key::Home));
    // Results are collected first and checked after the limit and signal action are restored,
    // because a failed ASSERT returns at once and would leave both in force for later tests.
    const std::string held = Contents(path);
    const std::optional<std::string> problem = session.Problem();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(held, "1\n3");
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("File too large (kept up to the last whole key)"), std::string::npos) << *problem;
    // With room again the next key brings the file up to the log.
    session.KeyQueued(Keystroke::Named(Key::End));
    // {Home} failed to reach the file but stayed in the session's log, so it is written now, ahead
    // of {End}.
    EXPECT_EQ(Contents(path), "1\n3{Home}{End}");
    EXPECT_FALSE(session.Problem().has_value());
}

TEST_F(SessionFileTest, TheFileNeverGrowsPastWhatCanBeResumed) {
    const std::string path = PathOf("long.keys");
    // Three bytes below the maximum: "12" brings the file to one below it, and the 6 bytes of
    // {Home} would then pass it by 5.
    std::string text(MaxKeyScriptBytes - 3, 'x');
    Write(path, text);
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    EXPECT_EQ(start.file->Append("12"), std::nullopt);
    const std::optional<std::string> problem = start.file->Append("{Home}");
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("not saved"), std::string::npos) << *problem;
    EXPECT_TRUE(start.file->Replace(text + "12{Home}").has_value());
    // Both the refused append and the refused rewrite must leave the length as it was, with no
    // part of {Home} written.
    EXPECT_EQ(std::filesystem::file_size(path), MaxKeyScriptBytes - 1);
    start.file.reset();
    SessionStart again;
    EXPECT_EQ(SessionStart::Open(path, again), std::nullopt);
}

TEST_F(SessionFileTest, TemporariesOfAProgramThatIsGoneAreRemoved) {
    const std::string path = PathOf("u2.keys");
    Write(path, "1\n");
    // A process number above the kernel's largest is one that no process has.
    Write(PathOf(".u2.keys.tmp-99999999-0"), "left by a killed run");
    // The number in this name belongs to a running process, so the file must survive the opening.
    Write(PathOf(".u2.keys.old-" + std::to_string(::getpid()) + "-0"), "this process's own");
    Write(PathOf(".u2.keys.notes"), "not a temporary");
    SessionStart start;
    ASSERT_EQ(SessionStart::Open(path, start), std::nullopt);
    EXPECT_EQ(Names(), (std::vector<std::string>{".u2.keys.notes", ".u2.keys.old-" + std::to_string(::getpid()) + "-0",
                                                 "u2.keys"}));
}

}  // namespace
}  // namespace traxplot
