// The data reader: restarting by label, items as text and as numbers, quoted items, empty items
// at a trailing comma, and the two run-time errors; first over small tables of its own, then
// over the built-in gauge table and demo script.
#include "data/data_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace traxplot {
namespace {

// Runs `read` and returns the message of the DataError it throws, or "" if it throws none.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const DataError& error) {
        return error.what();
    }
    // An empty result can't match either message the tests expect, so a read that wrongly succeeds
    // fails its comparison. Exceptions of other types pass through and fail the test by
    // themselves.
    return "";
}

TEST(DataReaderRestart, FindsTheFirstLineAtOrAboveTheLabel) {
    // Labels above 32767 would sort first if the comparison were signed.
    constexpr std::array<DataLine, 3> lines{{{10, "ten"}, {40000, "forty thousand"}, {50000, "fifty thousand"}}};
    DataReader reader(lines);
    EXPECT_EQ(reader.ReadText(), "ten");

    // No line carries 30000, so the reader goes on to the next label up. Read as signed 16-bit
    // numbers, 40000 would be -25536 and 50000 would be -15536, and both would be passed over.
    reader.RestartAt(30000);
    EXPECT_EQ(reader.ReadText(), "forty thousand");
    reader.RestartAt(40000);
    EXPECT_EQ(reader.ReadText(), "forty thousand");
    // One above an existing label already passes that line by, while the exact label before it
    // still selected it.
    reader.RestartAt(40001);
    EXPECT_EQ(reader.ReadText(), "fifty thousand");
    reader.RestartAt(0);
    EXPECT_EQ(reader.ReadText(), "ten");

    // A label past the last line is accepted here without an error, since this call stands outside
    // ErrorOf. The error comes only with the next read, of either kind.
    reader.RestartAt(50001);
    EXPECT_EQ(ErrorOf([&] { reader.ReadText(); }), "Out of DATA");
    EXPECT_EQ(ErrorOf([&] { reader.ReadNumber(); }), "Out of DATA");
}

TEST(DataReaderText, TakesItemsAcrossLinesInOrder) {
    constexpr std::array<DataLine, 4> lines{{
        {1, " a,  Super O  ,cw"},
        {2, "\"x, y\",\"  padded  \"  , \"open"},
        {3, "1,"},
        {4, ",,"},
    }};
    DataReader reader(lines);
    // Blanks around a bare item go, those inside it stay. Quotes keep commas and blanks, and a
    // missing closing quote ends with the line. Of the four empty items, one comes from the comma
    // ending "1," and three from ",,", because n commas make n + 1 items.
    const std::vector<std::string> expected{"a", "Super O", "cw", "x, y", "  padded  ", "open", "1", "", "", "", ""};
    for (const std::string& item : expected) EXPECT_EQ(reader.ReadText(), item);
    EXPECT_EQ(ErrorOf([&] { reader.ReadText(); }), "Out of DATA");
}

TEST(DataReaderText, EmptyLineIsOneEmptyItem) {
    constexpr std::array<DataLine, 2> lines{{{1, ""}, {2, "b"}}};
    DataReader reader(lines);
    EXPECT_EQ(reader.ReadText(), "");
    EXPECT_EQ(reader.ReadText(), "b");
}

TEST(DataReaderText, QuotedItemFollowedByMoreTextIsASyntaxError) {
    constexpr std::array<DataLine, 1> lines{{{1, "\"ab\"c,d"}}};
    DataReader reader(lines);
    // After a closing quote only blanks may stand before the comma, as after "  padded  " in the
    // table above; here a c follows directly.
    EXPECT_EQ(ErrorOf([&] { reader.ReadText(); }), "Syntax error");
}

TEST(DataReaderNumber, ConvertsEachItemAndItsBlanks) {
    constexpr std::array<DataLine, 2> lines{{{1, " 10 ,1 0,,13.5, 9,.5,-1,&H1F,2.5E-1"}, {2, "\t7\t,22.5"}}};
    DataReader reader(lines);
    for (const float expected : {10.0f, 10.0f, 0.0f, 13.5f, 9.0f, 0.5f, -1.0f, 31.0f, 0.25f, 7.0f, 22.5f}) {
        // Exact comparison works because every expected value has an exact float form. Blanks
        // inside a number are dropped, so "1 0" is 10, and the empty item between two commas reads
        // as 0.
        EXPECT_EQ(reader.ReadNumber(), expected);
    }
}

TEST(DataReaderNumber, StoresTheNearestFloat) {
    constexpr std::array<DataLine, 1> lines{{{1, "0.1,1E39,3%"}}};
    DataReader reader(lines);
    EXPECT_EQ(reader.ReadNumber(), 0.1f);
    // 1E39 is beyond the float range and is held at the largest float instead of raising an error.
    EXPECT_EQ(reader.ReadNumber(), FLT_MAX);
    EXPECT_EQ(reader.ReadNumber(), 3.0f);
}

TEST(DataReaderNumber, AnythingButBlanksAfterTheNumberIsASyntaxError) {
    // An empty item counts as 0, but text without digits is an error. In "1 0 x" the blank joins
    // the digits to 10 and the x is left over; in "5%x" the x follows a type mark that is itself
    // accepted.
    for (const std::string_view text : {"Super O", "S", "10x", "1 0 x,2", "\"5\"", "5%x"}) {
        const std::array<DataLine, 1> lines{{{1, text}}};
        DataReader reader(lines);
        EXPECT_EQ(ErrorOf([&] { reader.ReadNumber(); }), "Syntax error") << text;
    }
}

TEST(DataReaderNumber, MixesWithTextReads) {
    constexpr std::array<DataLine, 1> lines{{{1, " 9,30,18,Super O, 9"}}};
    DataReader reader(lines);
    // Either kind of read uses up its item together with the comma, so the next read of the other
    // kind starts on a fresh item.
    EXPECT_EQ(reader.ReadNumber(), 9.0f);
    EXPECT_EQ(reader.ReadText(), "30");
    EXPECT_EQ(reader.ReadNumber(), 18.0f);
    EXPECT_EQ(reader.ReadText(), "Super O");
    EXPECT_EQ(reader.ReadNumber(), 9.0f);
    EXPECT_EQ(ErrorOf([&] { reader.ReadNumber(); }), "Out of DATA");
}

TEST(BuiltInData, HoldsTheGaugeTableAndTheDemoScriptInLabelOrder) {
    const auto lines = BuiltInData();
    // This must stop the test on a mismatch, because the fixed indexes up to 18 below would run
    // past a shorter table.
    ASSERT_EQ(lines.size(), 19u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Labels rise by one per line, from 5583 to 5601, which is what lets the other tests
        // address a line by its label.
        EXPECT_EQ(lines[i].label, 5583 + i);
        EXPECT_EQ(lines[i].text.substr(0, 1), " ") << lines[i].label;
    }
    EXPECT_EQ(lines[0].text, " 10,30,20,S, 9,45,13.5,O27, 10,45,15,O, 10,22.5,36,O72");
    EXPECT_EQ(lines[1].text, " 9,30,18,Super O, 9,30,18,HO, 6,30,12,N");
    EXPECT_EQ(lines[2].text, " 0,0,0,cw,3,12,-1");
    EXPECT_EQ(lines[15].text, " 6,.5,.5,90,ccw,3,3,1,4,3,3,1,10,3,6,5,3,3,5,3,3,1,6,-1");
    EXPECT_EQ(lines[18].text, " 3,3,2,3,3,1,5,3,3,2,3,2,1,1,3,1,-2");
}

TEST(BuiltInData, RestartAtGaugeTableRows) {
    DataReader reader;
    EXPECT_EQ(reader.ReadNumber(), 10.0f);  // a new reader stands at the first line

    reader.RestartAt(5584);
    EXPECT_EQ(reader.ReadNumber(), 9.0f);
    EXPECT_EQ(reader.ReadNumber(), 30.0f);
    EXPECT_EQ(reader.ReadNumber(), 18.0f);
    EXPECT_EQ(reader.ReadText(), "Super O");

    // 1 lies below every label, so this is the same as going back to the first line.
    reader.RestartAt(1);
    EXPECT_EQ(reader.ReadNumber(), 10.0f);
    EXPECT_EQ(reader.ReadNumber(), 30.0f);
    EXPECT_EQ(reader.ReadNumber(), 20.0f);
    EXPECT_EQ(reader.ReadText(), "S");
}

TEST(BuiltInData, DemoScriptStartsWithThePositionAnswers) {
    DataReader reader;
    reader.RestartAt(DemoScriptStart);
    // The first seven items fill one line and the last four open the next, so the reads cross a
    // line end in the script.
    for (const char* item : {"0", "0", "0", "cw", "3", "12", "-1", "0", "0", "270", "cw"}) {
        EXPECT_EQ(reader.ReadText(), item);
    }
}

TEST(BuiltInData, DemoScriptEndsWithMinusTwoThenOutOfData) {
    DataReader reader;
    reader.RestartAt(DemoScriptStart);
    std::string item;
    int items = 0;
    while (item != "-2") {
        item = reader.ReadText();
        ++items;
        // Guards against a reader that stops advancing, which would otherwise loop here forever.
        ASSERT_LT(items, 1000);
    }
    EXPECT_EQ(ErrorOf([&] { reader.ReadText(); }), "Out of DATA");

    reader.RestartAt(5601);
    // The last line holds exactly 17 items, so the final pass leaves "-2" in item. Restarting also
    // has to work after the Out of DATA error just above.
    for (int i = 0; i < 17; ++i) item = reader.ReadText();
    EXPECT_EQ(item, "-2");
    EXPECT_EQ(ErrorOf([&] { reader.ReadText(); }), "Out of DATA");
}

}  // namespace
}  // namespace traxplot
