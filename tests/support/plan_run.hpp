#pragma once
// The plan a whole run of typed keys records, for the plan's output tests.
#include <string_view>

#include "plan/plan.hpp"
#include "support/program_run.hpp"

namespace traxplot::test {

inline Plan PlanAfter(std::string_view keys) {
    ProgramRun run(keys);
    PlanRecorder recorder;
    run.layout = &recorder;
    run.Go();
    return recorder.CurrentPlan();
}

}  // namespace traxplot::test
