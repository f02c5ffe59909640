#pragma once
// Text slots, joint ticks and the status panel. A slot s is a position on a grid 40 cells wide:
// row floor(s / 40) + 1, column (ScreenMode - 1) x 40 + (s mod 40) + 1, so the panel always
// takes the right-most ten columns.
#include "plot/geometry.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"

namespace traxplot {

inline constexpr float PromptSlot = 30;
inline constexpr float AnswerSlot = 34;
inline constexpr float GaugeNameSlot = 310;

class Panel {
public:
    Panel(PlotState& plot, const CommandContext& command, DisplaySurface& surface, Geometry& geometry)
        : m_plot(plot), m_command(command), m_surface(surface), m_geometry(geometry) {}

    void LocateSlot(float slot);
    // The radial mark across the track end: DrawColor when laying, colour 0 when removing.
    void DrawJointTick();
    void ShowStatusPanel();

private:
    PlotState& m_plot;
    const CommandContext& m_command;
    DisplaySurface& m_surface;
    Geometry& m_geometry;
};

// A colour value held as a float, as the drawing routines take it.
int ColourValue(float colour);

}  // namespace traxplot
