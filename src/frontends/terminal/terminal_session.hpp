#pragma once
// The terminal while the planner owns it: raw mode, the alternate screen, no line wrap, and the
// signals that matter (resize, stop, continue, every one whose default ends the process) taken as
// events through a signal descriptor instead of handlers; the crash signals, which cannot wait,
// give the terminal back from a handler. The terminal's title is saved before it is first set and
// given back when the session leaves. Output never blocks: what the terminal does not take at
// once waits, and the caller draws no new frame until it is gone. The destructor gives the
// terminal back as it was found, on every way out.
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
    // Sends what the terminal takes now and keeps the rest for later; never waits.
    void Write(std::string_view bytes);
    // Output the terminal has not taken yet: a caller draws no new frame over it.
    bool Backlogged() const { return !m_pending.empty(); }
    // Waits up to `timeout` (forever when negative) for input or a signal and says which came,
    // sending waiting output whenever the terminal takes it. A stop signal is dealt with here:
    // the terminal is given back, the process stops, and on continuing raw mode comes back and
    // Resized is reported so that everything is drawn anew; a process continued to end (a shell's
    // `kill %1` sends SIGTERM, then SIGCONT) reports Terminate without taking the terminal again.
    Event Wait(std::chrono::milliseconds timeout);
    // The bytes that wait on standard input, without blocking.
    std::string ReadAvailable();
    // Shows `title` (control characters left out) as the terminal's title, for a terminal with no
    // row to spare for the status line. The title it had is saved on the terminal's own title
    // stack (CSI 22;0 t) before the first one is set, and given back on leaving.
    void SetTitle(std::string_view title);
    // Gives the saved title back now (CSI 23;0 t), when one was set.
    void RestoreTitle();

    // The signal that asked the process to end, once Wait reported Terminate.
    int TerminatingSignal() const { return m_terminating_signal; }
    // The terminal stopped taking output: nothing more is sent to it once the session is closed.
    bool Stuck() const { return m_stuck; }

    // Gives the terminal back now (the destructor then does nothing more); with a signal that
    // asked the process to end, that signal is raised again once the terminal is restored.
    void Close();

private:
    TerminalSession() = default;
    void Enter();
    // Gives the terminal back, when it was taken: with SIGTTOU ignored, so that a process in the
    // background restores the modes and goes on to end instead of stopping again.
    void Leave();
    // Sends waiting output until the terminal stops taking it or `wait` has passed.
    void Flush(std::chrono::milliseconds wait);

    bool m_open = false;
    bool m_stuck = false;
    bool m_entered = false;  // raw mode and the alternate screen are the planner's
    bool m_title_saved = false;
    std::string m_title;
    int m_signal_fd = -1;
    int m_out_fd = -1;           // the terminal opened again for output that never blocks
    int m_saved_out_flags = -1;  // standard output's flags, when they had to be changed instead
    int m_terminating_signal = 0;
    std::string m_pending;
    termios m_saved{};
    sigset_t m_saved_mask{};
};

}  // namespace traxplot
