// The session's replay keys, the host's run loop over a session, and the checkpoints that undo
// and redo go back to: the latest ones all kept, older ones at a stride that doubles whenever
// together they would hold more than the cap.
#include "app/session_runner.hpp"

#include <algorithm>
#include <utility>

namespace traxplot {

namespace {

// A `from` past the end is clamped to it, which gives an empty replay rather than an iterator out
// of range.
PackedScript TailOf(const PackedScript& items, std::size_t from) {
    from = std::min(from, items.size());
    return PackedScript(items.begin() + static_cast<std::ptrdiff_t>(from), items.end());
}

// A replay keeps a checkpoint at every prompt this near the end of the log, and further back only
// so many in all, so that replaying a long log does not pack a canvas at every command.
constexpr std::size_t ReplayTailItems = 256;
// Divides the log's length into a spacing between prompts, so a longer log gets sparser
// checkpoints instead of more of them.
constexpr std::size_t ReplayCheckpoints = 1024;

}  // namespace

// `m_replay` gets its own copy of the log from `from` on, so its positions count from zero there;
// `m_from` is added back wherever a position is reported to the session.
SessionKeyboard::SessionKeyboard(Session& session, HostLoop& live, std::size_t from, std::function<void()> going_live,
                                 std::function<void(Machine&)> at_prompt)
    : m_session(session), m_keyboard(live), m_from(from), m_going_live(std::move(going_live)),
      m_at_prompt(std::move(at_prompt)), m_replay(TailOf(session.Items(), from)) {
    m_session.ReplayStarted(from);
}

// `m_live` is set before the callback, so whatever it reaches already sees a keyboard that is
// live.
void SessionKeyboard::GoLive() {
    m_live = true;
    m_session.ReplayFinished();
    if (m_going_live) m_going_live();
}

// Replay keys come first through TakeKey, which also goes live once they run out; the blocking
// wait on the host is therefore reached only when live.
std::optional<Keystroke> SessionKeyboard::WaitKey() {
    if (std::optional<Keystroke> key = TakeKey()) return key;
    return m_keyboard.WaitKey();
}

// Each replayed key is reported as a position in the whole log: with `m_from` 40 and 3 items
// taken, the session hears 43.
std::optional<Keystroke> SessionKeyboard::TakeKey() {
    if (!m_live) {
        if (const std::optional<Keystroke> key = m_replay.TakeWaiting()) {
            m_session.ReplayTaken(m_from + m_replay.TakenPosition());
            return *key;
        }
        GoLive();
    }
    return m_keyboard.TakeKey();
}

// No time is returned during a replay, so nothing holds it back. An interruption is latched in
// `m_interrupted`, which Stopping() then reports for good.
std::optional<RunHost::Clock::time_point> SessionKeyboard::WorkedUntil(std::uint64_t work_units,
                                                                       std::uint64_t pause_passes) {
    if (m_live) return m_keyboard.WorkedUntil(work_units, pause_passes);
    if (Interrupted()) m_interrupted = true;
    return std::nullopt;
}

// Called as the replay works, so the clock test comes first and host events are serviced at most
// once per interval. Keys are only looked at, not taken, and so stay queued for the live part.
bool SessionKeyboard::Interrupted() {
    const Clock::time_point now = Clock::now();
    if (now - m_last_look < ReplayLookInterval) return false;
    m_last_look = now;
    m_keyboard.Service();
    return m_keyboard.Stopping() || m_keyboard.Keys().Holds(Keystroke::Named(Key::CtrlC)) ||
           m_keyboard.Keys().Holds(Keystroke::Named(Key::CtrlBreak));
}

// Unlike TakeKey, an empty answer here does not mean the replay is over: while it is unfinished, a
// poll without a key is passed on as such, and only Finished() leads to the host's keys.
std::optional<Keystroke> SessionKeyboard::PollKey() {
    if (!m_live) {
        if (!m_replay.Finished()) {
            const std::optional<Keystroke> key = m_replay.PollKey();
            if (key) m_session.ReplayTaken(m_from + m_replay.TakenPosition());
            return key;
        }
        GoLive();
    }
    const std::optional<Keystroke> key = m_keyboard.PollKey();
    // Only live polls are counted here; one answered while the host is stopping is left out.
    if (!m_keyboard.Stopping()) m_session.KeyPolled();
    return key;
}

SessionRunner::SessionRunner(HostLoop& loop, Session& session, std::function<void(Machine&)> prepare)
    : m_loop(loop), m_session(session), m_prepare(std::move(prepare)) {
    m_loop.Keys().SetListener(&m_session);
    MakeMachine();
}

// The loop is only referenced and may live on, so it must not keep a pointer to the session as its
// listener.
SessionRunner::~SessionRunner() { m_loop.Keys().SetListener(nullptr); }

void SessionRunner::MakeMachine() {
    m_machine = std::make_unique<Machine>();
    if (m_prepare) m_prepare(*m_machine);
    // Keys typed ahead for the run that is gone are in the log's cut part, or were taken back.
    m_loop.Keys().Clear();
    // Lets PromptShown tell how near a replayed prompt is to the end of the log.
    m_replay_end = m_session.Items().size();
    m_keyboard = std::make_unique<SessionKeyboard>(
        m_session, m_loop, 0, [this] { GoLive(); }, [this](Machine& machine) { PromptShown(machine); });
}

// Picks the last checkpoint not beyond the end of the log. With checkpoints at 10, 25 and 40 and a
// log of 30 items, upper_bound finds 40, the one before it is restored, and items 25 to 29 are
// replayed. The one at 40 stays for a later redo, unless DropDiverged removed it. The caller must
// have destroyed the run first, since it was built on the keyboard replaced here.
void SessionRunner::Rebuild() {
    DropDiverged();
    const std::size_t end = m_session.Items().size();
    const auto after =
        std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), end,
                         [](std::size_t position, const Kept& kept) { return position < kept.position; });
    if (!m_use_checkpoints || after == m_checkpoints.begin()) {
        MakeMachine();
        return;
    }
    const Kept& nearest = *std::prev(after);
    ++m_restores;
    m_machine->Restore(nearest.machine);
    if (m_beside != nullptr && nearest.beside) m_beside->Restore(*nearest.beside);
    m_loop.Keys().Clear();
    m_replay_end = end;
    m_keyboard = std::make_unique<SessionKeyboard>(
        m_session, m_loop, nearest.position, [this] { GoLive(); }, [this](Machine& machine) { PromptShown(machine); });
}

void SessionRunner::GoLive() {
    // Shown and paced from here on; the replay ran without either.
    m_loop.Pace().Reset(HostLoop::Clock::now());
}

// Positions ascend, so popping from the back is enough. A checkpoint exactly at the point of
// divergence stays, as it rests only on the log before it.
void SessionRunner::DropDiverged() {
    const std::size_t diverged = m_session.TakeDiverged();
    while (!m_checkpoints.empty() && m_checkpoints.back().position > diverged) {
        m_bytes -= m_checkpoints.back().bytes;
        m_checkpoints.pop_back();
    }
}

// Runs at replayed and live prompts alike. Diverged checkpoints go first, because the search below
// and the insertion at `at` need a list that no longer changes.
void SessionRunner::PromptShown(Machine& machine) {
    m_session.CommandPromptShown(CommandSourceKind::Keyboard);
    if (!m_use_checkpoints) return;
    DropDiverged();
    const std::size_t position = m_session.Consumed();
    const std::size_t prompt = m_session.UndoPoints().size();
    const auto at = std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), position,
                                     [](const Kept& kept, std::size_t p) { return kept.position < p; });
    // A replay may pass a prompt whose checkpoint is still held; a second one would only count its
    // bytes twice.
    if (at != m_checkpoints.end() && at->position == position) return;
    if (!m_keyboard->Live() && position + ReplayTailItems < m_replay_end) {
        // With a replay end of 10240 and a stride of 2, the spacing is max(2, 10), so prompts 10,
        // 20, 30 are saved. For a log shorter than 1024 items the quotient is 0, and the stride,
        // at least 1, keeps the modulus below valid.
        const std::size_t sparse = std::max(m_stride, m_replay_end / ReplayCheckpoints);
        if (prompt % sparse != 0) return;
    }
    std::optional<Checkpoint> saved = machine.Save();
    if (!saved) return;
    Kept kept{position, prompt, std::move(*saved), m_beside != nullptr ? m_beside->Save() : nullptr, 0};
    // Kept with the entry, so that dropping it later subtracts exactly what was added.
    kept.bytes = kept.machine.Bytes() + (kept.beside ? kept.beside->Bytes() : 0) + sizeof(Kept);
    m_bytes += kept.bytes;
    m_checkpoints.insert(at, std::move(kept));
    Thin();
}

void SessionRunner::Thin() {
    // The one that just left the recent ones stays only on the stride.
    const auto drop_off_stride = [this](std::size_t upto) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_checkpoints.size(); ++i) {
            Kept& entry = m_checkpoints[i];
            if (i < upto && entry.prompt % m_stride != 0) {
                m_bytes -= entry.bytes;
                continue;
            }
            // Survivors move down over the dropped entries, keeping their order; the test avoids
            // moving an entry onto itself.
            if (kept != i) m_checkpoints[kept] = std::move(entry);
            ++kept;
        }
        m_checkpoints.erase(m_checkpoints.begin() + static_cast<std::ptrdiff_t>(kept), m_checkpoints.end());
    };
    if (m_checkpoints.size() > RecentCheckpoints) {
        // With 17 held this is index 0, with 20 index 3: the entry just older than the 16 recent
        // ones.
        const std::size_t leaving = m_checkpoints.size() - RecentCheckpoints - 1;
        if (m_checkpoints[leaving].prompt % m_stride != 0) {
            m_bytes -= m_checkpoints[leaving].bytes;
            m_checkpoints.erase(m_checkpoints.begin() + static_cast<std::ptrdiff_t>(leaving));
        }
    }
    // Every pass either doubles the stride, until it exceeds the newest prompt, or removes the
    // oldest entry, so the loop ends. At least one checkpoint is left. The stride never shrinks
    // again.
    while (m_bytes > CheckpointBytes && m_checkpoints.size() > 1) {
        if (m_checkpoints.size() > RecentCheckpoints && m_stride <= m_checkpoints.back().prompt) {
            m_stride *= 2;
            drop_off_stride(m_checkpoints.size() - RecentCheckpoints);
            continue;
        }
        // Huge checkpoints (a plan of many sections beside each): the oldest go first.
        m_bytes -= m_checkpoints.front().bytes;
        m_checkpoints.erase(m_checkpoints.begin());
    }
}

bool SessionRunner::Run() {
    for (;;) {
        const PumpResult result = Pump(HostLoop::Clock::time_point::max());
        switch (result.state) {
            case PumpState::Ended: return true;
            case PumpState::Stopped: return false;
            case PumpState::NeedsKey:
                // No key will come: the next Pump stops the run instead of stepping it.
                if (!m_keyboard->WaitForKey()) m_stop_run = true;
                break;
            case PumpState::Waiting:
                m_keyboard->WaitUntil(result.due);
                m_waited = true;
                break;
            case PumpState::Sliced: break;
        }
    }
}

// An undo or redo is carried out here: its stop ends the current run, Rebuild sets machine and
// keyboard to the changed log, and the loop starts a new run without returning to the caller.
PumpResult SessionRunner::Pump(HostLoop::Clock::time_point until) {
    for (;;) {
        if (!m_run) {
            m_rebuild = false;
            m_run = std::make_unique<MachineRun>(*m_machine, *m_keyboard, m_layout);
        }
        PumpResult result;
        if (m_stop_run) {
            m_stop_run = false;
            result = m_run->Stop();
        } else {
            if (m_waited) m_run->Waited();
            m_waited = false;
            result = m_run->Pump(until);
        }
        if (result.state != PumpState::Ended && result.state != PumpState::Stopped) return result;
        m_run.reset();
        if (!m_rebuild) {
            // Only an end of the program's own drops its last key; a window closed or a signal
            // in the middle of anything keeps every key.
            if (result.state == PumpState::Ended) m_session.ProgramEnded();
            return result;
        }
        m_loop.Resume();
        Rebuild();
    }
}

// The session's log changes at once, the machine only when Pump sees the run stop. Until then
// `m_rebuild` refuses another step.
SessionStep SessionRunner::Undo() {
    if (m_rebuild || Replaying() || m_machine->Command().CommandSource == CommandSourceKind::Demo)
        return SessionStep::Refused;
    if (!m_session.Undo()) return SessionStep::Refused;
    m_rebuild = true;
    m_loop.RequestStop();
    return SessionStep::Replaying;
}

SessionStep SessionRunner::Redo() {
    if (m_rebuild || Replaying() || m_machine->Command().CommandSource == CommandSourceKind::Demo)
        return SessionStep::Refused;
    if (!m_session.Redo()) return SessionStep::Refused;
    m_rebuild = true;
    m_loop.RequestStop();
    return SessionStep::Replaying;
}

namespace {
// Holds a full copy of the recorder, so later changes to the plan leave the checkpoint as it was.
struct SavedPlan final : KeptBeside::Saved {
    explicit SavedPlan(const PlanRecorder& plan) : recorder(plan) {}
    std::size_t Bytes() const override { return recorder.Bytes(); }
    PlanRecorder recorder;
};
}  // namespace

std::unique_ptr<KeptBeside::Saved> KeptPlan::Save() const { return std::make_unique<SavedPlan>(m_plan); }

// The cast relies on `saved` coming from Save above. Assigning copies, so one checkpoint can be
// restored repeatedly.
void KeptPlan::Restore(const Saved& saved) { m_plan = static_cast<const SavedPlan&>(saved).recorder; }

}  // namespace traxplot
