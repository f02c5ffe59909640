#pragma once
// The colours of the screen, as 0x00RRGGBB: what a canvas colour value or the text of mode 0
// looks like. Every picture of the screen (window, PNG output, screenshot) takes its colours here.
#include <cstdint>

namespace traxplot {

using RgbColour = std::uint32_t;

inline constexpr RgbColour Black = 0x000000;
inline constexpr RgbColour LightGrey = 0xaaaaaa;
inline constexpr RgbColour LightCyan = 0x55ffff;
inline constexpr RgbColour LightMagenta = 0xff55ff;
inline constexpr RgbColour White = 0xffffff;

// The colour of a canvas colour value in a display mode (mode 0: the text colour). Values are
// stored as drawn: in mode 1 values above 3 show as 3, in mode 2 every value but 0 is white.
constexpr RgbColour PaletteColour(int mode, std::uint8_t colour) {
    if (colour == 0) return Black;
    if (mode == 0) return LightGrey;
    if (mode == 2) return White;
    switch (colour) {
        case 1: return LightCyan;
        case 2: return LightMagenta;
        default: return White;
    }
}

constexpr std::uint8_t RedOf(RgbColour colour) { return static_cast<std::uint8_t>(colour >> 16); }
constexpr std::uint8_t GreenOf(RgbColour colour) { return static_cast<std::uint8_t>(colour >> 8); }
constexpr std::uint8_t BlueOf(RgbColour colour) { return static_cast<std::uint8_t>(colour); }

}  // namespace traxplot
