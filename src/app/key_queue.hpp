#pragma once
// The keys a host has received and the program has not yet taken, in the order typed.
#include <algorithm>
#include <deque>
#include <optional>

#include "screen/keyboard.hpp"

namespace traxplot {

// Told of every key that enters the queue and every one taken from it (a session's key log).
class KeyQueueListener {
public:
    virtual ~KeyQueueListener() = default;
    virtual void KeyQueued(const Keystroke& key) = 0;
    virtual void KeyTakenFromQueue() = 0;
    // The queue was cut to its first Ctrl+Break: every other waiting key is gone.
    virtual void QueueCutToBreak() = 0;
};

class KeyQueue {
public:
    // Null for none (the default).
    void SetListener(KeyQueueListener* listener) { m_listener = listener; }
    void Push(const Keystroke& key) {
        m_keys.push_back(key);
        if (m_listener != nullptr) m_listener->KeyQueued(key);
    }
    // Forgets every waiting key, telling no one: the program they were typed for is gone.
    void Clear() { m_keys.clear(); }
    bool Empty() const { return m_keys.empty(); }
    std::size_t Size() const { return m_keys.size(); }
    bool Holds(const Keystroke& key) const { return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end(); }
    std::optional<Keystroke> Take() {
        if (m_keys.empty()) return std::nullopt;
        const Keystroke key = m_keys.front();
        m_keys.pop_front();
        if (m_listener != nullptr) m_listener->KeyTakenFromQueue();
        return key;
    }
    // A Ctrl+Break among the keys makes it the only key left: a break drops what was typed ahead,
    // so that nothing typed before it acts after it. True when there was one.
    bool CutToBreak() {
        const Keystroke stop = Keystroke::Named(Key::CtrlBreak);
        if (std::find(m_keys.begin(), m_keys.end(), stop) == m_keys.end()) return false;
        m_keys.assign(1, stop);
        if (m_listener != nullptr) m_listener->QueueCutToBreak();
        return true;
    }

private:
    std::deque<Keystroke> m_keys;
    KeyQueueListener* m_listener = nullptr;
};

}  // namespace traxplot
