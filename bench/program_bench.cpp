// Whole runs of the program in process, every key typed ahead: runs of straights and curves from
// 1 to 10^6 sections (the cost of a section should not grow with the run), the whole demo and the
// setup screen alone. The runs of the built program are timed by bench/whole_runs.sh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "app/machine_driver.hpp"
#include "flow/machine.hpp"
#include "frontends/scripted/scripted_run.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {
namespace {

// Keys typed ahead ('\n' is Enter); the run ends when a key is waited for and none is left.
class TypedAhead final : public RunHost {
public:
    explicit TypedAhead(std::string_view typed) {
        for (const char ch : typed) {
            m_queue.push_back(ch == '\n' ? Keystroke::Named(Key::Enter)
                                         : Keystroke::Char(static_cast<unsigned char>(ch)));
        }
    }
    std::optional<Keystroke> WaitKey() override {
        if (m_queue.empty()) return std::nullopt;
        const Keystroke key = m_queue.front();
        m_queue.pop_front();
        return key;
    }
    std::optional<Keystroke> PollKey() override {
        if (m_queue.empty()) return std::nullopt;
        return WaitKey();
    }

private:
    std::deque<Keystroke> m_queue;
};

void RunProgram(std::string_view typed) {
    TypedAhead keyboard(typed);
    Machine program;
    benchmark::DoNotOptimize(RunMachine(program, keyboard));
}

// Mode 1, gauge 1, placed at the origin heading 0 clockwise, then one run of the command.
void LayRun(benchmark::State& state, const char* command) {
    const auto sections = state.range(0);
    const std::string typed = std::string("1\n1\n0\n0\n0\ncw\n") + command + "\n" + std::to_string(sections) + "\n";
    for (auto _ : state) RunProgram(typed);
    state.SetItemsProcessed(state.iterations() * sections);
    state.SetComplexityN(sections);
}

void BM_LayStraights(benchmark::State& state) { LayRun(state, "1"); }
BENCHMARK(BM_LayStraights)->RangeMultiplier(10)->Range(1, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LayCurves(benchmark::State& state) { LayRun(state, "3"); }
BENCHMARK(BM_LayCurves)->RangeMultiplier(10)->Range(1, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

// The scripted run of the performance goal: 100,000 straights, then 100,000 curves.
void BM_StraightsThenCurves(benchmark::State& state) {
    for (auto _ : state) RunProgram("1\n1\n0\n0\n0\ncw\n1\n100000\n3\n100000\n");
    state.SetItemsProcessed(state.iterations() * 200'000);
}
BENCHMARK(BM_StraightsThenCurves)->Unit(benchmark::kMillisecond);

// The same goal as a scripted run from a key script file, as the built program plays it: with no
// output (0), or with the plan to scale written to /dev/null (1), which records every section.
void BM_ScriptedStraightsThenCurves(benchmark::State& state) {
    char keys_path[] = "/tmp/traxplot-bench-XXXXXX";
    const int fd = ::mkstemp(keys_path);
    if (fd < 0) {
        state.SkipWithError("cannot make a key script file");
        return;
    }
    const std::string typed = "1\n1\n0\n0\n0\ncw\n1\n100000\n3\n100000\n";
    const bool written = ::write(fd, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
    ::close(fd);
    ScriptedRunRequest request;
    request.keys_path = keys_path;
    if (state.range(0) != 0) request.plan_json_path = "/dev/null";
    if (!written) state.SkipWithError("cannot write the key script");
    for (auto _ : state) {
        if (!written) break;
        benchmark::DoNotOptimize(RunScripted(request));
    }
    ::unlink(keys_path);
    state.SetItemsProcessed(state.iterations() * 200'000);
}
BENCHMARK(BM_ScriptedStraightsThenCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// All ten plans; no key ends the demo, so it returns to the setup screen by its own "-2".
void BM_WholeDemo(benchmark::State& state) {
    for (auto _ : state) RunProgram("9\n");
}
BENCHMARK(BM_WholeDemo)->Unit(benchmark::kMillisecond);

// Start-up, the title and both menus drawn, then the empty answer that ends the program.
void BM_SetupScreen(benchmark::State& state) {
    for (auto _ : state) RunProgram("\n");
}
BENCHMARK(BM_SetupScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace traxplot
