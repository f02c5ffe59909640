#pragma once
// A session: every key typed into an interactive host, kept as a key script, so that a later run
// (`--keys`, or the session resumed) types it again and reaches the very same screen. The demo's
// key polls between keys are kept as {Hold N}. The session also keeps the undo points, the log
// position at each "TK" prompt of the keyboard, and the redo tail of what undo took back. It knows
// no host: the keys come from the host loop's queue and its keyboard, the prompts from the core,
// and what is kept goes to a sink the host gives (a file, a page's storage, or none).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/key_queue.hpp"
#include "app/key_script.hpp"
#include "plot/plot_state.hpp"

namespace traxplot {

// Where a session's text is kept. Either call returns the problem when it could not be done.
class SessionSink {
public:
    virtual ~SessionSink() = default;
    // Adds `text` at the end at once: when this returns, the text survives the process.
    virtual std::optional<std::string> Append(std::string_view text) = 0;
    // Makes `text` the whole of it, all or nothing.
    virtual std::optional<std::string> Replace(std::string_view text) = 0;
};

// The key-script text of `items` (keys and holds; {Stop} is never part of a session). `before` is
// the last character of the text it follows, so that an Enter after a lone CR stays a key of its own.
std::string SessionText(const PackedItem* items, std::size_t count, char before = 0);

class Session final : public KeyQueueListener {
public:
    // A new, empty session kept in `sink` (null: in memory only).
    explicit Session(SessionSink* sink = nullptr) : m_sink(sink) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Goes on from a key script recorded before: its keys and holds become the start of the log
    // (a {Stop} in it is dropped) and its text is kept as written for as long as the log holds it
    // whole. Call before the first replay.
    void Resume(std::string_view text, const PackedScript& items);

    // The log: what a fresh program replays to reach where the session stands.
    const PackedScript& Items() const { return m_items; }
    // The whole log as key-script text, as the sink holds it.
    std::string Text() const;

    // Recording. A key entered the host's queue (it is kept at once, behind a hold for the polls
    // since the key before it); the program took the first queued key; the program looked for a
    // key (the demo), after the keys that look brought were queued.
    void KeyQueued(const Keystroke& key) override;
    void KeyTakenFromQueue() override;
    // The keys typed ahead before and after the Ctrl+Break that cut the queue were never read:
    // they leave the log (the holds between them stay).
    void QueueCutToBreak() override;
    void KeyPolled() { ++m_polls_since_key; }

    // The machine is about to replay the log from position `from` (0: a fresh one; otherwise it
    // stands at the checkpoint of the undo point `from`): the undo points behind it are found
    // again as it goes.
    void ReplayStarted(std::size_t from = 0);
    // The replay took the key just before log position `position`.
    void ReplayTaken(std::size_t position) { m_consumed = position; }
    // The replay has run out; the host's keyboard takes over from here.
    void ReplayFinished();

    // A "TK" prompt: at the keyboard it is an undo point.
    void CommandPromptShown(CommandSourceKind source);
    // The first log position whose item may differ from what a replay up to it saw, since the
    // last call (a new key after an undo, keys cut at a break); SIZE_MAX for none. A checkpoint
    // beyond it no longer belongs to this log.
    std::size_t TakeDiverged();

    // Ctrl+Z: cuts the log back to the last undo point before the keys the program has taken, the
    // cut part kept for redo. False when there is none; true when the host must replay the log.
    bool Undo();
    // Ctrl+Y: puts back what the last undo cut, while no key was typed since. False when nothing
    // is there to put back; true when the host must replay the log.
    bool Redo();
    // The program ended by itself: the key that ended it is not kept, nor anything typed after it,
    // so that the session resumes at the setup screen it ended at.
    void ProgramEnded();

    // Where the next undo would go and how much redo holds, for the host's title and for tests.
    const std::vector<std::size_t>& UndoPoints() const { return m_points; }
    std::size_t RedoDepth() const { return m_redo.size(); }
    // Log position just past the last key the program took.
    std::size_t Consumed() const { return m_consumed; }
    // The first problem of the sink (the session is then kept in memory only), or nothing.
    const std::optional<std::string>& Problem() const { return m_problem; }

private:
    // The log up to here is what the sink holds once written: a Ctrl+C or Ctrl+Break queued and
    // not yet taken ends the program when it is, and is then not kept, like the key that ends it;
    // so it and what follows it wait until the program takes it.
    std::size_t SavedEnd() const;
    // Finds the first break among the queued keys anew, after the queue changed other than at its
    // ends.
    void FindHeldBreak();
    std::string TextUpTo(std::size_t end) const;
    void Append();
    void Rewrite();
    void Note(std::optional<std::string> problem);

    SessionSink* m_sink = nullptr;
    PackedScript m_items;
    // The text the log started from, kept as written while the log holds its items whole.
    std::string m_resumed_text;
    std::size_t m_resumed_items = 0;
    // Log positions of the keys queued and not yet taken, in order.
    std::deque<std::size_t> m_queued;
    std::size_t m_consumed = 0;
    std::uint64_t m_polls_since_key = 0;
    std::vector<std::size_t> m_points;
    std::vector<PackedScript> m_redo;
    std::optional<std::string> m_problem;
    std::size_t m_diverged = SIZE_MAX;
    // The last character the sink holds, which the next text written after it may depend on.
    char m_last_char = '\0';
    // How many items of the log the sink holds, and the log position of the first Ctrl+C or
    // Ctrl+Break queued and not yet taken.
    std::size_t m_written = 0;
    std::optional<std::size_t> m_held_break;
};

}  // namespace traxplot
