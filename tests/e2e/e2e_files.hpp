/*
 * Decodes PNG files through libpng's simplified API into row-major 0x00RRGGBB pixels and encodes
 * them back, loads text files whole and finds integers in JSON text by searching, without parsing
 * it. The readers report failure as an empty optional and the writer as false, so message and exit
 * status are left to the caller. Nothing is shared between calls.
 */
#pragma once
// Reading what a scripted run leaves behind, for the whole-program checks: its PNG picture, its
// text screen and two numbers of its state file.
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

namespace traxplot::e2e {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB

    // Rows lie one after another: at width 10, (3, 2) is index 23. There is no range check, so
    // callers keep x below width and y below height.
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline std::optional<Picture> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    // Must be set before PNG_IMAGE_SIZE, which depends on it. It makes libpng convert whatever the
    // file holds to three 8-bit channels; the row stride of 0 below means unpadded rows, which the
    // i * 3 indexing relies on.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return std::nullopt;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] =
            (std::uint32_t{bytes[i * 3]} << 16) | (std::uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
    }
    return picture;
}

inline bool WritePng(const Picture& picture, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(static_cast<std::size_t>(picture.width * picture.height) * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        bytes[i * 3] = static_cast<png_byte>(picture.pixels[i] >> 16);
        bytes[i * 3 + 1] = static_cast<png_byte>(picture.pixels[i] >> 8);
        bytes[i * 3 + 2] = static_cast<png_byte>(picture.pixels[i]);
    }
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// An empty file gives an empty string; only a file that cannot be opened gives nullopt.
inline std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty last line, and a '\r' before '\n' stays in the line.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A whole-number member of the state file ("CursorRow": 3).
inline std::optional<int> StateNumber(const std::string& json, const std::string& member) {
    // The quotes keep a longer member name from matching; the first occurrence counts.
    const std::size_t at = json.find("\"" + member + "\"");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t colon = json.find(':', at);
    if (colon == std::string::npos) return std::nullopt;
    try {
        // stoi skips blanks and stops after the digits, so " 3," gives 3; a word or an overflow
        // throws and becomes nullopt.
        return std::stoi(json.substr(colon + 1));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace traxplot::e2e
