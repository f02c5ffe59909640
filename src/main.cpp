// The command line of traxplot: a scripted run with --keys, the window or the terminal
// front-end, the usage or the version. Every failure is one line on standard error with exit
// status 2, and leaves no output file behind.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "frontends/scripted/scripted_run.hpp"
#include "version.hpp"
#if defined(TRAXPLOT_HAVE_WINDOW)
#include "frontends/window_module/window_module_loader.hpp"
#endif
#if defined(TRAXPLOT_HAVE_TERMINAL)
#include "frontends/terminal/terminal_frontend.hpp"
#endif

namespace traxplot {

namespace {

constexpr int UsageFailure = 2;

constexpr std::string_view ScriptedUsage =
    "traxplot --keys FILE [--screen-text OUT.txt] [--screen-image OUT.png] [--state OUT.json]";

#if defined(TRAXPLOT_HAVE_WINDOW)
constexpr std::string_view WindowBuilt = "";
#else
constexpr std::string_view WindowBuilt = " (not in this build)";
#endif
#if defined(TRAXPLOT_HAVE_TERMINAL)
constexpr std::string_view TerminalBuilt = "";
#else
constexpr std::string_view TerminalBuilt = " (not in this build)";
#endif

void PrintHelp() {
    std::cout
        << "Usage: traxplot [--window | --terminal]\n"
        << "       " << ScriptedUsage << "\n"
        << "       traxplot --help | --version\n"
        << "\n"
        << "Plans model-railroad layouts from sectional track, one numbered command at a time.\n"
        << "Without options traxplot opens a window when a display is there, else plays in the\n"
        << "terminal when standard input and output are one.\n"
        << "\n"
        << "Options:\n"
        << "  --window             play in a desktop window" << WindowBuilt << "\n"
        << "  --terminal           play in this terminal" << TerminalBuilt << "\n"
        << "  --keys FILE          scripted run: type the key script FILE (\"-\": standard input)\n"
        << "                       without showing the screen; the run ends when the program ends,\n"
        << "                       when it waits for a key and the script has none left, or at {Stop}\n"
        << "  --screen-text OUT    with --keys: write the character grid at the end (25 lines)\n"
        << "  --screen-image OUT   with --keys: write the screen at the end as a PNG, 1:1 canvas size\n"
        << "  --state OUT          with --keys: write the plotting state at the end as JSON\n"
        << "  --help               show this text and exit\n"
        << "  --version            show the version and exit\n"
        << "\n"
        << "Keys of the planner (every front-end): at a line input Enter, Backspace, Ins, Del, Home,\n"
        << "End, Left, Right, Ctrl+Left, Ctrl+Right, Ctrl+End, Esc and Tab edit the line, and Ctrl+C\n"
        << "or Ctrl+Break ends the program; during the demo any key returns to the setup screen.\n"
        << "\n"
        << "Window keys" << WindowBuilt << ":\n"
        << "  F10                  fast-forward on or off\n"
        << "  F11, Alt+Enter       fullscreen on or off\n"
        << "  F12                  save a screenshot\n"
        << "Terminal keys" << TerminalBuilt << ":\n"
        << "  F10                  fast-forward on or off\n"
        << "  Ctrl+\\               Ctrl+Break\n"
        << "\n"
        << "Key script (UTF-8): every character types its key, a line break is Enter, a tab is Tab.\n"
        << "In braces: {Enter} {Backspace} {Tab} {Esc} {Ins} {Del} {Home} {End} {Left} {Right} {Up}\n"
        << "{Down} {Ctrl+Left} {Ctrl+Right} {Ctrl+End} {Ctrl+C} {Ctrl+Break} {F1} ... {F10};\n"
        << "{{ and }} a literal brace; {Hold N} pause typing until the program has polled the\n"
        << "keyboard N more times (N from 0 to 2147483647); {# text} a comment; {Stop} end the run.\n"
        << "Example, a picture of the demo after its 120th item:\n"
        << "  printf '9\\n{Hold 120}{Stop}' | traxplot --keys - --screen-image demo.png\n"
        << "\n"
        << "Exit status: 0 after a run, 2 for a usage error, an unreadable or malformed key script\n"
        << "or an output that cannot be written.\n";
}

int Fail(std::string_view message) {
    std::cerr << "traxplot: " << message << "\n";
    return UsageFailure;
}

enum class Frontend { Automatic, Window, Terminal, Scripted };

struct CommandLine {
    Frontend frontend = Frontend::Automatic;
    ScriptedRunRequest request;
    bool keys_given = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> problem;
};

// True when both paths name the same file, as far as it can be told before writing.
bool SamePlace(const std::string& a, const std::string& b) {
    std::error_code error;
    const std::filesystem::path place_a = std::filesystem::weakly_canonical(a, error);
    if (error) return a == b;
    const std::filesystem::path place_b = std::filesystem::weakly_canonical(b, error);
    if (error) return a == b;
    return place_a == place_b;
}

CommandLine ParseCommandLine(std::span<char*> arguments) {
    CommandLine line;
    auto fail = [&](std::string message) {
        line.problem = std::move(message);
        return line;
    };
    bool window = false;
    bool terminal = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        std::string* value = nullptr;
        if (option == "--help") {
            line.help = true;
            return line;
        } else if (option == "--version") {
            line.version = true;
            return line;
        } else if (option == "--window") {
            window = true;
            continue;
        } else if (option == "--terminal") {
            terminal = true;
            continue;
        } else if (option == "--keys") {
            if (line.keys_given) return fail("--keys given twice");
            line.keys_given = true;
            value = &line.request.keys_path;
        } else if (option == "--screen-text") {
            value = &line.request.screen_text_path;
        } else if (option == "--screen-image") {
            value = &line.request.screen_image_path;
        } else if (option == "--state") {
            value = &line.request.state_path;
        } else {
            return fail("unknown option '" + std::string(option) + "' (see traxplot --help)");
        }
        if (i + 1 >= arguments.size()) return fail(std::string(option) + " needs a file name");
        if (!value->empty()) return fail(std::string(option) + " given twice");
        *value = arguments[++i];
        if (value->empty()) return fail(std::string(option) + " needs a file name, not an empty one");
    }

    const ScriptedRunRequest& request = line.request;
    const bool any_output =
        !request.screen_text_path.empty() || !request.screen_image_path.empty() || !request.state_path.empty();
    if (window && terminal) return fail("--window and --terminal exclude each other");
    if ((window || terminal) && (line.keys_given || any_output)) {
        return fail(std::string(window ? "--window" : "--terminal") + " cannot be combined with a scripted run");
    }
    if (any_output && !line.keys_given) return fail("output options need a scripted run: " + std::string(ScriptedUsage));
    const std::string* outputs[] = {&request.screen_text_path, &request.screen_image_path, &request.state_path};
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = a + 1; b < 3; ++b) {
            if (!outputs[a]->empty() && !outputs[b]->empty() && SamePlace(*outputs[a], *outputs[b])) {
                return fail("two outputs name the same file " + *outputs[b]);
            }
        }
    }
    line.frontend = line.keys_given ? Frontend::Scripted
                    : window        ? Frontend::Window
                    : terminal      ? Frontend::Terminal
                                    : Frontend::Automatic;
    return line;
}

[[maybe_unused]] bool TerminalThere() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

int RunTerminal() {
#if defined(TRAXPLOT_HAVE_TERMINAL)
    return RunTerminalFrontend();
#else
    return Fail("this traxplot was built without the terminal front-end");
#endif
}

#if defined(TRAXPLOT_HAVE_WINDOW)
// Without a display named there is nothing to open a window on, and the window module (with SDL2
// behind it) is not even loaded.
bool DisplayNamed() {
#if defined(__unix__) && !defined(__APPLE__)
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
#else
    return true;
#endif
}

// A window module that is missing or does not load is said once; the planner then plays in the
// terminal when there is one.
int FallBackToTerminal(const std::string& problem) {
#if defined(TRAXPLOT_HAVE_TERMINAL)
    if (TerminalThere()) {
        std::cerr << "traxplot: " << problem << "; playing in the terminal\n";
        return RunTerminalFrontend();
    }
#endif
    return Fail(problem + ", and there is no terminal to play in instead");
}
#endif

int RunWindow() {
#if defined(TRAXPLOT_HAVE_WINDOW)
    if (!DisplayNamed()) return Fail("no display is available for the window");
    const WindowModuleOutcome window = RunWindowModule();
    switch (window.kind) {
        case WindowModuleOutcome::Kind::Ran: return window.status;
        case WindowModuleOutcome::Kind::NoDisplay: return Fail("no display is available for the window");
        case WindowModuleOutcome::Kind::Unavailable: break;
    }
    return FallBackToTerminal(window.problem);
#else
    return Fail("this traxplot was built without the window front-end");
#endif
}

int RunAutomatic() {
#if defined(TRAXPLOT_HAVE_WINDOW)
    if (DisplayNamed()) {
        const WindowModuleOutcome window = RunWindowModule();
        switch (window.kind) {
            case WindowModuleOutcome::Kind::Ran: return window.status;
            case WindowModuleOutcome::Kind::NoDisplay: break;
            case WindowModuleOutcome::Kind::Unavailable: return FallBackToTerminal(window.problem);
        }
    }
#endif
#if defined(TRAXPLOT_HAVE_TERMINAL)
    if (TerminalThere()) return RunTerminalFrontend();
#endif
    return Fail("no window and no terminal to play in; for a scripted run use " + std::string(ScriptedUsage) +
                " (see traxplot --help)");
}

int Main(std::span<char*> arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    if (line.problem) return Fail(*line.problem);
    if (line.help) {
        PrintHelp();
        return 0;
    }
    if (line.version) {
        std::cout << "traxplot " << ProgramVersion << "\n";
        return 0;
    }
    switch (line.frontend) {
        case Frontend::Window: return RunWindow();
        case Frontend::Terminal: return RunTerminal();
        case Frontend::Scripted:
            if (const std::optional<std::string> problem = RunScripted(line.request)) return Fail(*problem);
            return 0;
        case Frontend::Automatic: break;
    }
    return RunAutomatic();
}

}  // namespace

}  // namespace traxplot

int main(int argc, char** argv) {
    try {
        return traxplot::Main(std::span<char*>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0));
    } catch (const std::exception& failure) {
        return traxplot::Fail(std::string("stopped by an unexpected failure: ") + failure.what());
    } catch (...) {
        return traxplot::Fail("stopped by an unexpected failure");
    }
}
