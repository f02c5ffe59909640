// The terminal check's stuck terminal: runs traxplot --terminal on a pseudo-terminal of its own,
// starts the demo and then stops reading while resizes make the program draw whole screens, so
// that its output fills the terminal. A SIGTERM must still end it by the signal at once, with the
// terminal's modes restored; a terminal that reads again soon after gets the leave sequence.
//   e2e_stuck_terminal TRAXPLOT never|later
// Exit status 0 when it behaved, 1 with a message when not.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int Fail(const std::string& message) {
    std::fprintf(stderr, "stuck terminal: %s\n", message.c_str());
    return 1;
}

// Reads what the program wrote, for up to `wait`.
void Drain(int master, std::string& seen, milliseconds wait) {
    const Clock::time_point until = Clock::now() + wait;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0) return;
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) return;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[2]) != "never" && std::string(argv[2]) != "later")) {
        std::fprintf(stderr, "usage: e2e_stuck_terminal TRAXPLOT never|later\n");
        return 2;
    }
    const bool reads_later = std::string(argv[2]) == "later";
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return Fail("no pseudo-terminal");
    termios before{};
    ::tcgetattr(slave, &before);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
        ::close(master);
        ::close(slave);
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execl(argv[1], argv[1], "--terminal", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(slave);

    std::string seen;
    for (int i = 0; i < 100 && seen.find("Select (1,2 or 9") == std::string::npos; ++i)
        Drain(master, seen, milliseconds(100));
    if (seen.find("Select (1,2 or 9") == std::string::npos) return Fail("the setup screen did not appear");
    ::write(master, "9\r", 2);
    // From here on nobody reads: every resize is a whole screen drawn anew.
    for (int i = 0; i < 20; ++i) {
        size.ws_col = static_cast<unsigned short>(i % 2 == 0 ? 100 : 80);
        size.ws_row = static_cast<unsigned short>(i % 2 == 0 ? 30 : 25);
        ::ioctl(master, TIOCSWINSZ, &size);
        std::this_thread::sleep_for(milliseconds(100));
    }
    int queued = 0;
    ::ioctl(master, FIONREAD, &queued);
    std::printf("stuck terminal: %d bytes not read when SIGTERM is sent\n", queued);

    ::kill(child, SIGTERM);
    const Clock::time_point sent = Clock::now();
    int status = 0;
    pid_t ended = 0;
    while (ended == 0 && Clock::now() - sent < milliseconds(2500)) {
        if (reads_later && Clock::now() - sent > milliseconds(300)) {
            Drain(master, seen, milliseconds(20));
        } else {
            std::this_thread::sleep_for(milliseconds(20));
        }
        ended = ::waitpid(child, &status, WNOHANG);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return Fail("SIGTERM did not end the program within 2.5 s while the terminal was not read");
    }
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count();
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) return Fail("the program did not end by SIGTERM");
    termios after{};
    ::tcgetattr(master, &after);
    if (!SameModes(before, after)) return Fail("the terminal's modes were not restored");
    if (reads_later) {
        Drain(master, seen, milliseconds(200));
        const std::size_t leave = seen.rfind("\x18\x1b[0 q\x1b[?25h\x1b[?7h\x1b[0m\x1b[?1049l");
        if (leave == std::string::npos) return Fail("the leave sequence never reached the terminal");
    }
    std::printf("stuck terminal (%s): ended by SIGTERM after %lld ms, modes restored%s\n",
                reads_later ? "read again" : "never read again", static_cast<long long>(took),
                reads_later ? ", leave sequence received" : "");
    return 0;
}
