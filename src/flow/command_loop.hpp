#pragma once
// The command loop: repaint the gauge name, the banner and the panel, finish the previous
// removal, ask "TK", and run the command that the rounded number selects. A negative number is a
// removal: the direction is inverted and the tick erased before the command, and both undone at
// the next pass.
#include "plot/geometry.hpp"
#include "plot/item_source.hpp"
#include "plot/panel.hpp"
#include "plot/plot_state.hpp"
#include "plot/track_commands.hpp"
#include "screen/display_surface.hpp"
#include "screen/key_port.hpp"
#include "screen/task.hpp"

namespace traxplot {

inline constexpr int ErrorPausePasses = 501;

// Where the command loop begins: with a whole pass, or at a "TK" prompt already on the screen
// (a checkpoint taken there is being gone on from).
enum class LoopEntry { Pass, AtPrompt };

class CommandLoop {
public:
    CommandLoop(const PlotState& plot, CommandContext& command, DisplaySurface& surface, Geometry& geometry,
                Panel& panel, TrackCommands& commands, ItemSource& items, KeyPort& port)
        : m_plot(plot), m_command(command), m_surface(surface), m_geometry(geometry), m_panel(panel),
          m_commands(commands), m_items(items), m_port(port) {}

    // Never finishes: it is left only by a restart or the program's end.
    Task<> Run(LoopEntry entry);
    Task<> DispatchCommand();
    Task<> QuitCommand();

private:
    // The pass up to the "TK" prompt, and from there.
    Task<> Pass();
    Task<> AfterPrompt();

    const PlotState& m_plot;
    CommandContext& m_command;
    DisplaySurface& m_surface;
    Geometry& m_geometry;
    Panel& m_panel;
    TrackCommands& m_commands;
    ItemSource& m_items;
    KeyPort& m_port;
};

}  // namespace traxplot
