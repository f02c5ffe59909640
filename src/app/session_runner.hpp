#pragma once
// How an interactive host runs the planner over a session: a fresh program replays the session's
// log unpaced through the scripted keyboard, and then the host's keyboard takes over. Undo and
// redo end the running program (ProgramEnd, caught where the program runs) and start a fresh one
// that replays what they left; the program is deterministic, so the replay is exact.
#include <functional>
#include <memory>
#include <optional>

#include "app/host_loop.hpp"
#include "app/scripted_keyboard.hpp"
#include "app/session.hpp"
#include "flow/program.hpp"

namespace traxplot {

// Set while a call into the host is under way and cleared when it returns: a ProgramEnd that finds
// it set came from the host (a closed window, a signal), not from the program's own end.
class HostCallMark {
public:
    explicit HostCallMark(bool& in_host) : m_in_host(in_host) { m_in_host = true; }
    HostCallMark(const HostCallMark&) = delete;
    HostCallMark& operator=(const HostCallMark&) = delete;
    // Left set when the call ends by an exception.
    void Returned() { m_in_host = false; }

private:
    bool& m_in_host;
};

// The keyboard of a program run over a session: the log first, then the host's keyboard, whose
// polls it counts for the session's holds. `going_live` is called once, at the change.
class SessionKeyboard final : public Keyboard {
public:
    SessionKeyboard(Session& session, Keyboard& live, bool& in_host, std::function<void()> going_live);

    Keystroke WaitKey() override;
    std::optional<Keystroke> PollKey() override;
    // The replay's beeps were heard when the keys were first typed.
    void Beep() override {
        if (m_live) m_keyboard.Beep();
    }
    bool Live() const { return m_live; }

private:
    void GoLive();

    Session& m_session;
    Keyboard& m_keyboard;
    bool& m_in_host;
    std::function<void()> m_going_live;
    ScriptedKeyboard m_replay;
    bool m_live = false;
};

// What an undo or redo asked of the host came to.
enum class SessionStep {
    Refused,    // nothing to take back or bring back, or the demo is playing: the host beeps
    Replaying,  // never returned: the running program is ended and a fresh one replays the log
};

class SessionRunner final : private DisplayObserver {
public:
    // `prepare` is called for every fresh program before it runs (the host's observers).
    SessionRunner(HostLoop& loop, Session& session, std::function<void(Program&)> prepare);
    ~SessionRunner();
    SessionRunner(const SessionRunner&) = delete;
    SessionRunner& operator=(const SessionRunner&) = delete;

    Program& Planner() { return *m_program; }
    const Program& Planner() const { return *m_program; }
    // True while the program still replays the log (nothing of it is shown then).
    bool Replaying() const { return !m_keyboard->Live(); }

    // Runs programs until one ends by itself (true) or the host ends it (false).
    bool Run();

    // Ctrl+Z and Ctrl+Y, from the host's event handling. When there is something to do they do
    // not return: they end the running program by ProgramEnd, which reaches Run.
    SessionStep Undo();
    SessionStep Redo();

private:
    void MakeProgram();
    void GoLive();
    // The host loop as the live program's display observer, with the host's calls marked.
    void Worked(int work_units) override;
    void Paused(int passes) override;

    HostLoop& m_loop;
    Session& m_session;
    std::function<void(Program&)> m_prepare;
    std::unique_ptr<SessionKeyboard> m_keyboard;
    std::unique_ptr<Program> m_program;
    bool m_rebuild = false;
    bool m_in_host = false;
};

}  // namespace traxplot
