// Conversion costs on the command path: every typed or scripted item goes through TextToNumber,
// every panel value through NumberText. Both should stay well under a microsecond a call.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "data/data_reader.hpp"
#include "data/text_to_number.hpp"
#include "screen/number_text.hpp"

namespace traxplot {
namespace {

// Times text-to-number conversion, number-to-text conversion and a whole pass over the demo
// script. The mixed benchmarks step through a table one entry per iteration, so their time is an
// average over its eight entries, while the others repeat one fixed input.
constexpr std::array<std::string_view, 8> TypicalItems{"3", "  12 ", "-1", ".5", "337.5", "&H1F", "cw", "2.5E-1"};

void BM_TextToNumberTypicalItems(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextToNumber(TypicalItems[i]));
        i = (i + 1) % TypicalItems.size();
    }
}
BENCHMARK(BM_TextToNumberTypicalItems);

void BM_TextToNumberLongDigits(benchmark::State& state) {
    // 25 significant digits, more than a 64-bit integer can hold, with embedded spaces and an
    // exponent.
    constexpr std::string_view text = "-1 234 567 890.123 456 789 012 345E-7";
    for (auto _ : state) benchmark::DoNotOptimize(ConvertNumber(text));
}
BENCHMARK(BM_TextToNumberLongDigits);

// 359.99997f is the float just below 360, and the last value is the largest finite float.
constexpr std::array<float, 8> PanelValues{90.0f,      337.5f,      12.0f,       -30.0f,
                                           359.99997f, 0.00000015f, 12345678.0f, 3.4028235e38f};

void BM_NumberTextPanelValues(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberText(PanelValues[i]));
        i = (i + 1) % PanelValues.size();
    }
}
BENCHMARK(BM_NumberTextPanelValues);

void BM_NumberTextSubnormal(benchmark::State& state) {
    // Below the smallest normal float, about 1.18e-38; volatile forces a fresh load each
    // iteration, so the conversion cannot be folded to a constant.
    volatile float value = 1.0e-40f;
    for (auto _ : state) benchmark::DoNotOptimize(NumberText(value));
}
BENCHMARK(BM_NumberTextSubnormal);

void BM_ReadDemoScript(benchmark::State& state) {
    DataReader reader;
    for (auto _ : state) {
        // The previous iteration stopped at "-2", so each pass must rewind first.
        reader.RestartAt(DemoScriptStart);
        for (std::string item; item != "-2";) item = reader.ReadText();
    }
}
BENCHMARK(BM_ReadDemoScript);

}  // namespace
}  // namespace traxplot
