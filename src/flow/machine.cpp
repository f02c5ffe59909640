// The machine: owns every part of the state, wires the procedures to it, and steps the outermost
// procedure. A restart or an end drops the procedures under way; a data reader's stop reaches the
// machine as the outermost procedure's exception and is shown as the run-time stop it is.
#include "flow/machine.hpp"

#include <utility>

#include "data/data_reader.hpp"
#include "flow/command_loop.hpp"
#include "flow/command_source.hpp"
#include "flow/startup.hpp"
#include "plot/geometry.hpp"
#include "plot/panel.hpp"
#include "plot/track_commands.hpp"
#include "screen/coroutine.hpp"
#include "screen/drawing.hpp"
#include "screen/line_input.hpp"
#include "screen/task.hpp"

namespace traxplot {

struct Machine::Parts {
    // The data state: what a checkpoint keeps.
    DisplaySurface surface;
    DataReader reader;
    PlotState plot;
    CommandContext command;
    ArcPositions arcs;

    // The procedures over it.
    KeyPort port{surface};
    LineInput input{surface, port};
    // Each gets the parts of the record it reads and writes.
    Geometry geometry{plot, plot, plot, plot};
    Panel panel{{plot, plot, plot, plot, plot.Counters, plot, command}, surface, geometry};
    LayoutEvents layout{plot, plot, plot, command, geometry, port};
    CommandSource source{command, plot.Counters, surface, input, reader, panel, port, layout};
    TrackCommands commands{{plot, plot, plot, plot, plot.Counters, plot, command, arcs},
                           {surface, geometry, panel, source, port, layout}};
    CommandLoop loop{{plot, plot, command}, {surface, geometry, panel, commands, source, port}};
    StartUp startup{{plot, plot, plot, command, reader}, {surface, input, loop, port, layout}};

    // The outermost procedure under way, and whether it has begun.
    Task<> run;
    bool started = false;
    EndKind end = EndKind::Own;
};

struct Checkpoint::Data {
    DisplaySurface surface;
    DataReader reader;
    PlotState plot;
    CommandContext command;
    ArcPositions arcs;
};

Checkpoint::Checkpoint(std::unique_ptr<Data> data) : m_data(std::move(data)) {}
Checkpoint::Checkpoint(Checkpoint&&) noexcept = default;
Checkpoint& Checkpoint::operator=(Checkpoint&&) noexcept = default;
Checkpoint::~Checkpoint() = default;

std::size_t Checkpoint::Bytes() const {
    if (!m_data) return 0;
    const PlotState& plot = m_data->plot;
    return sizeof(Data) + m_data->surface.PackedBytes() + plot.GaugeName.capacity() + plot.Direction.capacity() +
           plot.BlankField.capacity();
}

Machine::Machine() : m_parts(std::make_unique<Parts>()) {}
Machine::~Machine() = default;

void Machine::Feed(const Keystroke& key) {
    m_parts->port.Feed(key);
    m_at_prompt = false;
}

traxplot::Step Machine::Step(std::uint64_t budget) {
    Parts& parts = *m_parts;
    traxplot::Step step;
    m_at_prompt = false;
    if (m_ended) {
        step.needs = Need::Ended;
        step.end = parts.end;
        return step;
    }
    if (parts.started && parts.port.Needs() == Need::Key && !parts.port.KeyFed()) {
        step.needs = Need::Key;
        return step;
    }
    const std::uint64_t work_before = parts.surface.WorkUnits();
    const std::uint64_t passes_before = parts.surface.PausePasses();
    const std::uint64_t beeps_before = parts.input.Editor().Beeps();
    std::coroutine_handle<> waiting = parts.port.Waiting();
    parts.port.BeginStep(budget >= Unlimited - work_before ? Unlimited : work_before + budget);
    if (!parts.run.Valid()) {
        parts.run = parts.startup.StartProgram(m_restarting);
        parts.started = false;
    }
    if (!parts.started) {
        parts.started = true;
        parts.run.Start();
    } else {
        waiting.resume();
    }

    if (parts.run.Done()) {
        // Only an exception finishes the outermost procedure.
        try {
            parts.run.Result();
        } catch (const DataError& error) {
            parts.surface.SetEditCursor(EditCursor::Hidden);
            parts.surface.LineEnd();
            parts.surface.PrintLine(error.what());
        }
        parts.run.Reset();
        parts.end = EndKind::DataStop;
        m_ended = true;
        step.needs = Need::Ended;
        step.end = parts.end;
    } else {
        step.needs = parts.port.Needs();
        if (step.needs == Need::Restart) {
            parts.run.Reset();
            parts.port.ForgetKey();
            m_restarting = true;
        } else if (step.needs == Need::Ended) {
            parts.run.Reset();
            parts.surface.SetEditCursor(EditCursor::Hidden);
            parts.end = parts.port.EndOf();
            step.end = parts.end;
            m_ended = true;
        }
    }
    step.at_prompt = parts.port.AtPrompt() && !m_ended;
    m_at_prompt = step.at_prompt;
    step.work_units = parts.surface.WorkUnits() - work_before;
    step.pause_passes = parts.surface.PausePasses() - passes_before;
    step.beeps = static_cast<std::uint32_t>(parts.input.Editor().Beeps() - beeps_before);
    return step;
}

void Machine::Stop() { m_parts->surface.SetEditCursor(EditCursor::Hidden); }

const DisplaySurface& Machine::Surface() const { return m_parts->surface; }
const PlotState& Machine::Plot() const { return m_parts->plot; }
const CommandContext& Machine::Command() const { return m_parts->command; }
void Machine::RecordLayout(bool on) { m_parts->layout.Record(on); }
void Machine::TakeLayoutEvents(std::vector<LayoutEvent>& into) { m_parts->layout.Take(into); }

std::optional<Checkpoint> Machine::Save() const {
    if (!m_at_prompt) return std::nullopt;
    const Parts& parts = *m_parts;
    return Checkpoint(std::make_unique<Checkpoint::Data>(
        Checkpoint::Data{parts.surface.Packed(), parts.reader, parts.plot, parts.command, parts.arcs}));
}

void Machine::Restore(const Checkpoint& checkpoint) {
    Parts& parts = *m_parts;
    const Checkpoint::Data& data = *checkpoint.m_data;
    parts.run.Reset();
    parts.surface.RestoreFrom(data.surface);
    parts.panel.ForgetPainted();
    parts.reader = data.reader;
    parts.plot = data.plot;
    parts.command = data.command;
    parts.arcs = data.arcs;
    parts.port.ForgetKey();
    // What the abandoned run told is not the restored one's.
    parts.layout.Forget();
    // Gone on from the prompt; a later restart starts from a setup that has run before.
    parts.run = parts.loop.Run(LoopEntry::AtPrompt);
    parts.started = false;
    m_ended = false;
    m_restarting = true;
    m_at_prompt = false;
}

}  // namespace traxplot
