// Loading the window module: dlopen of an absolute path worked out from /proc/self/exe, so what
// is loaded is the module installed with this program, whatever the current folder or the
// environment says. The module stays loaded until the process ends: SDL may leave threads and
// exit handlers behind.
#include "frontends/window_module/window_module_loader.hpp"

#include <dlfcn.h>

#include <system_error>

#include "frontends/window_module/window_module.h"
#include "version.hpp"

namespace traxplot {

std::vector<std::filesystem::path> WindowModulePlaces(const std::filesystem::path& program) {
    const std::filesystem::path folder = program.parent_path();
    return {folder / WindowModuleName,
            (folder / TRAXPLOT_WINDOW_MODULE_FROM_PROGRAM / WindowModuleName).lexically_normal()};
}

WindowModuleOutcome RunWindowModule(const std::vector<std::filesystem::path>& places, const char* session_path,
                                    int session_fd, const SaveFolder& saves, const WindowPlanArguments& plan) {
    WindowModuleOutcome outcome;
    const std::filesystem::path* found = nullptr;
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (std::filesystem::is_regular_file(place, error)) {
            found = &place;
            break;
        }
    }
    if (found == nullptr) {
        std::string looked;
        for (const std::filesystem::path& place : places) {
            looked += (looked.empty() ? "" : " or ") + place.parent_path().string();
        }
        outcome.problem =
            "the window front-end is not installed (no " + std::string(WindowModuleName) + " in " + looked + ")";
        return outcome;
    }
    // Every symbol is bound now, so a module that does not fit fails here and not in the middle
    // of a run; its symbols stay its own.
    void* module = ::dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = ::dlerror();
        outcome.problem = "the window front-end cannot be loaded: " + std::string(error ? error : found->string());
        return outcome;
    }
    auto run = reinterpret_cast<TraxplotWindowRun>(::dlsym(module, TRAXPLOT_WINDOW_ENTRY_NAME));
    if (run == nullptr) {
        outcome.problem = "the window front-end " + found->string() + " is not one for this traxplot";
        return outcome;
    }
    const int status = run(ProgramVersion, session_path, session_fd, saves.path.empty() ? nullptr : saves.path.c_str(),
                           saves.missing == MissingFolder::Make ? 1 : 0,
                           plan.table.empty() ? nullptr : plan.table.c_str(), plan.track_width_in.value_or(-1));
    switch (status) {
        case TRAXPLOT_WINDOW_NO_DISPLAY: outcome.kind = WindowModuleOutcome::Kind::NoDisplay; break;
        case TRAXPLOT_WINDOW_OTHER_VERSION:
            outcome.problem = "the window front-end " + found->string() + " belongs to another version of traxplot";
            break;
        default:
            outcome.kind = WindowModuleOutcome::Kind::Ran;
            outcome.status = status;
            break;
    }
    return outcome;
}

WindowModuleOutcome RunProgramsWindowModule(const char* session_path, int session_fd, const SaveFolder& saves,
                                            const WindowPlanArguments& plan) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) {
        WindowModuleOutcome outcome;
        outcome.problem = "the window front-end cannot be found: /proc/self/exe does not tell where traxplot is (" +
                          error.message() + ")";
        return outcome;
    }
    return RunWindowModule(WindowModulePlaces(program), session_path, session_fd, saves, plan);
}

}  // namespace traxplot
