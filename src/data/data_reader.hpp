#pragma once
// The built-in data lines (gauge table and demo script) and the reader that hands out their
// comma-separated items one at a time, as text or as numbers.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace traxplot {

struct DataLine {
    std::uint16_t label = 0;
    std::string_view text;
};

inline constexpr std::uint16_t GaugeTableStart = 5583;
inline constexpr std::uint16_t DemoScriptStart = 5585;

// The built-in lines, labels ascending.
std::span<const DataLine> BuiltInData();

// The run-time error that stops the program: "Out of DATA" or "Syntax error".
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataReader {
public:
    DataReader();
    explicit DataReader(std::span<const DataLine> lines);

    void RestartAt(std::uint16_t label);
    std::string ReadText();
    float ReadNumber();

private:
    // Skips the blanks before an item and returns the rest of its line; "Out of DATA" at the end.
    std::string_view StartItem();
    // Past an item: blanks, then a comma or the line's end; anything else is a "Syntax error".
    void FinishItem();

    std::span<const DataLine> m_lines;
    std::size_t m_line = 0;    // m_lines.size() is the end-of-data marker
    std::size_t m_offset = 0;  // within the line's text
};

}  // namespace traxplot
