// The plan's files, saved together: every name free, all written or none. The PDF is left out,
// and the notice says why, only when cairo cannot make it.
#include "app/plan_files.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/output_files.hpp"
#include "plan/plan_output.hpp"
#include "plan/plan_pdf.hpp"

namespace traxplot {
namespace {

// Far more saves of one second than anyone makes; only a folder that answers every name with
// "taken" comes this far.
constexpr int MaxSavesPerSecond = 1'000'000;

bool NameTaken(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string PlanFileStem(const std::tm& local_time, int counter) {
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    char name[64] = {};
    if (counter > 1) {
        std::snprintf(name, sizeof name, "traxplot-%s-%d", stamp, counter);
    } else {
        std::snprintf(name, sizeof name, "traxplot-%s", stamp);
    }
    return name;
}

OutputProducer PlanSvgOutput(const Plan& plan, std::function<void()> before_joints) {
    return [&plan, before_joints = std::move(before_joints)](const OutputPut& put) {
        PlanText text{{}, put, before_joints};
        WritePlanSvg(plan, text);
    };
}

OutputProducer PlanJsonOutput(const Plan& plan, std::function<void()> before_joints) {
    return [&plan, before_joints = std::move(before_joints)](const OutputPut& put) {
        PlanText text{{}, put, before_joints};
        WritePlanJson(plan, text);
    };
}

PlanJointsBeside::PlanJointsBeside(Plan& plan) : m_done(m_found.get_future().share()) {
    // The writers go on as soon as the joints are in place, while the search lets its memory go.
    const auto search = [this, &plan] {
        bool told = false;
        try {
            FindPlanJoints(plan, [&] {
                told = true;
                m_found.set_value();
            });
        } catch (...) {
            if (!told) m_found.set_exception(std::current_exception());
        }
    };
    try {
        // It may still run while the outputs are written: it holds the writer's signals.
        m_thread = StartThreadHoldingSignals(search);
    } catch (const std::system_error&) {
        // No thread to be had (or none at all, as in the web page's build): found here.
        search();
    }
}

PlanJointsBeside::~PlanJointsBeside() {
    if (m_thread.joinable()) m_thread.join();
}

void PlanJointsBeside::Await() const { m_done.get(); }

std::function<void()> PlanJointsBeside::Waiter() const {
    return [done = m_done] { done.get(); };
}

PlanFilesSaved SavePlanFiles(const Plan& plan, const std::filesystem::path& folder, const std::tm& local_time) {
    PlanFilesSaved result;
    const OutputProducer svg = PlanSvgOutput(plan);
    const OutputProducer json = PlanJsonOutput(plan);
    PlanPdf pdf = MakePlanPdf(plan, Paper::Letter);
    if (!pdf.bytes) result.pdf_problem = pdf.problem;
    std::error_code ignored;
    std::filesystem::path where = std::filesystem::absolute(folder, ignored).lexically_normal();
    if (where.empty()) where = folder;
    OutputWriteOptions options;
    options.existing = ExistingFiles::Keep;
    for (int counter = 1; counter <= MaxSavesPerSecond; ++counter) {
        const std::string stem = PlanFileStem(local_time, counter);
        const std::filesystem::path svg_path = where / (stem + ".svg");
        const std::filesystem::path json_path = where / (stem + ".json");
        const std::filesystem::path pdf_path = where / (stem + ".pdf");
        auto taken = [&] { return NameTaken(svg_path) || NameTaken(json_path) || NameTaken(pdf_path); };
        if (taken()) continue;
        std::vector<OutputFile> files{OutputFile{svg_path.string(), svg}, OutputFile{json_path.string(), json}};
        if (pdf.bytes) files.push_back(OutputFile{pdf_path.string(), *pdf.bytes});
        const std::optional<std::string> problem = WriteOutputFiles(files, options);
        if (!problem) {
            result.saved = true;
            result.svg_path = svg_path.string();
            result.json_path = json_path.string();
            if (pdf.bytes) result.pdf_path = pdf_path.string();
            return result;
        }
        // Taken between the look and the write: the next stem.
        if (taken()) continue;
        result.problem = *problem;
        return result;
    }
    result.problem = "no free plan file name in " + where.string();
    return result;
}

std::string PlanSavedNotice(const PlanFilesSaved& saved) {
    if (!saved.saved) return "plan not saved: " + saved.problem;
    if (saved.pdf_path.empty())
        return "plan saved as " + saved.svg_path + ", .json (no PDF: " + saved.pdf_problem + ")";
    return "plan saved as " + saved.svg_path + ", .json and .pdf";
}

}  // namespace traxplot
