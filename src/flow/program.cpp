// The program object: owns every part of the state and wires the procedures to it.
#include "flow/program.hpp"

#include "data/data_reader.hpp"
#include "flow/command_loop.hpp"
#include "flow/command_source.hpp"
#include "flow/startup.hpp"
#include "plot/geometry.hpp"
#include "plot/panel.hpp"
#include "plot/track_commands.hpp"
#include "screen/line_input.hpp"

namespace traxplot {

struct Program::Parts {
    explicit Parts(Keyboard& keyboard) : input(surface, keyboard) {}

    DisplaySurface surface;
    DataReader reader;
    PlotState plot;
    CommandContext command;
    LineInput input;
    Geometry geometry{plot};
    Panel panel{plot, command, surface, geometry};
    LayoutEvents layout{plot, command};
    CommandSource source{command, plot, surface, input, reader, panel, layout};
    TrackCommands commands{plot, command, surface, geometry, panel, source, layout};
    CommandLoop loop{plot, command, surface, geometry, panel, commands, source};
    StartUp startup{plot, command, surface, input, reader, loop, layout};
};

Program::Program(Keyboard& keyboard) : m_parts(std::make_unique<Parts>(keyboard)) {}
Program::~Program() = default;

bool Program::Run() {
    // The one place a program end is caught, whoever ends it: the program itself, a front-end
    // that has no more keys, or a host whose window or terminal went away, even while the message
    // of a data reader's stop is being shown.
    try {
        try {
            m_parts->startup.StartProgram();
        } catch (const DataError& error) {
            // A run-time stop of the data reader: the message on the screen, then the end.
            m_parts->surface.SetEditCursor(EditCursor::Hidden);
            m_parts->surface.LineEnd();
            m_parts->surface.PrintLine(error.what());
        }
    } catch (const ProgramEnd& end) {
        m_parts->surface.SetEditCursor(EditCursor::Hidden);
        return end.ended;
    }
    return true;
}

DisplaySurface& Program::Surface() { return m_parts->surface; }
const DisplaySurface& Program::Surface() const { return m_parts->surface; }
const PlotState& Program::Plot() const { return m_parts->plot; }
const CommandContext& Program::Command() const { return m_parts->command; }
void Program::SetLayoutObserver(LayoutObserver* observer) { m_parts->layout.SetObserver(observer); }
void Program::SetCommandObserver(CommandObserver* observer) { m_parts->loop.SetObserver(observer); }

}  // namespace traxplot
