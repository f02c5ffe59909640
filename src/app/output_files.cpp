// Where an output lands is worked out by resolving its path one symbolic link at a time, so that
// a link into the process's own descriptor folder (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is
// recognised as that descriptor and written through it, keeping its append mode and position,
// instead of being reopened or replaced. Temporaries are opened exclusively under a hidden name
// beside their target (the rename stays within one file system) and written with plain POSIX
// calls, whose every failure, close() included, is seen.
#include "app/output_files.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <variant>

namespace traxplot {

namespace {

constexpr int MaxNameAttempts = 100;
constexpr int MaxLinkHops = 40;  // as the kernel's own bound on a path's links

std::string Shown(const std::string& path) { return path == StandardOutputPath ? "standard output" : path; }

std::string Failure(const std::string& path, int error_number) {
    return "cannot write " + Shown(path) + ": " + std::strerror(error_number);
}

std::string Failure(const std::string& path, std::string_view reason) {
    return "cannot write " + Shown(path) + ": " + std::string(reason);
}

enum class LandingKind {
    NewFile,       // made by renaming a temporary to `path`
    ExistingFile,  // a regular file at `path`, replaced by renaming a temporary over it
    Stream,        // a pipe, device or socket at `path`, opened and written straight through
    Descriptor,    // one of this process's open descriptors, written through a copy of it
};

struct Landing {
    LandingKind kind = LandingKind::NewFile;
    std::string path;     // resolved: absolute, no link, no "." or ".."
    int descriptor = -1;  // Descriptor: which
    bool exists = false;  // `file` holds the target's status
    struct stat file {};
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `folder` (resolved) is the process's own descriptor folder, /proc/self/fd or the
// thread's, however it is spelt.
bool IsOwnDescriptorFolder(const std::string& folder) {
    struct stat here {};
    if (::stat(folder.c_str(), &here) != 0) return false;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat there {};
        if (::stat(own, &there) == 0 && SameFile(here, there)) return true;
    }
    return false;
}

std::optional<int> DescriptorNumber(const std::string& name) {
    if (name.empty() || name.size() > 9) return std::nullopt;
    int number = 0;
    for (const char digit : name) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    return number;
}

struct CFree {
    void operator()(char* text) const { std::free(text); }
};

std::variant<Landing, std::string> Resolve(const std::string& path) {
    if (path == StandardOutputPath) {
        Landing landing{LandingKind::Descriptor, path, STDOUT_FILENO};
        if (::fstat(STDOUT_FILENO, &landing.file) != 0) return Failure(path, errno);
        landing.exists = true;
        return landing;
    }
    if (path.empty()) return Failure(path, "not a file name");
    std::string current = path;
    bool through_link = false;
    for (int hops = 0;; ++hops) {
        const std::size_t slash = current.find_last_of('/');
        const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : current.substr(0, slash);
        if (name.empty() || name == "." || name == "..") {
            struct stat there {};
            if (::stat(current.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) return Failure(path, "it is a folder");
            return Failure(path, "not a file name");
        }
        const std::unique_ptr<char, CFree> resolved(::realpath(folder.c_str(), nullptr));
        if (!resolved) return Failure(path, errno);
        const std::string real_folder = resolved.get();
        if (const std::optional<int> number = DescriptorNumber(name); number && IsOwnDescriptorFolder(real_folder)) {
            Landing landing{LandingKind::Descriptor, real_folder + "/" += name, *number};
            if (::fstat(*number, &landing.file) != 0) return Failure(path, errno);
            landing.exists = true;
            return landing;
        }
        Landing landing{LandingKind::NewFile, (real_folder == "/" ? "" : real_folder) + "/" + name};
        if (::lstat(landing.path.c_str(), &landing.file) != 0) {
            if (errno != ENOENT) return Failure(path, errno);
            if (through_link) return Failure(path, "a symbolic link to nothing (" + landing.path + ")");
            return landing;
        }
        landing.exists = true;
        if (S_ISLNK(landing.file.st_mode)) {
            if (hops >= MaxLinkHops) return Failure(path, ELOOP);
            std::string target(PATH_MAX, '\0');
            const ssize_t length = ::readlink(landing.path.c_str(), target.data(), target.size());
            if (length < 0) return Failure(path, errno);
            target.resize(static_cast<std::size_t>(length));
            current = !target.empty() && target.front() == '/' ? target : real_folder + "/" += target;
            through_link = true;
            continue;
        }
        if (S_ISDIR(landing.file.st_mode)) return Failure(path, "it is a folder");
        landing.kind = S_ISREG(landing.file.st_mode) ? LandingKind::ExistingFile : LandingKind::Stream;
        return landing;
    }
}

bool IsReplaced(const Landing& landing) {
    return landing.kind == LandingKind::NewFile || landing.kind == LandingKind::ExistingFile;
}

// Two landings are one file: the same inode, or the same new path.
bool SameLanding(const Landing& a, const Landing& b) {
    if (a.exists && b.exists) return SameFile(a.file, b.file);
    return !a.exists && !b.exists && a.path == b.path;
}

std::variant<std::vector<Landing>, std::string> ResolveAll(const std::vector<std::string>& paths,
                                                           const std::vector<OutputInput>& inputs) {
    std::vector<Landing> landings;
    for (const std::string& path : paths) {
        auto landing = Resolve(path);
        if (auto* problem = std::get_if<std::string>(&landing)) return std::move(*problem);
        landings.push_back(std::get<Landing>(std::move(landing)));
    }
    // A stream or descriptor may take several outputs one after another; a file replaced may not,
    // since one output would silently replace the other.
    for (std::size_t a = 0; a < landings.size(); ++a) {
        for (std::size_t b = a + 1; b < landings.size(); ++b) {
            if ((IsReplaced(landings[a]) || IsReplaced(landings[b])) && SameLanding(landings[a], landings[b])) {
                return "two outputs name the same file: " + Shown(paths[a]) + " and " + Shown(paths[b]);
            }
        }
    }
    for (const OutputInput& input : inputs) {
        struct stat read {};
        const int got = input.path == "-" ? ::fstat(STDIN_FILENO, &read) : ::stat(input.path.c_str(), &read);
        if (got != 0 || !S_ISREG(read.st_mode)) continue;
        for (std::size_t i = 0; i < landings.size(); ++i) {
            if (landings[i].exists && SameFile(landings[i].file, read)) {
                return Failure(paths[i], "it is " + input.what + " of this run");
            }
        }
    }
    return landings;
}

// "folder/.name.KIND-PID-N" beside "folder/name".
std::string HiddenPath(const std::string& path, std::string_view kind, int attempt) {
    const std::size_t slash = path.find_last_of('/');
    std::string hidden(path, 0, slash + 1);
    hidden += '.';
    hidden.append(path, slash + 1);
    hidden += '.';
    hidden += kind;
    hidden += '-';
    hidden += std::to_string(::getpid());
    hidden += '-';
    hidden += std::to_string(attempt);
    return hidden;
}

// Signals that end the process are taken from a descriptor while files are being replaced, so
// that none ends it with a temporary left behind; a write that waits on a stream still sees them.
class HeldSignals {
public:
    HeldSignals() {
        sigemptyset(&m_held);
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&m_held, number);
        m_active = ::pthread_sigmask(SIG_BLOCK, &m_held, &m_before) == 0;
        if (m_active) m_fd = ::signalfd(-1, &m_held, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    // Lets the held signals take effect, one that was taken from the descriptor included.
    ~HeldSignals() {
        if (m_fd >= 0) ::close(m_fd);
        if (m_active) ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
        if (m_taken != 0) ::raise(m_taken);
    }

    int Fd() const { return m_fd; }
    // Reads a signal that arrived; true when there was one.
    bool Take() {
        signalfd_siginfo info{};
        if (::read(m_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return false;
        m_taken = static_cast<int>(info.ssi_signo);
        return true;
    }
    int Taken() const { return m_taken; }

private:
    sigset_t m_held{};
    sigset_t m_before{};
    bool m_active = false;
    int m_fd = -1;
    int m_taken = 0;
};

// Writes everything to `fd`; a stream that does not take it waits in poll(), where a held
// signal is seen. Returns 0 or the error number.
int WriteAll(int fd, std::string_view contents, HeldSignals* signals) {
    std::size_t done = 0;
    while (done < contents.size()) {
        std::size_t chunk = contents.size() - done;
        if (signals != nullptr && signals->Fd() >= 0) {
            std::array<pollfd, 2> waits{{{fd, POLLOUT, 0}, {signals->Fd(), POLLIN, 0}}};
            if (::poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if ((waits[1].revents & POLLIN) != 0 && signals->Take()) return EINTR;
            chunk = std::min<std::size_t>(chunk, PIPE_BUF);
        }
        const ssize_t written = ::write(fd, contents.data() + done, chunk);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return errno;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// Opens a new file exclusively under a hidden name beside `path`; its name, or the error number.
std::variant<std::pair<std::string, int>, int> OpenHidden(const std::string& path, std::string_view kind, mode_t mode) {
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        std::string hidden = HiddenPath(path, kind, attempt);
        const int fd = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) return std::pair{std::move(hidden), fd};
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// A regular file being replaced: its temporary, and a second name for the file it replaces, so
// that a rename can be taken back when a later output fails.
struct Replacement {
    std::string temporary;
    std::string backup;
    bool renamed = false;
};

// Fills a temporary for `landing`, with the mode and, where permitted, the owner of the file it
// replaces. The temporary is private while it is written; a mode or owner that cannot be set
// leaves it at most as open as the file it replaces.
std::optional<std::string> MakeTemporary(const OutputFile& file, const Landing& landing, Replacement& made) {
    const mode_t mode = landing.kind == LandingKind::ExistingFile ? (landing.file.st_mode & 07777) : 0666;
    auto opened = OpenHidden(landing.path, "tmp", landing.kind == LandingKind::ExistingFile ? (mode & 0600) : mode);
    if (const int* error = std::get_if<int>(&opened)) return Failure(file.path, *error);
    auto [temporary, fd] = std::get<std::pair<std::string, int>>(std::move(opened));
    made.temporary = temporary;
    int error = WriteAll(fd, file.contents, nullptr);
    if (error == 0 && landing.kind == LandingKind::ExistingFile) {
        struct stat now {};
        if (::fstat(fd, &now) == 0 && (now.st_uid != landing.file.st_uid || now.st_gid != landing.file.st_gid)) {
            static_cast<void>(::fchown(fd, landing.file.st_uid, landing.file.st_gid));
        }
        static_cast<void>(::fchmod(fd, mode));
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return Failure(file.path, error);
    return std::nullopt;
}

// A second name for the file at `path` (a hard link, else a copy).
std::optional<std::string> MakeBackup(const OutputFile& file, const Landing& landing, Replacement& made) {
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        std::string backup = HiddenPath(landing.path, "old", attempt);
        if (::link(landing.path.c_str(), backup.c_str()) == 0) {
            made.backup = std::move(backup);
            return std::nullopt;
        }
        if (errno == EEXIST) continue;
        break;
    }
    // A file system without hard links: a copy of the old contents.
    const int in = ::open(landing.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return Failure(file.path, errno);
    std::string old;
    std::array<char, 1 << 16> buffer{};
    ssize_t got = 0;
    while ((got = ::read(in, buffer.data(), buffer.size())) > 0)
        old.append(buffer.data(), static_cast<std::size_t>(got));
    const int read_error = got < 0 ? errno : 0;
    ::close(in);
    if (read_error != 0) return Failure(file.path, read_error);
    auto opened = OpenHidden(landing.path, "old", landing.file.st_mode & 07777);
    if (const int* error = std::get_if<int>(&opened)) return Failure(file.path, *error);
    auto [backup, fd] = std::get<std::pair<std::string, int>>(std::move(opened));
    made.backup = backup;
    int error = WriteAll(fd, old, nullptr);
    static_cast<void>(::fchmod(fd, landing.file.st_mode & 07777));
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return Failure(file.path, error);
    return std::nullopt;
}

// An output written straight through: the opened stream, or a copy of the descriptor.
std::variant<int, std::string> OpenDirect(const OutputFile& file, const Landing& landing) {
    const int fd = landing.kind == LandingKind::Descriptor
                       ? ::fcntl(landing.descriptor, F_DUPFD_CLOEXEC, 3)
                       : ::open(landing.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failure(file.path, errno);
    return fd;
}

}  // namespace

std::optional<std::string> CheckOutputPaths(const std::vector<std::string>& paths,
                                            const std::vector<OutputInput>& inputs) {
    auto landings = ResolveAll(paths, inputs);
    if (auto* problem = std::get_if<std::string>(&landings)) return std::move(*problem);
    return std::nullopt;
}

std::optional<std::string> WriteOutputFiles(const std::vector<OutputFile>& files, const OutputWriteOptions& options) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const OutputFile& file : files) paths.push_back(file.path);
    auto resolved = ResolveAll(paths, options.inputs);
    if (auto* problem = std::get_if<std::string>(&resolved)) return std::move(*problem);
    const std::vector<Landing>& landings = std::get<std::vector<Landing>>(resolved);
    const bool keep_existing = options.existing == ExistingFiles::Keep;
    for (std::size_t i = 0; i < files.size() && keep_existing; ++i) {
        if (landings[i].exists) return Failure(files[i].path, EEXIST);
    }

    // Streams are opened first, while nothing needs cleaning up: a pipe's open waits for its reader.
    std::vector<int> direct(files.size(), -1);
    std::optional<std::string> problem;
    for (std::size_t i = 0; i < files.size() && !problem; ++i) {
        if (IsReplaced(landings[i])) continue;
        auto opened = OpenDirect(files[i], landings[i]);
        if (auto* message = std::get_if<std::string>(&opened)) {
            problem = std::move(*message);
        } else {
            direct[i] = std::get<int>(opened);
        }
    }

    std::vector<Replacement> made(files.size());
    {
        HeldSignals signals;
        std::size_t last_replaced = files.size();
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (IsReplaced(landings[i])) last_replaced = i;
        }
        for (std::size_t i = 0; i < files.size() && !problem; ++i) {
            if (!IsReplaced(landings[i])) continue;
            problem = MakeTemporary(files[i], landings[i], made[i]);
            // The last file renamed is never taken back, so it needs no second name.
            if (!problem && landings[i].kind == LandingKind::ExistingFile && i != last_replaced) {
                problem = MakeBackup(files[i], landings[i], made[i]);
            }
        }
        for (std::size_t i = 0; i < files.size() && !problem; ++i) {
            if (direct[i] < 0) continue;
            int error = WriteAll(direct[i], files[i].contents, &signals);
            if (::close(std::exchange(direct[i], -1)) != 0 && error == 0) error = errno;
            if (error == EINTR && signals.Taken() != 0) {
                problem = Failure(files[i].path, "stopped by a signal");
            } else if (error != 0) {
                problem = Failure(files[i].path, error);
            }
        }
        if (!problem && options.before_landing) options.before_landing();
        for (std::size_t i = 0; i < files.size() && !problem; ++i) {
            if (!IsReplaced(landings[i])) continue;
            // Keeping existing files, the temporary gets its second name by link(), which never
            // replaces a file that appeared meanwhile; it then loses its first name.
            const bool landed = keep_existing ? ::link(made[i].temporary.c_str(), landings[i].path.c_str()) == 0
                                              : std::rename(made[i].temporary.c_str(), landings[i].path.c_str()) == 0;
            if (!landed) {
                problem = Failure(files[i].path, errno);
            } else {
                made[i].renamed = true;
                if (keep_existing) ::unlink(made[i].temporary.c_str());
            }
        }
        // Taking back: a file renamed into place gets its old contents back, or goes if it is new.
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (problem && made[i].renamed) {
                if (!made[i].backup.empty()) {
                    if (std::rename(made[i].backup.c_str(), landings[i].path.c_str()) == 0) made[i].backup.clear();
                } else {
                    ::unlink(landings[i].path.c_str());
                }
            }
            if (!made[i].renamed && !made[i].temporary.empty()) ::unlink(made[i].temporary.c_str());
            if (!made[i].backup.empty()) ::unlink(made[i].backup.c_str());
        }
    }
    for (const int fd : direct) {
        if (fd >= 0) ::close(fd);
    }
    return problem;
}

}  // namespace traxplot
