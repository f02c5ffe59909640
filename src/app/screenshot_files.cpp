// Screenshot files: the PNG bytes from the common encoder, written by the one output writer in its
// mode that keeps existing files, under the next name that is free.
#include "app/screenshot_files.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <system_error>

#include "app/output_files.hpp"
#include "app/png_encoder.hpp"

namespace traxplot {
namespace {

// Far more screenshots of one second than anyone takes; only a folder that answers every name
// with "taken" comes this far.
constexpr int MaxScreenshotsPerSecond = 1'000'000;

bool NameTaken(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

ScreenshotSaved SaveScreenshot(const RgbImage& picture, const std::filesystem::path& folder,
                               const std::tm& local_time) {
    ScreenshotSaved result;
    const std::optional<std::string> bytes = EncodePng(picture);
    if (!bytes) {
        result.problem = "cannot encode the picture as PNG";
        return result;
    }
    std::error_code ignored;
    const std::filesystem::path where = std::filesystem::absolute(folder, ignored).lexically_normal();
    OutputWriteOptions options;
    options.existing = ExistingFiles::Keep;
    for (int counter = 1; counter <= MaxScreenshotsPerSecond; ++counter) {
        const std::filesystem::path path = (where.empty() ? folder : where) / ScreenshotName(local_time, counter);
        if (NameTaken(path)) continue;
        const std::optional<std::string> problem = WriteOutputFiles({OutputFile{path.string(), *bytes}}, options);
        if (!problem) {
            result.saved = true;
            result.path = path.string();
            return result;
        }
        // Taken between the look and the write: the next name.
        if (NameTaken(path)) continue;
        result.problem = *problem;
        return result;
    }
    result.problem = "no free screenshot name in " + where.string();
    return result;
}

}  // namespace traxplot
