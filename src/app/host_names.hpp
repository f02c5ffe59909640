#pragma once
// The names a graphical host gives what it shows and saves, the same in the window and the page:
// its title and a screenshot's file name.
#include <ctime>
#include <string>
#include <string_view>

#include "flow/machine.hpp"

namespace traxplot {

// "traxplot", then " - HO" once a layout's gauge is chosen (and " - " with `closure`, whether
// the ends meet, when the host shows it there and it is not empty), then the speed in brackets
// when it is not the screen's own (" (unpaced)").
std::string HostTitle(const Machine& program, std::string_view closure, std::string_view speed);

// "traxplot-YYYYMMDD-HHMMSS.png" for the given local time; `counter` above 1 adds "-N" for a
// second screenshot within the same second.
std::string ScreenshotName(const std::tm& local_time, int counter);

}  // namespace traxplot
