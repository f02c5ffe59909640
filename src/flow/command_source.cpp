#include "flow/command_source.hpp"

#include "data/text_to_number.hpp"
#include "flow/restart.hpp"

namespace traxplot {

CommandItem CommandSource::ReadCommandItem() {
    return m_command.CommandSource == CommandSourceKind::Demo ? ReadFromDemo() : ReadFromKeyboard();
}

CommandItem CommandSource::ReadFromKeyboard() {
    m_panel.LocateSlot(AnswerSlot);
    CommandItem item;
    item.ItemText = m_input.InputText("");
    item.ItemValue = ToSingle(TextToNumber(item.ItemText));
    return item;
}

CommandItem CommandSource::ReadFromDemo() {
    CommandItem item;
    item.ItemText = m_reader.ReadText();
    m_surface.PrintText("? ");
    m_surface.PrintText(item.ItemText);
    if (item.ItemText == "-1") {
        m_surface.ClearScreen();
        m_plot.Counters = PieceCounters{};
        m_layout.LayoutStarted();
        item.ItemText.assign(1, '6');  // acts as command 6
    } else if (item.ItemText == "-2") {
        Restart();
    }
    // Any key ends the demo; only that one key is taken, later ones stay for the setup screen.
    if (!m_input.PollKey().empty()) Restart();
    item.ItemValue = ToSingle(TextToNumber(item.ItemText));
    return item;
}

}  // namespace traxplot
