#pragma once
// Typed text as keystrokes: a host whose window system delivers text (so that every keyboard
// layout types what its keys show) turns it into keys here.
#include <string_view>
#include <vector>

#include "screen/keyboard.hpp"

namespace traxplot {

// The keystrokes of a piece of typed text (UTF-8): one per printable ASCII character. The
// planner's screen holds ASCII only, so other characters are not typed.
std::vector<Keystroke> KeystrokesOfText(std::string_view utf8);

}  // namespace traxplot
