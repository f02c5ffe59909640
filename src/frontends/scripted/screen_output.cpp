// Screen text, screen image and its PNG encoding. libpng reports its errors by a long jump back
// to its setjmp, so the libpng calls run in a function of their own that holds no C++ object.
#include "frontends/scripted/screen_output.hpp"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstddef>

#include "screen/font.hpp"

namespace traxplot {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb Black{0, 0, 0};
constexpr Rgb LightCyan{85, 255, 255};
constexpr Rgb LightMagenta{255, 85, 255};
constexpr Rgb White{255, 255, 255};
constexpr Rgb LightGrey{170, 170, 170};
constexpr int CellSize = 8;

// Colour values as the drawing stores them: in mode 1 values above 3 show as 3, in mode 2 every
// value but 0 shows white.
Rgb CanvasColour(int mode, std::uint8_t colour) {
    if (colour == 0) return Black;
    if (mode == 2) return White;
    switch (colour) {
        case 1: return LightCyan;
        case 2: return LightMagenta;
        default: return White;
    }
}

void PutPixel(RgbImage& image, int x, int y, const Rgb& colour) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
    image.rgb[at] = colour[0];
    image.rgb[at + 1] = colour[1];
    image.rgb[at + 2] = colour[2];
}

struct PngWriteState {
    std::string* out = nullptr;
};

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        state->out->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

void FlushPngBytes(png_structp) {}

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnPngWarning(png_structp, png_const_charp) {}

// The libpng calls, apart from every C++ object, since an error jumps back to the setjmp here.
bool WritePng(PngWriteState& state, png_bytepp rows, png_uint_32 width, png_uint_32 height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, AppendPngBytes, FlushPngBytes);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, rows, height);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string ScreenText(const DisplaySurface& surface) {
    const int columns = surface.Columns();
    std::string text;
    text.reserve(static_cast<std::size_t>(DisplaySurface::TextRows) * static_cast<std::size_t>(columns + 1));
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        for (int column = 1; column <= columns; ++column) text += surface.CharAt(row, column);
        text += '\n';
    }
    return text;
}

RgbImage ScreenImage(const DisplaySurface& surface) {
    const int mode = surface.Mode();
    RgbImage image;
    image.width = mode == 0 ? surface.Columns() * CellSize : surface.CanvasWidth();
    image.height = DisplaySurface::CanvasHeight;
    image.rgb.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3, 0);
    if (mode != 0) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) PutPixel(image, x, y, CanvasColour(mode, surface.Pixel(x, y)));
        }
        return image;
    }
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        for (int column = 1; column <= surface.Columns(); ++column) {
            const Glyph& glyph = GlyphFor(static_cast<unsigned char>(surface.CharAt(row, column)));
            for (int r = 0; r < CellSize; ++r) {
                const std::uint8_t bits = glyph[static_cast<std::size_t>(r)];
                for (int b = 0; b < CellSize; ++b) {
                    if ((bits & (0x80u >> b)) != 0) {
                        PutPixel(image, (column - 1) * CellSize + b, (row - 1) * CellSize + r, LightGrey);
                    }
                }
            }
        }
    }
    return image;
}

std::optional<std::string> EncodePng(const RgbImage& image) {
    std::string bytes;
    PngWriteState state{&bytes};
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // libpng takes rows as non-const but only reads them when writing.
        rows[y] = const_cast<png_bytep>(image.rgb.data() + y * static_cast<std::size_t>(image.width) * 3);
    }
    if (!WritePng(state, rows.data(), static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height))) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace traxplot
