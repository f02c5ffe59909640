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
#include "screen/line_input.hpp"

namespace traxplot {

class CommandSource : public ItemSource {
public:
    CommandSource(CommandContext& command, PlotState& plot, DisplaySurface& surface, LineInput& input,
                  DataReader& reader, Panel& panel, const LayoutEvents& layout)
        : m_command(command), m_plot(plot), m_surface(surface), m_input(input), m_reader(reader), m_panel(panel),
          m_layout(layout) {}

    CommandItem ReadCommandItem() override;

private:
    CommandItem ReadFromKeyboard();
    CommandItem ReadFromDemo();

    CommandContext& m_command;
    PlotState& m_plot;
    DisplaySurface& m_surface;
    LineInput& m_input;
    DataReader& m_reader;
    Panel& m_panel;
    const LayoutEvents& m_layout;
};

}  // namespace traxplot
