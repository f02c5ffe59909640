// The built-in data lines and the item reader over them. The reader's position is a line and an
// offset in its text; standing at the end of a line's text after a comma means one more, empty,
// item is still to come on that line.
#include "data/data_reader.hpp"

#include <array>

#include "data/text_to_number.hpp"

namespace traxplot {

namespace {

// RestartAt stops at the first label that is not below the one asked for, so the labels must stay
// ascending. SelectGauge takes the gauge lines as rows of four items, three numbers and then a
// name, so an item added or dropped there shifts each later row.
constexpr std::array<DataLine, 19> BuiltInLines{{
    {5583, " 10,30,20,S, 9,45,13.5,O27, 10,45,15,O, 10,22.5,36,O72"},
    {5584, " 9,30,18,Super O, 9,30,18,HO, 6,30,12,N"},
    {5585, " 0,0,0,cw,3,12,-1"},
    {5586, " 0,0,270,cw,3,3,1,1,3,3,1,1,3,3,1,1,3,3,1,1,-1"},
    {5587, " 0,0,90,ccw,3,6,1,4,3,6,1,4,-1"},
    {5588, " 0,0,45,ccw,3,9,1,1,2,1,1,2,1,1,5,3,9,1,1,2,1,1,2,1,1,-1"},
    {5589, " 0,2,90,ccw,7,3,5,1,1,3,1,1,3,3,5,1,1,3,1,1,3,8,150,cw,1,2,3,2,1,4"},
    {5590, " 8,240,ccw,3,2,1,4,-1"},
    {5591, " 0,0,90,ccw,3,3,2,3,3,2,1,1,7,2,1,2,3,5,1,1,3,1,1,3"},
    {5592, " 8,270,cw,3,1,2,3,5,1,1,2,3,5,2,3,1,-1"},
    {5593, " 0,0,90,ccw,3,3,7,1,3,3,6,2,1,2,2,3,3"},
    {5594, " 8,180,ccw,3,3,1,1,2,1,1,2,1,2,3,6,1,5,-1"},
    {5595, " 0,0,90,ccw,3,3,1,3,3,3,1,4,3,1,1,1,7,3,2,2,1,2,3,4,5,3,1,1,1,3,1,5,3,1"},
    {5596, " 8,300,cw,3,1,1,4,2,3,3,1,1,2,3,3,1,4,3,3,2,3,3,1,4,3,3,-1"},
    {5597, " 0,0,90,ccw,3,3,1,5,3,3,1,11,3,3,1,1,3,3,5,3,3,5,3,3,1,7"},
    {5598, " 6,.5,.5,90,ccw,3,3,1,4,3,3,1,10,3,6,5,3,3,5,3,3,1,6,-1"},
    {5599, " 0,0,90,ccw,3,3,1,1,2,3,3,2,1,1,2,1,3,7,1,1,3,3,2,1,1,3,3,1,6"},
    {5600, " 8,270,ccw,3,3,2,3,3,1,4,3,6,2,1,4"},
    {5601, " 3,3,2,3,3,1,5,3,3,2,3,2,1,1,3,1,-2"},
}};

bool IsItemBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::span<const DataLine> BuiltInData() { return BuiltInLines; }

DataReader::DataReader() : DataReader(BuiltInData()) {}

// Only a view of the lines is kept, so the array and its texts must outlive the reader.
DataReader::DataReader(std::span<const DataLine> lines) : m_lines(lines) {}

// A label that is not in the table lands on the next higher one; past the last label the next read
// throws "Out of DATA".
void DataReader::RestartAt(std::uint16_t label) {
    m_line = 0;
    while (m_line < m_lines.size() && m_lines[m_line].label < label) ++m_line;
    m_offset = 0;
}

// Leaves m_offset on the item's first character, so a caller advances it by the length it consumed
// from the returned view.
std::string_view DataReader::StartItem() {
    if (m_line < m_lines.size()) {
        const std::string_view text = m_lines[m_line].text;
        while (m_offset < text.size() && IsItemBlank(text[m_offset])) ++m_offset;
    }
    if (m_line >= m_lines.size()) throw DataError("Out of DATA");
    return m_lines[m_line].text.substr(m_offset);
}

// Indexes m_line unchecked, so it may run only after StartItem has succeeded.
void DataReader::FinishItem() {
    const std::string_view text = m_lines[m_line].text;
    while (m_offset < text.size() && IsItemBlank(text[m_offset])) ++m_offset;
    // A line's end separates items just as a comma does, which lets a list run on into the next
    // line.
    if (m_offset == text.size()) {
        ++m_line;
        m_offset = 0;
    } else if (text[m_offset] == ',') {
        ++m_offset;
    } else {
        throw DataError("Syntax error");
    }
}

std::string DataReader::ReadText() {
    const std::string_view rest = StartItem();
    std::string_view item;
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        // For "AB" in quotes, close is 3, so two characters are taken and the offset moves by 4.
        // Commas inside the quotes belong to the item, and without a closing quote it runs to the
        // line's end.
        item = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        m_offset += close == std::string_view::npos ? rest.size() : close + 1;
    } else {
        item = rest.substr(0, rest.find(','));
        m_offset += item.size();
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    }
    FinishItem();
    return std::string(item);
}

float DataReader::ReadNumber() {
    const std::string_view rest = StartItem();
    // The conversion finds the item's end itself: "13.5,O27" gives 13.5 with end 4, on the comma.
    // An empty item reads as 0, while a word consumes nothing and makes FinishItem throw.
    const NumberConversion number = ConvertNumber(rest);
    m_offset += number.end;
    FinishItem();
    return ToSingle(number.value);
}

}  // namespace traxplot
