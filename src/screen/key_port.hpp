#pragma once
// Where the stepped program meets its host: the procedures `co_await` a key, a poll, the pace or
// their end here, and the machine's Step answers the host with what the innermost one waits for.
// An await that need not suspend (a key already fed, work still within the step's budget) neither
// suspends nor allocates.
#include <cstdint>
#include <optional>

#include "screen/coroutine.hpp"
#include "screen/display_surface.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

// What the program needs from its host when a step returns.
enum class Need {
    Key,      // a key: Feed it, then Step again
    Poll,     // a look for a key: Feed one if there is one, then Step again (no Feed: none came)
    Time,     // more time: Step again (after the host's pacing)
    Restart,  // the program went back to the setup screen; Step again to go on
    Ended,    // the program ended; how is in the step's `end`
};

enum class EndKind {
    Own,       // the setup was answered with an end
    Break,     // Ctrl+C or Ctrl+Break in a line input
    DataStop,  // the data reader stopped with its message on the screen
};

class KeyPort {
public:
    explicit KeyPort(const DisplaySurface& surface) : m_surface(surface) {}

    // ---- For the procedures ----

    // The next key. Never suspends when one has been fed.
    auto NextKey() {
        struct Awaiter {
            KeyPort& port;
            bool await_ready() const noexcept { return port.m_key.has_value(); }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { port.Wait(waiting, Need::Key); }
            Keystroke await_resume() noexcept { return port.TakeKey().value_or(Keystroke{}); }
        };
        return Awaiter{*this};
    }
    // A look for a waiting key: every poll is answered by the host on its own.
    auto PollKey() {
        struct Awaiter {
            KeyPort& port;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { port.Wait(waiting, Need::Poll); }
            std::optional<Keystroke> await_resume() noexcept { return port.TakeKey(); }
        };
        return Awaiter{*this};
    }
    // Suspends for more time once the step's budget of work is used, and after a counting pause
    // (which the host waits for at once).
    auto Paced() {
        struct Awaiter {
            KeyPort& port;
            bool await_ready() const noexcept { return !port.OverBudget(); }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { port.Wait(waiting, Need::Time); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }
    // Always suspends for more time, telling the host that a "TK" prompt of the keyboard stands
    // on the screen: the point a command can be taken back to.
    auto Prompt() {
        struct Awaiter {
            KeyPort& port;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting) noexcept {
                port.m_at_prompt = true;
                port.Wait(waiting, Need::Time);
            }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }
    // Never resumes: the machine ends the procedures that wait here, and the program with them.
    auto End(EndKind end) {
        m_end = end;
        return Final{*this, Need::Ended};
    }
    // Never resumes: the machine ends every procedure and starts again at the setup screen.
    auto Restart() { return Final{*this, Need::Restart}; }
    // The step ends at the next point it can, whatever its budget (the host has things to take).
    void AskForTime() { m_time_asked = true; }

    // ---- For the machine ----

    // The key answering the last Key or Poll need.
    void Feed(const Keystroke& key) { m_key = key; }
    bool KeyFed() const { return m_key.has_value(); }
    // Sets the budget of a step: work beyond `limit` (in the surface's count) asks for time.
    void BeginStep(std::uint64_t limit) {
        m_work_limit = limit;
        m_pauses_seen = m_surface.PausePasses();
        m_at_prompt = false;
        m_time_asked = false;
        m_waiting = {};
    }
    std::coroutine_handle<> Waiting() const { return m_waiting; }
    Need Needs() const { return m_need; }
    bool AtPrompt() const { return m_at_prompt; }
    EndKind EndOf() const { return m_end; }
    void ForgetKey() { m_key.reset(); }

private:
    struct Final {
        KeyPort& port;
        Need need;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { port.Wait(waiting, need); }
        void await_resume() const noexcept {}
    };
    void Wait(std::coroutine_handle<> waiting, Need need) noexcept {
        m_waiting = waiting;
        m_need = need;
    }
    std::optional<Keystroke> TakeKey() noexcept {
        std::optional<Keystroke> key = m_key;
        m_key.reset();
        return key;
    }
    bool OverBudget() const noexcept {
        return m_time_asked || m_surface.WorkUnits() >= m_work_limit || m_surface.PausePasses() != m_pauses_seen;
    }

    const DisplaySurface& m_surface;
    std::optional<Keystroke> m_key;
    std::coroutine_handle<> m_waiting;
    Need m_need = Need::Time;
    EndKind m_end = EndKind::Own;
    std::uint64_t m_work_limit = 0;
    std::uint64_t m_pauses_seen = 0;
    bool m_at_prompt = false;
    bool m_time_asked = false;
};

}  // namespace traxplot
