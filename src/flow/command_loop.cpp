#include "flow/command_loop.hpp"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>

#include "data/numbers.hpp"
#include "flow/restart.hpp"

namespace traxplot {

namespace {
constexpr const char* Banner = "TRAXPLOT - Ostrovane - May, 1986";

float SignOf(float value) {
    if (value > 0) return 1;
    if (value < 0) return -1;
    return 0;
}
}  // namespace

void CommandLoop::Run() {
    for (;;) Pass();
}

void CommandLoop::Pass() {
    PlotState& p = m_plot;
    m_panel.LocateSlot(GaugeNameSlot);
    m_surface.PrintText(p.GaugeName);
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
    m_surface.PrintText(p.BlankField);
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText("TK");
    if (m_observer != nullptr) m_observer->CommandPromptShown(m_command.CommandSource);
    m_command.CommandCode = m_items.ReadCommandItem().ItemValue;
    m_command.CommandNumber = std::fabs(m_command.CommandCode);
    m_command.LayMode = SignOf(m_command.CommandCode);
    if (m_command.LayMode == -1) {
        m_geometry.ToggleDirection();
        m_panel.DrawJointTick();
    }
    DispatchCommand();
}

void CommandLoop::DispatchCommand() {
    // The ten entries, selected by the command number plus one.
    using Handler = void (*)(CommandLoop&);
    static constexpr Handler Handlers[] = {
        [](CommandLoop& loop) { loop.QuitCommand(); },
        [](CommandLoop& loop) { loop.m_commands.LayFullStraights(); },
        [](CommandLoop& loop) { loop.m_commands.LayHalfStraight(); },
        [](CommandLoop& loop) { loop.m_commands.LayFullCurves(); },
        [](CommandLoop& loop) { loop.m_commands.LayHalfCurve(); },
        [](CommandLoop& loop) { loop.m_commands.ReverseCurvature(); },
        [](CommandLoop& loop) { loop.m_commands.SetPosition(); },
        [](CommandLoop& loop) { loop.m_commands.RememberPosition(); },
        [](CommandLoop& loop) { loop.m_commands.ReturnToRemembered(); },
        [](CommandLoop& loop) { loop.m_panel.DrawJointTick(); },
    };
    constexpr Wide EntryCount = std::size(Handlers);

    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(m_plot.BlankField);
    // The sum is not rounded to single precision first; ties go to the even entry. A NaN or a
    // number beyond the table selects nothing.
    const Wide entry = RoundEven(Wide{m_command.CommandNumber} + 1);
    if (entry >= 1 && entry <= EntryCount) Handlers[static_cast<std::size_t>(entry) - 1](*this);
    if (m_command.CommandNumber > 9) {
        m_panel.LocateSlot(PromptSlot);
        m_surface.PrintText("ERROR");
        m_surface.CountingPause(ErrorPausePasses);
    }
}

void CommandLoop::QuitCommand() {
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(m_plot.BlankField);
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText("Quit");
    const CommandItem answer = m_items.ReadCommandItem();
    if (answer.ItemText == "Y" || answer.ItemText == "y") Restart();
}

}  // namespace traxplot
