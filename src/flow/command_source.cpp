#include "flow/command_source.hpp"

#include "data/text_to_number.hpp"

namespace traxplot {

Task<CommandItem> CommandSource::ReadCommandItem() {
    return m_command.CommandSource == CommandSourceKind::Demo ? ReadFromDemo() : ReadFromKeyboard();
}

Task<CommandItem> CommandSource::ReadFromKeyboard() {
    m_panel.LocateSlot(AnswerSlot);
    CommandItem item;
    item.ItemText = co_await m_input.InputText("");
    item.ItemValue = ToSingle(TextToNumber(item.ItemText));
    co_return item;
}

Task<CommandItem> CommandSource::ReadFromDemo() {
    CommandItem item;
    item.ItemText = m_reader.ReadText();
    m_surface.PrintText("? ");
    m_surface.PrintText(item.ItemText);
    co_await m_port.Paced();
    if (item.ItemText == "-1") {
        m_surface.ClearScreen();
        m_counters = PieceCounters{};
        m_layout.LayoutStarted();
        item.ItemText.assign(1, '6');  // acts as command 6
    } else if (item.ItemText == "-2") {
        co_await m_port.Restart();
    }
    // Any key ends the demo; only that one key is taken, later ones stay for the setup screen.
    if (!(co_await m_input.PollKey()).empty()) co_await m_port.Restart();
    item.ItemValue = ToSingle(TextToNumber(item.ItemText));
    co_return item;
}

}  // namespace traxplot
