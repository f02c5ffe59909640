// The display form of a float: seven significant digits rounded half away from zero from the
// exact binary value (never from an already rounded decimal form, which could round twice), then
// fixed or exponent form by where the point falls.
#include "screen/number_text.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace traxplot {

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr int ShownDigits = 7;
constexpr std::uint32_t DigitsLow = 1000000;    // 10^(ShownDigits - 1)
constexpr std::uint32_t DigitsHigh = 10000000;  // 10^ShownDigits

// Scale factors: a float lies between 2^-149 and 2^128, so seven digits need 10^-32 to 10^51.
constexpr int MaxUpScale = 51;
constexpr int MaxDownScale = 32;

constexpr std::array<U128, MaxUpScale + 1> PowersOfFive = [] {
    std::array<U128, MaxUpScale + 1> powers{};
    U128 power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 5;
    }
    return powers;
}();

constexpr std::array<U128, MaxDownScale + 1> PowersOfTen = [] {
    std::array<U128, MaxDownScale + 1> powers{};
    U128 power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

struct Scaled {
    U128 whole = 0;         // floor(mantissa * 2^exponent * 10^scale)
    bool round_up = false;  // the part cut off is one half or more
};

// mantissa * 2^exponent * 10^scale, exactly; the products stay below 2^128 for every float
// when `scale` puts the result near seven digits.
Scaled ScaleExactly(std::uint32_t mantissa, int exponent, int scale) {
    Scaled result;
    if (scale >= 0) {
        const U128 product = U128{mantissa} * PowersOfFive[static_cast<std::size_t>(scale)];
        const int shift = exponent + scale;
        if (shift >= 0) {
            result.whole = product << shift;
        } else if (shift > -128) {
            const U128 cut = product & ((U128{1} << -shift) - 1);
            result.whole = product >> -shift;
            result.round_up = cut >= (U128{1} << (-shift - 1));
        }
        return result;
    }
    const U128 numerator = U128{mantissa} << (exponent > 0 ? exponent : 0);
    const U128 divisor = PowersOfTen[static_cast<std::size_t>(-scale)] << (exponent < 0 ? -exponent : 0);
    result.whole = numerator / divisor;
    result.round_up = (numerator % divisor) >= divisor - numerator % divisor;
    return result;
}

}  // namespace

std::string NumberText(float value) {
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
    if (value == 0) return " 0";

    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    const std::uint32_t mantissa = biased == 0 ? fraction : fraction | 0x800000u;
    const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    // The value is 0.d1...d7 x 10^point; log10 only gives the first guess.
    int point = static_cast<int>(std::floor(std::log10(std::fabs(static_cast<double>(value))))) + 1;
    Scaled scaled;
    for (;;) {
        const int scale = ShownDigits - point;
        scaled = ScaleExactly(mantissa, exponent,
                              scale < -MaxDownScale ? -MaxDownScale
                              : scale > MaxUpScale  ? MaxUpScale
                                                    : scale);
        if (scaled.whole >= DigitsHigh && scale > -MaxDownScale) {
            ++point;
        } else if (scaled.whole < DigitsLow && scale < MaxUpScale) {
            --point;
        } else {
            break;
        }
    }
    auto digits = static_cast<std::uint32_t>(scaled.whole) + (scaled.round_up ? 1u : 0u);
    if (digits == DigitsHigh) {
        digits = DigitsLow;
        ++point;
    }

    std::array<char, ShownDigits> digit_chars{};
    for (int i = ShownDigits - 1; i >= 0; --i) {
        digit_chars[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int count = ShownDigits;
    while (count > 1 && digit_chars[static_cast<std::size_t>(count - 1)] == '0') --count;

    std::array<char, 16> text{};
    std::size_t length = 0;
    const auto put = [&](char c) { text[length++] = c; };
    const auto put_digits = [&](int from, int to) {
        for (int i = from; i < to; ++i) put(digit_chars[static_cast<std::size_t>(i)]);
    };
    put(value < 0 ? '-' : ' ');
    if (point <= ShownDigits && point - count >= -ShownDigits) {
        if (point <= 0) {
            put('.');
            for (int i = 0; i < -point; ++i) put('0');
            put_digits(0, count);
        } else if (point >= count) {
            put_digits(0, count);
            for (int i = 0; i < point - count; ++i) put('0');
        } else {
            put_digits(0, point);
            put('.');
            put_digits(point, count);
        }
    } else {
        put_digits(0, 1);
        if (count > 1) {
            put('.');
            put_digits(1, count);
        }
        const int power = point - 1;
        const int magnitude = power < 0 ? -power : power;
        put('E');
        put(power < 0 ? '-' : '+');
        put(static_cast<char>('0' + magnitude / 10));
        put(static_cast<char>('0' + magnitude % 10));
    }
    return std::string(text.data(), length);
}

std::string_view NumberForms::Of(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    Entry& entry = m_entries[(bits * 0x9E3779B1u) >> 26];  // the top six bits of a multiplicative hash
    if (entry.length == 0 || entry.bits != bits) {
        entry.bits = bits;
        const float magnitude = std::fabs(value);
        if (magnitude >= 1 && magnitude < 1e7f &&
            static_cast<float>(static_cast<std::uint32_t>(magnitude)) == magnitude) {
            // Seven digits at most, none after the point: the sign position and the digits.
            auto whole = static_cast<std::uint32_t>(magnitude);
            std::array<char, 8> digits{};
            std::size_t count = 0;
            while (whole != 0) {
                digits[count++] = static_cast<char>('0' + whole % 10);
                whole /= 10;
            }
            std::size_t length = 0;
            entry.chars[length++] = value < 0 ? '-' : ' ';
            while (count != 0) entry.chars[length++] = digits[--count];
            entry.chars[length++] = ' ';
            entry.length = static_cast<std::uint8_t>(length);
        } else {
            const std::string text = NumberText(value);
            text.copy(entry.chars.data(), text.size());
            entry.chars[text.size()] = ' ';
            entry.length = static_cast<std::uint8_t>(text.size() + 1);
        }
    }
    return {entry.chars.data(), entry.length};
}

}  // namespace traxplot
