// The plan's JSON and SVG: the JSON's members and their order, nulls before anything is placed;
// the SVG is well-formed XML sized in inches, escapes its texts, names the parts with their
// dimensions, gives the extent in feet and inches, and renders in librsvg at true scale; streamed,
// both come in pieces that make up the same texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plan/plan.hpp"
#include "plan/plan_line.hpp"
#include "plan/plan_output.hpp"
#include "plan/plan_table.hpp"
#include "support/plan_run.hpp"
#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

using test::PlanAfter;

// The oval of the manual with a half straight and a half curve added after it.
constexpr const char* OvalKeys = "1\n1\n0.5\n0.5\n90\ncw\n1\n3\n3\n6\n1\n3\n3\n6\n2\n4\n";

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

TEST(PlanJson, MembersInOrderWithCurvesCarryingTheirCircle) {
    const auto json = nlohmann::ordered_json::parse(PlanJson(PlanAfter(OvalKeys)));
    EXPECT_EQ(Keys(json), (std::vector<std::string>{"Gauge", "Unit", "Sections", "Parts", "Extent", "Start", "End",
                                                    "Closure", "Turnouts", "Crossings", "Truncated", "Fit"}));
    EXPECT_EQ(json["Gauge"], "S");
    EXPECT_EQ(json["Unit"], "in");
    ASSERT_EQ(json["Sections"].size(), 20U);
    EXPECT_EQ(Keys(json["Sections"][0]), (std::vector<std::string>{"Kind", "From", "To"}));
    EXPECT_EQ(json["Sections"][0]["Kind"], "full straight");
    EXPECT_EQ(json["Sections"][0]["From"], nlohmann::ordered_json::array({27.5, 7.5}));
    EXPECT_EQ(json["Sections"][0]["To"], nlohmann::ordered_json::array({37.5, 7.5}));
    EXPECT_EQ(Keys(json["Sections"][3]), (std::vector<std::string>{"Kind", "From", "To", "Center", "Radius", "Turn"}));
    EXPECT_EQ(json["Sections"][3]["Kind"], "full curve");
    EXPECT_EQ(json["Sections"][3]["Center"], nlohmann::ordered_json::array({57.5, 27.5}));
    EXPECT_EQ(json["Sections"][3]["Radius"], 20.0);
    EXPECT_EQ(json["Sections"][3]["Turn"], -30.0);
    EXPECT_EQ(json["Sections"][18]["Kind"], "half straight");
    EXPECT_EQ(json["Sections"][19]["Kind"], "half curve");
    EXPECT_EQ(json["Sections"][19]["Turn"], -15.0);
    EXPECT_EQ(json["Parts"], nlohmann::ordered_json::parse(
                                 R"({"full straight": 6, "half straight": 1, "full curve": 12, "half curve": 1,
                                     "left turnout": 0, "right turnout": 1, "crossing": 0})"));
    EXPECT_EQ(Keys(json["Extent"]), (std::vector<std::string>{"Left", "Top", "Width", "Height"}));
    EXPECT_EQ(json["Start"]["Point"], nlohmann::ordered_json::array({27.5, 7.5}));
    EXPECT_EQ(json["Start"]["Heading"], 0.0);
    EXPECT_EQ(Keys(json["Closure"]), (std::vector<std::string>{"Gap", "Angle", "Closed", "OpenEnds"}));
    EXPECT_EQ(json["Closure"]["Closed"], false);
    EXPECT_EQ(json["Closure"]["Angle"], 15.0);
    // The half straight lies on the first straight, and the half curve leaves it halfway along: a
    // right-hand turnout there, and one open end where the curve stops.
    ASSERT_EQ(json["Closure"]["OpenEnds"].size(), 1U);
    EXPECT_EQ(Keys(json["Closure"]["OpenEnds"][0]), (std::vector<std::string>{"Point", "Heading"}));
    EXPECT_EQ(json["Turnouts"].size(), 1U);
    EXPECT_EQ(json["Crossings"], nlohmann::ordered_json::array());
    EXPECT_EQ(json["Truncated"], false);
    EXPECT_TRUE(json["Fit"].is_null());
}

TEST(PlanJson, BeforeAnyLayoutAndBeforeThePlacement) {
    const auto none = nlohmann::ordered_json::parse(PlanJson(PlanAfter("")));
    EXPECT_TRUE(none["Gauge"].is_null());
    EXPECT_TRUE(none["Sections"].empty());
    EXPECT_TRUE(none["Start"].is_null());
    EXPECT_TRUE(none["End"].is_null());
    EXPECT_TRUE(none["Closure"].is_null());
    const auto unplaced = nlohmann::ordered_json::parse(PlanJson(PlanAfter("2\n3\n1\n")));
    EXPECT_EQ(unplaced["Gauge"], "O");
    EXPECT_TRUE(unplaced["Start"].is_null());
    EXPECT_EQ(unplaced["Parts"]["full curve"], 0);
}

// A small well-formedness check: every tag closes in order, attributes are quoted, and every
// '&' starts one of the five entities. Returns the problem, or "" when there is none.
std::string XmlProblem(const std::string& xml) {
    std::vector<std::string> open;
    auto name_char = [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == ':' || ch == '.';
    };
    for (std::size_t at = 0; at < xml.size();) {
        if (xml[at] == '&') {
            bool known = false;
            for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
                known = known || xml.compare(at, std::strlen(entity), entity) == 0;
            }
            if (!known) return "bad entity at " + std::to_string(at);
            ++at;
            continue;
        }
        if (xml[at] != '<') {
            if (xml[at] == '>') return "stray > at " + std::to_string(at);
            ++at;
            continue;
        }
        const std::size_t end = xml.find('>', at);
        if (end == std::string::npos) return "unclosed tag";
        const std::string tag = xml.substr(at + 1, end - at - 1);
        at = end + 1;
        if (tag.empty()) return "empty tag";
        if (tag.front() == '?') continue;
        if (tag.front() == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return "mismatched </" + tag.substr(1) + ">";
            open.pop_back();
            continue;
        }
        std::size_t i = 0;
        while (i < tag.size() && name_char(tag[i])) ++i;
        const std::string name = tag.substr(0, i);
        if (name.empty()) return "tag without a name";
        // Attributes: blanks, a name, '=', a quoted value without '<'.
        for (;;) {
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
            if (i == tag.size() || (tag[i] == '/' && i + 1 == tag.size())) break;
            const std::size_t name_start = i;
            while (i < tag.size() && name_char(tag[i])) ++i;
            if (i == name_start || i + 1 >= tag.size() || tag[i] != '=' || tag[i + 1] != '"') {
                return "bad attributes in <" + name + ">";
            }
            const std::size_t close = tag.find('"', i + 2);
            if (close == std::string::npos || tag.find('<', i + 2) < close) return "bad value in <" + name + ">";
            i = close + 1;
        }
        if (tag.back() != '/') open.push_back(name);
    }
    return open.empty() ? "" : "unclosed <" + open.back() + ">";
}

// An attribute of the root element.
std::string Attribute(const std::string& svg, const std::string& name) {
    const std::size_t root = svg.find("<svg ");
    const std::size_t root_end = svg.find('>', root);
    const std::size_t at = svg.find(" " + name + "=\"", root);
    if (root == std::string::npos || at == std::string::npos || at > root_end) return "";
    const std::size_t value = at + name.size() + 3;
    return svg.substr(value, svg.find('"', value) - value);
}

TEST(PlanSvg, IsWellFormedAndSizedInInches) {
    const std::string svg = PlanSvg(PlanAfter(OvalKeys));
    EXPECT_EQ(XmlProblem(svg), "");
    const std::string width = Attribute(svg, "width");
    const std::string height = Attribute(svg, "height");
    ASSERT_TRUE(width.ends_with("in")) << width;
    ASSERT_TRUE(height.ends_with("in")) << height;
    // One user unit is one inch: the view box is the page's size in inches.
    EXPECT_EQ(Attribute(svg, "viewBox"),
              "0 0 " + width.substr(0, width.size() - 2) + " " + height.substr(0, height.size() - 2));
    // The oval (70 x 40 in from (7.5, 7.5)) with 3 in around it, and a margin of 1 in.
    EXPECT_EQ(width, "78in");
    for (const char* text : {"full straight, 10 in long", "half straight, 5 in long",
                             "full curve, 30 degrees, 20 in radius", "half curve, 15 degrees, 20 in radius",
                             "5 ft 10 in wide, 3 ft 4 in deep", "Closure: 1 open end", "right turnout"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
    // The grid: a line on every whole foot of the drawing (4.5 to 80.5 across, 4.5 to 50.5 down).
    const std::string grid = svg.substr(svg.find("<g id=\"grid\""),
                                        svg.find("</g>", svg.find("<g id=\"grid\"")) - svg.find("<g id=\"grid\""));
    std::size_t lines = 0;
    for (std::size_t at = grid.find("<line"); at != std::string::npos; at = grid.find("<line", at + 1)) ++lines;
    EXPECT_EQ(lines, 6U + 4U);
}

TEST(PlanSvg, EscapesEveryText) {
    Plan plan = PlanAfter(OvalKeys);
    plan.gauge = "<O&\"'>\x01";
    const std::string svg = PlanSvg(plan);
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_NE(svg.find("gauge &lt;O&amp;&quot;&apos;&gt; "), std::string::npos);
}

TEST(PlanSvg, FarOffTrackGetsNoGridButStillADrawing) {
    const std::string svg = PlanSvg(PlanAfter("1\n1\n0\n0\n0\ncw\n1\n1\n6\n1E6\n0\n0\ncw\n1\n1\n"));
    EXPECT_EQ(XmlProblem(svg), "");
    const std::size_t grid = svg.find("<g id=\"grid\"");
    EXPECT_EQ(svg.substr(svg.find('>', grid) + 1, 5), "\n</g>");
}

// The page's panel: the download's drawing, element for element, without the legend, scaling to
// its box; the table widens what it shows as it widens the download's sheet.
TEST(PlanPanelSvg, IsTheDownloadsDrawingAlone) {
    for (const char* table : {"", "48x96"}) {
        SCOPED_TRACE(table);
        Plan plan = PlanAfter(OvalKeys);
        std::string problem;
        if (*table != '\0') {
            plan.table = ParseTable(table, problem);
            plan.fit =
                FitOn(*plan.table, plan.extent.width + plan.track_width_in, plan.extent.height + plan.track_width_in);
        }
        const std::string panel = PlanPanelSvg(plan);
        const std::string svg = PlanSvg(plan);
        EXPECT_EQ(XmlProblem(panel), "");
        EXPECT_EQ(Attribute(panel, "width"), "100%");
        const PlanExtent box = PlanDrawingBox(plan);
        // The oval (70 x 40 in from (7.5, 7.5)) with 3 in around it; the table (48 x 96 in, turned
        // to lie along the oval) centred on it, with 1 in around, is wider.
        EXPECT_EQ(Attribute(panel, "viewBox"), *table == '\0' ? "4.5 4.5 76 46" : "-6.5 2.5 98 50");
        EXPECT_EQ(box.width, *table == '\0' ? 76 : 98);
        const auto drawing = [](const std::string& text, std::size_t from, const std::string& until) {
            const std::size_t start = text.find("<rect id=\"table\"") != std::string::npos
                                          ? text.find("<rect id=\"table\"")
                                          : text.find("<g id=\"grid\"");
            return text.substr(start, text.find(until, from) - start);
        };
        const std::string in_panel = drawing(panel, 0, "</svg>");
        const std::string in_svg = drawing(svg, 0, "</g>\n<g id=\"legend\"");
        EXPECT_GT(in_panel.size(), 1000U);
        EXPECT_EQ(in_panel, in_svg);
        EXPECT_EQ(panel.find("Total"), std::string::npos) << "no parts list in the panel";
    }
}

// Streamed, the texts come in pieces of some 64 KiB that make up the whole texts exactly.
TEST(PlanText, StreamedPiecesMakeTheWholeText) {
    const Plan plan = PlanAfter("1\n1\n0\n0\n0\ncw\n1\n3000\n3\n3000\n");
    for (const bool svg : {false, true}) {
        std::vector<std::string> pieces;
        PlanText text{{}, [&](std::string_view piece) { pieces.emplace_back(piece); }, {}};
        svg ? WritePlanSvg(plan, text) : WritePlanJson(plan, text);
        std::string joined;
        for (const std::string& piece : pieces) {
            EXPECT_FALSE(piece.empty());
            EXPECT_LT(piece.size(), 2 * PlanText::PieceBytes);
            joined += piece;
        }
        EXPECT_GT(pieces.size(), 2U) << svg;
        EXPECT_TRUE(text.text.empty()) << svg;
        EXPECT_EQ(joined, svg ? PlanSvg(plan) : PlanJson(plan)) << svg;
    }
}

// A plan of tens of thousands of sections has them written in chunks side by side: the same bytes
// as one thread writes, for track that turns, leaves by turnouts and crosses, so that ticks start
// their sections anew and paths of ticks begin and end inside chunks.
TEST(PlanText, ALargePlanWrittenSideBySideIsWhatOneThreadWrites) {
    std::string eights = "1\n6\n2\n2\n90\ncw\n";
    for (int i = 0; i < 1000; ++i) {
        eights += "1\n2\n3\n9\n1\n4\n5\n3\n9\n1\n2\n";
        eights += i % 3 == 0 ? "7\n1\n3\n3\n3\n1\n2\n8\n90\ncw\n1\n6\n" : "1\n5\n";
    }
    const Plan plan = PlanAfter(eights);
    ASSERT_GT(plan.sections.size(), 33000U);
    for (const bool svg : {false, true}) {
        auto written = [&](std::size_t workers) {
            std::string all;
            PlanText text{{}, [&](std::string_view piece) { all += piece; }, {}};
            text.most_workers = workers;
            svg ? WritePlanSvg(plan, text) : WritePlanJson(plan, text);
            return all;
        };
        const std::string alone = written(1);
        // Compared whole, not printed: a difference in megabytes of text is no message.
        for (const std::size_t workers : {2U, 3U, 4U}) EXPECT_TRUE(written(workers) == alone) << svg << " " << workers;
    }
}

// A plan taken before its joints are found is written the same once they are found where the
// writers wait for them: nothing before that reads the joints or the closure. The layouts have
// turnouts, a crossing, open ends and a table to fit.
TEST(PlanText, TextsReadTheJointsOnlyAfterWaitingForThem) {
    const char* const layouts[] = {
        // An HO oval with a passing siding, the same without its last curves, a figure eight.
        "1\n6\n0.5\n0.5\n90\ncw\n1\n6\n3\n6\n7\n1\n6\n3\n6\n8\n270\ncw\n3\n1\n5\n3\n1\n1\n2\n3\n1\n5\n3\n1\n",
        "1\n6\n0.5\n0.5\n90\ncw\n1\n6\n3\n6\n7\n1\n6\n3\n3\n",
        "1\n6\n2\n2\n90\ncw\n1\n2\n3\n9\n1\n4\n5\n3\n9\n1\n2\n",
    };
    for (const char* keys : layouts) {
        Plan plan = PlanAfter(keys);
        plan.table = PlanTable{48, 96, TableUnit::Inches, 48, 96};
        plan.fit = FitOn(*plan.table, plan.extent.width, plan.extent.height);
        const std::string json = PlanJson(plan);
        const std::string svg = PlanSvg(plan);
        Plan later = plan;
        later.joints = {};
        later.closed = false;
        for (const bool as_svg : {false, true}) {
            Plan waiting = later;
            int waits = 0;
            PlanText text{{}, {}, [&] {
                              ++waits;
                              FindPlanJoints(waiting);
                          }};
            as_svg ? WritePlanSvg(waiting, text) : WritePlanJson(waiting, text);
            EXPECT_EQ(waits, 1) << keys;
            EXPECT_EQ(text.text, as_svg ? svg : json) << keys;
        }
    }
}

// The writers' rounding without the library's call rounds as std::llround does, halves away from
// zero, up to 2^52.
TEST(PlanText, RoundHalfAwayIsLlround) {
    for (const double x : {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                           123456.4999, 123456.5, -123456.5, 1e13 + 0.5, -1e13 - 0.5, 2251799813685247.5,
                           -2251799813685247.5, 4503599627370495.0, -4503599627370495.0}) {
        EXPECT_EQ(RoundHalfAway(x), std::llround(x)) << x;
        EXPECT_EQ(RoundedWhole(x), std::round(x)) << x;
    }
    EXPECT_EQ(RoundedWhole(1e300), 1e300);
}

TEST(FeetAndInches, ToATenthOfAnInch) {
    struct Case {
        double inches;
        const char* text;
    };
    for (const Case& c : {Case{0, "0 in"}, Case{9.5, "9.5 in"}, Case{12, "1 ft 0 in"}, Case{11.96, "1 ft 0 in"},
                          Case{40, "3 ft 4 in"}, Case{70.25, "5 ft 10.3 in"}, Case{-13, "-1 ft 1 in"}}) {
        EXPECT_EQ(FeetAndInches(c.inches), c.text) << c.inches;
    }
}

class PlanSvgRendering : public test::TempFolderTest {};

TEST_F(PlanSvgRendering, LibrsvgRendersItAtTrueScale) {
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "rsvg-convert (Debian package librsvg2-bin) is not installed";
    }
    std::ofstream(PathOf("plan.svg")) << PlanSvg(PlanAfter(OvalKeys));
    // At 10 dots per inch the picture has ten pixels per inch of the page.
    const std::string command = "rsvg-convert --dpi-x 10 --dpi-y 10 -o '" + PathOf("plan.png") + "' '" +
                                PathOf("plan.svg") + "' 2>'" + PathOf("err") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << Contents(PathOf("err"));
    const std::string png = Contents(PathOf("plan.png"));
    ASSERT_GE(png.size(), 24U);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    auto big_endian = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(big_endian(16), 780U);
    const std::string svg = Contents(PathOf("plan.svg"));
    const std::string height = Attribute(svg, "height");
    EXPECT_NEAR(big_endian(20), std::stod(height) * 10, 1);
}

}  // namespace
}  // namespace traxplot
