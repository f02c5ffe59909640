// The README's table of the seven track systems, read from the README itself and held against the
// program's gauge table: a figure a newcomer plans by must be the one the plan uses.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/gauge.hpp"
#include "data/numbers.hpp"

namespace traxplot {
namespace {

constexpr std::string_view TableHeader = "| # | Track system | Panel | Straight (in) | Half straight (in) |";

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    std::getline(row, cell, '|');  // before the first bar
    while (std::getline(row, cell, '|')) {
        const std::size_t first = cell.find_first_not_of(' ');
        const std::size_t last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (!cells.empty() && cells.back().empty()) cells.pop_back();  // after the last bar
    return cells;
}

// A figure as the README writes it, or NaN when the cell is no plain number.
float Figure(const std::string& cell) {
    float value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (error != std::errc{} || end != cell.data() + cell.size()) return std::numeric_limits<float>::quiet_NaN();
    return value;
}

// The table's rows, header and rule left out.
std::vector<std::vector<std::string>> GaugeRows() {
    std::ifstream readme(std::string(TRAXPLOT_SOURCE_DIR) + "/README.md");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool in_table = false;
    while (std::getline(readme, line)) {
        if (line.starts_with(TableHeader)) {
            in_table = true;
            std::getline(readme, line);  // the rule under the header
            continue;
        }
        if (!in_table) continue;
        if (!line.starts_with('|')) break;
        rows.push_back(Cells(line));
    }
    return rows;
}

TEST(ReadmeGaugeTable, EverySystemHasTheProgramsFigures) {
    const std::vector<std::vector<std::string>> rows = GaugeRows();
    ASSERT_EQ(rows.size(), 7u) << "the README's track system table (its header begins " << TableHeader << ")";
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const std::vector<std::string>& cells = rows[index];
        SCOPED_TRACE("README row " + std::to_string(index + 1));
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[0], std::to_string(index + 1));
        DataReader reader;
        const GaugeSpec gauge = SelectGauge(reader, static_cast<float>(index + 1));
        EXPECT_EQ(cells[2], gauge.GaugeName);
        EXPECT_EQ(Figure(cells[3]), gauge.StraightLength);
        // A half straight is laid as the stored half of a full one.
        EXPECT_EQ(Figure(cells[4]), Store(Wide{gauge.StraightLength} / 2));
        EXPECT_EQ(Figure(cells[5]), gauge.CurveRadius);
        EXPECT_EQ(Figure(cells[6]), gauge.SectionAngle);
        EXPECT_EQ(Figure(cells[7]), Store(360.0L / gauge.SectionAngle));
    }
}

}  // namespace
}  // namespace traxplot
