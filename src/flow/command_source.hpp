#pragma once
// Every value asked for after the setup comes through ReadCommandItem: from the keyboard at the
// answer slot, or from the demo script with its echo, its control items "-1" (new plan) and
// "-2" (end of demo), and the key press that ends the demo.
#include "data/data_reader.hpp"
#include "plot/item_source.hpp"
#include "plot/layout_observer.hpp"
#include "plot/panel.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/key_port.hpp"
#include "screen/line_input.hpp"

namespace traxplot {

class CommandSource : public ItemSource {
public:
    CommandSource(const CommandContext& command, PieceCounters& counters, DisplaySurface& surface, LineInput& input,
                  DataReader& reader, Panel& panel, KeyPort& port, LayoutEvents& layout)
        : m_command(command), m_counters(counters), m_surface(surface), m_input(input), m_reader(reader),
          m_panel(panel), m_port(port), m_layout(layout) {}

    Task<CommandItem> ReadCommandItem() override;

private:
    Task<CommandItem> ReadFromKeyboard();
    Task<CommandItem> ReadFromDemo();

    const CommandContext& m_command;
    PieceCounters& m_counters;
    DisplaySurface& m_surface;
    LineInput& m_input;
    DataReader& m_reader;
    Panel& m_panel;
    KeyPort& m_port;
    LayoutEvents& m_layout;
};

}  // namespace traxplot
