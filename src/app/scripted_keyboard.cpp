// Typing of the key script into the keyboard queue, paced by the program's polls.
#include "app/scripted_keyboard.hpp"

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

// Typing starts here, before any poll, so a script with no pause before its {Stop} is already
// stopped once constructed.
ScriptedKeyboard::ScriptedKeyboard(PackedScript script) : m_script(std::move(script)) { TypeOn(); }

ScriptedKeyboard::ScriptedKeyboard(const std::vector<ScriptItem>& script) : ScriptedKeyboard(Packed(script)) {}

void ScriptedKeyboard::TypeOn() {
    while (m_next < m_script.size() && !m_stopped) {
        const PackedItem item = m_script[m_next++];
        if (item.IsHold()) {
            // A zero hold must not pause: with m_polls_left at 0 neither a poll nor a wait would
            // resume typing.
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
        const PackedItem item = m_script[m_taken++];
        if (item.IsKey()) {
            // Set for keys only, so holds stepped over in a fruitless look leave TakenPosition
            // unchanged.
            m_last_taken_end = m_taken;
            return item.Key();
        }
    }
    return std::nullopt;
}

std::optional<Keystroke> ScriptedKeyboard::TakeWaiting() {
    for (;;) {
        if (m_stopped) return std::nullopt;
        if (const std::optional<Keystroke> key = TakeQueued()) return *key;
        if (m_polls_left == 0) return std::nullopt;
        // The rest of the hold is dropped, and the loop looks again because TypeOn may meet
        // another hold before any key.
        m_polls_left = 0;
        TypeOn();
    }
}

bool ScriptedKeyboard::Finished() const {
    if (m_polls_left > 0 || m_next < m_script.size()) return false;
    // Holds left in the queue do not count as something to take.
    for (std::size_t i = m_taken; i < m_next; ++i) {
        if (m_script[i].IsKey()) return false;
    }
    return true;
}

std::optional<Keystroke> ScriptedKeyboard::WaitKey() { return TakeWaiting(); }

std::optional<Keystroke> ScriptedKeyboard::PollKey() {
    if (m_stopped) return std::nullopt;
    // Taken before the countdown: with a, {Hold 2}, b the polls give a, nothing, then b.
    const std::optional<Keystroke> taken = TakeQueued();
    if (m_polls_left > 0 && --m_polls_left == 0) TypeOn();
    return taken;
}

}  // namespace traxplot
