// The session's key log. Keys are kept as they enter the host's queue, so a key typed ahead
// survives a crash as well as one already read; the queue's order ties each take to its key in
// the log. Every change reaches the sink at once: new keys appended, an undo, a redo or the end
// rewritten whole.
#include "app/session.hpp"

#include <algorithm>
#include <utility>

#include "app/key_names.hpp"
#include "app/utf8.hpp"

namespace traxplot {

namespace {

void AppendKey(std::string& text, const Keystroke& key) {
    if (key.key == Key::Character) {
        if (key.ch == U'{') {
            text += "{{";
        } else if (key.ch == U'}') {
            text += "}}";
        } else if (key.ch >= 0x20 && !(key.ch >= 0x7F && key.ch <= 0x9F)) {
            // The hosts type no control characters; one that came anyway has no spelling in a key
            // script and is left out rather than spoil the file.
            AppendUtf8(text, key.ch);
        }
        return;
    }
    if (key.key == Key::Enter) {
        // After a lone CR (a file written elsewhere), a line feed would join it into one break.
        text += !text.empty() && text.back() == '\r' ? "{Enter}" : "\n";
        return;
    }
    for (const KeyName& entry : KeyNames()) {
        if (entry.key == key) {
            text += '{';
            text += entry.name;
            text += '}';
            return;
        }
    }
}

}  // namespace

std::string SessionText(const PackedItem* items, std::size_t count, char before) {
    std::string text;
    if (before != 0) text += before;
    for (std::size_t i = 0; i < count; ++i) {
        const PackedItem item = items[i];
        if (item.IsHold()) {
            text += "{Hold " + std::to_string(item.HoldPolls()) + "}";
        } else if (item.IsKey()) {
            AppendKey(text, item.Key());
        }
    }
    return before != 0 ? text.substr(1) : text;
}

void Session::Resume(std::string_view text, const PackedScript& items) {
    m_items.clear();
    m_diverged = 0;
    bool stopped = false;
    for (const PackedItem item : items) {
        if (item.IsStop()) {
            stopped = true;
            continue;
        }
        m_items.push_back(item);
    }
    // A {Stop} has no place in a session: the text is written anew once it changes.
    m_resumed_text = stopped ? std::string() : std::string(text);
    m_resumed_items = stopped ? 0 : m_items.size();
    m_redo.clear();
    m_last_char = text.empty() ? '\0' : text.back();
    m_written = m_items.size();
    if (stopped) Rewrite();
}

std::string Session::Text() const { return TextUpTo(m_items.size()); }

std::string Session::TextUpTo(std::size_t end) const {
    if (m_resumed_items > 0 && end >= m_resumed_items) {
        const char before = m_resumed_text.empty() ? '\0' : m_resumed_text.back();
        return m_resumed_text + SessionText(m_items.data() + m_resumed_items, end - m_resumed_items, before);
    }
    return SessionText(m_items.data(), end);
}

namespace {

bool IsBreak(const PackedItem& item) {
    return item.IsKey() &&
           (item.Key() == Keystroke::Named(Key::CtrlC) || item.Key() == Keystroke::Named(Key::CtrlBreak));
}

}  // namespace

std::size_t Session::SavedEnd() const {
    if (!m_held_break) return m_items.size();
    // The hold before it belongs to it.
    std::size_t end = *m_held_break;
    while (end > 0 && m_items[end - 1].IsHold()) --end;
    return end;
}

void Session::FindHeldBreak() {
    m_held_break.reset();
    for (const std::size_t index : m_queued) {
        if (IsBreak(m_items[index])) {
            m_held_break = index;
            return;
        }
    }
}

void Session::KeyQueued(const Keystroke& key) {
    // A new key: what undo took back is gone for good, and so is the text the log began from
    // when the log no longer holds it whole.
    m_redo.clear();
    if (m_items.size() < m_resumed_items) {
        m_resumed_items = 0;
        m_resumed_text.clear();
    }
    const std::size_t first = m_items.size();
    m_diverged = std::min(m_diverged, first);
    while (m_polls_since_key > 0) {
        const std::uint64_t polls = std::min<std::uint64_t>(m_polls_since_key, MaxHoldPolls);
        m_items.emplace_back(ScriptItem{HoldTyping{static_cast<std::uint32_t>(polls)}});
        m_polls_since_key -= polls;
    }
    if (!m_held_break && IsBreak(PackedItem(ScriptItem{key}))) m_held_break = m_items.size();
    m_queued.push_back(m_items.size());
    m_items.emplace_back(ScriptItem{key});
    Append();
}

void Session::KeyTakenFromQueue() {
    if (m_queued.empty()) return;
    m_consumed = m_queued.front() + 1;
    m_queued.pop_front();
    // A break taken is written with what waited behind it, unless the program ends on it.
    if (m_held_break && *m_held_break < m_consumed) {
        FindHeldBreak();
        Append();
    }
}

void Session::QueueCutToBreak() {
    const Keystroke stop = Keystroke::Named(Key::CtrlBreak);
    std::optional<std::size_t> kept;
    std::vector<bool> dropped(m_items.size(), false);
    for (const std::size_t index : m_queued) {
        if (!kept && m_items[index].Key() == stop) {
            kept = index;
        } else {
            dropped[index] = true;
        }
    }
    m_queued.clear();
    m_held_break.reset();
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        if (dropped[i]) {
            m_diverged = std::min(m_diverged, i);
            break;
        }
    }
    PackedScript items;
    items.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (kept && i == *kept) m_queued.push_back(items.size());
        if (!dropped[i]) items.push_back(m_items[i]);
    }
    m_items = std::move(items);
    FindHeldBreak();
    Rewrite();
}

void Session::ReplayStarted(std::size_t from) {
    while (!m_points.empty() && m_points.back() > from) m_points.pop_back();
    if (from == 0) m_points.clear();
    m_queued.clear();
    m_held_break.reset();
    m_consumed = from;
    m_polls_since_key = 0;
}

std::size_t Session::TakeDiverged() { return std::exchange(m_diverged, SIZE_MAX); }

void Session::ReplayFinished() {
    // The replay answered every poll the log holds; the host counts afresh from here.
    m_polls_since_key = 0;
}

void Session::CommandPromptShown(CommandSourceKind source) {
    if (source != CommandSourceKind::Keyboard) return;
    if (m_points.empty() || m_points.back() < m_consumed) m_points.push_back(m_consumed);
}

bool Session::Undo() {
    const auto after = std::lower_bound(m_points.begin(), m_points.end(), m_consumed);
    if (after == m_points.begin()) return false;
    const std::size_t target = *std::prev(after);
    m_redo.emplace_back(m_items.begin() + static_cast<std::ptrdiff_t>(target), m_items.end());
    m_items.resize(target);
    m_queued.clear();
    m_held_break.reset();
    Rewrite();
    return true;
}

bool Session::Redo() {
    if (m_redo.empty()) return false;
    const PackedScript tail = std::move(m_redo.back());
    m_redo.pop_back();
    m_items.insert(m_items.end(), tail.begin(), tail.end());
    m_queued.clear();
    m_held_break.reset();
    Rewrite();
    return true;
}

void Session::ProgramEnded() {
    if (m_consumed == 0) return;
    m_items.resize(m_consumed - 1);
    m_consumed = m_items.size();
    m_diverged = std::min(m_diverged, m_items.size());
    m_queued.clear();
    m_held_break.reset();
    m_redo.clear();
    while (!m_points.empty() && m_points.back() > m_items.size()) m_points.pop_back();
    Rewrite();
}

void Session::Append() {
    if (m_sink == nullptr) return;
    // After a failed write the file is not what the log says; only a whole rewrite mends it.
    if (m_problem || m_written > m_items.size()) {
        Rewrite();
        return;
    }
    const std::size_t end = SavedEnd();
    if (end <= m_written) return;
    const std::string added = SessionText(m_items.data() + m_written, end - m_written, m_last_char);
    if (!added.empty()) {
        if (std::optional<std::string> problem = m_sink->Append(added)) {
            Note(std::move(problem));
            return;
        }
        m_last_char = added.back();
    }
    m_written = end;
}

void Session::Rewrite() {
    if (m_sink == nullptr) return;
    const std::size_t end = SavedEnd();
    const std::string text = TextUpTo(end);
    std::optional<std::string> problem = m_sink->Replace(text);
    if (!problem) {
        m_problem.reset();
        m_last_char = text.empty() ? '\0' : text.back();
        m_written = end;
        return;
    }
    Note(std::move(problem));
}

void Session::Note(std::optional<std::string> problem) {
    if (problem && !m_problem) m_problem = std::move(problem);
}

}  // namespace traxplot
