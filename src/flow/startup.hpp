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
    // The setup chooses the gauge and its scale, sets the constants and the blank field, and
    // where the commands come from.
    struct Parts {
        GaugeScale& gauge;
        PlotConstants& constants;
        PromptField& prompt;
        CommandContext& command;
        DataReader& reader;
    };
    struct Uses {
        DisplaySurface& surface;
        LineInput& input;
        CommandLoop& loop;
        KeyPort& port;
        LayoutEvents& layout;
    };
    StartUp(const Parts& parts, const Uses& uses)
        : m_gauge(parts.gauge), m_constants(parts.constants), m_prompt(parts.prompt), m_command(parts.command),
          m_surface(uses.surface), m_input(uses.input), m_reader(parts.reader), m_loop(uses.loop), m_port(uses.port),
          m_layout(uses.layout) {}

    // Never finishes: the program ends from within the setup, and a restart begins it anew with
    // `restarting`, which first sets the text screen back.
    Task<> StartProgram(bool restarting);
    Task<> RunSetup();
    void PreparePlotScale();
    void InitPlotConstants();

private:
    Task<> StartUpSequence();

    GaugeScale& m_gauge;
    PlotConstants& m_constants;
    PromptField& m_prompt;
    CommandContext& m_command;
    DisplaySurface& m_surface;
    LineInput& m_input;
    DataReader& m_reader;
    CommandLoop& m_loop;
    KeyPort& m_port;
    LayoutEvents& m_layout;
};

}  // namespace traxplot
