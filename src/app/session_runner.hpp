#pragma once
// How an interactive host runs the planner over a session: the machine replays the session's log
// unpaced, and then the host's keys take over. Undo and redo stop the run and go on from the
// nearest checkpoint of the machine at or before where the log now ends (checkpoints are taken at
// "TK" prompts of the keyboard), replaying only the log behind it; the machine is deterministic,
// so this reaches what a replay of the whole log reaches, byte for byte.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/host_loop.hpp"
#include "app/machine_driver.hpp"
#include "app/scripted_keyboard.hpp"
#include "app/session.hpp"
#include "flow/machine.hpp"
#include "plan/plan.hpp"

namespace traxplot {

// What a host keeps beside the machine that goes back with it to a checkpoint (its plan).
class KeptBeside {
public:
    struct Saved {
        virtual ~Saved() = default;
        virtual std::size_t Bytes() const = 0;
    };
    virtual ~KeptBeside() = default;
    virtual std::unique_ptr<Saved> Save() const = 0;
    virtual void Restore(const Saved& saved) = 0;
};

// The keys of a run over a session: the log from `from` on first, then the host's keys, whose
// polls it counts for the session's holds. `going_live` is called once, at the change; `at_prompt`
// at every "TK" prompt of the keyboard. While it replays it looks at the host's events every few
// milliseconds: a Ctrl+C, a Ctrl+Break or a closed host stops the run there (the rest of the replay
// is dropped), and other keys typed meanwhile wait in the host's queue and follow the replay.
class SessionKeyboard final : public RunHost {
public:
    SessionKeyboard(Session& session, HostLoop& live, std::size_t from, std::function<void()> going_live,
                    std::function<void(Machine&)> at_prompt);

    std::optional<Keystroke> WaitKey() override;
    std::optional<Keystroke> TakeKey() override;
    bool WaitForKey() override { return m_keyboard.WaitForKey(); }
    std::optional<Keystroke> PollKey() override;
    bool Stopping() const override { return m_interrupted || m_keyboard.Stopping(); }
    bool Hurried() const override { return m_keyboard.Hurried(); }
    // The replay's beeps were heard when the keys were first typed.
    void Beep() override {
        if (m_live) m_keyboard.Beep();
    }
    // The replay runs unpaced, in steps long enough to cost nothing.
    std::uint64_t Budget() override { return m_live ? m_keyboard.Budget() : ReplayStepUnits; }
    static constexpr std::uint64_t ReplayStepUnits = std::uint64_t{1} << 20;
    // How often a replay looks at the host's events.
    static constexpr std::chrono::milliseconds ReplayLookInterval{4};
    std::optional<Clock::time_point> WorkedUntil(std::uint64_t work_units, std::uint64_t pause_passes) override;
    void WaitUntil(Clock::time_point due) override { m_keyboard.WaitUntil(due); }
    void AtPrompt(Machine& machine) override { m_at_prompt(machine); }
    bool Live() const { return m_live; }

private:
    void GoLive();
    // The host's events during the replay: true when they end the run.
    bool Interrupted();

    Session& m_session;
    HostLoop& m_keyboard;
    std::size_t m_from = 0;
    std::function<void()> m_going_live;
    std::function<void(Machine&)> m_at_prompt;
    ScriptedKeyboard m_replay;
    Clock::time_point m_last_look{};
    bool m_live = false;
    bool m_interrupted = false;
};

// What an undo or redo asked of the host came to.
enum class SessionStep {
    Refused,    // nothing to take back or bring back, or the demo is playing: the host beeps
    Replaying,  // the run stops at once and goes on from the log as it now stands
};

class SessionRunner final {
public:
    // Checkpoints together never hold more than this.
    static constexpr std::size_t CheckpointBytes = std::size_t{48} << 20;
    // The checkpoints of the latest prompts are all kept; older ones more and more sparsely.
    static constexpr std::size_t RecentCheckpoints = 16;

    // `prepare` is called for every fresh machine before it runs (the host's observers).
    SessionRunner(HostLoop& loop, Session& session, std::function<void(Machine&)> prepare);
    ~SessionRunner();
    SessionRunner(const SessionRunner&) = delete;
    SessionRunner& operator=(const SessionRunner&) = delete;

    // What goes back with the machine to a checkpoint; null for nothing (the default).
    void SetKeptBeside(KeptBeside* beside) { m_beside = beside; }
    // Told what the track commands lay and remove; null for none (the default).
    void SetLayoutObserver(LayoutObserver* layout) { m_layout = layout; }

    Machine& Planner() { return *m_machine; }
    const Machine& Planner() const { return *m_machine; }
    // True while the machine still replays the log (nothing of it is shown then).
    bool Replaying() const { return !m_keyboard->Live(); }

    // Runs until the program ends by itself (true) or the host stops it (false), waiting through
    // the host between pumps.
    bool Run();
    // Steps the run (and the runs after an undo or redo) until it needs a key that is not there,
    // the pace holds it back, `until` has passed or the program is over: Ended when it ended by
    // itself, Stopped when the host stopped it. Nothing waits here: a host with a loop of its own
    // (the page) pumps once a tick.
    PumpResult Pump(HostLoop::Clock::time_point until);

    // Ctrl+Z and Ctrl+Y, from the host's event handling. When there is something to do, the run
    // stops at its next answer and Run goes on from the log as it then stands.
    SessionStep Undo();
    SessionStep Redo();

    // For tests and the benchmark: the checkpoints held and their bytes.
    std::size_t CheckpointCount() const { return m_checkpoints.size(); }
    std::size_t CheckpointBytesHeld() const { return m_bytes; }
    // How often an undo or redo went on from a checkpoint rather than from the start.
    std::size_t Restores() const { return m_restores; }
    // False: every undo and redo replays the whole log (the check that the checkpoints change
    // nothing compares against this).
    void UseCheckpoints(bool use) { m_use_checkpoints = use; }

private:
    struct Kept {
        std::size_t position = 0;  // log position at the prompt
        std::size_t prompt = 0;    // which undo point it is
        Checkpoint machine;
        std::unique_ptr<KeptBeside::Saved> beside;
        std::size_t bytes = 0;
    };
    void MakeMachine();
    // Goes on from the nearest checkpoint, or from the start, to where the log ends.
    void Rebuild();
    void GoLive();
    void PromptShown(Machine& machine);
    void DropDiverged();
    void Thin();

    HostLoop& m_loop;
    Session& m_session;
    std::function<void(Machine&)> m_prepare;
    KeptBeside* m_beside = nullptr;
    LayoutObserver* m_layout = nullptr;
    std::unique_ptr<SessionKeyboard> m_keyboard;
    std::unique_ptr<Machine> m_machine;
    std::unique_ptr<MachineRun> m_run;
    bool m_stop_run = false;
    bool m_waited = false;
    std::vector<Kept> m_checkpoints;  // by position, ascending
    std::size_t m_bytes = 0;
    std::size_t m_stride = 1;
    std::size_t m_replay_end = 0;
    std::size_t m_restores = 0;
    bool m_use_checkpoints = true;
    bool m_rebuild = false;
};

// The recorder as it goes back with the machine to a checkpoint of a session.
class KeptPlan final : public KeptBeside {
public:
    explicit KeptPlan(PlanRecorder& plan) : m_plan(plan) {}
    std::unique_ptr<Saved> Save() const override;
    void Restore(const Saved& saved) override;

private:
    PlanRecorder& m_plan;
};

}  // namespace traxplot
