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

inline Wide Floor(Wide value) { return std::floor(value); }

// A whole-number value converted to an integer, saturated to [lo, hi]; NaN gives `nan_value`.
// Use it only after the rounding the formula asks for.
inline std::int64_t SaturatingInt(Wide whole, std::int64_t lo, std::int64_t hi, std::int64_t nan_value) {
    if (std::isnan(whole)) return nan_value;
    if (whole <= static_cast<Wide>(lo)) return lo;
    if (whole >= static_cast<Wide>(hi)) return hi;
    return static_cast<std::int64_t>(whole);
}

}  // namespace traxplot
