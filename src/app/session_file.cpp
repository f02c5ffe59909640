// The session file: checked whole before anything starts, then appended with plain writes (no
// buffer in the process, so a kill loses nothing already handed over) and replaced through the
// output writer, after which it is opened again for the appends that follow.
#include "app/session_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <variant>

#include "app/output_files.hpp"

namespace traxplot {

namespace {

std::string Problem(const std::string& what, const std::string& path, int error) {
    return "cannot " + what + " session file " + path + ": " + std::strerror(error);
}

int OpenForAppending(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
}

}  // namespace

SessionFile::~SessionFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::optional<std::string> SessionFile::Append(std::string_view text) {
    if (m_fd < 0) {
        if (std::optional<std::string> problem = Reopen()) return problem;
    }
    while (!text.empty()) {
        const ssize_t written = ::write(m_fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Problem("write", m_path, errno);
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<std::string> SessionFile::Replace(std::string_view text) {
    OutputWriteOptions options;
    if (std::optional<std::string> problem = WriteOutputFiles({OutputFile{m_path, std::string(text)}}, options)) {
        return problem;
    }
    // The old descriptor is the file that was replaced.
    return Reopen();
}

std::optional<std::string> SessionFile::Reopen() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = OpenForAppending(m_path);
    if (m_fd < 0) return Problem("write", m_path, errno);
    return std::nullopt;
}

std::optional<std::string> SessionStart::Open(const std::string& path, SessionStart& start) {
    if (path.empty()) return "--session needs a file name, not an empty one";
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return Problem("read", path, errno);
    if (exists && S_ISDIR(status.st_mode)) return "session file " + path + " is a folder, not a file";
    if (exists && !S_ISREG(status.st_mode)) return "session file " + path + " is not a regular file";
    if (exists) {
        std::string message;
        std::optional<std::string> text = ReadKeyScriptText(path, message);
        if (!text) return message;
        auto parsed = ParsePackedKeyScript(*text);
        if (const auto* error = std::get_if<ScriptError>(&parsed)) {
            return "malformed key script " + path + ": " + error->Describe();
        }
        start.items = std::get<PackedScript>(std::move(parsed));
        start.text = std::move(*text);
    }
    // Checked like any output: a missing folder, a dangling link, a path with no file name.
    if (!exists) {
        if (std::optional<std::string> problem = CheckOutputPaths({path})) return problem;
    }
    const int fd = OpenForAppending(path);
    if (fd < 0) return Problem("write", path, errno);
    start.file.reset(new SessionFile(path, fd));
    start.created = !exists;
    return std::nullopt;
}

void SessionStart::ForgetIfUnused() {
    if (!created || !file) return;
    struct stat status {};
    if (::stat(file->Path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
        ::unlink(file->Path().c_str());
    }
}

Session& BeginSession(Session& session, const SessionStart& start) {
    if (!start.items.empty() || !start.text.empty()) session.Resume(start.text, start.items);
    return session;
}

}  // namespace traxplot
