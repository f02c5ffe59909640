// The hosts' title and screenshot names.
#include "app/host_names.hpp"

#include <cstdio>

namespace traxplot {

// Both strings are built from the arguments alone, with no state kept and no look at the disk, so
// the caller picks the counter.
std::string HostTitle(const Machine& program, std::string_view closure, std::string_view speed) {
    std::string title = "traxplot";
    const std::string& gauge = program.Plot().GaugeName;
    // In mode 0 a gauge name still held by the plot stays out, and the closure with it.
    if (program.Surface().Mode() != 0 && !gauge.empty()) {
        title += " - " + gauge;
        if (!closure.empty()) title += " - " + std::string(closure);
    }
    if (!speed.empty()) title += " (" + std::string(speed) + ")";
    return title;
}

std::string ScreenshotName(const std::tm& local_time, int counter) {
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    char name[64] = {};
    // Counters 0 and 1 both give the plain name; 2 ends it in "-2.png".
    if (counter > 1) {
        std::snprintf(name, sizeof name, "traxplot-%s-%d.png", stamp, counter);
    } else {
        std::snprintf(name, sizeof name, "traxplot-%s.png", stamp);
    }
    return name;
}

}  // namespace traxplot
