#pragma once
// Saving the window's picture as a PNG file, and the name a screenshot gets.
#include <ctime>
#include <string>

#include "frontends/common/host_names.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot {

// Writes the picture as an 8-bit RGB PNG. Returns false, leaving no file, when it cannot.
bool WritePng(const RgbImage& picture, const std::string& path);

}  // namespace traxplot
