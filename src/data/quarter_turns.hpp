#pragma once
// The sine and cosine of an angle reduced by quarter turns before the library sees it: pi/2 in
// three parts, so that the library works on [-pi/4, pi/4], where it needs no slow reduction of
// its own. Close to the library's sinl and cosl of the angle, but not always their last bits: a
// caller uses it only where ReducedSineError cannot change what it rounds and stores.
#include "data/numbers.hpp"

namespace traxplot {

struct SineCosine {
    Wide sine = 0.0L;
    Wide cosine = 0.0L;
};

// The largest angle, in size, that the reduction takes: its quarter-turn count stays below 2^16,
// so that the count times the first two parts of pi/2 (48 bits each) is exact.
inline constexpr Wide QuarterTurnReach = 65536.0L;

// How far the reduced sine and cosine may lie from the library's sinl and cosl of the same
// angle: 2^-56. bench/sine_check.cpp measures the distance over every float and every float
// times the planner's DegToRad within the reach (the largest is a few 2^-64).
inline constexpr Wide ReducedSineError = 0x1p-56L;

// The sine and cosine of `angle`, |angle| <= QuarterTurnReach (larger angles, infinities and NaN
// are the caller's to give to the library).
SineCosine ReducedSineCosine(Wide angle);

}  // namespace traxplot
