#pragma once
// The whole program as a machine its host steps: the host feeds it a key when it asks for one and
// runs it for a budget of work, and each step answers with what the machine needs next. The core
// never calls a host, blocks, sleeps or throws to it. The screen and the state are read through
// const views. At each "TK" prompt of the keyboard the machine can be saved whole and restored.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "plot/layout_observer.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/key_port.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

// What one step came to.
struct Step {
    Need needs = Need::Time;
    EndKind end = EndKind::Own;  // with Need::Ended
    // A "TK" prompt of the keyboard stands on the screen and nothing of the command is read:
    // Save() now keeps a checkpoint to restore.
    bool at_prompt = false;
    // The work the step did, for the host's pacing, and the keys refused (one beep each).
    std::uint64_t work_units = 0;
    std::uint64_t pause_passes = 0;
    std::uint32_t beeps = 0;
};

// A saved machine: only Restore reads it.
class Checkpoint;

class Machine {
public:
    // A step that runs until it needs a key or ends.
    static constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The key answering the last step's Key or Poll need.
    void Feed(const Keystroke& key);
    // Runs until the machine needs a key, looks for one, has done `budget` work units (at the next
    // point it can stop at: a section, a printed item, a pause) or ends. A step after Ended does
    // nothing and answers Ended again; a step after Key with no key fed answers Key again.
    traxplot::Step Step(std::uint64_t budget = Unlimited);
    // The host stops the run before the program ended: the line editor's cursor goes.
    void Stop();

    bool Ended() const { return m_ended; }
    const DisplaySurface& Surface() const;
    const PlotState& Plot() const;
    const CommandContext& Command() const;
    // Keeps what the track commands lay and remove (off by default) until the host takes it,
    // after a step; a step ends early when many are kept.
    void RecordLayout(bool on);
    void TakeLayoutEvents(std::vector<LayoutEvent>& into);

    // The machine as it stands at a "TK" prompt: right after a step answered `at_prompt`, and
    // nothing otherwise.
    std::optional<Checkpoint> Save() const;
    // The machine as it was saved, standing at that prompt.
    void Restore(const Checkpoint& checkpoint);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    bool m_ended = false;
    bool m_restarting = false;
    bool m_at_prompt = false;
};

class Checkpoint {
public:
    Checkpoint(Checkpoint&&) noexcept;
    Checkpoint& operator=(Checkpoint&&) noexcept;
    ~Checkpoint();
    // What it holds in memory, roughly.
    std::size_t Bytes() const;

private:
    friend class Machine;
    struct Data;
    explicit Checkpoint(std::unique_ptr<Data> data);
    std::unique_ptr<Data> m_data;
};

}  // namespace traxplot
