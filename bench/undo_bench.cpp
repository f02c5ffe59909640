// One undo or redo after a long session: the runner goes on from the nearest checkpoint of the
// machine instead of replaying the whole log. Timed from the undo to the machine waiting for the
// next key again; the session is resumed from its log first (replayed once, untimed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/host_loop.hpp"
#include "app/key_script.hpp"
#include "app/session.hpp"
#include "app/session_runner.hpp"

namespace traxplot {
namespace {

class UndoHost final : public HostPlatform {
public:
    // `alternate`: undo and redo in turn (the checkpoint of the last prompt); otherwise undo after
    // undo, ever further back, past the recent checkpoints to the sparse ones.
    UndoHost(benchmark::State& state, const std::string& log, bool alternate) : m_state(state), m_alternate(alternate) {
        m_session.Resume(log, std::get<PackedScript>(ParsePackedKeyScript(log)));
        m_runner = std::make_unique<SessionRunner>(m_loop, m_session, [](Machine&) {});
        m_loop.TogglePacing();
    }
    void Present() override {}
    void WaitForEvents(std::optional<Clock::duration> timeout) override {
        if (timeout && *timeout == Clock::duration::zero()) return;
        if (m_timing) {
            m_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - m_started).count());
            m_timing = false;
        }
        if (!m_state.KeepRunning()) {
            m_closed = true;
            return;
        }
        m_started = Clock::now();
        m_timing = true;
        m_undo = !m_alternate || !m_undo;
        (m_undo ? m_runner->Undo() : m_runner->Redo());
    }
    std::optional<Clock::duration> WakeWithin(Clock::time_point) const override { return std::nullopt; }
    void Beep() override {}
    bool Closed() const override { return m_closed; }
    SessionRunner& Runner() { return *m_runner; }

private:
    benchmark::State& m_state;
    bool m_alternate = true;
    HostLoop m_loop{*this, HostTiming{}};
    Session m_session;
    std::unique_ptr<SessionRunner> m_runner;
    Clock::time_point m_started{};
    bool m_timing = false;
    bool m_undo = false;
    bool m_closed = false;
};

// Mode 1, gauge 1, placed, then a half curve and a full straight in turn.
std::string Commands(std::int64_t count) {
    std::string log = "1\n1\n0\n0\n0\ncw\n";
    for (std::int64_t i = 0; i < count; ++i) log += i % 2 == 0 ? "4\n" : "1\n1\n";
    return log;
}

void BM_UndoFarBackAfterCommands(benchmark::State& state) {
    UndoHost host(state, Commands(state.range(0)), false);
    host.Runner().Run();
}
BENCHMARK(BM_UndoFarBackAfterCommands)->Arg(100'000)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_UndoRedoAfterCommands(benchmark::State& state) {
    UndoHost host(state, Commands(state.range(0)), true);
    host.Runner().Run();
    state.counters["checkpoint_MB"] = static_cast<double>(host.Runner().CheckpointBytesHeld()) / (1 << 20);
    state.counters["checkpoints"] = static_cast<double>(host.Runner().CheckpointCount());
}
BENCHMARK(BM_UndoRedoAfterCommands)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace traxplot
