// Gauge selection: every row of the table, fractional menu numbers and a repeated selection,
// which must start again from the stored, undoubled rows.
#include "data/gauge.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace traxplot {
namespace {

struct GaugeCase {
    float gauge_number;
    // The cases give these values in the order of the table's items: 10,30,20,S becomes {10, 30,
    // 20, "S"}.
    GaugeSpec expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// GaugeCase.
void PrintTo(const GaugeCase& c, std::ostream* os) { *os << "gauge " << c.gauge_number << " " << c.expected.GaugeName; }

class SelectGaugeTest : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(SelectGaugeTest, KeepsTheLastRowRead) {
    DataReader reader;
    const GaugeSpec row = SelectGauge(reader, GetParam().gauge_number);
    const GaugeSpec& expected = GetParam().expected;
    EXPECT_EQ(row.StraightLength, expected.StraightLength);
    EXPECT_EQ(row.SectionAngle, expected.SectionAngle);
    EXPECT_EQ(row.CurveRadius, expected.CurveRadius);
    EXPECT_EQ(row.GaugeName, expected.GaugeName);
}

// The fraction is cut off, not rounded: 3.7 gives row 3 and 6.999 still gives row 6, where
// rounding would give rows 4 and 7. Rows 5 to 7 stand on the table's second line, so selecting
// them also reads across a line end.
INSTANTIATE_TEST_SUITE_P(GaugeTable, SelectGaugeTest,
                         ::testing::Values(GaugeCase{1, {10, 30, 20, "S"}}, GaugeCase{2, {9, 45, 13.5f, "O27"}},
                                           GaugeCase{3, {10, 45, 15, "O"}}, GaugeCase{4, {10, 22.5f, 36, "O72"}},
                                           GaugeCase{5, {9, 30, 18, "Super O"}}, GaugeCase{6, {9, 30, 18, "HO"}},
                                           GaugeCase{7, {6, 30, 12, "N"}}, GaugeCase{2.5f, {9, 45, 13.5f, "O27"}},
                                           GaugeCase{3.7f, {10, 45, 15, "O"}}, GaugeCase{6.999f, {9, 30, 18, "HO"}}),
                         test::PrintedName{});

TEST(SelectGauge, StartsFromTheGaugeTableWhereverTheReaderStands) {
    DataReader reader;
    // Without its own restart, SelectGauge would take the script's opening 0,0,0,cw for a gauge
    // row.
    reader.RestartAt(DemoScriptStart);
    EXPECT_EQ(SelectGauge(reader, 7).GaugeName, "N");
    // Selecting row 7 has just read the table to its end, so row 1 can only be found by going
    // back.
    const GaugeSpec first = SelectGauge(reader, 1);
    EXPECT_EQ(first.StraightLength, 10.0f);
    EXPECT_EQ(first.GaugeName, "S");
    // The reader is left just after row 1.
    EXPECT_EQ(reader.ReadNumber(), 9.0f);
}

}  // namespace
}  // namespace traxplot
