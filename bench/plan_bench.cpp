// The plan's outputs for 100,000 sections (50,000 straights, then 50,000 curves round one circle),
// as a scripted run makes them: the run alone (0), with the JSON and the SVG (1), and with the PDF
// too (2), every output written to /dev/null. bench/plan_outputs.sh gives the peak memory of the
// same runs of the built program. The joint search alone on the plans of three such layouts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "app/key_script.hpp"
#include "app/machine_driver.hpp"
#include "app/scripted_keyboard.hpp"
#include "flow/machine.hpp"
#include "frontends/scripted/scripted_run.hpp"
#include "plan/plan.hpp"

namespace traxplot {
namespace {

void BM_PlanOutputs(benchmark::State& state) {
    char keys_path[] = "/tmp/traxplot-bench-XXXXXX";
    const int fd = ::mkstemp(keys_path);
    if (fd < 0) {
        state.SkipWithError("cannot make a key script file");
        return;
    }
    const std::string typed = "1\n1\n0\n0\n0\ncw\n1\n50000\n3\n50000\n";
    const bool written = ::write(fd, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
    ::close(fd);
    ScriptedRunRequest request;
    request.keys_path = keys_path;
    if (state.range(0) >= 1) {
        request.plan_json_path = "/dev/null";
        request.plan_svg_path = "/dev/null";
    }
    if (state.range(0) >= 2) request.plan_pdf_path = "/dev/null";
    if (!written) state.SkipWithError("cannot write the key script");
    for (auto _ : state) {
        if (!written) break;
        benchmark::DoNotOptimize(RunScripted(request));
    }
    ::unlink(keys_path);
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_PlanOutputs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The sections a run of `typed` records.
std::vector<PlanSection> RecordedSections(const std::string& typed) {
    auto parsed = ParsePackedKeyScript(typed);
    if (!std::holds_alternative<PackedScript>(parsed)) return {};
    ScriptedKeyboard keyboard(std::get<PackedScript>(std::move(parsed)));
    Machine program;
    PlanRecorder recorder;
    RunMachine(program, keyboard, &recorder);
    return recorder.TakePlan().sections;
}

// 100,000 straights in a line (0), 100,000 curves round one circle (1), or half of each (2).
void BM_FindJoints(benchmark::State& state) {
    const char* const runs[] = {"1\n100000\n", "3\n100000\n", "1\n50000\n3\n50000\n"};
    const std::vector<PlanSection> sections =
        RecordedSections(std::string("1\n1\n0\n0\n0\ncw\n") + runs[state.range(0)]);
    if (sections.size() != 100'000) state.SkipWithError("the run did not record 100,000 sections");
    for (auto _ : state) benchmark::DoNotOptimize(FindJoints(sections));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sections.size()));
}
BENCHMARK(BM_FindJoints)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace traxplot
