#pragma once
// The character grid at the end of a scripted run as text. (Its picture is the screen's own,
// ScreenPicture, encoded by the common PNG encoder.)
#include <string>

#include "screen/display_surface.hpp"

namespace traxplot {

// 25 lines of exactly W characters, each ended by a line feed.
std::string ScreenText(const DisplaySurface& surface);

}  // namespace traxplot
