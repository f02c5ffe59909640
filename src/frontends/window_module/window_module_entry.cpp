// The window module's entry point: the window host and the core it runs, behind one C function.
// Every C++ failure stops here, since no exception may leave the module.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>

#include "frontends/window/window_frontend.hpp"
#include "frontends/window_module/window_module.h"
#include "version.hpp"

namespace {

// The window's SIGINT and SIGTERM end the process by the signal (status 128 + n), as they would
// without a handler; installed only where no handler is set, so SDL puts in none of its own.
extern "C" void EndBySignal(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void EndWindowBySignals() {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction ending {};
        ending.sa_handler = EndBySignal;
        sigemptyset(&ending.sa_mask);
        ::sigaction(signal_number, &ending, nullptr);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int traxplot_window_run_1(const char* program_version) {
    if (program_version == nullptr || std::strcmp(program_version, traxplot::ProgramVersion) != 0) {
        return TRAXPLOT_WINDOW_OTHER_VERSION;
    }
    try {
        if (!traxplot::WindowDisplayAvailable()) return TRAXPLOT_WINDOW_NO_DISPLAY;
        EndWindowBySignals();
        return traxplot::RunWindowFrontend();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "traxplot: stopped by an unexpected failure: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "traxplot: stopped by an unexpected failure\n");
    }
    return 1;
}

// The entry point has the type the program looks it up by.
[[maybe_unused]] constexpr TraxplotWindowRun EntryType = &traxplot_window_run_1;
