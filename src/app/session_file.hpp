#pragma once
// A session kept in a file (`--session FILE`): what the file holds is a key script, played first;
// every key typed after it is appended and written out at once, so a crash or a kill loses
// nothing typed; after an undo, a redo or the program's end the file is rewritten in place. One
// program at a time owns the file (an flock on it), and the file is written whole keys at a time.
// A file that is not a key script is refused and never written.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/key_script.hpp"
#include "app/session.hpp"

namespace traxplot {

// The end of the last whole key of `text` (a key script that may have been cut off while it was
// written): the text up to there holds no key, name, hold or character that is cut in two.
std::size_t WholeKeysEnd(std::string_view text);

class SessionFile final : public SessionSink {
public:
    ~SessionFile() override;
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;

    // Both write whole keys only: a write that stops short (a full disk, a file-size limit) is
    // taken back to the last whole key, and the problem says the session is not being saved. The
    // file never grows past MaxKeyScriptBytes, so that it can always be resumed; what would take
    // it past is not saved, and the problem says so.
    std::optional<std::string> Append(std::string_view text) override;
    // In place, so that the lock, the file's identity and its hard links stay: the file is cut
    // back to where the old and the new text part (at a whole key), and the rest appended.
    std::optional<std::string> Replace(std::string_view text) override;
    const std::string& Path() const { return m_path; }
    int Descriptor() const { return m_fd; }

private:
    friend struct SessionStart;
    SessionFile(std::string path, int fd, std::string text, std::size_t file_bytes)
        : m_path(std::move(path)), m_fd(fd), m_text(std::move(text)), m_file_bytes(file_bytes) {}
    // Cuts the file to `bytes`; false when that failed.
    bool CutTo(std::size_t bytes);
    // Appends `text` after what the file holds, or takes the file back to it.
    std::optional<std::string> Add(std::string_view text);

    std::string m_path;
    int m_fd = -1;
    // What the file holds, whole keys only; and its length, longer while a cut-off key from
    // before is still at its end.
    std::string m_text;
    std::size_t m_file_bytes = 0;
};

// What a host starts a session from: the file (none: the session is kept in memory only) and
// what it held.
struct SessionStart {
    std::unique_ptr<SessionFile> file;
    std::string text;
    PackedScript items;
    // Said once before the session starts, when there is anything to say: the file ended in a key
    // cut off when it was written, which is cut away before the first key typed is added.
    std::string notice;

    // Reads and checks FILE, locks it and keeps it open for writing (made empty when it is not
    // there yet). The problem, naming the file, when it is a folder or no regular file, cannot be
    // read or written, is too long, is no key script (line and column of the first fault), or is
    // the session of another program that runs (its process named where the system tells).
    // `held_fd`, when not -1, is a descriptor of the file that this process opened and locked
    // already: it is taken over instead of opening the file again.
    static std::optional<std::string> Open(const std::string& path, SessionStart& start, int held_fd = -1);
    // Removes the file again when this run made it and nothing was written to it.
    void ForgetIfUnused();

    bool created = false;
};

// A session on `start`: resumed from what the file held, kept in it from here on; returns it, so a
// host can begin it where it hands it to its runner.
Session& BeginSession(Session& session, const SessionStart& start);

}  // namespace traxplot
