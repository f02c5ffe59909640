#pragma once
// Finds the window module (traxplot-window.so) from the program's own location and runs the
// window through it, so that SDL2 and the libraries behind it are loaded only when a window opens.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/save_folder.hpp"

namespace traxplot {

// The module's file name, beside the program in the build tree and in the installed module folder.
inline constexpr const char* WindowModuleName = "traxplot-window.so";

// Where the module is looked for, in order, given the program's own file: beside it (the build
// tree), then in the installed module folder relative to it (bin/../lib/traxplot). Never the
// current folder or a search path from the environment.
std::vector<std::filesystem::path> WindowModulePlaces(const std::filesystem::path& program);

struct WindowModuleOutcome {
    enum class Kind { Ran, NoDisplay, Unavailable };
    Kind kind = Kind::Unavailable;
    int status = 0;       // the run's exit status, when it ran
    std::string problem;  // why there is no window module, when unavailable
};

// --table as given (empty: none) and --track-width, passed on as the text and the number they were.
struct WindowPlanArguments {
    std::string table;
    std::optional<double> track_width_in;
};

// Loads the module from the first of `places` that exists and runs the window through it, with
// the session file `session_path` (null: the session is kept in memory only), saving in `saves`
// (no path: the module chooses), its plan fitted as `plan` asks.
WindowModuleOutcome RunWindowModule(const std::vector<std::filesystem::path>& places,
                                    const char* session_path = nullptr, int session_fd = -1,
                                    const SaveFolder& saves = {}, const WindowPlanArguments& plan = {});

// The same from the places of the running program (/proc/self/exe).
// `session_fd` is the program's locked descriptor of the session file, which the module shares.
WindowModuleOutcome RunProgramsWindowModule(const char* session_path, int session_fd, const SaveFolder& saves,
                                            const WindowPlanArguments& plan);

}  // namespace traxplot
