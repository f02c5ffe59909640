// How the cost of drawing and text grows with the work: a curve section by its radius (the points
// of an arc grow with it, those off the screen included), and text rows scrolled (each scroll
// moves the character grid and, in a graphics mode, 8 rows of the canvas).
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>

#include "screen/display_surface.hpp"
#include "screen/drawing.hpp"

namespace traxplot {
namespace {

constexpr float SectionAngle = static_cast<float>(std::numbers::pi / 6);

// A 30-degree section in mode 2 around the middle of the screen, drawn and erased in turn.
void BM_DrawArcByRadius(benchmark::State& state) {
    auto surface = std::make_unique<DisplaySurface>();
    surface->SetDisplayMode(2);
    const auto radius = static_cast<float>(state.range(0));
    int colour = 3;
    for (auto _ : state) {
        DrawArc(*surface, 320.0f, 100.0f, radius, colour, 0.4f, 0.4f + SectionAngle, 0.5f);
        colour = 3 - colour;
    }
    state.SetComplexityN(state.range(0));
}
// Up to the largest radius drawn at all (32767).
BENCHMARK(BM_DrawArcByRadius)->Arg(5)->Arg(20)->Arg(80)->Arg(320)->Arg(1280)->Arg(5120)->Arg(20480)->Complexity();

// Lines printed at the bottom of the scrolling rows, so that every one scrolls the screen.
void BM_ScrollTextRows(benchmark::State& state, int mode) {
    const auto rows = state.range(0);
    auto surface = std::make_unique<DisplaySurface>();
    surface->SetDisplayMode(mode);
    for (auto _ : state) {
        surface->LocateCursor(DisplaySurface::ScrollRows, 1);
        for (std::int64_t i = 0; i < rows; ++i) surface->PrintLine("Redo from start");
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetComplexityN(rows);
}
BENCHMARK_CAPTURE(BM_ScrollTextRows, text_mode, 0)->RangeMultiplier(8)->Range(1, 4096)->Complexity();
BENCHMARK_CAPTURE(BM_ScrollTextRows, mode_2, 2)->RangeMultiplier(8)->Range(1, 4096)->Complexity();

}  // namespace
}  // namespace traxplot
