#pragma once
// The plan saved from an interactive host (F2): its SVG drawing and its JSON side by side in a
// folder, named like the screenshots, written together through the one output writer and never
// over a file that is there.
#include <ctime>
#include <filesystem>
#include <string>

#include "plan/plan.hpp"

namespace traxplot {

// "traxplot-YYYYMMDD-HHMMSS" for the given local time; `counter` above 1 adds "-N" for a second
// save within the same second.
std::string PlanFileStem(const std::tm& local_time, int counter);

struct PlanFilesSaved {
    bool saved = false;
    std::string svg_path;  // where they went, as absolute paths
    std::string json_path;
    std::string problem;  // why not, naming the file and the reason
};

// Saves both files under the first stem of that second whose two names are both free.
PlanFilesSaved SavePlanFiles(const Plan& plan, const std::filesystem::path& folder, const std::tm& local_time);

// What a host's title or status line says of a save: "plan saved as NAME.svg and .json", or why not.
std::string PlanSavedNotice(const PlanFilesSaved& saved);

}  // namespace traxplot
