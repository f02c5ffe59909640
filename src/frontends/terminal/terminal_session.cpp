// Raw mode, signals and output for the terminal front-end. The signals whose default ends the
// process are blocked and read from a signalfd, so no handler runs at an awkward moment; such a
// signal is raised again, with its default action, after the terminal is restored. The crash
// signals (a fault, an abort) cannot wait for the loop: their handler writes the leave sequence
// and resets the modes with async-signal-safe calls only, then lets the signal do what it did
// before. Output goes through a second, non-blocking descriptor of the terminal, so a terminal
// that stops reading never holds the program in a write, nor the signals behind it.
#include "frontends/terminal/terminal_session.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace traxplot {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Alternate screen, cursor hidden, no autowrap (so the last cell of the last row never scrolls),
// a cleared screen.
constexpr std::string_view EnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J\x1b[H";
// CAN first, which cuts short an escape sequence or a character a stuck frame left half sent;
// then the default cursor shape, cursor shown, autowrap on, colours reset, back to the normal
// screen.
constexpr char LeaveSequence[] = "\x18\x1b[0 q\x1b[?25h\x1b[?7h\x1b[0m\x1b[?1049l";
constexpr std::string_view LeaveBytes{LeaveSequence, sizeof LeaveSequence - 1};
// The terminal's title pushed on its title stack, and popped back (xterm's window operations,
// which terminals without a title stack ignore).
constexpr std::string_view SaveTitleSequence = "\x1b[22;0t";
constexpr char RestoreTitleSequence[] = "\x1b[23;0t";
constexpr std::string_view RestoreTitleBytes{RestoreTitleSequence, sizeof RestoreTitleSequence - 1};

// What the program still shows when it ends, sent if the terminal takes it in this long.
constexpr milliseconds LastFrameWait{200};
// The leave sequence is waited for this long at most: a terminal that takes nothing for so long
// is taken to be gone, and the modes are restored all the same.
constexpr milliseconds LeaveWait{1000};

// The signals a handler must take at once: a fault cannot be blocked, an abort is not waited on.
constexpr std::array<int, 7> CrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

// A signal the process was started with ignored (SIGHUP under nohup) or ignores itself (SIGXFSZ,
// so that a file-size limit is a failed write): a blocked signal is kept for the descriptor even
// then, so it must not be taken, or it would end the process after all.
bool Ignored(int signal_number) {
    struct sigaction current {};
    return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Every other signal whose default ends the process, and those the session handles itself.
sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                              SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT}) {
        if (!Ignored(signal_number)) sigaddset(&set, signal_number);
    }
    for (int signal_number : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        if (!Ignored(signal_number)) sigaddset(&set, signal_number);
    }
    return set;
}

// The crash handler's copy of what it restores. A handler gets no argument to reach the session
// by, so this one record is process-wide, as the terminal itself is: written while no crash
// handler is installed (but for the title flag, a sig_atomic_t), read only by the handler.
struct CrashRestore {
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t title_saved = 0;
    int in_fd = -1;
    int out_fd = -1;
    termios saved{};
    std::array<struct sigaction, CrashSignals.size()> previous{};
};
CrashRestore g_crash_restore;
// Room for the handler to run on after the stack overflowed.
alignas(16) char g_crash_stack[64 * 1024];

extern "C" void RestoreTerminalOnCrash(int signal_number) {
    if (g_crash_restore.armed != 0) {
        g_crash_restore.armed = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(g_crash_restore.out_fd, LeaveBytes.data(), LeaveBytes.size());
        if (g_crash_restore.title_saved != 0) {
            [[maybe_unused]] const ssize_t also_ignored =
                ::write(g_crash_restore.out_fd, RestoreTitleBytes.data(), RestoreTitleBytes.size());
        }
        ::tcsetattr(g_crash_restore.in_fd, TCSANOW, &g_crash_restore.saved);
    }
    // The action from before the session (the default, or a sanitizer's report), and the signal
    // once more: a fault sent by the kernel comes back by itself when the handler returns.
    for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
        if (CrashSignals[i] == signal_number) ::sigaction(signal_number, &g_crash_restore.previous[i], nullptr);
    }
    ::raise(signal_number);
}

void InstallCrashHandlers(int in_fd, int out_fd, const termios& saved) {
    g_crash_restore.in_fd = in_fd;
    g_crash_restore.out_fd = out_fd;
    g_crash_restore.saved = saved;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t alternate{};
        alternate.ss_sp = g_crash_stack;
        alternate.ss_size = sizeof g_crash_stack;
        ::sigaltstack(&alternate, nullptr);
    }
    struct sigaction crash {};
    crash.sa_handler = RestoreTerminalOnCrash;
    crash.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&crash.sa_mask);
    for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
        ::sigaction(CrashSignals[i], &crash, &g_crash_restore.previous[i]);
    }
    g_crash_restore.armed = 1;
}

void RemoveCrashHandlers() {
    g_crash_restore.armed = 0;
    for (std::size_t i = 0; i < CrashSignals.size(); ++i) {
        ::sigaction(CrashSignals[i], &g_crash_restore.previous[i], nullptr);
    }
}

// A signal that asks the process to end waits: a stopped process continued to end does not take
// the terminal back first.
bool EndingSignalPending() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    const sigset_t handled = HandledSignals();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number == SIGWINCH || signal_number == SIGCONT || signal_number == SIGTSTP) continue;
        if (sigismember(&handled, signal_number) == 1 && sigismember(&pending, signal_number) == 1) return true;
    }
    return false;
}

// The terminal of standard output opened once more, for writes that never block: the shell's
// own descriptor keeps its flags.
int OpenOutput() {
    char name[256] = {};
    if (::ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) return -1;
    return ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

std::optional<TerminalSession> TerminalSession::Open(std::string& error) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        error = "the terminal front-end needs a terminal on standard input and output";
        return std::nullopt;
    }
    TerminalSession session;
    if (::tcgetattr(STDIN_FILENO, &session.m_saved) != 0) {
        error = "cannot read the terminal settings";
        return std::nullopt;
    }
    session.m_out_fd = OpenOutput();
    if (session.m_out_fd < 0) {
        // No name to open it by: standard output itself made non-blocking, and put back.
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        if (flags < 0 || ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) {
            error = "cannot write to the terminal without blocking";
            return std::nullopt;
        }
        session.m_saved_out_flags = flags;
        session.m_out_fd = STDOUT_FILENO;
    }
    const sigset_t handled = HandledSignals();
    if (::pthread_sigmask(SIG_BLOCK, &handled, &session.m_saved_mask) != 0) {
        error = "cannot block the terminal signals";
        return std::nullopt;
    }
    session.m_signal_fd = ::signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (session.m_signal_fd < 0) {
        ::pthread_sigmask(SIG_SETMASK, &session.m_saved_mask, nullptr);
        error = "cannot open a signal descriptor";
        return std::nullopt;
    }
    session.m_open = true;
    InstallCrashHandlers(STDIN_FILENO, session.m_out_fd, session.m_saved);
    session.Enter();
    return session;
}

TerminalSession::TerminalSession(TerminalSession&& other) noexcept
    : m_open(std::exchange(other.m_open, false)), m_stuck(other.m_stuck), m_entered(other.m_entered),
      m_title_saved(std::exchange(other.m_title_saved, false)), m_title(std::move(other.m_title)),
      m_signal_fd(std::exchange(other.m_signal_fd, -1)), m_out_fd(std::exchange(other.m_out_fd, -1)),
      m_saved_out_flags(std::exchange(other.m_saved_out_flags, -1)), m_terminating_signal(other.m_terminating_signal),
      m_pending(std::move(other.m_pending)), m_saved(other.m_saved), m_saved_mask(other.m_saved_mask) {}

TerminalSession::~TerminalSession() { Close(); }

void TerminalSession::Enter() {
    termios raw = m_saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    m_entered = true;
    m_stuck = false;
    Write(EnterSequence);
}

void TerminalSession::Leave() {
    if (!m_entered) return;
    m_entered = false;
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const bool ignored = ::sigaction(SIGTTOU, &ignore, &before) == 0;
    // The last frame if the terminal takes it soon, then the leave sequence in place of whatever
    // it did not take.
    Flush(LastFrameWait);
    m_pending.assign(LeaveBytes);
    if (m_title_saved) m_pending.append(RestoreTitleBytes);
    m_title_saved = false;
    g_crash_restore.title_saved = 0;
    m_title.clear();
    Flush(LeaveWait);
    m_stuck = !m_pending.empty();
    m_pending.clear();
    // A terminal that takes no output is not waited on to drain it either.
    ::tcsetattr(STDIN_FILENO, m_stuck ? TCSANOW : TCSAFLUSH, &m_saved);
    if (ignored) ::sigaction(SIGTTOU, &before, nullptr);
}

void TerminalSession::Close() {
    if (!m_open) return;
    m_open = false;
    Leave();
    RemoveCrashHandlers();
    if (m_saved_out_flags >= 0) {
        ::fcntl(STDOUT_FILENO, F_SETFL, m_saved_out_flags);
        m_saved_out_flags = -1;
    } else if (m_out_fd >= 0) {
        ::close(m_out_fd);
    }
    m_out_fd = -1;
    ::close(m_signal_fd);
    m_signal_fd = -1;
    ::pthread_sigmask(SIG_SETMASK, &m_saved_mask, nullptr);
    if (m_terminating_signal != 0) {
        ::signal(m_terminating_signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, m_terminating_signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(m_terminating_signal);
    }
}

std::pair<int, int> TerminalSession::Size() const {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {80, 25};
    return {size.ws_col, size.ws_row};
}

void TerminalSession::SetTitle(std::string_view title) {
    std::string shown;
    for (const char ch : title) {
        const auto byte = static_cast<unsigned char>(ch);
        // An ESC or BEL would end the title early and a line break has no place in it.
        if (byte >= 0x20 && byte != 0x7f) shown += ch;
    }
    if (m_title_saved && shown == m_title) return;
    std::string out;
    if (!m_title_saved) {
        out += SaveTitleSequence;
        m_title_saved = true;
        g_crash_restore.title_saved = 1;
    }
    out += "\x1b]2;" + shown + "\x1b\\";
    m_title = std::move(shown);
    Write(out);
}

void TerminalSession::RestoreTitle() {
    if (!m_title_saved) return;
    m_title_saved = false;
    g_crash_restore.title_saved = 0;
    m_title.clear();
    Write(RestoreTitleBytes);
}

void TerminalSession::Write(std::string_view bytes) {
    m_pending.append(bytes);
    Flush(milliseconds(0));
}

void TerminalSession::Flush(milliseconds wait) {
    const Clock::time_point until = Clock::now() + wait;
    std::size_t sent = 0;
    while (sent < m_pending.size()) {
        const ssize_t written = ::write(m_out_fd, m_pending.data() + sent, m_pending.size() - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            sent = m_pending.size();  // the terminal is gone; there is nobody left to show anything to
            break;
        }
        const auto left = std::chrono::ceil<milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd out{m_out_fd, POLLOUT, 0};
        if (::poll(&out, 1, static_cast<int>(left)) <= 0) break;
    }
    m_pending.erase(0, sent);
}

TerminalSession::Event TerminalSession::Wait(std::chrono::milliseconds timeout) {
    std::array<pollfd, 3> fds{{{STDIN_FILENO, POLLIN, 0},
                               {m_signal_fd, POLLIN, 0},
                               {m_out_fd, static_cast<short>(m_pending.empty() ? 0 : POLLOUT), 0}}};
    const int timeout_ms = timeout.count() < 0 ? -1 : static_cast<int>(std::min<long long>(timeout.count(), 1'000'000));
    const int ready = ::poll(fds.data(), m_pending.empty() ? 2 : 3, timeout_ms);
    if (ready <= 0) return Event::None;
    if ((fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) Flush(milliseconds(0));
    if ((fds[1].revents & POLLIN) != 0) {
        signalfd_siginfo info{};
        Event event = Event::None;
        while (::read(m_signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const int signal_number = static_cast<int>(info.ssi_signo);
            if (signal_number == SIGWINCH || signal_number == SIGCONT) {
                if (event == Event::None) event = Event::Resized;
            } else if (signal_number == SIGTSTP) {
                Leave();
                ::raise(SIGSTOP);
                // Continued to end: the ending signal is read next, and the terminal stays the shell's.
                if (EndingSignalPending()) continue;
                Enter();
                if (event == Event::None) event = Event::Resized;
            } else {
                m_terminating_signal = signal_number;
                return Event::Terminate;
            }
        }
        if (event != Event::None) return event;
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[0].revents & POLLIN) == 0) return Event::HungUp;
    if ((fds[0].revents & POLLIN) != 0) return Event::Input;
    return Event::None;
}

std::string TerminalSession::ReadAvailable() {
    std::string bytes;
    std::array<char, 256> buffer{};
    for (;;) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0 || (fd.revents & POLLIN) == 0) break;
        const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count <= 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        if (static_cast<std::size_t>(count) < buffer.size()) break;
    }
    return bytes;
}

}  // namespace traxplot
