// The session file: locked and checked whole before anything starts, then appended with plain
// writes (no buffer in the process, so a kill loses nothing already handed over) and rewritten in
// place through the same descriptor, which keeps the lock for as long as the program runs.
#include "app/session_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <variant>

#include "app/output_files.hpp"
#include "app/small_file.hpp"

namespace traxplot {

namespace {

std::string Problem(const std::string& what, const std::string& path, int error) {
    return "cannot " + what + " session file " + path + ": " + std::strerror(error);
}

std::string FullProblem(const std::string& path) {
    return "session file " + path + " has reached " + std::to_string(MaxKeyScriptBytes >> 20) +
           " MiB, the most a key script may hold: the keys from here on are not saved";
}

// The bytes of the UTF-8 character a lead byte starts (1 for a byte that starts none, which the
// parser refuses anyway).
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The process that holds an flock on the file of `status`, from /proc/locks, and its name.
std::string LockHolder(const struct stat& status) {
    // /proc/locks has a line per lock: a megabyte holds tens of thousands.
    constexpr std::size_t MaxLocksBytes = std::size_t{1} << 20;
    const std::optional<std::string> locks = ReadSmallFile("/proc/locks", MaxLocksBytes);
    if (!locks) return "";
    char device[64] = {};
    // major and minor are macros in some C libraries (the web build's), functions in others.
    const unsigned device_major = major(status.st_dev);
    const unsigned device_minor = minor(status.st_dev);
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", device_major, device_minor,
                  static_cast<unsigned long long>(status.st_ino));
    std::string holder;
    ForEachLine(*locks, [&](std::string_view line) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" and is no holder.
        std::string_view before;
        bool flock = false;
        bool waiting = false;
        for (;;) {
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string_view::npos) return false;
            line.remove_prefix(start);
            const std::string_view word = line.substr(0, line.find_first_of(" \t"));
            line.remove_prefix(word.size());
            if (word == "->") waiting = true;
            if (word == "FLOCK") flock = true;
            if (word == device && flock && !waiting) {
                const std::string pid(before);
                const std::string comm = ReadSmallFile(("/proc/" + pid + "/comm").c_str(), 64).value_or("");
                const std::string name = comm.substr(0, comm.find_first_of(" \t\n"));
                holder = "process " + pid + (name.empty() ? "" : " (" + name + ")");
                return true;
            }
            before = word;
        }
    });
    return holder;
}

// The whole file through `fd`, at most MaxKeyScriptBytes; nothing with `message` set when it
// cannot be read or is longer.
std::optional<std::string> ReadWhole(int fd, const std::string& path, std::string& message) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        message = Problem("read", path, errno);
        return std::nullopt;
    }
    const auto too_long = [&] {
        message = "key script " + path + " is longer than " + std::to_string(MaxKeyScriptBytes >> 20) +
                  " MiB, the most a key script may hold";
        return std::nullopt;
    };
    if (static_cast<std::uint64_t>(status.st_size) > MaxKeyScriptBytes) return too_long();
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == text.size()) text.resize(std::min(text.size() + (std::size_t{1} << 16), MaxKeyScriptBytes + 1));
        const ssize_t got = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            message = Problem("read", path, errno);
            return std::nullopt;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
        if (done > MaxKeyScriptBytes) return too_long();
    }
    text.resize(done);
    return text;
}

}  // namespace

std::size_t WholeKeysEnd(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char here = text[pos];
        const bool last = pos + 1 == text.size();
        std::size_t length = 1;
        if (here == '{') {
            if (last) break;
            if (text[pos + 1] == '{') {
                length = 2;
            } else {
                const std::size_t close = text.find_first_of("}\r\n", pos + 1);
                if (close == std::string_view::npos) break;
                // A name broken by a line break is a fault of the script, not a cut: it ends here.
                length = close - pos + (text[close] == '}' ? 1 : 0);
            }
        } else if (here == '}') {
            if (last) break;
            length = text[pos + 1] == '}' ? 2 : 1;
        } else if (here == '\r') {
            length = !last && text[pos + 1] == '\n' ? 2 : 1;
        } else {
            length = Utf8Length(static_cast<unsigned char>(here));
            if (pos + length > text.size()) break;
        }
        pos += length;
    }
    return pos;
}

SessionFile::~SessionFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool SessionFile::CutTo(std::size_t bytes) {
    if (::ftruncate(m_fd, static_cast<off_t>(bytes)) != 0) return false;
    m_file_bytes = bytes;
    return true;
}

std::optional<std::string> SessionFile::Add(std::string_view text) {
    // A key cut off at the end (a write that stopped short, here or in a run before) goes first.
    if (m_file_bytes != m_text.size() && !CutTo(m_text.size())) return Problem("write", m_path, errno);
    std::size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(m_fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    m_file_bytes = m_text.size() + done;
    if (error != 0) {
        // EFBIG (a file-size limit) as ENOSPC: the file goes back to its last whole key.
        CutTo(m_text.size());
        return Problem("write", m_path, error) + " (kept up to the last whole key)";
    }
    m_text.append(text);
    return std::nullopt;
}

std::optional<std::string> SessionFile::Append(std::string_view text) {
    if (m_text.size() + text.size() > MaxKeyScriptBytes) return FullProblem(m_path);
    return Add(text);
}

std::optional<std::string> SessionFile::Replace(std::string_view text) {
    const bool full = text.size() > MaxKeyScriptBytes;
    if (full) text = text.substr(0, WholeKeysEnd(text.substr(0, MaxKeyScriptBytes)));
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(m_text.begin(), m_text.end(), text.begin(), text.end()).first - m_text.begin());
    // Cut at a whole key, so that a kill before the rest is added leaves a session that resumes.
    const std::size_t keep = WholeKeysEnd(text.substr(0, common));
    if (keep < m_file_bytes && !CutTo(keep)) return Problem("write", m_path, errno);
    m_text.resize(std::min(m_text.size(), keep));
    if (std::optional<std::string> problem = Add(text.substr(keep))) return problem;
    if (full) return FullProblem(m_path);
    return std::nullopt;
}

std::optional<std::string> SessionStart::Open(const std::string& path, SessionStart& start, int held_fd) {
    if (path.empty()) return "--session needs a file name, not an empty one";
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return Problem("read", path, errno);
    if (exists && S_ISDIR(status.st_mode)) return "session file " + path + " is a folder, not a file";
    if (exists && !S_ISREG(status.st_mode)) return "session file " + path + " is not a regular file";
    // Checked like any output: a missing folder, a dangling link, a path with no file name.
    if (!exists) {
        if (std::optional<std::string> problem = CheckOutputPaths({path})) return problem;
    }
    const int fd = held_fd >= 0 ? ::fcntl(held_fd, F_DUPFD_CLOEXEC, 3)
                                : ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return Problem(exists && ::access(path.c_str(), R_OK) != 0 ? "read" : "write", path, errno);
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } opened{fd};
    // One program at a time: a second one would interleave its keys with the first one's.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            struct stat locked {};
            const std::string holder = ::fstat(fd, &locked) == 0 ? LockHolder(locked) : "";
            return "session file " + path + " is in use by " + (holder.empty() ? "another program" : holder) +
                   ": one program at a time keeps a session";
        }
        // A file system without locks: the session is kept all the same.
        if (errno != ENOLCK && errno != EINVAL && errno != EOPNOTSUPP) return Problem("lock", path, errno);
    }
    RemoveStaleTemporaries(path);
    std::string message;
    std::optional<std::string> text = ReadWhole(fd, path, message);
    if (!text) return message;
    const std::size_t file_bytes = text->size();
    auto parsed = ParsePackedKeyScript(*text);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        // A key cut off at the end (the disk filled, the program was killed mid-write): the
        // session resumes up to the last whole key. A fault anywhere else is the script's own.
        const std::size_t whole = WholeKeysEnd(*text);
        auto before_cut = ParsePackedKeyScript(std::string_view(*text).substr(0, whole));
        if (whole == text->size() || std::holds_alternative<ScriptError>(before_cut)) {
            return "malformed key script " + path + ": " + error->Describe();
        }
        start.notice = "session file " + path + " ends in a key cut off when it was written (" + error->Describe() +
                       "); it resumes from the last whole key, and the cut-off part goes when a key is typed";
        text->resize(whole);
        parsed = std::move(before_cut);
    }
    start.items = std::get<PackedScript>(std::move(parsed));
    start.text = *text;
    start.file.reset(new SessionFile(path, std::exchange(opened.fd, -1), std::move(*text), file_bytes));
    start.created = !exists;
    return std::nullopt;
}

void SessionStart::ForgetIfUnused() {
    if (!created || !file) return;
    struct stat status {};
    if (::fstat(file->Descriptor(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
        ::unlink(file->Path().c_str());
    }
}

Session& BeginSession(Session& session, const SessionStart& start) {
    if (!start.items.empty() || !start.text.empty()) session.Resume(start.text, start.items);
    return session;
}

}  // namespace traxplot
