#pragma once
// How every number of the planner is evaluated and stored: formulas run in long double (x87
// extended, 64-bit mantissa) and every stored quantity is a float, rounded to nearest-even when
// stored. Conversions to integers say which rounding they use; none of them is undefined for
// NaN, infinities or values far out of range.
#include <cmath>
#include <cstdint>
#include <limits>

namespace traxplot {

using Wide = long double;

#if defined(__EMSCRIPTEN__)
// WebAssembly has no x87 unit: its long double is IEEE quadruple precision (113-bit mantissa),
// which holds every extended value exactly (docs/decisions.md says what that means for the page).
static_assert(std::numeric_limits<Wide>::digits >= 64, "long double must hold x87 extended values");
#else
static_assert(std::numeric_limits<Wide>::digits == 64, "long double must be x87 extended precision");
#endif
static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE single precision");

// Stores a formula's result as a field: IEEE round to nearest, ties to even (overflow gives an
// infinity, as IEEE arithmetic does).
inline float Store(Wide value) { return static_cast<float>(value); }

// Rounds to the nearest whole number, halves to the even neighbour (the default IEEE mode).
inline Wide RoundEven(Wide value) { return std::rint(value); }

// Rounds to the nearest whole number, halves away from zero.
inline Wide RoundHalfAway(Wide value) { return std::round(value); }

// The floor and trunc of the library switch the x87 rounding mode twice a call, which stalls the
// floating-point unit; these round in the current mode (to nearest, never changed by the
// planner) and step back where that rounded up, giving the same value, sign of zero, infinities
// and NaN. A step back happens only when the value is not whole, so below 2^63 in size, where
// subtracting 1 is exact.
inline Wide Floor(Wide value) {
    const Wide nearest = std::rint(value);
    return nearest > value ? nearest - 1 : nearest;
}

// Towards zero, the sign of a zero result kept: trunc(-0.5) is -0, as the library gives it.
inline Wide Trunc(Wide value) { return value < 0 ? -Floor(-value) : Floor(value); }

// A whole value known to lie within the int64 range converted in one store (fistp in the current
// mode, exact for a whole value), without the rounding-mode switch of a truncating cast.
// (std::llrint is a library call: it may set errno, so the compiler keeps it out of line.)
inline std::int64_t WholeToInt(Wide whole) {
#if defined(__x86_64__) || defined(__i386__)
    std::int64_t result;
    __asm__("fistpll %0" : "=m"(result) : "t"(whole) : "st");
    return result;
#else
    return std::llrint(whole);
#endif
}

// A whole-number value converted to an integer, saturated to [lo, hi]; NaN gives `nan_value`.
// Use it only after the rounding the formula asks for.
inline std::int64_t SaturatingInt(Wide whole, std::int64_t lo, std::int64_t hi, std::int64_t nan_value) {
    if (std::isnan(whole)) return nan_value;
    if (whole <= static_cast<Wide>(lo)) return lo;
    if (whole >= static_cast<Wide>(hi)) return hi;
    return WholeToInt(whole);
}

}  // namespace traxplot
