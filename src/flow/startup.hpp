#pragma once
// Start-up, the setup screen with its two menus, and the restart that leads back to it. Every
// pass through the setup reads a fresh gauge row, scales it once, and hands over to the command
// loop through a forced set-position command. A restart ends every procedure under way (the
// machine drops them) and starts the program again here.

#include "data/data_reader.hpp"
#include "flow/command_loop.hpp"
#include "plot/layout_observer.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/key_port.hpp"
#include "screen/line_input.hpp"
#include "screen/task.hpp"

namespace traxplot {

inline constexpr const char* VersionText = "Version 8.770 - 9/18/92";

class StartUp {
public:
    StartUp(PlotState& plot, CommandContext& command, DisplaySurface& surface, LineInput& input, DataReader& reader,
            CommandLoop& loop, KeyPort& port, const LayoutEvents& layout)
        : m_plot(plot), m_command(command), m_surface(surface), m_input(input), m_reader(reader), m_loop(loop),
          m_port(port), m_layout(layout) {}

    // Never finishes: the program ends from within the setup, and a restart begins it anew with
    // `restarting`, which first sets the text screen back.
    Task<> StartProgram(bool restarting);
    Task<> RunSetup();
    void PreparePlotScale();
    void InitPlotConstants();

private:
    Task<> StartUpSequence();

    PlotState& m_plot;
    CommandContext& m_command;
    DisplaySurface& m_surface;
    LineInput& m_input;
    DataReader& m_reader;
    CommandLoop& m_loop;
    KeyPort& m_port;
    const LayoutEvents& m_layout;
};

}  // namespace traxplot
