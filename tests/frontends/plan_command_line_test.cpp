// The plan outputs of a scripted run on the command line: both written with the others, named in
// the usage, and an unwritable plan path failing the run with one line, exit status 2 and no
// output of the run left behind.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

// Plays a key script through the real binary in a shell and judges the run by its exit status, its
// two output streams and the files in the test's folder. WriteOval supplies the script, Run starts
// the program from inside that folder so relative names resolve there, and Names() then shows what
// the run left behind.
struct Outcome {
    int status = -1;
    std::string err;
    std::string out;
};

class PlanCommandLine : public test::TempFolderTest {
protected:
    // Runs the binary in the test's folder; standard output and error go to files beside it.
    Outcome Run(const std::string& arguments) const {
        // The capture files stay outside the folder because Names() would otherwise list them
        // among the outputs.
        const std::string out = m_folder.string() + ".out";
        const std::string err = m_folder.string() + ".err";
        const std::string command = "cd '" + m_folder.string() + "' && '" + std::string(TRAXPLOT_BINARY) + "' " +
                                    arguments + " </dev/null >'" + out + "' 2>'" + err + "'";
        // std::system returns a wait status, not an exit code. A shell that did not exit normally
        // becomes -1, which none of the tests expect.
        const int raw = std::system(command.c_str());
        // Both texts are strings, so the order must follow the members, err before out; a swap
        // would still compile.
        Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Contents(err), Contents(out)};
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return outcome;
    }
    // The entries and the expected closed plan with 12 full curves belong together: change one and
    // the other must follow.
    void WriteOval() const { std::ofstream(PathOf("oval.keys")) << "1\n1\n0.5\n0.5\n90\ncw\n1\n3\n3\n6\n1\n3\n3\n6\n"; }
};

TEST_F(PlanCommandLine, WritesBothBesideTheOtherOutputs) {
    WriteOval();
    const Outcome outcome = Run("--keys oval.keys --state s.json --plan-svg oval.svg --plan-json oval.json");
    // Stops here on failure, since the files read below might not exist.
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"oval.json", "oval.keys", "oval.svg", "s.json"}));
    const nlohmann::json plan = nlohmann::json::parse(Contents(PathOf("oval.json")));
    EXPECT_EQ(plan["Closure"]["Closed"], true);
    EXPECT_EQ(plan["Parts"]["full curve"], 12);
    EXPECT_NE(Contents(PathOf("oval.svg")).find("<svg "), std::string::npos);
}

TEST_F(PlanCommandLine, TheUsageNamesThem) {
    const Outcome outcome = Run("--help");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("--plan-svg"), std::string::npos);
    EXPECT_NE(outcome.out.find("--plan-json"), std::string::npos);
}

TEST_F(PlanCommandLine, AnUnwritablePlanPathFailsTheRunAndLeavesNothing) {
    WriteOval();
    std::filesystem::create_directory(PathOf("folder"));
    std::ofstream(PathOf("earlier.svg")) << "earlier";
    struct Case {
        const char* arguments;
        const char* message;
    };
    // The third case pairs a writable path holding older contents with a bad one, so the old file
    // must survive. The fourth spells one file in two ways, which comparing the strings would
    // miss.
    for (const Case& c : {Case{"--plan-svg missing/p.svg", "cannot write missing/p.svg"},
                          Case{"--plan-json folder", "cannot write folder"},
                          Case{"--plan-svg earlier.svg --plan-json missing/p.json", "cannot write missing/p.json"},
                          Case{"--plan-svg p.svg --plan-json ./p.svg", "same file"},
                          Case{"--plan-svg", "--plan-svg needs a file name"}}) {
        SCOPED_TRACE(c.arguments);
        // The case's arguments come last so that a bare --plan-svg really has nothing after it.
        const Outcome outcome = Run(std::string("--keys oval.keys --state s.json --screen-image s.png ") + c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(Names(), (std::vector<std::string>{"earlier.svg", "folder", "oval.keys"}));
        EXPECT_EQ(Contents(PathOf("earlier.svg")), "earlier");
    }
}

}  // namespace
}  // namespace traxplot
