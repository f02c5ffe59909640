// The display form of numbers: the worked examples, rounding from the exact binary value (half
// away from zero, never twice), the switch between fixed and exponent form, and the float range.
#include "screen/number_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "support/case_name.hpp"

namespace traxplot {
namespace {

struct NumberTextCase {
    float value;
    const char* text;  // sign position and the rest
};

void PrintTo(const NumberTextCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.value) << " as \"" << c.text << '"';
}

class NumberTextTest : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTextTest, ShowsSignPositionAndDigits) {
    EXPECT_EQ(NumberText(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, NumberTextTest,
    ::testing::Values(NumberTextCase{0.0f, " 0"}, NumberTextCase{90.0f, " 90"}, NumberTextCase{22.5f, " 22.5"},
                      NumberTextCase{337.5f, " 337.5"}, NumberTextCase{-30.0f, "-30"}, NumberTextCase{-0.5f, "-.5"},
                      NumberTextCase{0.01f, " .01"}, NumberTextCase{3.1415927f, " 3.141593"},
                      NumberTextCase{1000000.0f, " 1000000"}, NumberTextCase{9999999.0f, " 9999999"},
                      NumberTextCase{10000000.0f, " 1E+07"}, NumberTextCase{12345678.0f, " 1.234568E+07"},
                      NumberTextCase{1234567.8f, " 1234568"}, NumberTextCase{0.0000001f, " .0000001"},
                      NumberTextCase{0.00000015f, " 1.5E-07"}, NumberTextCase{0.01234567f, " 1.234567E-02"},
                      NumberTextCase{359.99997f, " 360"}),
    test::PrintedName{});

// Exact halves (representable in single precision) go away from zero, not to the even digit.
INSTANTIATE_TEST_SUITE_P(HalvesAwayFromZero, NumberTextTest,
                         ::testing::Values(NumberTextCase{1234568.5f, " 1234569"},
                                           NumberTextCase{-1234568.5f, "-1234569"},
                                           NumberTextCase{12345.625f, " 12345.63"},
                                           NumberTextCase{-12345.625f, "-12345.63"}),
                         test::PrintedName{});

// Exact values 3.963480472564697265625 and 5.7190074920654296875: rounding first to eight
// digits would make them ...05 and then round up a second time.
INSTANTIATE_TEST_SUITE_P(NoDoubleRounding, NumberTextTest,
                         ::testing::Values(NumberTextCase{3.9634804725646973f, " 3.96348"},
                                           NumberTextCase{5.71900749206543f, " 5.719007"}),
                         test::PrintedName{});

// Fixed form reaches seven places either side of the point; beyond that the exponent form takes
// over, with two exponent digits down to the smallest subnormal.
INSTANTIATE_TEST_SUITE_P(
    FormBoundaries, NumberTextTest,
    ::testing::Values(NumberTextCase{-0.0f, " 0"}, NumberTextCase{0.001f, " .001"},
                      NumberTextCase{0.1234567f, " .1234567"}, NumberTextCase{0.012345f, " .012345"},
                      NumberTextCase{1.0e-8f, " 1E-08"},  // exactly 9.99999993922529e-9
                      NumberTextCase{-2.5e-10f, "-2.5E-10"}, NumberTextCase{123.4567f, " 123.4567"},
                      NumberTextCase{9999999.5f, " 1E+07"}, NumberTextCase{99999992.0f, " 9.999999E+07"},
                      NumberTextCase{-5.0e20f, "-5E+20"},
                      NumberTextCase{1.0e38f, " 1E+38"},  // exactly 99999996802856924650656260769173209088
                      NumberTextCase{FLT_MAX, " 3.402823E+38"}, NumberTextCase{-FLT_MAX, "-3.402823E+38"},
                      NumberTextCase{FLT_MIN, " 1.175494E-38"},
                      NumberTextCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"}),
    test::PrintedName{});

TEST(NumberTextNonFinite, NonFiniteValuesGetShortNames) {
    EXPECT_EQ(NumberText(std::numeric_limits<float>::infinity()), " Inf");
    EXPECT_EQ(NumberText(-std::numeric_limits<float>::infinity()), "-Inf");
    EXPECT_EQ(NumberText(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

// The remembered forms must be NumberText and a blank for every value, whether written out
// directly (whole numbers below 10^7), worked out afresh or found again, collisions included.
TEST(NumberFormsTest, SameAsNumberTextWithABlank) {
    NumberForms forms;
    const auto check = [&](float value) {
        const std::string expected = NumberText(value) + " ";
        if (forms.Of(value) != expected || forms.Of(value) != expected) {
            ADD_FAILURE() << "for " << value << ": \"" << forms.Of(value) << "\" against \"" << expected << "\"";
            return false;
        }
        return true;
    };
    for (const float v : {0.0f, -0.0f, 1.0f, -1.0f, 9999999.0f, -9999999.0f, 9999999.5f, 1e7f, 0.5f, 1.5f, 1e-45f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        check(v);
    }
    for (std::int32_t n = -10'000'000; n <= 10'000'000; n += 997) {
        if (!check(static_cast<float>(n))) return;
    }
    for (std::uint32_t bits = 0; bits < 0xffffffffu - 1'000'003u; bits += 1'000'003u) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!check(value)) return;
    }
}

}  // namespace
}  // namespace traxplot
