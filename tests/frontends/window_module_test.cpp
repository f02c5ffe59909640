// The window module and its loader: where the module is looked for, what a missing or unfitting
// module says, the real module loaded in process, and the built program, which links no SDL2 and
// finds its module beside itself or in the installed layout of a copy in a temporary folder. Where
// the program a user starts is the static one, it hands such runs to the full program, found the
// same way.
#if defined(TRAXPLOT_WINDOW_MODULE)
#include "frontends/window_module/window_module_loader.hpp"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;
using Kind = WindowModuleOutcome::Kind;

TEST(WindowModulePlaces, BesideTheProgramThenTheInstalledFolderNeverTheCurrentOne) {
    const std::vector<fs::path> places = WindowModulePlaces("/opt/traxplot/bin/traxplot");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], fs::path("/opt/traxplot/bin/traxplot-window.so"));
    EXPECT_TRUE(places[1].is_absolute()) << places[1];
    EXPECT_EQ(places[1].filename(), "traxplot-window.so");
    EXPECT_EQ(places[1].parent_path().filename(), "traxplot");
    // Under the prefix the program is installed in, whatever the current folder is.
    EXPECT_EQ(places[1].string().rfind("/opt/traxplot/", 0), 0u) << places[1];
    EXPECT_EQ(places[1].string().find(".."), std::string::npos) << places[1];
}

class WindowModuleLoader : public test::TempFolderTest {};

TEST_F(WindowModuleLoader, AMissingModuleNamesTheFoldersLookedIn) {
    const WindowModuleOutcome outcome =
        RunWindowModule({m_folder / "bin/traxplot-window.so", m_folder / "lib/traxplot/traxplot-window.so"});
    EXPECT_EQ(outcome.kind, Kind::Unavailable);
    EXPECT_NE(outcome.problem.find("the window front-end is not installed"), std::string::npos) << outcome.problem;
    EXPECT_NE(outcome.problem.find((m_folder / "lib/traxplot").string()), std::string::npos) << outcome.problem;
}

struct UnfitCase {
    std::string name;
    std::string module;   // a file to load; empty: a file that is no shared object
    std::string message;  // a part of the problem said

    friend void PrintTo(const UnfitCase& unfit, std::ostream* out) { *out << unfit.name; }
};

class UnfitWindowModule : public WindowModuleLoader, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitWindowModule, IsSaidAndNothingRuns) {
    fs::path module = GetParam().module;
    if (module.empty()) {
        module = m_folder / "traxplot-window.so";
        std::ofstream(module) << "not a shared object\n";
    }
    // The first place that exists is the one loaded, even when a later one would fit.
    const WindowModuleOutcome outcome = RunWindowModule({m_folder / "nothing-here.so", module, TRAXPLOT_WINDOW_MODULE});
    EXPECT_EQ(outcome.kind, Kind::Unavailable);
    EXPECT_NE(outcome.problem.find(GetParam().message), std::string::npos) << outcome.problem;
}

INSTANTIATE_TEST_SUITE_P(Modules, UnfitWindowModule,
                         ::testing::Values(UnfitCase{"NotASharedObject", "", "the window front-end cannot be loaded"},
                                           // As a module whose SDL2 is not installed.
                                           UnfitCase{"ALibraryItNeedsIsMissing", TRAXPLOT_STUB_NEEDS_GONE_LIBRARY,
                                                     "window_stub_gone_library"},
                                           UnfitCase{"AnotherVersion", TRAXPLOT_STUB_OTHER_VERSION,
                                                     "belongs to another version of traxplot"},
                                           UnfitCase{"NoEntryPoint", TRAXPLOT_STUB_GONE_LIBRARY,
                                                     "is not one for this traxplot"}),
                         [](const ::testing::TestParamInfo<UnfitCase>& unfit) { return unfit.param.name; });

TEST(WindowModule, LoadsInProcessAndSaysWhenThereIsNoDisplay) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const WindowModuleOutcome outcome = RunWindowModule({TRAXPLOT_WINDOW_MODULE});
    EXPECT_EQ(outcome.kind, Kind::NoDisplay) << outcome.problem;
}

struct Outcome {
    int status = -1;
    std::string err;
};

// What a command prints on its standard output.
std::string OutputOf(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
        ::pclose(pipe);
    }
    return text;
}

// What the loader runs by, not what a test shell reads: SDL is never among them.
std::string Needed(const std::string& object) { return OutputOf("readelf --dynamic '" + object + "'"); }

TEST(BuiltProgram, LinksNoSdlNorTheSharedCppRuntime) {
    const std::string needed = Needed(TRAXPLOT_FULL_BINARY);
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << "readelf showed nothing: " << needed;
    EXPECT_EQ(needed.find("SDL"), std::string::npos) << needed;
#if defined(TRAXPLOT_STATIC_CPP_RUNTIME)
    EXPECT_EQ(needed.find("libstdc++"), std::string::npos) << needed;
#endif
    EXPECT_NE(Needed(TRAXPLOT_WINDOW_MODULE).find("libSDL2"), std::string::npos);
}

TEST(BuiltProgram, LddShowsNoSdl) {
    const std::string text = OutputOf("ldd '" + std::string(TRAXPLOT_FULL_BINARY) + "' 2>&1");
    ASSERT_NE(text.find("libc.so"), std::string::npos) << text;
    EXPECT_EQ(text.find("SDL"), std::string::npos) << text;
}

#if defined(TRAXPLOT_LEAN_BUILD)
// The program a scripted run starts has no interpreter and needs no shared library at all.
TEST(BuiltProgram, TheProgramAUserStartsIsStatic) {
    const std::string headers = OutputOf("readelf --program-headers '" + std::string(TRAXPLOT_BINARY) + "'");
    ASSERT_NE(headers.find("LOAD"), std::string::npos) << "readelf showed nothing: " << headers;
    EXPECT_EQ(headers.find("INTERP"), std::string::npos) << headers;
    EXPECT_EQ(Needed(TRAXPLOT_BINARY).find("(NEEDED)"), std::string::npos);
}
#endif

// A copy of the built program in a temporary folder (with the full program beside it where the
// two are apart), with or without its module.
class ProgramCopy : public test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        fs::create_directories(m_folder / "bin");
        fs::copy_file(TRAXPLOT_BINARY, m_folder / "bin/traxplot");
#if defined(TRAXPLOT_LEAN_BUILD)
        fs::copy_file(TRAXPLOT_FULL_BINARY, m_folder / "bin/traxplot-full");
#endif
    }
    // Runs a command in a shell with standard input from /dev/null; returns its status and what
    // it wrote to standard error.
    Outcome RunShell(const std::string& command) const {
        const std::string err = (m_folder / "err.txt").string();
        const int raw = std::system((command + " </dev/null >/dev/null 2>'" + err + "'").c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.err = Contents(err);
        fs::remove(err);
        return outcome;
    }
    // --window on a display that is not there, from a shell in the folder, with a module planted
    // in the current folder that must never be loaded.
    Outcome AskForAWindow() const {
        std::ofstream(m_folder / "traxplot-window.so") << "never loaded from the current folder\n";
        // In a sanitizer build the system libraries behind SDL leak, as in the window check.
        return RunShell("cd '" + m_folder.string() + "' && env -u WAYLAND_DISPLAY DISPLAY=:32767 SDL_VIDEODRIVER=x11 " +
                        "LSAN_OPTIONS=suppressions=" TRAXPLOT_SOURCE_DIR "/tests/e2e/lsan.supp:print_suppressions=0 " +
                        "LD_LIBRARY_PATH=. bin/traxplot --window");
    }
};

TEST_F(ProgramCopy, WithoutItsModuleSaysSoOnceAndLooksForATerminal) {
    const Outcome outcome = AskForAWindow();
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "traxplot: the window front-end is not installed (no traxplot-window.so in " +
                               (m_folder / "bin").string() + " or " + (m_folder / "lib/traxplot").string() +
                               "), and there is no terminal to play in instead\n");
}

TEST_F(ProgramCopy, FindsItsModuleBesideItself) {
    fs::copy_file(TRAXPLOT_WINDOW_MODULE, m_folder / "bin/traxplot-window.so");
    const Outcome outcome = AskForAWindow();
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "traxplot: cannot reach the display :32767 for the window\n");
}

TEST_F(ProgramCopy, FindsItsModuleInTheInstalledLayout) {
    const fs::path installed = WindowModulePlaces(m_folder / "bin/traxplot")[1];
    fs::create_directories(installed.parent_path());
    fs::copy_file(TRAXPLOT_WINDOW_MODULE, installed);
    const Outcome outcome = AskForAWindow();
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "traxplot: cannot reach the display :32767 for the window\n");
}

TEST_F(ProgramCopy, AScriptedRunNeedsNoModule) {
    std::ofstream(m_folder / "setup.keys") << "\n";
    const Outcome outcome = RunShell("cd '" + m_folder.string() + "' && bin/traxplot --keys setup.keys");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
}

#if defined(TRAXPLOT_LEAN_BUILD)
// The installed layout: the full program and its module in lib/traxplot, the program in bin.
TEST_F(ProgramCopy, FindsTheFullProgramInTheInstalledLayout) {
    const fs::path installed = WindowModulePlaces(m_folder / "bin/traxplot")[1].parent_path();
    fs::create_directories(installed);
    fs::rename(m_folder / "bin/traxplot-full", installed / "traxplot-full");
    fs::copy_file(TRAXPLOT_WINDOW_MODULE, installed / "traxplot-window.so");
    const Outcome outcome = AskForAWindow();
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "traxplot: cannot reach the display :32767 for the window\n");
}

// Alone, the static program still plays scripted runs, and says what it cannot do.
TEST_F(ProgramCopy, WithoutTheFullProgramScriptedRunsStillRun) {
    fs::remove(m_folder / "bin/traxplot-full");
    std::ofstream(m_folder / "setup.keys") << "\n";
    const Outcome scripted = RunShell("cd '" + m_folder.string() + "' && bin/traxplot --keys setup.keys");
    EXPECT_EQ(scripted.status, 0);
    EXPECT_EQ(scripted.err, "");
    const std::string missing = "traxplot: the full program is not installed (no traxplot-full in " +
                                (m_folder / "bin").string() + " or " + (m_folder / "lib/traxplot").string() +
                                "): only scripted runs without --screen-image or --plan-pdf can run\n";
    for (const std::string& options : {std::string("--window"), std::string("--keys setup.keys --screen-image s.png"),
                                       std::string("--keys setup.keys --plan-pdf p.pdf")}) {
        const Outcome outcome = RunShell("cd '" + m_folder.string() + "' && bin/traxplot " + options);
        EXPECT_EQ(outcome.status, 1) << options;
        EXPECT_EQ(outcome.err, missing) << options;
        EXPECT_FALSE(fs::exists(m_folder / "s.png") || fs::exists(m_folder / "p.pdf")) << options;
    }
}
#endif

}  // namespace
}  // namespace traxplot
#endif
