// F2's plan files: the SVG, the JSON and the PDF saved together under one free stem, a second save
// in the same second under the next one, and the notice naming them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/plan_files.hpp"
#include "support/program_run.hpp"
#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

class PlanFiles : public test::TempFolderTest {};

TEST_F(PlanFiles, AllThreeUnderOneFreeStemAndTheNextStemForASecondSave) {
    test::ProgramRun run("1\n6\n0\n0\n0\ncw\n3\n3\n");
    PlanRecorder recorder;
    run.layout = &recorder;
    run.Go();
    const Plan plan = recorder.CurrentPlan();
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 25;
    when.tm_hour = 9;
    const PlanFilesSaved first = SavePlanFiles(plan, m_folder, when);
    ASSERT_TRUE(first.saved) << first.problem;
    const PlanFilesSaved second = SavePlanFiles(plan, m_folder, when);
    ASSERT_TRUE(second.saved) << second.problem;
    if (first.pdf_path.empty()) {
        // Without cairo the drawing and the JSON are saved all the same, and the notice says why.
        EXPECT_NE(PlanSavedNotice(first).find("(no PDF: "), std::string::npos);
        EXPECT_EQ(Names(),
                  (std::vector<std::string>{"traxplot-20261225-090000-2.json", "traxplot-20261225-090000-2.svg",
                                            "traxplot-20261225-090000.json", "traxplot-20261225-090000.svg"}));
        return;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"traxplot-20261225-090000-2.json", "traxplot-20261225-090000-2.pdf",
                                                 "traxplot-20261225-090000-2.svg", "traxplot-20261225-090000.json",
                                                 "traxplot-20261225-090000.pdf", "traxplot-20261225-090000.svg"}));
    EXPECT_EQ(PlanSavedNotice(first), "plan saved as " + PathOf("traxplot-20261225-090000.svg") + ", .json and .pdf");
    EXPECT_EQ(Contents(first.pdf_path).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace traxplot
