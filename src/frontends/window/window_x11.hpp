#pragma once
// A workaround for SDL 2.26 on X11: its wake-up message to its own window, sent over a second
// connection, can reach the server after the window is gone; the BadWindow error read back while
// SDL closes that connection would end the process with status 1 through Xlib's default handler.

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace traxplot {

// A connection of traxplot's own to the X display named by DISPLAY, opened before SDL's with a
// bound on the wait for the server's answer, and kept open while the window runs. Kept open, it
// stands between the server and its "last client gone": a server that resets when its last client
// leaves would otherwise reset between this check and SDL's connection, and refuse that one.
class X11DisplayHold {
public:
    enum class Outcome {
        NotX11,    // no X display named, or no Xlib: nothing was tried
        Answered,  // the server answered its setup; the connection is held
        Refused,   // no server there, or it refused the connection
        Silent,    // the server took the connection and did not answer in time
    };

    // Opens the connection, waiting at most `timeout` for the answer; a refusal is tried once more
    // after `retry_pause`, with a line on standard error when that second try gets through.
    static X11DisplayHold Open(std::chrono::milliseconds timeout, std::chrono::milliseconds retry_pause);
    X11DisplayHold(X11DisplayHold&&) noexcept = default;
    X11DisplayHold& operator=(X11DisplayHold&&) noexcept = default;
    ~X11DisplayHold();

    Outcome Result() const { return m_outcome; }

    struct Attempt;

private:
    explicit X11DisplayHold(Outcome outcome) : m_outcome(outcome) {}
    Outcome m_outcome;
    std::shared_ptr<Attempt> m_attempt;
};

// Installs an X error handler that ignores BadWindow from SendEvent and treats every other error
// as Xlib's default handler does (a message, exit status 1). Must run before SDL's video starts,
// so that SDL, which restores the handler it found when it shuts down, restores this one. Does
// nothing where there is no Xlib.
void FilterStaleWindowErrors();

// The size of an X window as the server has it (from SDL's window information: the Display* and
// the Window), or nothing where there is no Xlib or the server does not answer.
std::optional<std::pair<int, int>> X11WindowSize(void* display, unsigned long window);

}  // namespace traxplot
