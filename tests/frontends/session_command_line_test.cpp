// --session on the command line: a session file that cannot be one is refused before anything
// starts, with one line naming it, exit status 2, and the file left as it was (no file made where
// none was); --session belongs to the window and the terminal, not to a scripted run.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

class SessionCommandLine : public test::TempFolderTest {
protected:
    struct Outcome {
        int status = -1;
        std::string err;
    };
    // Runs the binary with no display and no terminal, so that nothing but the session is tried.
    Outcome Run(const std::string& arguments) const {
        const std::string err = (m_folder.parent_path() / (m_folder.filename().string() + ".err")).string();
        const std::string command = "cd '" + m_folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                                    std::string(TRAXPLOT_BINARY) + "' " + arguments + " </dev/null >/dev/null 2>'" +
                                    err + "'";
        const int raw = std::system(command.c_str());
        Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Contents(err)};
        fs::remove(err);
        return outcome;
    }
};

TEST_F(SessionCommandLine, WhatCannotBeASessionFileIsRefusedBeforeAnythingStarts) {
    std::ofstream(PathOf("bad.keys")) << "1\n1\n{Nope}\n";
    fs::create_directory(PathOf("folder"));
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--terminal --session bad.keys",
         "traxplot: malformed key script bad.keys: line 3, column 1: unknown key {Nope}\n"},
        {"--window --session bad.keys",
         "traxplot: malformed key script bad.keys: line 3, column 1: unknown key {Nope}\n"},
        {"--session folder", "traxplot: session file folder is a folder, not a file\n"},
        {"--terminal --session folder/", "traxplot: session file folder/ is a folder, not a file\n"},
        {"--terminal --session missing/s.keys", ""},
        {"--session", "traxplot: --session needs a file name\n"},
        {"--session ''", "traxplot: --session needs a file name, not an empty one\n"},
        {"--session a.keys --session b.keys", "traxplot: --session given twice\n"},
        {"--keys bad.keys --session s.keys",
         "traxplot: --session is for the window and the terminal; a scripted run types its key script with --keys\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        if (!c.message.empty()) {
            EXPECT_EQ(outcome.err, c.message) << c.arguments;
        } else {
            EXPECT_NE(outcome.err.find("missing/s.keys"), std::string::npos) << outcome.err;
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        }
    }
    EXPECT_EQ(Contents(PathOf("bad.keys")), "1\n1\n{Nope}\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"bad.keys", "folder"}));
}

TEST_F(SessionCommandLine, ARunThatCannotStartLeavesNoNewSessionFileAndAnOldOneAsItWas) {
    std::ofstream(PathOf("old.keys")) << "1\n1\n";
    // No display and no terminal: nothing to play in.
    EXPECT_EQ(Run("--session new.keys").status, 2);
    EXPECT_EQ(Run("--terminal --session old.keys").status, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"old.keys"}));
    EXPECT_EQ(Contents(PathOf("old.keys")), "1\n1\n");
}

}  // namespace
}  // namespace traxplot
