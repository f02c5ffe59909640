#pragma once
// The plan saved from an interactive host (F2): its SVG drawing, its JSON and its PDF side by side
// in a folder, named like the screenshots, written together through the one output writer and never
// over a file that is there.
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "app/output_files.hpp"
#include "plan/plan.hpp"

namespace traxplot {

// The plan's SVG drawing and its JSON as outputs made while they are written, piece by piece, so
// that a plan of 100,000 sections is never held as text. The plan must outlive the writing. With
// `before_joints`, an output calls it before it first reads the plan's joints (PlanText).
OutputProducer PlanSvgOutput(const Plan& plan, std::function<void()> before_joints = {});
OutputProducer PlanJsonOutput(const Plan& plan, std::function<void()> before_joints = {});

// A plan's joints found in a thread of their own while its outputs write what comes before them:
// each output waits for them where it first needs them (Waiter), and what the search threw is
// thrown there. Where no thread is to be had they are found at once. The plan is not read or
// written meanwhile but for its sections and through the outputs.
class PlanJointsBeside {
public:
    explicit PlanJointsBeside(Plan& plan);
    ~PlanJointsBeside();
    PlanJointsBeside(const PlanJointsBeside&) = delete;
    PlanJointsBeside& operator=(const PlanJointsBeside&) = delete;

    // Returns once the joints are there.
    void Await() const;
    // An output's own wait (each output needs one of its own).
    std::function<void()> Waiter() const;

private:
    std::promise<void> m_found;
    std::shared_future<void> m_done;
    std::thread m_thread;
};

// "traxplot-YYYYMMDD-HHMMSS" for the given local time; `counter` above 1 adds "-N" for a second
// save within the same second.
std::string PlanFileStem(const std::tm& local_time, int counter);

struct PlanFilesSaved {
    bool saved = false;
    std::string svg_path;  // where they went, as absolute paths
    std::string json_path;
    std::string pdf_path;     // empty when no PDF could be made
    std::string pdf_problem;  // then why
    std::string problem;      // why not, naming the file and the reason
};

// Saves the files under the first stem of that second whose names are all free.
PlanFilesSaved SavePlanFiles(const Plan& plan, const std::filesystem::path& folder, const std::tm& local_time);

// What a host's title or status line says of a save: "plan saved as NAME.svg, .json and .pdf", or
// why not.
std::string PlanSavedNotice(const PlanFilesSaved& saved);

}  // namespace traxplot
