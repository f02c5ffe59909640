// Cody and Waite's reduction with three parts of pi/2: the first two have 48 bits, so that a
// count below 2^16 times them is exact and the first difference is exact too (the angle and the
// count's multiple lie within a factor of two); the third carries pi/2 on to about 2^-160.
#include "data/quarter_turns.hpp"

#include <cmath>
#include <cstdint>

namespace traxplot {

namespace {
constexpr Wide TwoOverPi = 0.636619772367581343075535053490057448L;
constexpr Wide HalfPi1 = 0x1.921fb54442dp+0L;
constexpr Wide HalfPi2 = 0x1.8469898cc516p-48L;
constexpr Wide HalfPi3 = 0x80dc1cd129024e08p-159L;
}  // namespace

SineCosine ReducedSineCosine(Wide angle) {
    const Wide count = RoundEven(angle * TwoOverPi);
    const Wide reduced = ((angle - count * HalfPi1) - count * HalfPi2) - count * HalfPi3;
    // Within half a quarter turn the library goes straight to its polynomial.
    const Wide sine = std::sin(reduced);
    const Wide cosine = std::cos(reduced);
    switch (static_cast<int>(WholeToInt(count)) & 3) {
        case 0: return {sine, cosine};
        case 1: return {cosine, -sine};
        case 2: return {-sine, -cosine};
        default: return {-cosine, sine};
    }
}

}  // namespace traxplot
