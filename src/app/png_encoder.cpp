// PNG encoding with libpng's simplified API, which reports a failure by its return value (no
// long jump), so the encoder is ordinary C++. Unless libpng is linked into the program, it is
// loaded when the first PNG is written: a run that writes none (most scripted runs, the
// terminal) never maps libpng and zlib, which would cost about a sixth of its start.
#include "app/png_encoder.hpp"

#include <png.h>

#include <cstddef>
#include <vector>

#if defined(TRAXPLOT_PNG_AT_RUN_TIME)
#include "plan/run_time_library.hpp"
#endif

namespace traxplot {

namespace {

// The two entry points the encoder calls.
struct PngFunctions {
    decltype(&png_image_write_to_memory) write_to_memory = nullptr;
    decltype(&png_image_free) free_image = nullptr;
};

#if defined(TRAXPLOT_PNG_AT_RUN_TIME)
// libpng found by its soname, as the dynamic loader would find it had the program linked it, and
// kept loaded for the rest of the process; nothing when it is not installed.
std::optional<PngFunctions> LoadPng() {
    void* library = OpenRunTimeLibrary("libpng16.so.16");
    if (library == nullptr) return std::nullopt;
    PngFunctions functions;
    functions.write_to_memory =
        reinterpret_cast<decltype(&png_image_write_to_memory)>(RunTimeSymbol(library, "png_image_write_to_memory"));
    functions.free_image = reinterpret_cast<decltype(&png_image_free)>(RunTimeSymbol(library, "png_image_free"));
    if (functions.write_to_memory == nullptr || functions.free_image == nullptr) return std::nullopt;
    return functions;
}

const std::optional<PngFunctions>& Png() {
    // Loaded once per process, as the library is; never changed after.
    static const std::optional<PngFunctions> functions = LoadPng();
    return functions;
}
#else
const std::optional<PngFunctions>& Png() {
    static const std::optional<PngFunctions> functions = PngFunctions{&png_image_write_to_memory, &png_image_free};
    return functions;
}
#endif

}  // namespace

std::optional<std::string> EncodePng(const RgbImage& picture) {
    if (picture.Empty()) return std::nullopt;
    const std::optional<PngFunctions>& png = Png();
    if (!png) return std::nullopt;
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
    if (png->write_to_memory(&image, nullptr, &size, 0, rgb.data(), stride, nullptr) == 0 || size == 0) {
        png->free_image(&image);
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    const int written = png->write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), stride, nullptr);
    png->free_image(&image);
    if (written == 0) return std::nullopt;
    bytes.resize(size);
    return bytes;
}

}  // namespace traxplot
