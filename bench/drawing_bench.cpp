// The cost of drawing one section: a curve section is one DrawArc (radius 80 is a mode-2 curve of
// a typical gauge; the goal is under 2 microseconds), a straight section or joint tick one DrawLine.
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>

#include "screen/display_surface.hpp"
#include "screen/drawing.hpp"

namespace traxplot {
namespace {

constexpr float TwoPi = static_cast<float>(2 * std::numbers::pi);
constexpr float SectionAngle = static_cast<float>(std::numbers::pi / 6);

std::unique_ptr<DisplaySurface> SurfaceInMode(int mode) {
    auto surface = std::make_unique<DisplaySurface>();
    surface->SetDisplayMode(mode);
    return surface;
}

// One curve section of 30 degrees, drawn alternately in the laying colour and erased.
void BM_DrawArcSection(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const auto surface = SurfaceInMode(mode);
    const float aspect = 1.0f / static_cast<float>(mode);
    int colour = 3;
    for (auto _ : state) {
        DrawArc(*surface, 160.0f * static_cast<float>(mode), 100.0f, 80.0f, colour, 0.4f, 0.4f + SectionAngle, aspect);
        colour = 3 - colour;
    }
    benchmark::DoNotOptimize(surface->Pixel(0, 0));
}
BENCHMARK(BM_DrawArcSection)->Arg(1)->Arg(2);

// The worst case at radius 80: a whole circle, every generated point set.
void BM_DrawArcFullCircle(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const auto surface = SurfaceInMode(mode);
    const float aspect = 1.0f / static_cast<float>(mode);
    for (auto _ : state) DrawArc(*surface, 160.0f * static_cast<float>(mode), 100.0f, 80.0f, 3, 0.0f, TwoPi, aspect);
    benchmark::DoNotOptimize(surface->Pixel(0, 0));
}
BENCHMARK(BM_DrawArcFullCircle)->Arg(1)->Arg(2);

// A circle whose centre lies off the screen, so most points are clipped one by one.
void BM_DrawArcMostlyOffScreen(benchmark::State& state) {
    const auto surface = SurfaceInMode(1);
    for (auto _ : state) DrawArc(*surface, -60.0f, 100.0f, 80.0f, 3, 0.0f, TwoPi, 1.0f);
    benchmark::DoNotOptimize(surface->Pixel(0, 0));
}
BENCHMARK(BM_DrawArcMostlyOffScreen);

// A straight section of about 100 pixels at a slant.
void BM_DrawLineSection(benchmark::State& state) {
    const auto surface = SurfaceInMode(2);
    for (auto _ : state) DrawLine(*surface, 200.25f, 150.5f, 296.75f, 98.125f, 3);
    benchmark::DoNotOptimize(surface->Pixel(0, 0));
}
BENCHMARK(BM_DrawLineSection);

// A joint tick: a few pixels.
void BM_DrawLineTick(benchmark::State& state) {
    const auto surface = SurfaceInMode(1);
    for (auto _ : state) DrawLine(*surface, 120.4f, 80.6f, 123.9f, 84.2f, 3);
    benchmark::DoNotOptimize(surface->Pixel(0, 0));
}
BENCHMARK(BM_DrawLineTick);

// A line with both ends far off the screen, cut at the edges.
void BM_DrawLineClipped(benchmark::State& state) {
    const auto surface = SurfaceInMode(1);
    for (auto _ : state) DrawLine(*surface, -900.0f, -400.0f, 1300.0f, 700.0f, 3);
    benchmark::DoNotOptimize(surface->Pixel(0, 0));
}
BENCHMARK(BM_DrawLineClipped);

// A line with one end beyond the 16-bit coordinate range.
void BM_DrawLineBeyondRange(benchmark::State& state) {
    const auto surface = SurfaceInMode(1);
    for (auto _ : state) DrawLine(*surface, 100.0f, 100.0f, 1e7f, 3e6f, 3);
    benchmark::DoNotOptimize(surface->Pixel(0, 0));
}
BENCHMARK(BM_DrawLineBeyondRange);

}  // namespace
}  // namespace traxplot
