#pragma once
// A scripted keyboard for the line editor and line input tests: keys written as text, named keys
// in braces ("12{Home}{Ins}3", a line feed is Enter). It counts beeps and, like a front-end whose
// script ran out, ends the run when a key is waited for and none is left.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keyboard.hpp"

namespace traxplot::test {

inline std::vector<Keystroke> Keys(std::string_view script) {
    static const std::map<std::string, Keystroke, std::less<>> named = {
        {"Enter", Keystroke::Named(Key::Enter)},       {"Backspace", Keystroke::Named(Key::Backspace)},
        {"Tab", Keystroke::Named(Key::Tab)},           {"Esc", Keystroke::Named(Key::Esc)},
        {"Ins", Keystroke::Named(Key::Ins)},           {"Del", Keystroke::Named(Key::Del)},
        {"Home", Keystroke::Named(Key::Home)},         {"End", Keystroke::Named(Key::End)},
        {"Left", Keystroke::Named(Key::Left)},         {"Right", Keystroke::Named(Key::Right)},
        {"Up", Keystroke::Named(Key::Up)},             {"Down", Keystroke::Named(Key::Down)},
        {"Ctrl+Left", Keystroke::Named(Key::CtrlLeft)}, {"Ctrl+Right", Keystroke::Named(Key::CtrlRight)},
        {"Ctrl+End", Keystroke::Named(Key::CtrlEnd)},  {"Ctrl+C", Keystroke::Named(Key::CtrlC)},
        {"Ctrl+Break", Keystroke::Named(Key::CtrlBreak)}, {"F1", Keystroke::F(1)},
        {"F10", Keystroke::F(10)},
    };
    std::vector<Keystroke> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\n') {
            keys.push_back(Keystroke::Named(Key::Enter));
        } else if (script[i] == '{') {
            const std::size_t close = script.find('}', i);
            const auto it = named.find(script.substr(i + 1, close - i - 1));
            if (close == std::string_view::npos || it == named.end()) throw std::invalid_argument("bad key token");
            keys.push_back(it->second);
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
