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
    // The loop reads the gauge's name and the blank field, and keeps the command context.
    struct Parts {
        const GaugeScale& gauge;
        const PromptField& prompt;
        CommandContext& command;
    };
    struct Uses {
        DisplaySurface& surface;
        Geometry& geometry;
        Panel& panel;
        TrackCommands& commands;
        ItemSource& items;
        KeyPort& port;
    };
    CommandLoop(const Parts& parts, const Uses& uses)
        : m_gauge(parts.gauge), m_prompt(parts.prompt), m_command(parts.command), m_surface(uses.surface),
          m_geometry(uses.geometry), m_panel(uses.panel), m_commands(uses.commands), m_items(uses.items),
          m_port(uses.port) {}

    // Never finishes: it is left only by a restart or the program's end.
    Task<> Run(LoopEntry entry);
    Task<> DispatchCommand();
    Task<> QuitCommand();

private:
    // The pass up to the "TK" prompt, and from there.
    Task<> Pass();
    Task<> AfterPrompt();

    const GaugeScale& m_gauge;
    const PromptField& m_prompt;
    CommandContext& m_command;
    DisplaySurface& m_surface;
    Geometry& m_geometry;
    Panel& m_panel;
    TrackCommands& m_commands;
    ItemSource& m_items;
    KeyPort& m_port;
};

}  // namespace traxplot
