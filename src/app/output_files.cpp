// Where an output lands is worked out by resolving its path one symbolic link at a time, so that
// a link into the process's own descriptor folder (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is
// recognised as that descriptor and written through it, keeping its append mode and position,
// instead of being reopened or replaced. Temporaries are opened exclusively under a hidden name
// beside their target (the rename stays within one file system) and written with plain POSIX
// calls, whose every failure, close() included, is seen.
#include "app/output_files.hpp"

#include <dirent.h>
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <thread>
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
    InPlace,       // a regular file with other hard links, written over in place so they all see it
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
        landing.kind = !S_ISREG(landing.file.st_mode) ? LandingKind::Stream
                       : landing.file.st_nlink > 1    ? LandingKind::InPlace
                                                      : LandingKind::ExistingFile;
        return landing;
    }
}

bool IsReplaced(const Landing& landing) {
    return landing.kind == LandingKind::NewFile || landing.kind == LandingKind::ExistingFile ||
           landing.kind == LandingKind::InPlace;
}

bool IsRenamed(const Landing& landing) {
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

// A hidden name's suffix at its longest: ".KIND-PID-N" with a PID of up to 10 digits and N below
// MaxNameAttempts, and the leading dot.
constexpr std::size_t HiddenExtraBytes = 1 + 1 + 3 + 1 + 10 + 1 + 2;
constexpr std::size_t MaxNameBytes = NAME_MAX;

// The part of a file name a hidden name starts with: the whole name, or as much of it as leaves
// room for the suffix, cut where no UTF-8 character is split, so that every valid name has one.
std::string_view HiddenStem(std::string_view name) {
    if (name.size() + HiddenExtraBytes <= MaxNameBytes) return name;
    std::size_t length = MaxNameBytes - HiddenExtraBytes;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u) --length;
    return name.substr(0, length);
}

// "folder/.name.KIND-PID-N" beside "folder/name".
std::string HiddenPath(const std::string& path, std::string_view kind, int attempt) {
    const std::size_t slash = path.find_last_of('/');
    std::string hidden(path, 0, slash + 1);
    hidden += '.';
    hidden += HiddenStem(std::string_view(path).substr(slash + 1));
    hidden += '.';
    hidden += kind;
    hidden += '-';
    hidden += std::to_string(::getpid());
    hidden += '-';
    hidden += std::to_string(attempt);
    return hidden;
}

// The PID in a hidden name of `stem` ("." stem ".tmp-PID-N" or ".old-PID-N"), or nothing when the
// entry is no such name.
std::optional<long> HiddenNameOwner(std::string_view entry, std::string_view stem) {
    if (entry.size() < stem.size() + 2 || entry[0] != '.' || entry.substr(1, stem.size()) != stem) return std::nullopt;
    entry.remove_prefix(1 + stem.size());
    if (!entry.starts_with(".tmp-") && !entry.starts_with(".old-")) return std::nullopt;
    entry.remove_prefix(5);
    const std::size_t dash = entry.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10 || dash + 1 == entry.size()) return std::nullopt;
    long pid = 0;
    for (const char digit : entry.substr(0, dash)) {
        if (digit < '0' || digit > '9') return std::nullopt;
        pid = pid * 10 + (digit - '0');
    }
    for (const char digit : entry.substr(dash + 1)) {
        if (digit < '0' || digit > '9') return std::nullopt;
    }
    return pid;
}

// The signals that end the process and are held while files are being replaced.
sigset_t HeldSet() {
    sigset_t held;
    sigemptyset(&held);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, number);
    return held;
}

// Signals that end the process are taken from a descriptor while files are being replaced, so
// that none ends it with a temporary left behind; a write that waits on a stream still sees them.
class HeldSignals {
public:
    HeldSignals() {
        m_held = HeldSet();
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

using Clock = std::chrono::steady_clock;

// The error number that stands for the deadline passing inside this file.
constexpr int DeadlinePassed = ETIME;
// How often a FIFO with no reader is tried again, up to the deadline.
constexpr std::chrono::milliseconds FifoRetry{10};

// Milliseconds left to `deadline` for poll(), rounded up; -1 without one, 0 once it has passed.
int PollMs(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

bool Passed(const std::optional<Clock::time_point>& deadline) { return deadline && Clock::now() >= *deadline; }

// Writes everything to `fd`; a stream that does not take it waits in poll(), where a held
// signal is seen and the deadline is kept. Returns 0 or the error number.
int WriteAll(int fd, std::string_view contents, HeldSignals* signals,
             const std::optional<Clock::time_point>& deadline = std::nullopt) {
    std::size_t done = 0;
    while (done < contents.size()) {
        std::size_t chunk = contents.size() - done;
        if (signals != nullptr && signals->Fd() >= 0) {
            std::array<pollfd, 2> waits{{{fd, POLLOUT, 0}, {signals->Fd(), POLLIN, 0}}};
            const int ready = ::poll(waits.data(), waits.size(), PollMs(deadline));
            if (ready < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if ((waits[1].revents & POLLIN) != 0 && signals->Take()) return EINTR;
            // Past the deadline a stream is still written as long as it takes the bytes at once.
            if (ready == 0) {
                if (Passed(deadline)) return DeadlinePassed;
                continue;
            }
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

// Writes an output's contents to `fd` as WriteAll does, piece by piece when it has a producer.
// After a failure the pieces still to come are let go unwritten; the first error is returned.
int WriteContents(int fd, const OutputFile& file, HeldSignals* signals,
                  const std::optional<Clock::time_point>& deadline = std::nullopt) {
    if (!file.produce) return WriteAll(fd, file.contents, signals, deadline);
    int error = 0;
    file.produce([&](std::string_view piece) {
        if (error == 0) error = WriteAll(fd, piece, signals, deadline);
    });
    return error;
}

// An output's contents whole, made in `made` when they come from a producer: for the one way of
// writing that needs them so (a file overwritten in place asks for its room first).
std::string_view WholeContents(const OutputFile& file, std::string& made) {
    if (!file.produce) return file.contents;
    file.produce([&](std::string_view piece) { made += piece; });
    return made;
}

// Writes everything at offset 0 of `fd` and cuts the file there. Returns 0 or the error number.
int OverwriteAll(int fd, std::string_view contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t written = ::pwrite(fd, contents.data() + done, contents.size() - done, static_cast<off_t>(done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(written);
    }
    if (::ftruncate(fd, static_cast<off_t>(contents.size())) != 0) return errno;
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
// that a rename can be taken back when a later output fails (for a file written in place, a copy
// of what it held).
struct Replacement {
    std::string temporary;
    std::string backup;
    bool renamed = false;
    bool overwritten = false;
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
    int error = WriteContents(fd, file, nullptr);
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

// Reads the whole of the file at `path`; the error number on failure.
std::variant<std::string, int> ReadWhole(const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return errno;
    std::string old;
    std::array<char, 1 << 16> buffer{};
    ssize_t got = 0;
    while ((got = ::read(in, buffer.data(), buffer.size())) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) old.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const int read_error = got < 0 ? errno : 0;
    ::close(in);
    if (read_error != 0) return read_error;
    return old;
}

// A second name for the file at `path` (a hard link, else a copy; always a copy when `copy`).
std::optional<std::string> MakeBackup(const OutputFile& file, const Landing& landing, Replacement& made, bool copy) {
    for (int attempt = 0; attempt < MaxNameAttempts && !copy; ++attempt) {
        std::string backup = HiddenPath(landing.path, "old", attempt);
        if (::link(landing.path.c_str(), backup.c_str()) == 0) {
            made.backup = std::move(backup);
            return std::nullopt;
        }
        if (errno == EEXIST) continue;
        break;
    }
    // A file system without hard links, or a file written in place: a copy of the old contents.
    auto old = ReadWhole(landing.path);
    if (const int* error = std::get_if<int>(&old)) return Failure(file.path, *error);
    auto opened = OpenHidden(landing.path, "old", landing.file.st_mode & 07777);
    if (const int* error = std::get_if<int>(&opened)) return Failure(file.path, *error);
    auto [backup, fd] = std::get<std::pair<std::string, int>>(std::move(opened));
    made.backup = backup;
    int error = WriteAll(fd, std::get<std::string>(old), nullptr);
    static_cast<void>(::fchmod(fd, landing.file.st_mode & 07777));
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return Failure(file.path, error);
    return std::nullopt;
}

// Writes a file with other hard links over in place. Its blocks are asked for first, where the
// file system can, so that a full disk is found before the old contents are touched.
int Overwrite(const std::string& path, std::string_view contents) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    int error = 0;
    if (!contents.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(contents.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        error = errno;
    }
    if (error == 0) error = OverwriteAll(fd, contents);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// An output written straight through: the opened stream, or a copy of the descriptor. With a
// deadline a FIFO is opened without waiting for its reader, and tried again until the deadline.
std::variant<int, std::string> OpenDirect(const OutputFile& file, const Landing& landing,
                                          const std::optional<Clock::time_point>& deadline, bool& passed) {
    if (landing.kind == LandingKind::Descriptor) {
        const int fd = ::fcntl(landing.descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) return Failure(file.path, errno);
        return fd;
    }
    const bool fifo = S_ISFIFO(landing.file.st_mode) && deadline.has_value();
    for (;;) {
        const int fd = ::open(landing.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
        if (fd >= 0) return fd;
        if (!fifo || errno != ENXIO) return Failure(file.path, errno);
        if (Passed(deadline)) {
            passed = true;
            return Failure(file.path, "the time limit was reached before anything read it");
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(FifoRetry, *deadline - Clock::now()));
    }
}

// The folder and the name of a resolved path.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
    const auto [folder, name] = FolderAndName(path);
    const std::string_view stem = HiddenStem(name);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const long own = ::getpid();
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<long> owner = HiddenNameOwner(entry->d_name, stem);
        if (!owner || *owner == own || *owner <= 0 || *owner > std::numeric_limits<pid_t>::max()) continue;
        // Only a process that is gone: a live one may be writing it right now.
        if (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

std::optional<std::string> CheckOutputPaths(const std::vector<std::string>& paths,
                                            const std::vector<OutputInput>& inputs) {
    auto landings = ResolveAll(paths, inputs);
    if (auto* problem = std::get_if<std::string>(&landings)) return std::move(*problem);
    return std::nullopt;
}

namespace {

// One call's writing, so that every way out of it, an exception included, takes back what it did.
class OutputWriting {
public:
    OutputWriting(const std::vector<OutputFile>& files, const std::vector<Landing>& landings,
                  const OutputWriteOptions& options)
        : m_files(files), m_landings(landings), m_options(options), m_direct(files.size(), -1), m_made(files.size()) {}
    OutputWriting(const OutputWriting&) = delete;
    OutputWriting& operator=(const OutputWriting&) = delete;
    ~OutputWriting() {
        for (const int fd : m_direct) {
            if (fd >= 0) ::close(fd);
        }
    }

    std::optional<std::string> Run();
    // Puts every file back as it was (a problem was met, or memory ran out) and removes every
    // temporary and second name.
    void TakeBack(bool failed);
    bool DeadlinePassedWhileWriting() const { return m_deadline_passed; }

private:
    std::optional<std::string> MakeTemporaries();
    std::optional<std::string> Land(std::size_t i);

    const std::vector<OutputFile>& m_files;
    const std::vector<Landing>& m_landings;
    const OutputWriteOptions& m_options;
    std::vector<int> m_direct;
    std::vector<Replacement> m_made;
    bool m_deadline_passed = false;
    // Held from the first temporary on, and let go only once everything is taken back.
    std::optional<HeldSignals> m_signals;
};

std::optional<std::string> OutputWriting::Run() {
    const std::size_t count = m_files.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (IsReplaced(m_landings[i])) RemoveStaleTemporaries(m_landings[i].path);
    }
    // Streams are opened first, while nothing needs cleaning up: a pipe's open waits for its reader.
    for (std::size_t i = 0; i < count; ++i) {
        if (IsReplaced(m_landings[i])) continue;
        auto opened = OpenDirect(m_files[i], m_landings[i], m_options.deadline, m_deadline_passed);
        if (auto* message = std::get_if<std::string>(&opened)) return std::move(*message);
        m_direct[i] = std::get<int>(opened);
    }

    m_signals.emplace();
    HeldSignals& signals = *m_signals;
    // The last file renamed is never taken back, so it needs no second name, unless a file
    // written in place comes after it: every one of those can fail half-way and keeps a copy.
    bool any_in_place = false;
    std::size_t last_renamed = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (IsRenamed(m_landings[i])) last_renamed = i;
        if (m_landings[i].kind == LandingKind::InPlace) any_in_place = true;
    }
    if (auto problem = MakeTemporaries()) return problem;
    for (std::size_t i = 0; i < count; ++i) {
        const Landing& landing = m_landings[i];
        if (!IsReplaced(landing)) continue;
        const bool needs_backup = landing.kind == LandingKind::InPlace ||
                                  (landing.kind == LandingKind::ExistingFile && (i != last_renamed || any_in_place));
        if (needs_backup) {
            if (auto problem = MakeBackup(m_files[i], landing, m_made[i], landing.kind == LandingKind::InPlace)) {
                return problem;
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (m_direct[i] < 0) continue;
        int error = WriteContents(m_direct[i], m_files[i], &signals, m_options.deadline);
        if (::close(std::exchange(m_direct[i], -1)) != 0 && error == 0) error = errno;
        if (error == EINTR && signals.Taken() != 0) return Failure(m_files[i].path, "stopped by a signal");
        if (error == DeadlinePassed) {
            m_deadline_passed = true;
            return Failure(m_files[i].path, "the time limit was reached while writing it");
        }
        if (error != 0) return Failure(m_files[i].path, error);
    }
    if (m_options.before_landing) m_options.before_landing();
    // Renamed first, written in place last: those can be taken back only from their copies.
    for (const bool in_place : {false, true}) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!IsReplaced(m_landings[i]) || (m_landings[i].kind == LandingKind::InPlace) != in_place) continue;
            if (auto problem = Land(i)) return problem;
        }
    }
    return std::nullopt;
}

// Every renamed output's temporary. Those whose contents are made while they are written (a
// plan's JSON and SVG) are filled side by side, each beyond the first in a thread of its own: the
// outputs take the time of the longest, not of them all. The problem named is the first file's
// in order, as when they are filled one after the other; what was made is taken back as ever.
std::optional<std::string> OutputWriting::MakeTemporaries() {
    const std::size_t count = m_files.size();
    std::vector<std::optional<std::string>> problems(count);
    std::vector<std::exception_ptr> thrown(count);
    const auto fill = [&](std::size_t i) {
        try {
            problems[i] = MakeTemporary(m_files[i], m_landings[i], m_made[i]);
        } catch (...) {
            thrown[i] = std::current_exception();
        }
    };
    // The first output made piece by piece is filled here, with those made whole.
    std::vector<bool> in_helper(count, false);
    std::vector<std::thread> helpers;
    helpers.reserve(count);
    bool first_produced = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsRenamed(m_landings[i]) || !m_files[i].produce) continue;
        if (std::exchange(first_produced, false)) continue;
        try {
            helpers.emplace_back(fill, i);
            in_helper[i] = true;
        } catch (const std::exception&) {
            // No thread to be had (or none at all, as in the web page's build): filled here.
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (IsRenamed(m_landings[i]) && !in_helper[i]) fill(i);
    }
    for (std::thread& helper : helpers) helper.join();
    for (std::size_t i = 0; i < count; ++i) {
        if (thrown[i]) std::rethrow_exception(thrown[i]);
        if (problems[i]) return std::move(problems[i]);
    }
    return std::nullopt;
}

std::optional<std::string> OutputWriting::Land(std::size_t i) {
    const Landing& landing = m_landings[i];
    Replacement& made = m_made[i];
    if (landing.kind == LandingKind::InPlace) {
        made.overwritten = true;
        std::string whole;
        if (const int error = Overwrite(landing.path, WholeContents(m_files[i], whole))) {
            return Failure(m_files[i].path, error);
        }
        return std::nullopt;
    }
    // Keeping existing files, the temporary gets its second name by link(), which never replaces
    // a file that appeared meanwhile; it then loses its first name.
    const bool keep_existing = m_options.existing == ExistingFiles::Keep;
    const bool landed = keep_existing ? ::link(made.temporary.c_str(), landing.path.c_str()) == 0
                                      : std::rename(made.temporary.c_str(), landing.path.c_str()) == 0;
    if (!landed) return Failure(m_files[i].path, errno);
    made.renamed = true;
    if (keep_existing) ::unlink(made.temporary.c_str());
    return std::nullopt;
}

void OutputWriting::TakeBack(bool failed) {
    // A file renamed into place gets its old contents back, or goes if it is new; a file written
    // in place is written again from its copy.
    for (std::size_t i = 0; i < m_made.size(); ++i) {
        Replacement& made = m_made[i];
        const Landing& landing = m_landings[i];
        if (failed && made.overwritten && !made.backup.empty()) {
            auto old = ReadWhole(made.backup);
            if (const std::string* text = std::get_if<std::string>(&old);
                text == nullptr || Overwrite(landing.path, *text) != 0) {
                // Not put back: the copy stays, the one place the old contents are left.
                made.backup.clear();
            }
        } else if (failed && made.renamed) {
            if (!made.backup.empty()) {
                if (std::rename(made.backup.c_str(), landing.path.c_str()) == 0) made.backup.clear();
            } else {
                ::unlink(landing.path.c_str());
            }
        }
        if (!made.renamed && !made.temporary.empty()) ::unlink(made.temporary.c_str());
        if (!made.backup.empty()) ::unlink(made.backup.c_str());
    }
}

}  // namespace

std::thread StartThreadHoldingSignals(std::function<void()> work) {
    // The new thread takes the mask of the one that starts it.
    const sigset_t held = HeldSet();
    sigset_t before;
    const bool blocked = ::pthread_sigmask(SIG_BLOCK, &held, &before) == 0;
    struct Restore {
        bool blocked;
        const sigset_t& before;
        ~Restore() {
            if (blocked) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        }
    } restore{blocked, before};
    return std::thread(std::move(work));
}

std::optional<std::string> WriteOutputFiles(const std::vector<OutputFile>& files, const OutputWriteOptions& options) {
    if (options.deadline_passed != nullptr) *options.deadline_passed = false;
    if (options.out_of_memory != nullptr) *options.out_of_memory = false;
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const OutputFile& file : files) paths.push_back(file.path);
    auto resolved = ResolveAll(paths, options.inputs);
    if (auto* problem = std::get_if<std::string>(&resolved)) return std::move(*problem);
    const std::vector<Landing>& landings = std::get<std::vector<Landing>>(resolved);
    if (options.existing == ExistingFiles::Keep) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (landings[i].exists) return Failure(files[i].path, EEXIST);
        }
    }
    OutputWriting writing(files, landings, options);
    std::optional<std::string> problem;
    try {
        problem = writing.Run();
    } catch (const std::bad_alloc&) {
        problem = "cannot write the outputs: out of memory";
        if (options.out_of_memory != nullptr) *options.out_of_memory = true;
    }
    writing.TakeBack(problem.has_value());
    if (options.deadline_passed != nullptr) *options.deadline_passed = writing.DeadlinePassedWhileWriting();
    return problem;
}

}  // namespace traxplot
