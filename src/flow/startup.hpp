#pragma once
// Start-up, the setup screen with its two menus, and the restart that leads back to it. Every
// pass through the setup reads a fresh gauge row, scales it once, and hands over to the command
// loop through a forced set-position command.

#include "data/data_reader.hpp"
#include "flow/command_loop.hpp"
#include "plot/layout_observer.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/line_input.hpp"

namespace traxplot {

inline constexpr const char* VersionText = "Version 8.770 - 9/18/92";

class StartUp {
public:
    StartUp(PlotState& plot, CommandContext& command, DisplaySurface& surface, LineInput& input, DataReader& reader,
            CommandLoop& loop, const LayoutEvents& layout)
        : m_plot(plot), m_command(command), m_surface(surface), m_input(input), m_reader(reader), m_loop(loop),
          m_layout(layout) {}

    // Never returns: the program ends from within the setup (ProgramEnd).
    [[noreturn]] void StartProgram();
    void RunSetup();
    void PreparePlotScale();
    void InitPlotConstants();

private:
    void StartUpSequence();

    PlotState& m_plot;
    CommandContext& m_command;
    DisplaySurface& m_surface;
    LineInput& m_input;
    DataReader& m_reader;
    CommandLoop& m_loop;
    const LayoutEvents& m_layout;
};

}  // namespace traxplot
