#pragma once
// The plan to scale as a picture of a given size, for F3 in the window and the terminal: a
// one-foot grid, the table, the centre lines, and marks at the open ends, turnouts and crossings,
// all fitted into the picture. The canvas is never drawn on; this is a picture of its own.
#include "plan/plan.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot {

// The colours of the plan's picture: a host that shows it in fewer colours (braille) tells the
// marks apart by them.
inline constexpr RgbColour PlanGridColour = 0x303030;
inline constexpr RgbColour PlanTableColour = 0xa07030;
inline constexpr RgbColour PlanTrackColour = White;
inline constexpr RgbColour PlanOpenEndColour = LightMagenta;
inline constexpr RgbColour PlanTurnoutColour = 0x40ff40;
inline constexpr RgbColour PlanCrossingColour = LightCyan;

// How the plan's inches map to the picture's pixels: x_px = (x_in - left_in) * px_per_in.
struct PlanView {
    double left_in = 0;
    double top_in = 0;
    double px_per_in = 0;
};

// The view that fits the layout's footprint (and the table, centred on it) into `width_px` x
// `height_px` with a margin, centred; for a plan without track, ten feet across from the top left.
PlanView FitPlanView(const Plan& plan, int width_px, int height_px);

// The plan drawn into a black picture of `width_px` x `height_px` (nothing for a size not above 0).
// Any plan, however far or huge its figures, draws in bounded time: grid lines closer than two
// pixels are left out, and a curve is drawn in at most a few hundred pieces.
RgbImage PlanPicture(const Plan& plan, int width_px, int height_px);

}  // namespace traxplot
