// The window module's entry point: the window host and the core it runs, behind one C function.
// Every C++ failure stops here, since no exception may leave the module. The window's own signal
// rule (SIGINT, SIGTERM, SIGHUP, SIGQUIT end it by the signal) holds from the first thing the
// entry does, so that a display that never answers cannot hold a start that ignores them.
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "app/memory_reserve.hpp"
#include "frontends/window/window_frontend.hpp"
#include "frontends/window/window_x11.hpp"
#include "frontends/window_module/window_module.h"
#include "plan/plan.hpp"
#include "version.hpp"

namespace {

// How long the display has to answer the X setup before it counts as not there, and the pause
// before a refused connection is tried once more.
constexpr std::chrono::milliseconds DisplayAnswerTime{2000};
constexpr std::chrono::milliseconds DisplayRetryPause{300};

constexpr std::array<int, 4> EndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void EndStartBySignal(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// The ending signals, where nothing else handles them, end the process by the signal from here on:
// SDL, which would turn them into a quit event that nobody reads while its start waits on the
// display, then puts in no handler of its own. Put back as they were when no window starts.
class StartSignals {
public:
    StartSignals() {
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            struct sigaction current {};
            if (::sigaction(EndingSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction ending {};
            ending.sa_handler = EndStartBySignal;
            sigemptyset(&ending.sa_mask);
            m_replaced[i] = ::sigaction(EndingSignals[i], &ending, &m_before[i]) == 0;
        }
    }
    StartSignals(const StartSignals&) = delete;
    StartSignals& operator=(const StartSignals&) = delete;
    void PutBack() {
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            if (m_replaced[i]) ::sigaction(EndingSignals[i], &m_before[i], nullptr);
            m_replaced[i] = false;
        }
    }

private:
    std::array<struct sigaction, EndingSignals.size()> m_before{};
    std::array<bool, EndingSignals.size()> m_replaced{};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int traxplot_window_run_5(const char* program_version,
                                                                            const char* session_path, int session_fd,
                                                                            const char* save_dir, int make_save_dir,
                                                                            const char* table, double track_width_in) {
    if (program_version == nullptr || std::strcmp(program_version, traxplot::ProgramVersion) != 0) {
        return TRAXPLOT_WINDOW_OTHER_VERSION;
    }
    try {
        traxplot::KeepMemoryReserve();
        StartSignals signals;
        // Held for the whole run: see X11DisplayHold.
        const traxplot::X11DisplayHold display = traxplot::X11DisplayHold::Open(DisplayAnswerTime, DisplayRetryPause);
        const bool unreachable = display.Result() == traxplot::X11DisplayHold::Outcome::Silent ||
                                 display.Result() == traxplot::X11DisplayHold::Outcome::Refused;
        if (unreachable || !traxplot::WindowDisplayAvailable()) {
            signals.PutBack();
            return TRAXPLOT_WINDOW_NO_DISPLAY;
        }
        traxplot::SessionStart session;
        if (session_path != nullptr) {
            if (const std::optional<std::string> problem =
                    traxplot::SessionStart::Open(session_path, session, session_fd)) {
                std::fprintf(stderr, "traxplot: %s\n", problem->c_str());
                return 2;
            }
        }
        traxplot::SaveFolder saves;
        if (save_dir != nullptr) {
            saves.path = save_dir;
            saves.missing = make_save_dir != 0 ? traxplot::MissingFolder::Make : traxplot::MissingFolder::Refuse;
        } else {
            saves = traxplot::DefaultSaveFolder(traxplot::ProcessSaveFolderContext());
        }
        traxplot::PlanOptions plan_options;
        if (table != nullptr) {
            // Checked by the program already; read again here, as only plain data passes.
            std::string problem;
            plan_options.table = traxplot::ParseTable(table, problem);
            if (!plan_options.table) {
                std::fprintf(stderr, "traxplot: %s\n", problem.c_str());
                return 2;
            }
        }
        if (track_width_in >= 0) plan_options.track_width_in = track_width_in;
        return traxplot::RunWindowFrontend(session, saves, plan_options);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "traxplot: stopped: out of memory\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "traxplot: stopped by an unexpected failure: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "traxplot: stopped by an unexpected failure\n");
    }
    return 1;
}

// The entry point has the type the program looks it up by.
[[maybe_unused]] constexpr TraxplotWindowRun EntryType = &traxplot_window_run_5;
