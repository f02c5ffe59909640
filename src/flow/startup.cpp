/*
 * Sets up the text screen, asks for the screen mode and gauge, fills the plotting record from the
 * chosen gauge row and hands control to the command loop. The steps depend on their order:
 * RunSetup stores the gauge's sizes unscaled, PreparePlotScale then multiplies them in place, and
 * only after that is the first command dispatched. Both questions are awaited, so the procedure
 * stands suspended at them until an answer is in.
 */
#include "flow/startup.hpp"

#include <string>

#include "data/gauge.hpp"
#include "data/numbers.hpp"
#include "data/text_to_number.hpp"
#include "plot/panel.hpp"

namespace traxplot {

namespace {
constexpr const char* TitleLines[] = {
    "T R A X   P L O T t e r",
    "by  Ostrovane,  May, 1986",
    "",
    VersionText,
    "",
    "",
    "Select video screen mode:",
    "",
    "1 = 40 character mode",
    "2 = 80 character mode",
    "9 = Demo track plan mode",
    "",
};
constexpr const char* GaugeMenuLines[] = {
    "",
    "Select Manufacturer / Gauge:",
    "",
    "1 = American Flyer / S",
    "2 = Lionel / O27",
    "3 = Lionel / O",
    "4 = Lionel / O72",
    "5 = Lionel / Super O",
    "6 = Atlas / HO",
    "7 = Atlas / N",
    "",
};
}  // namespace

Task<> StartUp::StartProgram(bool restarting) {
    if (restarting) {
        m_surface.SetDisplayMode(0);
        m_surface.SetTextWidth(80);
        m_surface.ClearScreen();
    }
    co_await StartUpSequence();
}

Task<> StartUp::StartUpSequence() {
    m_surface.SetDisplayMode(0);
    m_surface.SetTextWidth(80);
    m_surface.SetTextColor(7);
    m_surface.ClearScreen();
    m_surface.KeyLabelsOff();
    m_surface.ClearScreen();
    // RunSetup only changes this to Demo and never back, so without the reset a restart out of the
    // demo would have the answers replaced by the demo's gauge and mode.
    m_command.CommandSource = CommandSourceKind::Keyboard;
    co_await RunSetup();
    PreparePlotScale();
    InitPlotConstants();
    m_prompt.BlankField = std::string(9, ' ');
    m_command.CommandNumber = 6;
    m_command.LayMode = 1;
    m_layout.LayoutStarted();
    co_await m_loop.DispatchCommand();
    co_await m_loop.Run(LoopEntry::Pass);
}

Task<> StartUp::RunSetup() {
    m_surface.ClearScreen();
    for (const char* line : TitleLines) m_surface.PrintLine(line);
    const std::string answer = co_await m_input.InputText("Select (1,2 or 9, else Quit) ");
    m_gauge.ScreenMode = ToSingle(TextToNumber(answer));
    // The machine drops the suspended procedures once an end is asked for, so nothing below runs
    // after this await.
    if (answer.empty()) co_await m_port.End(EndKind::Own);
    float gauge_number = 0;
    if (m_gauge.ScreenMode == 9) {
        m_command.CommandSource = CommandSourceKind::Demo;
    } else {
        if (m_gauge.ScreenMode != 1) m_gauge.ScreenMode = 2;
        for (const char* line : GaugeMenuLines) m_surface.PrintLine(line);
        gauge_number = co_await m_input.InputNumber("Select (1-7, else Quit) ");
        if (gauge_number < 1 || gauge_number > 7) co_await m_port.End(EndKind::Own);
    }
    // The 9 must become 1 here, since the display mode and PreparePlotScale's colour both test for
    // 1.
    if (m_command.CommandSource == CommandSourceKind::Demo) {
        gauge_number = 1;
        m_gauge.ScreenMode = 1;
    }
    const GaugeSpec gauge = SelectGauge(m_reader, gauge_number);
    m_gauge.StraightLength = gauge.StraightLength;
    m_gauge.SectionAngle = gauge.SectionAngle;
    m_gauge.CurveRadius = gauge.CurveRadius;
    m_gauge.GaugeName = gauge.GaugeName;
    m_surface.SetDisplayMode(m_gauge.ScreenMode == 1 ? 1 : 2);
    m_surface.ClearScreen();
    // SelectGauge uses the same reader, so the position is set only after the gauge has been read.
    m_reader.RestartAt(DemoScriptStart);
}

// Run once for each RunSetup: it scales in place, so a radius of 18 becomes 36, and a second call
// would make it 72.
void StartUp::PreparePlotScale() {
    m_gauge.DrawColor = m_gauge.ScreenMode == 1 ? 3.0f : 1.0f;
    m_gauge.PlotScale = 2;
    m_gauge.CurveRadius = Store(Wide{m_gauge.CurveRadius} * m_gauge.PlotScale);
    m_gauge.StraightLength = Store(Wide{m_gauge.StraightLength} * m_gauge.PlotScale);
}

void StartUp::InitPlotConstants() {
    m_constants.Pi = 3.1415927f;
    m_constants.DegToRad = Store(Wide{m_constants.Pi} / 180);
    m_constants.TwoPi = Store(2 * Wide{m_constants.Pi});
}

}  // namespace traxplot
