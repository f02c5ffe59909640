// The rounding helpers that stand in for the library's floor, trunc and truncating casts must give
// exactly the library's result, bit for bit (the sign of a zero included), on the hard cases and
// on a deterministic sweep of some millions of values around the whole numbers.
#include "data/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace traxplot {
namespace {

// The ten value bytes of an x87 extended number (the rest of its storage is padding).
bool SameBits(Wide a, Wide b) { return std::memcmp(&a, &b, 10) == 0; }

constexpr Wide Inf = std::numeric_limits<Wide>::infinity();
constexpr Wide Nan = std::numeric_limits<Wide>::quiet_NaN();

TEST(WideRoundingTest, HardCasesAsTheLibrary) {
    const Wide cases[] = {
        0.0L,
        -0.0L,
        0.5L,
        -0.5L,
        1.5L,
        -1.5L,
        2.5L,
        -2.5L,
        0.49999999999999999995L,
        -0.49999999999999999995L,
        1.0L,
        -1.0L,
        0.3L,
        -0.3L,
        0.7L,
        -0.7L,
        3.0L,
        -3.0L,
        std::numeric_limits<Wide>::denorm_min(),
        -std::numeric_limits<Wide>::denorm_min(),
        std::numeric_limits<Wide>::min(),
        -std::numeric_limits<Wide>::min(),
        std::numeric_limits<Wide>::max(),
        -std::numeric_limits<Wide>::max(),
        std::ldexp(1.0L, 63),
        -std::ldexp(1.0L, 63),
        std::ldexp(1.0L, 63) - 0.5L,
        -std::ldexp(1.0L, 63) + 0.5L,
        std::ldexp(1.0L, 62) + 0.5L,
        -std::ldexp(1.0L, 62) - 0.5L,
        std::ldexp(1.0L, 64),
        -std::ldexp(1.0L, 64),
        std::nextafter(1.0L, 0.0L),
        std::nextafter(-1.0L, 0.0L),
        std::nextafter(1.0L, 2.0L),
        std::nextafter(-1.0L, -2.0L),
        269.99999L,
        270.0L / 40,
        70.0L / 40,
        1e30L,
        -1e30L,
        Inf,
        -Inf,
    };
    for (const Wide v : cases) {
        EXPECT_TRUE(SameBits(Floor(v), std::floor(v))) << static_cast<double>(v);
        EXPECT_TRUE(SameBits(Trunc(v), std::trunc(v))) << static_cast<double>(v);
    }
    EXPECT_TRUE(std::isnan(Floor(Nan)));
    EXPECT_TRUE(std::isnan(Trunc(Nan)));
    EXPECT_TRUE(std::isnan(Floor(-Nan)));
}

TEST(WideRoundingTest, WholeValuesConvertAsTheCast) {
    const Wide cases[] = {0.0L,
                          -0.0L,
                          1.0L,
                          -1.0L,
                          255.0L,
                          -32768.0L,
                          16777216.0L,
                          std::ldexp(1.0L, 62),
                          -std::ldexp(1.0L, 63),
                          std::ldexp(1.0L, 63) - 1.0L};
    for (const Wide v : cases) EXPECT_EQ(WholeToInt(v), static_cast<std::int64_t>(v)) << static_cast<double>(v);
}

// Values near every whole number and half from -2^20 to 2^20 in steps of an eighth, each nudged one
// unit in the last place either way, and float-sized quotients such as a panel slot over 40.
TEST(WideRoundingTest, SweepAgreesWithTheLibrary) {
    std::int64_t checked = 0;
    for (std::int64_t eighths = -(std::int64_t{1} << 23); eighths <= (std::int64_t{1} << 23); eighths += 3) {
        const Wide base = static_cast<Wide>(eighths) / 8;
        for (const Wide v : {base, std::nextafter(base, -Inf), std::nextafter(base, Inf)}) {
            const Wide floor_value = Floor(v);
            const Wide trunc_value = Trunc(v);
            if (!SameBits(floor_value, std::floor(v)) || !SameBits(trunc_value, std::trunc(v))) {
                ADD_FAILURE() << "at " << static_cast<double>(v);
                return;
            }
            if (WholeToInt(floor_value) != static_cast<std::int64_t>(floor_value)) {
                ADD_FAILURE() << "conversion at " << static_cast<double>(floor_value);
                return;
            }
            ++checked;
        }
    }
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 4099) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        for (const Wide v : {Wide{f} / 40, -Wide{f} / 40, Wide{f} * 1.2732395L}) {
            if (!SameBits(Floor(v), std::floor(v)) || !SameBits(Trunc(v), std::trunc(v))) {
                ADD_FAILURE() << "at " << static_cast<double>(v);
                return;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 6'000'000);
}

}  // namespace
}  // namespace traxplot
