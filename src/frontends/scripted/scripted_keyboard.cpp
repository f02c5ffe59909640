// Typing of the key script into the keyboard queue, paced by the program's polls.
#include "frontends/scripted/scripted_keyboard.hpp"

#include <utility>

namespace traxplot {

namespace {

PackedScript Packed(const std::vector<ScriptItem>& script) {
    PackedScript packed;
    packed.reserve(script.size());
    for (const ScriptItem& item : script) packed.emplace_back(item);
    return packed;
}

}  // namespace

ScriptedKeyboard::ScriptedKeyboard(PackedScript script) : m_script(std::move(script)) { TypeOn(); }

ScriptedKeyboard::ScriptedKeyboard(const std::vector<ScriptItem>& script) : ScriptedKeyboard(Packed(script)) {}

// Queues by moving m_next only: the script itself is the queue, and the items from m_taken up to
// m_next are typed but not yet read.
void ScriptedKeyboard::TypeOn() {
    while (m_next < m_script.size() && !m_stopped) {
        const PackedItem item = m_script[m_next++];
        if (item.IsHold()) {
            if (item.HoldPolls() > 0) {
                m_polls_left = item.HoldPolls();
                return;
            }
        } else if (item.IsStop()) {
            m_stopped = true;
        }
    }
}

std::optional<Keystroke> ScriptedKeyboard::TakeQueued() {
    while (m_taken < m_next) {
        // Holds and stops lie in the same range and are skipped.
        const PackedItem item = m_script[m_taken++];
        if (item.IsKey()) return item.Key();
    }
    return std::nullopt;
}

Keystroke ScriptedKeyboard::WaitKey() {
    for (;;) {
        // A stop that typing has reached discards the keys still unread.
        if (m_stopped) throw ProgramEnd{false};
        if (const std::optional<Keystroke> key = TakeQueued()) return *key;
        // Without a pending hold the script is used up and no key can come. A pending one is ended
        // early, since a waiting program does not poll it down.
        if (m_polls_left == 0) throw ProgramEnd{false};
        m_polls_left = 0;
        TypeOn();
    }
}

std::optional<Keystroke> ScriptedKeyboard::PollKey() {
    if (m_stopped) throw ProgramEnd{false};
    // Taken before the countdown, so the poll that ends a hold does not see the new keys yet: with
    // {Hold 2}a two polls return nothing and the third returns a.
    const std::optional<Keystroke> taken = TakeQueued();
    if (m_polls_left > 0 && --m_polls_left == 0) {
        TypeOn();
        if (m_stopped) throw ProgramEnd{false};
    }
    return taken;
}

}  // namespace traxplot
