#pragma once
// The terminal while the planner owns it: raw mode, the alternate screen, no line wrap, and the
// signals that matter (resize, stop, continue, the ones that end the process) taken as events
// through a signal descriptor instead of handlers. The destructor gives the terminal back as it
// was found, on every way out.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <signal.h>
#include <termios.h>

namespace traxplot {

class TerminalSession {
public:
    enum class Event { None, Input, Resized, Terminate, HungUp };

    // Opens the session on standard input and output; nothing when they are not a terminal.
    static std::optional<TerminalSession> Open(std::string& error);

    TerminalSession(TerminalSession&& other) noexcept;
    TerminalSession& operator=(TerminalSession&&) = delete;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession();

    // Columns and rows of the terminal now.
    std::pair<int, int> Size() const;
    void Write(std::string_view bytes);
    // Waits up to `timeout` (forever when negative) for input or a signal and says which came.
    // A stop signal is dealt with here: the terminal is given back, the process stops, and on
    // continuing raw mode comes back and Resized is reported so that everything is drawn anew.
    Event Wait(std::chrono::milliseconds timeout);
    // The bytes that wait on standard input, without blocking.
    std::string ReadAvailable();
    // The signal that asked the process to end, once Wait reported Terminate.
    int TerminatingSignal() const { return m_terminating_signal; }

    // Gives the terminal back now (the destructor then does nothing more); with a signal that
    // asked the process to end, that signal is raised again once the terminal is restored.
    void Close();

private:
    TerminalSession() = default;
    void Enter();
    void Leave();

    bool m_open = false;
    int m_signal_fd = -1;
    int m_terminating_signal = 0;
    termios m_saved{};
    sigset_t m_saved_mask{};
};

}  // namespace traxplot
