// PNG encoding with libpng's simplified API, which reports a failure by its return value (no
// long jump), so the encoder is ordinary C++.
#include "frontends/common/png_encoder.hpp"

#include <png.h>

#include <cstddef>
#include <vector>

namespace traxplot {

std::optional<std::string> EncodePng(const RgbImage& picture) {
    if (picture.Empty()) return std::nullopt;
    std::vector<png_byte> rgb;
    rgb.reserve(picture.Pixels().size() * 3);
    for (const RgbColour colour : picture.Pixels()) {
        rgb.push_back(RedOf(colour));
        rgb.push_back(GreenOf(colour));
        rgb.push_back(BlueOf(colour));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width());
    image.height = static_cast<png_uint_32>(picture.Height());
    image.format = PNG_FORMAT_RGB;
    const auto stride = static_cast<png_int_32>(picture.Width() * 3);
    // The first call only measures, the second writes into a buffer of that size.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), stride, nullptr) == 0 || size == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    const int written = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), stride, nullptr);
    png_image_free(&image);
    if (written == 0) return std::nullopt;
    bytes.resize(size);
    return bytes;
}

}  // namespace traxplot
