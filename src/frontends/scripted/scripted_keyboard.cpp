// Typing of the key script into the keyboard queue, paced by the program's polls.
#include "frontends/scripted/scripted_keyboard.hpp"

#include <utility>

namespace traxplot {

ScriptedKeyboard::ScriptedKeyboard(std::vector<ScriptItem> script) : m_script(std::move(script)) { TypeOn(); }

void ScriptedKeyboard::TypeOn() {
    while (m_next < m_script.size() && !m_stopped) {
        const ScriptItem& item = m_script[m_next++];
        if (const auto* key = std::get_if<Keystroke>(&item)) {
            m_queue.push_back(*key);
        } else if (const auto* hold = std::get_if<HoldTyping>(&item)) {
            if (hold->polls > 0) {
                m_polls_left = hold->polls;
                return;
            }
        } else {
            m_stopped = true;
        }
    }
}

Keystroke ScriptedKeyboard::WaitKey() {
    for (;;) {
        if (m_stopped) throw ProgramEnd{false};
        if (!m_queue.empty()) {
            const Keystroke key = m_queue.front();
            m_queue.pop_front();
            return key;
        }
        if (m_polls_left == 0) throw ProgramEnd{false};
        m_polls_left = 0;
        TypeOn();
    }
}

std::optional<Keystroke> ScriptedKeyboard::PollKey() {
    if (m_stopped) throw ProgramEnd{false};
    std::optional<Keystroke> taken;
    if (!m_queue.empty()) {
        taken = m_queue.front();
        m_queue.pop_front();
    }
    if (m_polls_left > 0 && --m_polls_left == 0) {
        TypeOn();
        if (m_stopped) throw ProgramEnd{false};
    }
    return taken;
}

}  // namespace traxplot
