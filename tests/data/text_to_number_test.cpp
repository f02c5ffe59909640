// Text to number: the worked examples, blanks inside a decimal number, the 18-digit cut, the
// exponent clamp, the radix forms and their 16/32-bit reading, the type marks, the 255-character
// cut and the overflow flags.
#include "data/text_to_number.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "support/case_name.hpp"

namespace traxplot {
namespace {

struct ConversionCase {
    std::string text;
    double value;
    std::size_t end;
    NumberError error = NumberError::None;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << test::Quoted(c.text); }

class ConvertNumberTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertNumberTest, GivesValueEndAndError) {
    const ConversionCase& c = GetParam();
    const NumberConversion result = ConvertNumber(c.text);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(TextToNumber(c.text), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ConvertNumberTest,
    ::testing::Values(ConversionCase{"", 0, 0}, ConversionCase{"abc", 0, 0}, ConversionCase{"+5", 5, 2},
                      ConversionCase{"5.", 5, 2}, ConversionCase{".", 0, 1}, ConversionCase{"1.5.3", 1.5, 3},
                      ConversionCase{"1E2", 100, 3}, ConversionCase{"1d2", 100, 3}, ConversionCase{"2.5E-1", 0.25, 6},
                      ConversionCase{"1e", 1, 2}, ConversionCase{"3%", 3, 2}, ConversionCase{"&H1F", 31, 4},
                      ConversionCase{"&O17", 15, 4}, ConversionCase{"&17", 15, 3}, ConversionCase{"&hffff", -1, 6},
                      ConversionCase{"1E-400", 0, 6}, ConversionCase{"12abc", 12, 2}, ConversionCase{"cw", 0, 0},
                      ConversionCase{".5", 0.5, 2}, ConversionCase{"-1", -1, 2}, ConversionCase{"5+3", 5, 1},
                      ConversionCase{"13.5", 13.5, 4}, ConversionCase{"22.5", 22.5, 4}),
    test::PrintedName{});

// Leading spaces, tabs and line feeds are skipped; inside a decimal number carriage returns too.
INSTANTIATE_TEST_SUITE_P(Blanks, ConvertNumberTest,
                         ::testing::Values(ConversionCase{"  \t\n12", 12, 6}, ConversionCase{"1 2 . 5", 12.5, 7},
                                           ConversionCase{"- 5", -5, 3}, ConversionCase{"1\r2\t3\n4", 1234, 7},
                                           ConversionCase{"2.5  ", 2.5, 3}, ConversionCase{"1 E 2", 100, 5},
                                           ConversionCase{"  7x", 7, 3}, ConversionCase{"&H 1F", 0, 2}),
                         test::PrintedName{});

// The digit pattern: one sign, one point, an exponent of "E" or "D" in either case with its own
// sign; a marker without digits is exponent 0, digits above 32767 count as 32767.
INSTANTIATE_TEST_SUITE_P(Pattern, ConvertNumberTest,
                         ::testing::Values(ConversionCase{"+-5", 0, 1}, ConversionCase{"--5", 0, 1},
                                           ConversionCase{"1.5E+2", 150, 6}, ConversionCase{"15D-1", 1.5, 5},
                                           ConversionCase{"1e+", 1, 3}, ConversionCase{"1E2.5", 100, 3},
                                           ConversionCase{"1E000000000000002", 100, 17},
                                           ConversionCase{"0.000123", 0.000123, 8}, ConversionCase{"1E-99999", 0, 8},
                                           ConversionCase{"1E-4294967297", 0, 13},
                                           ConversionCase{"1E4294967297", DBL_MAX, 12, NumberError::Overflow},
                                           ConversionCase{"1E99999", DBL_MAX, 7, NumberError::Overflow},
                                           ConversionCase{"-1E400", -DBL_MAX, 6, NumberError::Overflow},
                                           ConversionCase{"1E309", DBL_MAX, 5, NumberError::Overflow},
                                           ConversionCase{"1.7976931348623157E308", DBL_MAX, 22},
                                           ConversionCase{"4.9E-324", std::numeric_limits<double>::denorm_min(), 8},
                                           ConversionCase{"2E-324", 0, 6}),
                         test::PrintedName{});

// Only the first 18 significant digits count. 9007199254740993 lies exactly halfway between two
// doubles and rounds to the even one; the digits after the 18th must not tip it upwards.
INSTANTIATE_TEST_SUITE_P(SignificantDigits, ConvertNumberTest,
                         ::testing::Values(ConversionCase{"9007199254740993", 9007199254740992.0, 16},
                                           ConversionCase{"9007199254740993.0001", 9007199254740992.0, 21},
                                           ConversionCase{"9007199254740993.00000000001", 9007199254740992.0, 28},
                                           ConversionCase{"1234567890123456789012", 1.23456789012345678e21, 22},
                                           ConversionCase{"0.00000123456789012345678999", 1.23456789012345678e-6, 28},
                                           ConversionCase{"000000000000000000000000012.5", 12.5, 29}),
                         test::PrintedName{});

// The % and & marks accept whole numbers of 16 and 32 bits; ! and # change nothing. A failed
// mark still gives the number.
INSTANTIATE_TEST_SUITE_P(
    TypeMarks, ConvertNumberTest,
    ::testing::Values(ConversionCase{"32767%", 32767, 6}, ConversionCase{"-32768%", -32768, 7},
                      ConversionCase{"-32769%", -32769, 7, NumberError::TypeMismatch},
                      ConversionCase{"40000%", 40000, 6, NumberError::TypeMismatch},
                      ConversionCase{"3.5%", 3.5, 4, NumberError::TypeMismatch},
                      ConversionCase{"3.%", 3, 3, NumberError::TypeMismatch},
                      ConversionCase{"3E0%", 3, 4, NumberError::TypeMismatch},
                      ConversionCase{"2147483647&", 2147483647, 11}, ConversionCase{"-2147483648&", -2147483648.0, 12},
                      ConversionCase{"2147483648&", 2147483648.0, 11, NumberError::TypeMismatch},
                      ConversionCase{"40000&", 40000, 6}, ConversionCase{"1.5!", 1.5, 4},
                      ConversionCase{"1.5#", 1.5, 4}, ConversionCase{"7 %", 7, 3}, ConversionCase{"-0%", 0, 3},
                      ConversionCase{"1E400%", DBL_MAX, 6, NumberError::Overflow}, ConversionCase{"5%%", 5, 2}),
    test::PrintedName{});

// Radix forms: 16-bit two's complement below 65536, 32-bit above; no blanks or sign inside.
INSTANTIATE_TEST_SUITE_P(
    RadixForms, ConvertNumberTest,
    ::testing::Values(ConversionCase{"&H7F", 127, 4}, ConversionCase{"&H8000", -32768, 6},
                      ConversionCase{"&HFFFF", -1, 6}, ConversionCase{"&H10000", 65536, 7},
                      ConversionCase{"&H7FFFFFFF", 2147483647, 10}, ConversionCase{"&H80000000", -2147483648.0, 10},
                      ConversionCase{"&HFFFFFFFF", -1, 10}, ConversionCase{"&H123456789", 591751049, 11},
                      ConversionCase{"&o777", 511, 5}, ConversionCase{"&177777", -1, 7}, ConversionCase{"&8", 0, 1},
                      ConversionCase{"&O9", 0, 2}, ConversionCase{"&H1Fx", 31, 4}, ConversionCase{"&HaBc", 2748, 5},
                      ConversionCase{"&H", 0, 2}, ConversionCase{"&", 0, 1}, ConversionCase{"&H-5", 0, 2},
                      ConversionCase{"  &H10", 16, 6}, ConversionCase{"&HFFFF%", -1, 7},
                      ConversionCase{"&H10000%", 65536, 8, NumberError::TypeMismatch},
                      ConversionCase{"&H10000&", 65536, 8}, ConversionCase{"&H1F #", 31, 4}),
    test::PrintedName{});

TEST(ConvertNumber, AllZeroDigitsGivePositiveZero) {
    for (const char* text : {"-0", "-0.000", "-0E5", "-.0E-99999", "-", "-1E-400"}) {
        const double value = TextToNumber(text);
        EXPECT_EQ(value, 0.0) << text;
        EXPECT_FALSE(std::signbit(value)) << text;
    }
}

TEST(ConvertNumber, TakesOnlyTheFirst255CharactersAfterLeadingBlanks) {
    // 300 ones: 255 of them count, the 18 first as digits, the rest as zeros.
    const std::string ones = "   " + std::string(300, '1');
    const NumberConversion long_number = ConvertNumber(ones);
    EXPECT_EQ(long_number.value, 1.11111111111111111e254);
    EXPECT_EQ(long_number.end, 3u + 255u);

    // The exponent digit stands at the 256th character and is cut off: "1E" gives 1.
    const std::string cut_exponent = " 1" + std::string(253, ' ') + "E5";
    EXPECT_EQ(TextToNumber(cut_exponent), 1);
    EXPECT_EQ(TextToNumber(" 1" + std::string(252, ' ') + "E5"), 100000);
}

TEST(ConvertNumber, FlagsValuesBeyondSinglePrecision) {
    struct Case {
        const char* text;
        bool single_overflow;
    };
    // The float range ends halfway between FLT_MAX and 2^128, at 3.4028235677973366e38.
    for (const Case& c :
         {Case{"1E39", true}, Case{"-1E39", true}, Case{"3.4E38", false}, Case{"3.4028235E38", false},
          Case{"3.40282356779E38", false}, Case{"3.4028236E38", true}, Case{"1E309", true}, Case{"1E-50", false}}) {
        const NumberConversion result = ConvertNumber(c.text);
        EXPECT_EQ(result.single_overflow, c.single_overflow) << c.text;
    }
    const NumberConversion big = ConvertNumber("1E39");
    EXPECT_EQ(big.error, NumberError::None);
    EXPECT_EQ(big.value, 1e39);
}

TEST(ToSingle, RoundsToNearestAndSaturatesAtTheLargestFloat) {
    EXPECT_EQ(ToSingle(0.1), 0.1f);
    EXPECT_EQ(ToSingle(13.5), 13.5f);
    EXPECT_EQ(ToSingle(1e-50), 0.0f);
    EXPECT_EQ(ToSingle(3.4028235e38), FLT_MAX);
    EXPECT_EQ(ToSingle(1e39), FLT_MAX);
    EXPECT_EQ(ToSingle(-1e39), -FLT_MAX);
    EXPECT_EQ(ToSingle(DBL_MAX), FLT_MAX);
    EXPECT_EQ(ToSingle(-DBL_MAX), -FLT_MAX);
    EXPECT_EQ(ToSingle(TextToNumber("1E400")), FLT_MAX);
}

}  // namespace
}  // namespace traxplot
