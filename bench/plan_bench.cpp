// The plan's outputs for 100,000 sections (50,000 straights, then 50,000 curves round one circle),
// as a scripted run makes them: the run alone (0), with the JSON and the SVG (1), and with the PDF
// too (2), every output written to /dev/null. bench/plan_outputs.sh gives the peak memory of the
// same runs of the built program.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frontends/scripted/scripted_run.hpp"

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

}  // namespace
}  // namespace traxplot
