#pragma once
// A scripted keyboard for the line editor and line input tests: keys written as text, named keys
// in braces as key scripts name them ("12{Home}{Ins}3", a line feed is Enter). It counts beeps
// and, like a front-end whose script ran out, ends the run when a key is waited for and none is
// left.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/key_names.hpp"
#include "screen/keyboard.hpp"

namespace traxplot::test {

inline std::vector<Keystroke> Keys(std::string_view script) {
    std::vector<Keystroke> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\n') {
            keys.push_back(Keystroke::Named(Key::Enter));
        } else if (script[i] == '{') {
            const std::size_t close = script.find('}', i);
            if (close == std::string_view::npos) throw std::invalid_argument("bad key token");
            const std::optional<Keystroke> key = KeyOfName(script.substr(i + 1, close - i - 1));
            if (!key) throw std::invalid_argument("bad key token");
            keys.push_back(*key);
            i = close;
        } else {
            keys.push_back(Keystroke::Char(static_cast<unsigned char>(script[i])));
        }
    }
    return keys;
}

class FakeKeyboard : public Keyboard {
public:
    FakeKeyboard() = default;
    explicit FakeKeyboard(std::string_view script) { Type(script); }

    void Type(std::string_view script) {
        for (const Keystroke& key : Keys(script)) m_queue.push_back(key);
    }
    void Type(const Keystroke& key) { m_queue.push_back(key); }

    Keystroke WaitKey() override {
        if (m_queue.empty()) throw ProgramEnd{false};
        const Keystroke key = m_queue.front();
        m_queue.pop_front();
        return key;
    }
    std::optional<Keystroke> PollKey() override {
        if (m_queue.empty()) return std::nullopt;
        return WaitKey();
    }
    void Beep() override { ++m_beeps; }

    int Beeps() const { return m_beeps; }
    std::size_t Waiting() const { return m_queue.size(); }

private:
    std::deque<Keystroke> m_queue;
    int m_beeps = 0;
};

}  // namespace traxplot::test
