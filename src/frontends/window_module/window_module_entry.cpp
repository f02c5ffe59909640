// The window module's entry point: the window host and the core it runs, behind one C function.
// Every C++ failure stops here, since no exception may leave the module. The window's own signal
// rule (SIGINT, SIGTERM, SIGHUP, SIGQUIT end it by the signal) comes with RunWindowFrontend.
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "frontends/window/window_frontend.hpp"
#include "frontends/window_module/window_module.h"
#include "version.hpp"

extern "C" __attribute__((visibility("default"))) int traxplot_window_run_3(const char* program_version,
                                                                            const char* session_path,
                                                                            int session_fd) {
    if (program_version == nullptr || std::strcmp(program_version, traxplot::ProgramVersion) != 0) {
        return TRAXPLOT_WINDOW_OTHER_VERSION;
    }
    try {
        if (!traxplot::WindowDisplayAvailable()) return TRAXPLOT_WINDOW_NO_DISPLAY;
        traxplot::SessionStart session;
        if (session_path != nullptr) {
            if (const std::optional<std::string> problem = traxplot::SessionStart::Open(session_path, session, session_fd)) {
                std::fprintf(stderr, "traxplot: %s\n", problem->c_str());
                return 2;
            }
        }
        return traxplot::RunWindowFrontend(session);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "traxplot: stopped by an unexpected failure: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "traxplot: stopped by an unexpected failure\n");
    }
    return 1;
}

// The entry point has the type the program looks it up by.
[[maybe_unused]] constexpr TraxplotWindowRun EntryType = &traxplot_window_run_3;
