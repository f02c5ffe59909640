#include "flow/command_loop.hpp"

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
    p.SavedSlot = p.PanelSlot;
    p.PanelSlot = GaugeNameSlot;
    m_panel.LocateSlot();
    m_surface.PrintText(p.GaugeName);
    m_surface.LocateCursor(25, 1);
    m_surface.PrintText(Banner);
    p.PanelSlot = p.SavedSlot;
    m_panel.ShowStatusPanel();

    if (m_command.LayMode == -1) {
        // The panel above still shows the inverted direction; the toggle ends the removal.
        m_geometry.ToggleDirection();
        m_command.LayMode = 1;
        if (m_command.CommandNumber < 9) m_panel.DrawJointTick();
    }

    m_panel.LocateSlot();
    m_surface.PrintText(p.BlankField);
    m_panel.LocateSlot();
    m_surface.PrintText("TK");
    m_items.ReadCommandItem();
    m_command.CommandCode = m_command.ItemValue;
    m_command.CommandNumber = std::fabs(m_command.CommandCode);
    m_command.LayMode = SignOf(m_command.CommandCode);
    if (m_command.LayMode == -1) {
        m_geometry.ToggleDirection();
        m_panel.DrawJointTick();
    }
    DispatchCommand();
}

void CommandLoop::DispatchCommand() {
    m_panel.LocateSlot();
    m_surface.PrintText(m_plot.BlankField);
    // The sum is not rounded to single precision first; ties go to the even entry.
    const Wide entry = RoundEven(Wide{m_command.CommandNumber} + 1);
    if (entry == 1) {
        QuitCommand();
    } else if (entry == 2) {
        m_commands.LayFullStraights();
    } else if (entry == 3) {
        m_commands.LayHalfStraight();
    } else if (entry == 4) {
        m_commands.LayFullCurves();
    } else if (entry == 5) {
        m_commands.LayHalfCurve();
    } else if (entry == 6) {
        m_commands.ReverseCurvature();
    } else if (entry == 7) {
        m_commands.SetPosition();
    } else if (entry == 8) {
        m_commands.RememberPosition();
    } else if (entry == 9) {
        m_commands.ReturnToRemembered();
    } else if (entry == 10) {
        m_panel.DrawJointTick();
    }
    if (m_command.CommandNumber > 9) {
        m_panel.LocateSlot();
        m_surface.PrintText("ERROR");
        m_surface.CountingPause(ErrorPausePasses);
    }
}

void CommandLoop::QuitCommand() {
    m_panel.LocateSlot();
    m_surface.PrintText(m_plot.BlankField);
    m_panel.LocateSlot();
    m_surface.PrintText("Quit");
    m_items.ReadCommandItem();
    if (m_command.ItemText == "Y" || m_command.ItemText == "y") Restart();
}

}  // namespace traxplot
