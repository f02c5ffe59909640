#include "flow/command_source.hpp"

#include "data/text_to_number.hpp"
#include "flow/restart.hpp"

namespace traxplot {

void CommandSource::ReadCommandItem() {
    if (m_command.CommandSource == CommandSourceKind::Demo) {
        ReadFromDemo();
    } else {
        ReadFromKeyboard();
    }
}

void CommandSource::ReadFromKeyboard() {
    m_plot.SavedSlot = m_plot.PanelSlot;
    m_plot.PanelSlot = AnswerSlot;
    m_panel.LocateSlot();
    m_plot.PanelSlot = m_plot.SavedSlot;
    m_command.ItemText = m_input.InputText("");
    m_command.ItemValue = ToSingle(TextToNumber(m_command.ItemText));
}

void CommandSource::ReadFromDemo() {
    m_command.ItemText = m_reader.ReadText();
    m_surface.PrintText("? ");
    m_surface.PrintText(m_command.ItemText);
    if (m_command.ItemText == "-1") {
        m_surface.ClearScreen();
        m_plot.Counters = PieceCounters{};
        m_layout.LayoutStarted();
        m_command.ItemText.assign(1, '6');  // acts as command 6
    } else if (m_command.ItemText == "-2") {
        Restart();
    }
    // Any key ends the demo; only that one key is taken, later ones stay for the setup screen.
    if (!m_input.PollKey().empty()) Restart();
    m_command.ItemValue = ToSingle(TextToNumber(m_command.ItemText));
}

}  // namespace traxplot
