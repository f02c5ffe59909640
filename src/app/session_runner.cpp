// The session's replay keyboard and the host's run loop over a session.
#include "app/session_runner.hpp"

#include <utility>

namespace traxplot {

SessionKeyboard::SessionKeyboard(Session& session, Keyboard& live, bool& in_host, std::function<void()> going_live)
    : m_session(session), m_keyboard(live), m_in_host(in_host), m_going_live(std::move(going_live)),
      m_replay(session.Items()) {
    m_session.ReplayStarted();
}

void SessionKeyboard::GoLive() {
    m_live = true;
    m_session.ReplayFinished();
    if (m_going_live) m_going_live();
}

Keystroke SessionKeyboard::WaitKey() {
    if (!m_live) {
        if (const std::optional<Keystroke> key = m_replay.TakeWaiting()) {
            m_session.ReplayTaken(m_replay.TakenPosition());
            return *key;
        }
        GoLive();
    }
    HostCallMark mark(m_in_host);
    const Keystroke key = m_keyboard.WaitKey();
    mark.Returned();
    return key;
}

std::optional<Keystroke> SessionKeyboard::PollKey() {
    if (!m_live) {
        if (!m_replay.Finished()) {
            const std::optional<Keystroke> key = m_replay.PollKey();
            if (key) m_session.ReplayTaken(m_replay.TakenPosition());
            return key;
        }
        GoLive();
    }
    HostCallMark mark(m_in_host);
    const std::optional<Keystroke> key = m_keyboard.PollKey();
    mark.Returned();
    m_session.KeyPolled();
    return key;
}

SessionRunner::SessionRunner(HostLoop& loop, Session& session, std::function<void(Program&)> prepare)
    : m_loop(loop), m_session(session), m_prepare(std::move(prepare)) {
    m_loop.Keys().SetListener(&m_session);
    MakeProgram();
}

SessionRunner::~SessionRunner() {
    m_program->Surface().SetObserver(nullptr);
    m_loop.Keys().SetListener(nullptr);
}

void SessionRunner::MakeProgram() {
    if (m_program) m_program->Surface().SetObserver(nullptr);
    m_program.reset();
    // Keys typed ahead for the program that is gone are in the log's cut part, or were taken back.
    m_loop.Keys().Clear();
    m_keyboard = std::make_unique<SessionKeyboard>(m_session, m_loop, m_in_host, [this] { GoLive(); });
    m_program = std::make_unique<Program>(*m_keyboard);
    m_program->SetCommandObserver(&m_session);
    if (m_prepare) m_prepare(*m_program);
}

void SessionRunner::GoLive() {
    // Shown and paced from here on; the replay ran without either.
    m_program->Surface().SetObserver(this);
    m_loop.Pace().Reset(HostLoop::Clock::now());
}

void SessionRunner::Worked(int work_units) {
    HostCallMark mark(m_in_host);
    m_loop.Worked(work_units);
    mark.Returned();
}

void SessionRunner::Paused(int passes) {
    HostCallMark mark(m_in_host);
    m_loop.Paused(passes);
    mark.Returned();
}

bool SessionRunner::Run() {
    for (;;) {
        m_rebuild = false;
        m_in_host = false;
        const bool ended = m_program->Run();
        if (!m_rebuild) {
            // Only an end of the program's own drops its last key; a window closed or a signal
            // in the middle of anything keeps every key.
            if (ended && !m_in_host) m_session.ProgramEnded();
            return ended;
        }
        MakeProgram();
    }
}

SessionStep SessionRunner::Undo() {
    if (Replaying() || m_program->Command().CommandSource == CommandSourceKind::Demo) return SessionStep::Refused;
    if (!m_session.Undo()) return SessionStep::Refused;
    m_rebuild = true;
    throw ProgramEnd{false};
}

SessionStep SessionRunner::Redo() {
    if (Replaying() || m_program->Command().CommandSource == CommandSourceKind::Demo) return SessionStep::Refused;
    if (!m_session.Redo()) return SessionStep::Refused;
    m_rebuild = true;
    throw ProgramEnd{false};
}

}  // namespace traxplot
