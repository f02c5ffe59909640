#pragma once
// A session kept in a file (`--session FILE`): what the file holds is a key script, played first;
// every key typed after it is appended and written out at once, so a crash or a kill loses
// nothing typed; after an undo, a redo or the program's end the file is replaced whole, through
// the one output writer. A file that is not a key script is refused and never written.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/key_script.hpp"
#include "app/session.hpp"

namespace traxplot {

class SessionFile final : public SessionSink {
public:
    ~SessionFile() override;
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;

    std::optional<std::string> Append(std::string_view text) override;
    std::optional<std::string> Replace(std::string_view text) override;
    const std::string& Path() const { return m_path; }

private:
    friend struct SessionStart;
    SessionFile(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    std::optional<std::string> Reopen();

    std::string m_path;
    int m_fd = -1;
};

// What a host starts a session from: the file (none: the session is kept in memory only) and
// what it held.
struct SessionStart {
    std::unique_ptr<SessionFile> file;
    std::string text;
    PackedScript items;

    // Reads and checks FILE, then opens it for appending (made empty when it is not there yet).
    // The problem, naming the file, when it is a folder or no regular file, cannot be read or
    // written, is too long, or is no key script (line and column of the first fault).
    static std::optional<std::string> Open(const std::string& path, SessionStart& start);
    // Removes the file again when this run made it and nothing was written to it.
    void ForgetIfUnused();

    bool created = false;
};

// A session on `start`: resumed from what the file held, kept in it from here on; returns it, so a
// host can begin it where it hands it to its runner.
Session& BeginSession(Session& session, const SessionStart& start);

}  // namespace traxplot
