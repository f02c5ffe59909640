// The quarter-turn reduction: close to the library's sine and cosine at the angles where a
// reduction goes wrong first (next to every multiple of pi/2, the reach, zero and negatives).
// bench/sine_check.cpp compares every float argument.
#include "data/quarter_turns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace traxplot {
namespace {

TEST(QuarterTurnsTest, StaysWithinItsErrorOfTheLibrary) {
    std::vector<Wide> angles = {0.0L, -0.0L, 1e-30L, 0.5L, -0.5L, QuarterTurnReach, -QuarterTurnReach, 6.2831855L};
    for (int quarter = -41720; quarter <= 41720; quarter += 97) {
        const float near = static_cast<float>(quarter * 1.5707963267948966L);
        angles.push_back(near);
        angles.push_back(std::nextafter(near, 1e9f));
        angles.push_back(std::nextafter(near, -1e9f));
    }
    for (const Wide angle : angles) {
        const SineCosine turn = ReducedSineCosine(angle);
        EXPECT_LT(std::fabs(turn.sine - std::sin(angle)), ReducedSineError) << static_cast<double>(angle);
        EXPECT_LT(std::fabs(turn.cosine - std::cos(angle)), ReducedSineError) << static_cast<double>(angle);
    }
}

}  // namespace
}  // namespace traxplot
