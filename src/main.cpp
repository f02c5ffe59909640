// The command line of traxplot: a scripted run with --keys, the window or the terminal
// front-end, the usage or the version. Every failure is one line on standard error and leaves no
// output file behind. Exit statuses: 0 done, 1 a failure of the program or its surroundings, 2 a
// request that cannot be carried out (usage, key script, outputs), 3 a run cut short by its time
// limit, and 128 + n for a run ended by signal n (the process ends by the signal itself).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/memory_reserve.hpp"
#include "app/save_folder.hpp"
#include "app/session_file.hpp"
#include "frontends/scripted/scripted_run.hpp"
#include "plan/plan_table.hpp"
#include "version.hpp"
#if defined(TRAXPLOT_LEAN_PROGRAM)
#include "lean/full_program.hpp"
#else
#if defined(TRAXPLOT_HAVE_WINDOW)
#include "frontends/window_module/window_module_loader.hpp"
#endif
#if defined(TRAXPLOT_HAVE_TERMINAL)
#include "frontends/terminal/terminal_frontend.hpp"
#endif
#endif

namespace traxplot {

namespace {

constexpr int Done = 0;
constexpr int Failure = 1;
constexpr int UsageFailure = 2;
constexpr int CutShort = 3;

constexpr std::string_view ScriptedUsage =
    "traxplot --keys FILE [--screen-text OUT.txt] [--screen-image OUT.png] [--state OUT.json] "
    "[--plan-svg OUT.svg] [--plan-json OUT.json] [--plan-pdf OUT.pdf] [--paper letter|a4] [--table WxL] "
    "[--track-width W] [--max-seconds N]";

// The longest time limit taken: some 31 years, far beyond any run, and still exact in the clock.
constexpr double MaxRunSeconds = 1e9;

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
    std::string text =
        "Usage: traxplot [--window | --terminal] [--session FILE] [--save-dir DIR]\n"
        "                [--table WxL] [--track-width W]\n"
        "       traxplot --keys FILE [--screen-text OUT.txt] [--screen-image OUT.png] [--state OUT.json]\n"
        "                [--plan-svg OUT.svg] [--plan-json OUT.json] [--plan-pdf OUT.pdf]\n"
        "                [--paper letter|a4] [--table WxL] [--track-width W] [--max-seconds N]\n"
        "       traxplot --help | --version\n"
        "\n"
        "Plans model-railroad layouts from sectional track, one numbered command at a time.\n"
        "Without options traxplot opens a window when a display is there, else plays in the\n"
        "terminal when standard input and output are one.\n"
        "\n"
        "Options:\n"
        "  --window             play in a desktop window";
    text += WindowBuilt;
    text += "\n  --terminal           play in this terminal";
    text += TerminalBuilt;
    text +=
        "\n"
        "  --session FILE       keep the session in FILE, a key script: what it holds is typed\n"
        "                       first, then every key typed is added to it at once; the key\n"
        "                       that ends the program is not kept (--keys FILE shows the screen)\n"
        "  --save-dir DIR       save F2's plans and F12's screenshots in the folder DIR; without\n"
        "                       it, in the current folder when it can be written, else in the\n"
        "                       pictures folder (XDG_PICTURES_DIR, else ~/Pictures), else in the\n"
        "                       home folder; started by ./run, in the pictures folder's traxplot\n"
        "                       subfolder\n"
        "  --keys FILE          scripted run: type the key script FILE (\"-\": standard input)\n"
        "                       without showing the screen; the run ends when the program ends,\n"
        "                       when it waits for a key and the script has none left, or at {Stop}\n"
        "  --screen-text OUT    with --keys: write the character grid at the end (25 lines)\n"
        "  --screen-image OUT   with --keys: write the screen at the end as a PNG, 1:1 canvas size\n"
        "  --state OUT          with --keys: write the plotting state at the end as JSON\n"
        "                       (an OUT of \"-\" is standard output; a link is written through,\n"
        "                       an existing file replaced with its mode kept; all outputs or none)\n"
        "  --plan-svg OUT       with --keys: write the current layout to scale as an SVG drawing\n"
        "                       in inches, with a one-foot grid, its parts list and its closure\n"
        "  --plan-json OUT      with --keys: write the current layout in inches as JSON\n"
        "  --plan-pdf OUT       with --keys: write the layout as pages to print: an overview, then\n"
        "                       the drawing at full size on overlapping pages (needs cairo)\n"
        "  --paper letter|a4    the paper of --plan-pdf (default letter)\n"
        "  --table WxL          the table the plan is to fit, in inches (48x96), feet (4x8ft) or\n"
        "                       centimetres (120x240cm): the plan says whether the layout fits,\n"
        "                       in the title, the status line and the plan's files\n"
        "  --track-width W      the track's width in inches for the fit (default: the gauge's\n"
        "                       nominal tie width)\n"
        "  --max-seconds N      with --keys: cut the run short after N seconds (N above 0,\n"
        "                       fractions allowed): the outputs of that moment are written, the\n"
        "                       state with \"CutShort\": true, and the exit status is 3\n"
        "  --help               show this text and exit\n"
        "  --version            show the version and exit\n"
        "\n"
        "Keys of the planner (every front-end): at a line input Enter, Backspace, Ins, Del, Home,\n"
        "End, Left, Right, Ctrl+Left, Ctrl+Right, Ctrl+End, Esc and Tab edit the line, and Ctrl+C\n"
        "or Ctrl+Break ends the program; during the demo any key returns to the setup screen.\n"
        "\n"
        "Window keys";
    text += WindowBuilt;
    text +=
        ":\n"
        "  F10                  the next speed: the screen's pace, four times that, unpaced\n"
        "  F11, Alt+Enter       fullscreen on or off\n"
        "  F12                  save a screenshot, as big as the window shows it\n"
        "  F2                   save the plan to scale (SVG and JSON)\n"
        "  F3                   the plan to scale in place of the screen, and back\n"
        "  Ctrl+Z, Ctrl+Y       undo the last command, redo what was undone\n"
        "Terminal keys";
    text += TerminalBuilt;
    text +=
        ":\n"
        "  F10                  the next speed: the screen's pace, four times that, unpaced\n"
        "  Ctrl+\\               Ctrl+Break\n"
        "  F2                   save the plan to scale (SVG and JSON)\n"
        "  F3                   the plan to scale in place of the screen, and back\n"
        "  Ctrl+Z, Ctrl+Y       undo the last command, redo what was undone\n"
        "\n"
        "Key script (UTF-8): every character types its key, a line break is Enter, a tab is Tab.\n"
        "In braces: {Enter} {Backspace} {Tab} {Esc} {Ins} {Del} {Home} {End} {Left} {Right} {Up}\n"
        "{Down} {Ctrl+Left} {Ctrl+Right} {Ctrl+End} {Ctrl+C} {Ctrl+Break} {F1} ... {F10};\n"
        "{{ and }} a literal brace; {Hold N} pause typing until the program has polled the\n"
        "keyboard N more times (N from 0 to 2147483647); {# text} a comment; {Stop} end the run.\n"
        "Example, a picture of the demo after its 120th item:\n"
        "  printf '9\\n{Hold 120}{Stop}' | traxplot --keys - --screen-image demo.png\n"
        "\n"
        "A key script may hold at most 16 MiB.\n"
        "\n"
        "Exit status: 0 done; 1 a failure of the program or its surroundings (such as this text\n"
        "not written); 2 a usage error, no window or terminal to play in, a key script that is\n"
        "unreadable, malformed or too long, or an output that cannot be written; 3 a scripted run\n"
        "cut short by --max-seconds; 128 + n when ended by signal n.\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int Fail(std::string_view message, int status = UsageFailure) {
    std::fprintf(stderr, "traxplot: %.*s\n", static_cast<int>(message.size()), message.data());
    return status;
}

// A standard descriptor that was closed is held by /dev/null opened the wrong way round, so no
// file this run opens can take its number, and a write to standard output (or a read of standard
// input) fails with "Bad file descriptor" instead of landing in another file.
void HoldClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// Standard output written and closed, as GNU tools check it: a failed write is no success.
int FinishStandardOutput(std::string_view what) {
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    const int write_error = errno;
    if (!written) return Fail("cannot write " + std::string(what) + ": " + std::strerror(write_error), Failure);
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        return Fail("cannot write " + std::string(what) + ": " + std::strerror(errno), Failure);
    }
    return Done;
}

// N of --max-seconds: a decimal number above 0 and at most MaxRunSeconds.
std::optional<double> ParseSeconds(std::string_view text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > MaxRunSeconds) {
        return std::nullopt;
    }
    return seconds;
}

enum class Frontend { Automatic, Window, Terminal, Scripted };

struct CommandLine {
    Frontend frontend = Frontend::Automatic;
    ScriptedRunRequest request;
    std::optional<std::string> session_path;
    std::optional<std::string> save_dir;
    std::string table_text;  // --table as given, for the window module
    bool keys_given = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> problem;
};

CommandLine ParseCommandLine(std::span<char*> arguments) {
    CommandLine line;
    auto fail = [&](std::string message) {
        line.problem = std::move(message);
        return line;
    };
    bool window = false;
    bool terminal = false;
    bool paper_given = false;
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
        } else if (option == "--session") {
            if (i + 1 >= arguments.size()) return fail("--session needs a file name");
            if (line.session_path) return fail("--session given twice");
            line.session_path = arguments[++i];
            if (line.session_path->empty()) return fail("--session needs a file name, not an empty one");
            continue;
        } else if (option == "--save-dir") {
            if (i + 1 >= arguments.size()) return fail("--save-dir needs a folder");
            if (line.save_dir) return fail("--save-dir given twice");
            line.save_dir = arguments[++i];
            if (line.save_dir->empty()) return fail("--save-dir needs a folder, not an empty name");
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
        } else if (option == "--plan-svg") {
            value = &line.request.plan_svg_path;
        } else if (option == "--plan-json") {
            value = &line.request.plan_json_path;
        } else if (option == "--plan-pdf") {
            value = &line.request.plan_pdf_path;
        } else if (option == "--paper") {
            if (i + 1 >= arguments.size()) return fail("--paper needs letter or a4");
            if (paper_given) return fail("--paper given twice");
            paper_given = true;
            const std::optional<Paper> paper = ParsePaper(arguments[++i]);
            if (!paper) return fail("--paper needs letter or a4, not '" + std::string(arguments[i]) + "'");
            line.request.paper = *paper;
            continue;
        } else if (option == "--table") {
            if (i + 1 >= arguments.size()) return fail("--table needs a size such as 48x96, 4x8ft or 120x240cm");
            if (line.request.plan_options.table) return fail("--table given twice");
            std::string problem;
            line.table_text = arguments[++i];
            line.request.plan_options.table = ParseTable(line.table_text, problem);
            if (!line.request.plan_options.table) return fail(problem);
            continue;
        } else if (option == "--track-width") {
            if (i + 1 >= arguments.size()) return fail("--track-width needs a width in inches");
            if (line.request.plan_options.track_width_in) return fail("--track-width given twice");
            line.request.plan_options.track_width_in = ParseTrackWidth(arguments[++i]);
            if (!line.request.plan_options.track_width_in) {
                return fail("--track-width needs a width in inches from 0 to 100, not '" + std::string(arguments[i]) +
                            "'");
            }
            continue;
        } else if (option == "--max-seconds") {
            if (i + 1 >= arguments.size()) return fail("--max-seconds needs a number of seconds");
            if (line.request.max_seconds) return fail("--max-seconds given twice");
            line.request.max_seconds = ParseSeconds(arguments[++i]);
            if (!line.request.max_seconds) {
                return fail("--max-seconds needs a number of seconds above 0 and at most 1e9, not '" +
                            std::string(arguments[i]) + "'");
            }
            continue;
        } else {
            return fail("unknown option '" + std::string(option) + "' (see traxplot --help)");
        }
        if (i + 1 >= arguments.size()) return fail(std::string(option) + " needs a file name");
        if (!value->empty()) return fail(std::string(option) + " given twice");
        *value = arguments[++i];
        if (value->empty()) return fail(std::string(option) + " needs a file name, not an empty one");
    }

    const ScriptedRunRequest& request = line.request;
    const bool any_output = !request.screen_text_path.empty() || !request.screen_image_path.empty() ||
                            !request.state_path.empty() || !request.plan_svg_path.empty() ||
                            !request.plan_json_path.empty() || request.max_seconds.has_value() ||
                            !request.plan_pdf_path.empty() || paper_given;
    if (window && terminal) return fail("--window and --terminal exclude each other");
    if ((window || terminal) && (line.keys_given || any_output)) {
        return fail(std::string(window ? "--window" : "--terminal") + " cannot be combined with a scripted run");
    }
    if (line.session_path && line.keys_given) {
        return fail("--session is for the window and the terminal; a scripted run types its key script with --keys");
    }
    if (line.save_dir && line.keys_given) {
        return fail("--save-dir is for F2 and F12 of the window and the terminal; a scripted run names each output");
    }
    if (any_output && !line.keys_given) {
        return fail("output options and --max-seconds need a scripted run: " + std::string(ScriptedUsage));
    }
    line.frontend = line.keys_given ? Frontend::Scripted
                    : window        ? Frontend::Window
                    : terminal      ? Frontend::Terminal
                                    : Frontend::Automatic;
    return line;
}

#if defined(TRAXPLOT_LEAN_PROGRAM)
// The lean program runs scripted runs that load no library; the full program everything else.
bool NeedsFullProgram(const CommandLine& line) {
    return line.frontend != Frontend::Scripted || !line.request.screen_image_path.empty() ||
           !line.request.plan_pdf_path.empty();
}
#else
// What an interactive host is given besides its session: where F2 and F12 save, and the table the
// plan is to fit (--table, --track-width).
struct HostChoices {
    SaveFolder saves;
    PlanOptions plan;
    std::string table_text;
};

#if defined(TRAXPLOT_HAVE_TERMINAL)
bool InATerminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }
#endif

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

// Why no window opens, naming the display that was tried (the module refuses one that does not
// answer, rather than show nothing on SDL's offscreen driver).
std::string NoWindowProblem() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* display = std::getenv(name);
        if (display != nullptr && *display != '\0') {
            return "cannot reach the display " + std::string(display) + " for the window";
        }
    }
    return "no display is available for the window";
}

// A window module that is missing or does not load is said once; the planner then plays in the
// terminal when there is one.
int FallBackToTerminal(const std::string& problem, const SessionStart& session, const HostChoices& host) {
#if defined(TRAXPLOT_HAVE_TERMINAL)
    if (InATerminal()) {
        std::fprintf(stderr, "traxplot: %s; playing in the terminal\n", problem.c_str());
        return RunTerminalFrontend(session, host.saves, host.plan);
    }
#else
    (void)session;
    (void)host;
#endif
    return Fail(problem + ", and there is no terminal to play in instead");
}

// The module reads the session file again for itself, through the descriptor that holds its lock:
// only plain data passes to it.
const char* SessionPath(const SessionStart& session) { return session.file ? session.file->Path().c_str() : nullptr; }
int SessionFd(const SessionStart& session) { return session.file ? session.file->Descriptor() : -1; }

WindowModuleOutcome RunWindowModuleFor(const SessionStart& session, const HostChoices& host) {
    return RunProgramsWindowModule(SessionPath(session), SessionFd(session), host.saves,
                                   WindowPlanArguments{host.table_text, host.plan.track_width_in});
}
#endif

int RunWindow([[maybe_unused]] const SessionStart& session, [[maybe_unused]] const HostChoices& host) {
#if defined(TRAXPLOT_HAVE_WINDOW)
    if (!DisplayNamed()) return Fail("no display is available for the window");
    const WindowModuleOutcome window = RunWindowModuleFor(session, host);
    switch (window.kind) {
        case WindowModuleOutcome::Kind::Ran: return window.status;
        case WindowModuleOutcome::Kind::NoDisplay: return Fail(NoWindowProblem());
        case WindowModuleOutcome::Kind::Unavailable: break;
    }
    return FallBackToTerminal(window.problem, session, host);
#else
    return Fail("this traxplot was built without the window front-end");
#endif
}

int RunTerminal([[maybe_unused]] const SessionStart& session, [[maybe_unused]] const HostChoices& host) {
#if defined(TRAXPLOT_HAVE_TERMINAL)
    if (!InATerminal()) return Fail("--terminal needs standard input and output to be a terminal");
    return RunTerminalFrontend(session, host.saves, host.plan);
#else
    return Fail("this traxplot was built without the terminal front-end");
#endif
}

int RunAutomatic([[maybe_unused]] const SessionStart& session, [[maybe_unused]] const HostChoices& host) {
    std::string window_problem;
#if defined(TRAXPLOT_HAVE_WINDOW)
    if (DisplayNamed()) {
        const WindowModuleOutcome window = RunWindowModuleFor(session, host);
        switch (window.kind) {
            case WindowModuleOutcome::Kind::Ran: return window.status;
            case WindowModuleOutcome::Kind::NoDisplay:
                // A display named and not reached is said, also when the terminal takes over.
                window_problem = NoWindowProblem();
                break;
            case WindowModuleOutcome::Kind::Unavailable: return FallBackToTerminal(window.problem, session, host);
        }
    }
#endif
#if defined(TRAXPLOT_HAVE_TERMINAL)
    if (InATerminal()) {
        if (!window_problem.empty()) {
            std::fprintf(stderr, "traxplot: %s; playing in the terminal\n", window_problem.c_str());
        }
        return RunTerminalFrontend(session, host.saves, host.plan);
    }
#endif
    if (!window_problem.empty()) return Fail(window_problem + ", and there is no terminal to play in");
    return Fail("no window and no terminal to play in; for a scripted run use " + std::string(ScriptedUsage) +
                " (see traxplot --help)");
}

// An interactive host, with its save folder and session file chosen and checked first.
int RunHost(const CommandLine& line) {
    // Where F2 and F12 save: chosen once, before anything starts.
    HostChoices host{DefaultSaveFolder(ProcessSaveFolderContext()), line.request.plan_options, line.table_text};
    if (line.save_dir) {
        if (std::optional<std::string> problem = GivenSaveFolder(*line.save_dir, host.saves)) return Fail(*problem);
    }
    // The session file is read and checked before anything starts; a file that is no key script
    // is refused and left as it is.
    SessionStart session;
    if (line.session_path) {
        if (std::optional<std::string> problem = SessionStart::Open(*line.session_path, session)) return Fail(*problem);
        if (!session.notice.empty()) std::fprintf(stderr, "traxplot: %s\n", session.notice.c_str());
    }
    int status = Done;
    switch (line.frontend) {
        case Frontend::Window: status = RunWindow(session, host); break;
        case Frontend::Terminal: status = RunTerminal(session, host); break;
        case Frontend::Scripted:
        case Frontend::Automatic: status = RunAutomatic(session, host); break;
    }
    // A session file made for a run that never started is not left behind.
    if (status != Done) session.ForgetIfUnused();
    return status;
}
#endif

int RunScriptedFrontend(const ScriptedRunRequest& request) {
    // A reader that goes away is a failed write with its message, not a silent death.
    ::signal(SIGPIPE, SIG_IGN);
    const ScriptedRunOutcome outcome = RunScripted(request);
    switch (outcome.end) {
        case ScriptedRunEnd::Done: return Done;
        case ScriptedRunEnd::CutShort: return Fail(outcome.message, CutShort);
        case ScriptedRunEnd::Refused: break;
    }
    return Fail(outcome.message);
}

// `argv` is the whole command line, which the lean program hands on as it came.
int Main(std::span<char*> arguments, char** argv) {
    HoldClosedStandardDescriptors();
    KeepMemoryReserve();
    // A file-size limit makes a write fail with EFBIG, which every writer handles as a full disk,
    // instead of ending the process with a temporary or half a key left behind.
    ::signal(SIGXFSZ, SIG_IGN);
    const CommandLine line = ParseCommandLine(arguments);
    if (line.problem) return Fail(*line.problem);
    if (line.help) {
        PrintHelp();
        return FinishStandardOutput("the usage");
    }
    if (line.version) {
        std::printf("traxplot %.*s\n", static_cast<int>(std::string_view(ProgramVersion).size()),
                    std::string_view(ProgramVersion).data());
        return FinishStandardOutput("the version");
    }
#if defined(TRAXPLOT_LEAN_PROGRAM)
    if (NeedsFullProgram(line)) return Fail(RunFullProgram(argv), Failure);
    return RunScriptedFrontend(line.request);
#else
    (void)argv;
    if (line.frontend == Frontend::Scripted) return RunScriptedFrontend(line.request);
    return RunHost(line);
#endif
}

}  // namespace

}  // namespace traxplot

// The fuzz target of the whole command line builds this file with another name for main.
#if defined(TRAXPLOT_MAIN_ENTRY)
int TRAXPLOT_MAIN_ENTRY(int argc, char** argv) {
#else
int main(int argc, char** argv) {
#endif
    try {
        return traxplot::Main(std::span<char*>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0), argv);
    } catch (const std::bad_alloc&) {
        return traxplot::Fail("stopped: out of memory; no output was written", traxplot::Failure);
    } catch (const std::exception& failure) {
        return traxplot::Fail(std::string("stopped by an unexpected failure: ") + failure.what(), traxplot::Failure);
    } catch (...) {
        return traxplot::Fail("stopped by an unexpected failure", traxplot::Failure);
    }
}
