#pragma once
// The command loop: repaint the gauge name, the banner and the panel, finish the previous
// removal, ask "TK", and run the command that the rounded number selects. A negative number is a
// removal: the direction is inverted and the tick erased before the command, and both undone at
// the next pass.
#include "flow/command_observer.hpp"
#include "plot/geometry.hpp"
#include "plot/item_source.hpp"
#include "plot/panel.hpp"
#include "plot/plot_state.hpp"
#include "plot/track_commands.hpp"
#include "screen/display_surface.hpp"

namespace traxplot {

inline constexpr int ErrorPausePasses = 501;

class CommandLoop {
public:
    CommandLoop(PlotState& plot, CommandContext& command, DisplaySurface& surface, Geometry& geometry, Panel& panel,
                TrackCommands& commands, ItemSource& items)
        : m_plot(plot), m_command(command), m_surface(surface), m_geometry(geometry), m_panel(panel),
          m_commands(commands), m_items(items) {}

    // Never returns: it is left only by a restart or the program's end.
    [[noreturn]] void Run();
    void DispatchCommand();
    void QuitCommand();
    // Told of every "TK" prompt; null for none (the default).
    void SetObserver(CommandObserver* observer) { m_observer = observer; }

private:
    void Pass();

    PlotState& m_plot;
    CommandContext& m_command;
    DisplaySurface& m_surface;
    Geometry& m_geometry;
    Panel& m_panel;
    TrackCommands& m_commands;
    ItemSource& m_items;
    CommandObserver* m_observer = nullptr;
};

}  // namespace traxplot
