// The cost of one section split into its steps, each timed alone on a plotting record set up as
// the program sets it (mode 1, gauge 1): the slot lookup, the status panel repaint, the straight's
// geometry, its line, the joint tick, the curve's arc angles and arc, and the number display form.
// Their sum against the whole section of program_bench.cpp shows where a section's time goes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "data/numbers.hpp"
#include "plot/geometry.hpp"
#include "plot/panel.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/drawing.hpp"
#include "screen/number_text.hpp"

namespace traxplot {
namespace {

// The record after mode 1, gauge 1 (straight 10, curve 30 degrees, radius 20, doubled), placed
// mid-screen heading 0 clockwise.
struct Section {
    PlotState plot;
    CommandContext command;
    DisplaySurface surface;
    Geometry geometry{plot, plot, plot, plot};
    Panel panel{{plot, plot, plot, plot, plot.Counters, plot, command}, surface, geometry};

    Section() {
        surface.SetDisplayMode(1);
        plot.ScreenMode = 1;
        plot.DrawColor = 3;
        plot.StraightLength = 20;
        plot.SectionAngle = 30;
        plot.CurveRadius = 40;
        plot.Pi = std::numbers::pi_v<float>;
        plot.DegToRad = Store(Wide{plot.Pi} / 180);
        plot.TwoPi = Store(2 * Wide{plot.Pi});
        plot.BlankField = std::string(9, ' ');
        plot.CenterPoint = {120, 100};
        plot.Direction = "CW";
        plot.SectionColor = 3;
        command.LayMode = 1;
    }
};

void BM_StepLocateSlot(benchmark::State& state) {
    Section s;
    float slot = 70;
    for (auto _ : state) {
        s.panel.LocateSlot(slot);
        slot = slot == 270 ? 70 : slot + 40;
    }
}
BENCHMARK(BM_StepLocateSlot);

void BM_StepStatusPanel(benchmark::State& state) {
    Section s;
    for (auto _ : state) {
        s.plot.Counters.FS = Store(Wide{s.plot.Counters.FS} + 1);
        s.panel.ShowStatusPanel();
    }
}
BENCHMARK(BM_StepStatusPanel);

void BM_StepStraightGeometry(benchmark::State& state) {
    Section s;
    for (auto _ : state) {
        s.plot.CenterPoint = {120, 100};
        s.plot.RadialDistance = s.plot.CurveRadius;
        s.geometry.SignFromDirection();
        s.plot.TravelDistance = 0;
        s.geometry.AdvanceCenter();
        s.plot.StartPoint = s.plot.TrackPoint;
        s.plot.TravelDistance = s.plot.StraightLength;
        s.geometry.AdvanceCenter();
        benchmark::DoNotOptimize(s.plot.TrackPoint);
    }
}
BENCHMARK(BM_StepStraightGeometry);

void BM_StepStraightLine(benchmark::State& state) {
    Section s;
    for (auto _ : state) DrawLine(s.surface, 160, 60, 160, 80, 3);
}
BENCHMARK(BM_StepStraightLine);

void BM_StepJointTick(benchmark::State& state) {
    Section s;
    for (auto _ : state) s.panel.DrawJointTick();
}
BENCHMARK(BM_StepJointTick);

void BM_StepCurveArc(benchmark::State& state) {
    Section s;
    const float start = Store(330.0L * s.plot.DegToRad);
    const float end = Store(360.0L * s.plot.DegToRad);
    for (auto _ : state) DrawArc(s.surface, 120, 100, 40, 3, start, end, 1.0f);
}
BENCHMARK(BM_StepCurveArc);

void BM_StepNumberText(benchmark::State& state) {
    float value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberText(value));
        value = value >= 100000 ? 1 : value + 1;
    }
}
BENCHMARK(BM_StepNumberText);

// A 100-pixel line and a full circle: the cost per pixel must not grow while sections get cheaper.
void BM_Line100Pixels(benchmark::State& state) {
    Section s;
    for (auto _ : state) DrawLine(s.surface, 10, 50, 109, 83, 3);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Line100Pixels);

void BM_FloorWide(benchmark::State& state) {
    Wide value = -1000.5L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Floor(value));
        value += 0.37L;
    }
}
BENCHMARK(BM_FloorWide);

}  // namespace
}  // namespace traxplot
