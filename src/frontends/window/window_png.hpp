#pragma once
// Saving the window's picture as a screenshot: the name it gets, and the file written through the
// one output writer, never over an existing file.
#include <ctime>
#include <filesystem>
#include <string>

#include "screen/screen_picture.hpp"

namespace traxplot {

// "traxplot-YYYYMMDD-HHMMSS.png" for the given local time; `counter` above 1 adds "-N" for a
// second screenshot within the same second.
std::string ScreenshotName(const std::tm& local_time, int counter);

struct ScreenshotSaved {
    bool saved = false;
    std::string path;     // where it was saved, as an absolute path
    std::string problem;  // why not, naming the file and the reason
};

// Saves the picture in `folder` under the first free name of that second (the plain name, then
// "-2", "-3" and on): a name taken meanwhile, even by a dangling link, is passed over, never
// written over.
ScreenshotSaved SaveScreenshot(const RgbImage& picture, const std::filesystem::path& folder, const std::tm& local_time);

}  // namespace traxplot
