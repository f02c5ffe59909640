#pragma once
// Saving the window's picture as a PNG file, and the name a screenshot gets.
#include <ctime>
#include <string>

#include "screen/screen_picture.hpp"

namespace traxplot {

// Writes the picture as an 8-bit RGB PNG. Returns false, leaving no file, when it cannot.
bool WritePng(const RgbImage& picture, const std::string& path);

// "traxplot-YYYYMMDD-HHMMSS.png" for the given local time; `counter` above 1 adds "-N" for a
// second screenshot within the same second.
std::string ScreenshotName(const std::tm& local_time, int counter);

}  // namespace traxplot
