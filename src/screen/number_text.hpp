#pragma once
// The one display form of numbers: a sign position ("-" or a space), then the value rounded to
// seven significant digits in fixed form, or in exponent form (1E+07, 1.5E-07) when fixed form
// would need more than seven places before or after the point.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace traxplot {

std::string NumberText(float value);

// The printed form of numbers, NumberText and one blank behind, remembered for the values met
// lately (kept by the float's bits) so that a panel repainted after every section does not work
// out the same forms again; whole numbers below 10^7 are written out directly.
class NumberForms {
public:
    std::string_view Of(float value);

private:
    static constexpr std::size_t Slots = 64;  // 2^6
    struct Entry {
        std::uint32_t bits = 0;
        std::uint8_t length = 0;  // 0: empty
        std::array<char, 23> chars{};
    };
    std::array<Entry, Slots> m_entries{};
};

}  // namespace traxplot
