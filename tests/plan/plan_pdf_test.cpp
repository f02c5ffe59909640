// The plan's PDF, read back with poppler: its page size on both papers, one page per tile with
// track after the overview, the overview alone past the tile limit, and the scale bars of a tile
// rendered at 200 dpi measuring 1 in and 5 cm within 1 %.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plan/plan.hpp"
#include "plan/plan_pdf.hpp"
#include "support/plan_run.hpp"
#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

using test::PlanAfter;

class PlanPdfPages : public test::TempFolderTest {
protected:
    void SetUp() override {
        test::TempFolderTest::SetUp();
        if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "pdfinfo and pdftoppm (Debian package poppler-utils) are not installed";
        }
    }

    // Writes the PDF and returns what pdfinfo says of it.
    std::string Info(const Plan& plan, Paper paper) {
        const PlanPdf pdf = MakePlanPdf(plan, paper);
        EXPECT_TRUE(pdf.bytes) << pdf.problem;
        if (!pdf.bytes) return "";
        std::ofstream(PathOf("plan.pdf"), std::ios::binary) << *pdf.bytes;
        const std::string command = "pdfinfo '" + PathOf("plan.pdf") + "' >'" + PathOf("info") + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << Contents(PathOf("info"));
        return Contents(PathOf("info"));
    }

    static std::string Field(const std::string& info, const std::string& name) {
        std::istringstream lines(info);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(name + ":", 0) == 0) {
                const std::size_t value = line.find_first_not_of(' ', name.size() + 1);
                return value == std::string::npos ? "" : line.substr(value);
            }
        }
        return "";
    }
};

// The HO oval of six straights a side.
constexpr const char* HoOval = "1\n6\n0.5\n0.5\n90\ncw\n1\n6\n3\n6\n1\n6\n3\n6\n";

TEST_F(PlanPdfPages, AnOverviewThenATileForEveryPageWithTrack) {
    const Plan oval = PlanAfter(HoOval);
    const PlanTiling tiling = TilePlan(oval, Paper::Letter);
    ASSERT_FALSE(tiling.too_many);
    // The drawing is the extent and 3 in all round: 96 x 42 in, on tiles of 7.7 x 9.3 in that step
    // 7.2 x 8.8 in: 14 columns by 5 rows, of which the middle of the oval holds no track.
    EXPECT_NEAR(tiling.drawing.width, 96, 1e-3);
    EXPECT_NEAR(tiling.drawing.height, 42, 1e-3);
    EXPECT_GT(tiling.tiles.size(), 20U);
    EXPECT_LT(tiling.tiles.size(), 14U * 5U);
    EXPECT_EQ(tiling.tiles.front().label, "A1");
    const std::string info = Info(oval, Paper::Letter);
    EXPECT_EQ(Field(info, "Page size"), "612 x 792 pts (letter)");
    EXPECT_EQ(Field(info, "Pages"), std::to_string(tiling.tiles.size() + 1));

    // One half straight down the page: it and its ticks lie on one tile.
    const Plan piece = PlanAfter("1\n6\n1\n1\n0\ncw\n2\n");
    const std::string a4 = Info(piece, Paper::A4);
    EXPECT_EQ(Field(a4, "Page size"), "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(Field(a4, "Pages"), "2");
}

TEST_F(PlanPdfPages, TrackFarApartGetsTheOverviewAlone) {
    // Two straights 90,000 in apart: the drawing between them would take millions of pages.
    const Plan far = PlanAfter("1\n6\n0\n0\n0\ncw\n1\n1\n6\n1E4\n1E4\n0\ncw\n1\n1\n");
    const PlanTiling tiling = TilePlan(far, Paper::Letter);
    EXPECT_TRUE(tiling.too_many);
    EXPECT_TRUE(tiling.tiles.empty());
    EXPECT_EQ(Field(Info(far, Paper::Letter), "Pages"), "1");
    // No track at all: the overview alone too.
    EXPECT_EQ(Field(Info(PlanAfter(""), Paper::Letter), "Pages"), "1");
}

// The longest runs of dark pixels in each row of a binary PGM, as lengths.
std::vector<int> DarkRuns(const std::string& pgm) {
    std::istringstream in(pgm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    std::vector<int> runs;
    if (magic != "P5" || maximum != 255) return runs;
    const std::string pixels = pgm.substr(static_cast<std::size_t>(in.tellg()));
    for (int y = 0; y < height; ++y) {
        int run = 0;
        int best = 0;
        for (int x = 0; x < width; ++x) {
            const auto value = static_cast<unsigned char>(
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
            run = value < 128 ? run + 1 : 0;
            best = std::max(best, run);
        }
        runs.push_back(best);
    }
    return runs;
}

TEST_F(PlanPdfPages, TheScaleBarsOfATileMeasureOneInchAndFiveCentimetres) {
    const Plan piece = PlanAfter("1\n6\n1\n1\n0\ncw\n2\n");
    Info(piece, Paper::Letter);
    // Page 2, the tile, at 200 dots per inch; the bars lie in the bottom inch and a half.
    const std::string command = "pdftoppm -r 200 -gray -f 2 -l 2 '" + PathOf("plan.pdf") + "' >'" + PathOf("tile.pgm") +
                                "' 2>'" + PathOf("err") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << Contents(PathOf("err"));
    const std::vector<int> runs = DarkRuns(Contents(PathOf("tile.pgm")));
    ASSERT_EQ(runs.size(), 2200U);
    int inch = 0;
    int five_cm = 0;
    for (std::size_t y = 1900; y < runs.size(); ++y) {
        if (runs[y] > 150 && runs[y] < 250) inch = std::max(inch, runs[y]);
        if (runs[y] > 350 && runs[y] < 450) five_cm = std::max(five_cm, runs[y]);
    }
    EXPECT_NEAR(inch, 200, 2);
    EXPECT_NEAR(five_cm, 200 * 5 / 2.54, 200 * 5 / 2.54 * 0.01);
}

TEST_F(PlanPdfPages, TheBrowsersPrintGetsTheSamePages) {
    const Plan oval = PlanAfter(HoOval);
    const PlanTiling tiling = TilePlan(oval, Paper::Letter);
    const std::string html = PlanPrintHtml(oval, Paper::Letter);
    std::size_t pages = 0;
    for (std::size_t at = html.find("<section class=\"page\""); at != std::string::npos;
         at = html.find("<section class=\"page\"", at + 1)) {
        ++pages;
    }
    EXPECT_EQ(pages, tiling.tiles.size() + 1);
    EXPECT_NE(html.find("@page { size: 8.5in 11in; margin: 0; }"), std::string::npos);
    // Each tile shows its area of the one drawing at true size.
    // Each tile shows its area of the one drawing at true size: A1 from the drawing's corner, 3 in
    // out from the oval's (6.75, 6.75).
    EXPECT_NE(html.find("data-page=\"A1\">\n<svg class=\"area\" width=\"7.7in\" height=\"9.3in\" "
                        "viewBox=\"3.75 3.75 7.7 9.3\"><use xlink:href=\"#plan-drawing\"/></svg>"),
              std::string::npos);
    EXPECT_NE(html.find("<g id=\"plan-drawing\">"), std::string::npos);
}

TEST(PlanPaper, LetterOrA4) {
    EXPECT_EQ(ParsePaper("letter"), Paper::Letter);
    EXPECT_EQ(ParsePaper("A4"), Paper::A4);
    EXPECT_FALSE(ParsePaper("legal"));
    EXPECT_FALSE(ParsePaper(""));
}

}  // namespace
}  // namespace traxplot
