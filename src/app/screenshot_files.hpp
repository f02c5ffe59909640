#pragma once
// Saving a host's picture as a screenshot (F12) under the hosts' name for it (ScreenshotName), the
// file written through the one output writer, never over an existing file.
#include <ctime>
#include <filesystem>
#include <string>

#include "app/host_names.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot {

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
