// Screenshot files: the PNG bytes from the common encoder are written under a temporary name and
// renamed when complete, so a failed write never leaves half a picture behind.
#include "frontends/window/window_png.hpp"

#include <cstdio>
#include <optional>

#include "frontends/common/png_encoder.hpp"

namespace traxplot {

bool WritePng(const RgbImage& picture, const std::string& path) {
    const std::optional<std::string> bytes = EncodePng(picture);
    if (!bytes) return false;
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace traxplot
