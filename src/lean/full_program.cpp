// Handing a run over to the full program with execv: the same process, descriptors, signal
// dispositions and environment, so the full program sees the run exactly as this one was given it.
#include "lean/full_program.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace traxplot {

namespace {

// `folder` joined with the relative `path`, each ".." taking one folder off.
std::string Joined(std::string folder, std::string_view path) {
    // Works on the text alone, without looking at the disk: "/opt/bin" with "../lib/traxplot"
    // becomes "/opt", then "/opt/lib", then "/opt/lib/traxplot".
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Doubled or trailing slashes give empty parts, which add nothing, as "." does.
        if (part.empty() || part == ".") continue;
        if (part == ".." && !folder.empty() && folder != "/") {
            const std::size_t last = folder.find_last_of('/');
            // In "/bin" the last slash is at 0, and cutting there would leave an empty string
            // instead of the root.
            folder = last == 0 ? "/" : folder.substr(0, last);
            continue;
        }
        // The root already ends in a slash, so "/" and "lib" give "/lib", not "//lib".
        if (folder.empty() || folder.back() != '/') folder += '/';
        folder += part;
    }
    return folder;
}

std::string Folder(std::string_view file) {
    // "/traxplot" gives "/" and a bare "traxplot" gives ".", so the result is never empty.
    const std::size_t last = file.find_last_of('/');
    if (last == std::string_view::npos) return ".";
    return last == 0 ? "/" : std::string(file.substr(0, last));
}

}  // namespace

std::vector<std::string> FullProgramPlaces(std::string_view program, std::string_view from_program) {
    const std::string folder = Folder(program);
    return {Joined(folder, FullProgramName), Joined(Joined(folder, from_program), FullProgramName)};
}

std::string RunFullProgram(const std::vector<std::string>& places, char** argv) {
    for (const std::string& place : places) {
        struct stat status {};
        // stat follows links, so a link to a regular file counts; a folder of that name is passed
        // over like a missing file.
        if (::stat(place.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        ::execv(place.c_str(), argv);
        // Reached only when execv fails, as success does not return; the first regular file
        // decides, and later places are not tried.
        return "cannot start the full program " + place + ": " + std::strerror(errno);
    }
    std::string looked;
    for (const std::string& place : places) looked += (looked.empty() ? "" : " or ") + Folder(place);
    return "the full program is not installed (no " + std::string(FullProgramName) + " in " + looked +
           "): only scripted runs without --screen-image or --plan-pdf can run";
}

std::string RunFullProgram(char** argv) {
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return std::string("cannot find the program's own file: ") + std::strerror(errno);
    // readlink writes no terminating null, so the view takes its end from the returned length.
    return RunFullProgram(FullProgramPlaces(std::string_view(program, static_cast<std::size_t>(length)),
                                            TRAXPLOT_FULL_PROGRAM_FROM_PROGRAM),
                          argv);
}

}  // namespace traxplot
