#include "flow/command_loop.hpp"

#include <cmath>
#include <cstddef>
#include <string>

#include "data/numbers.hpp"

namespace traxplot {

namespace {
constexpr const char* Banner = "TRAXPLOT - Ostrovane - May, 1986";

float SignOf(float value) {
    if (value > 0) return 1;
    if (value < 0) return -1;
    return 0;
}
}  // namespace

Task<> CommandLoop::Run(LoopEntry entry) {
    if (entry == LoopEntry::AtPrompt) co_await AfterPrompt();
    for (;;) co_await Pass();
}

Task<> CommandLoop::Pass() {
    m_panel.LocateSlot(GaugeNameSlot);
    m_surface.PrintText(m_gauge.GaugeName);
    m_surface.LocateCursor(25, 1);
    m_surface.PrintText(Banner);
    m_panel.ShowStatusPanel();

    if (m_command.LayMode == -1) {
        // The panel above still shows the inverted direction; the toggle ends the removal.
        m_geometry.ToggleDirection();
        m_command.LayMode = 1;
        if (m_command.CommandNumber < 9) m_panel.DrawJointTick();
    }

    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(m_prompt.BlankField);
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText("TK");
    if (m_command.CommandSource == CommandSourceKind::Keyboard) co_await m_port.Prompt();
    co_await AfterPrompt();
}

Task<> CommandLoop::AfterPrompt() {
    m_command.CommandCode = (co_await m_items.ReadCommandItem()).ItemValue;
    m_command.CommandNumber = std::fabs(m_command.CommandCode);
    m_command.LayMode = SignOf(m_command.CommandCode);
    if (m_command.LayMode == -1) {
        m_geometry.ToggleDirection();
        m_panel.DrawJointTick();
    }
    co_await DispatchCommand();
}

Task<> CommandLoop::DispatchCommand() {
    // The ten entries, selected by the command number plus one.
    constexpr Wide EntryCount = 10;

    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(m_prompt.BlankField);
    // The sum is not rounded to single precision first; ties go to the even entry. A NaN or a
    // number beyond the table selects nothing.
    const Wide entry = RoundEven(Wide{m_command.CommandNumber} + 1);
    if (entry >= 1 && entry <= EntryCount) {
        switch (static_cast<int>(entry)) {
            case 1: co_await QuitCommand(); break;
            case 2: co_await m_commands.LayFullStraights(); break;
            case 3: m_commands.LayHalfStraight(); break;
            case 4: co_await m_commands.LayFullCurves(); break;
            case 5: m_commands.LayHalfCurve(); break;
            case 6: m_commands.ReverseCurvature(); break;
            case 7: co_await m_commands.SetPosition(); break;
            case 8: m_commands.RememberPosition(); break;
            case 9: co_await m_commands.ReturnToRemembered(); break;
            default: m_panel.DrawJointTick(); break;
        }
    }
    if (m_command.CommandNumber > 9) {
        m_panel.LocateSlot(PromptSlot);
        m_surface.PrintText("ERROR");
        m_surface.CountingPause(ErrorPausePasses);
    }
    // The host takes its time for the drawing and the pause.
    co_await m_port.Paced();
}

Task<> CommandLoop::QuitCommand() {
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(m_prompt.BlankField);
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText("Quit");
    const CommandItem answer = co_await m_items.ReadCommandItem();
    if (answer.ItemText == "Y" || answer.ItemText == "y") co_await m_port.Restart();
}

}  // namespace traxplot
