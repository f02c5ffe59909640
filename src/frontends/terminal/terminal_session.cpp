// Raw mode and signals for the terminal front-end. The signals are blocked and read from a
// signalfd, so no handler runs at an awkward moment and no global state is needed; a signal that
// ends the process is raised again, with its default action, after the terminal is restored.
#include "frontends/terminal/terminal_session.hpp"

#include <array>
#include <cerrno>
#include <utility>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace traxplot {
namespace {

// Alternate screen, cursor hidden, no autowrap (so the last cell of the last row never scrolls),
// a cleared screen.
constexpr std::string_view EnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J\x1b[H";
// Default cursor shape, cursor shown, autowrap on, colours reset, back to the normal screen.
constexpr std::string_view LeaveSequence = "\x1b[0 q\x1b[?25h\x1b[?7h\x1b[0m\x1b[?1049l";

sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT}) {
        sigaddset(&set, signal_number);
    }
    return set;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // the terminal is gone; there is nobody left to show anything to
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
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
    session.Enter();
    return session;
}

TerminalSession::TerminalSession(TerminalSession&& other) noexcept
    : m_open(std::exchange(other.m_open, false)),
      m_signal_fd(std::exchange(other.m_signal_fd, -1)),
      m_terminating_signal(other.m_terminating_signal),
      m_saved(other.m_saved),
      m_saved_mask(other.m_saved_mask) {}

TerminalSession::~TerminalSession() { Close(); }

void TerminalSession::Enter() {
    termios raw = m_saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    WriteAll(STDOUT_FILENO, EnterSequence);
}

void TerminalSession::Leave() {
    WriteAll(STDOUT_FILENO, LeaveSequence);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
}

void TerminalSession::Close() {
    if (!m_open) return;
    m_open = false;
    Leave();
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

void TerminalSession::Write(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

TerminalSession::Event TerminalSession::Wait(std::chrono::milliseconds timeout) {
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {m_signal_fd, POLLIN, 0}}};
    const int timeout_ms = timeout.count() < 0 ? -1 : static_cast<int>(std::min<long long>(timeout.count(), 1'000'000));
    const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
    if (ready <= 0) return Event::None;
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
