#pragma once
// The lean scripted program and the full one. `traxplot` is linked statically, so that a scripted
// run starts with no dynamic loading at all; what needs a shared library (a window, the terminal
// with its PDF, a PNG, a PDF) is run by the full program, traxplot-full, which this program
// becomes before it has read or opened anything.
#include <string>
#include <string_view>
#include <vector>

namespace traxplot {

// The full program's file name, beside this one in the build tree and in the installed module
// folder (bin/../lib/traxplot).
inline constexpr const char* FullProgramName = "traxplot-full";

// Where the full program is looked for, in order, given this program's own file: beside it, then
// `from_program` (a folder relative to this program's) normalised. Never the current folder or
// a search path from the environment.
std::vector<std::string> FullProgramPlaces(std::string_view program, std::string_view from_program);

// Replaces this process by the first of `places` that is there, with the arguments `argv` and the
// same environment; comes back only when it cannot, saying why in one line.
std::string RunFullProgram(const std::vector<std::string>& places, char** argv);

// The same from the places of the running program (/proc/self/exe).
std::string RunFullProgram(char** argv);

}  // namespace traxplot
