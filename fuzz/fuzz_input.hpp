#pragma once
// Reading a fuzz input: a cursor over the bytes that hands out small choices (a mode, a row, a
// length) and then keystrokes, one byte each, so that every byte value means some key.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "app/machine_driver.hpp"
#include "screen/keyboard.hpp"

namespace traxplot::fuzz {

class FuzzBytes {
public:
    explicit FuzzBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Empty() const { return m_next >= m_bytes.size(); }
    std::size_t Left() const { return Empty() ? 0 : m_bytes.size() - m_next; }

    // The next byte, or 0 once the input is used up.
    std::uint8_t Byte() { return Empty() ? 0 : m_bytes[m_next++]; }
    // A choice from 0 to count - 1.
    int Choice(int count) { return Byte() % count; }
    std::span<const std::uint8_t> Take(std::size_t count) {
        const std::size_t taken = count < Left() ? count : Left();
        const std::span<const std::uint8_t> part = m_bytes.subspan(m_next, taken);
        m_next += taken;
        return part;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_next = 0;
};

// One byte as a keystroke: printable ASCII types itself, the codes below 32 are the named keys
// and function keys (F0 and F11 included, which no front-end delivers but the core must bear),
// and the rest are characters the editor does not take, some of them beyond Latin-1.
inline Keystroke KeyFromByte(std::uint8_t byte) {
    static constexpr std::array<Key, 17> Named{
        Key::Enter,    Key::Backspace, Key::Tab,     Key::Esc,   Key::Ins,       Key::Del,
        Key::Home,     Key::End,       Key::Left,    Key::Right, Key::Up,        Key::Down,
        Key::CtrlLeft, Key::CtrlRight, Key::CtrlEnd, Key::CtrlC, Key::CtrlBreak,
    };
    if (byte < Named.size()) return Keystroke::Named(Named[byte]);
    if (byte < 29) return Keystroke::F(byte - static_cast<int>(Named.size()));  // F0 to F11
    if (byte == 29) return Keystroke::Char(0);
    if (byte == 30) return Keystroke::Char(U'\U0001F682');
    if (byte == 31) return Keystroke::Named(Key::Enter);
    if (byte >= 0xF0) return Keystroke::Char(static_cast<char32_t>(byte) << 4);
    return Keystroke::Char(byte);
}

// A keyboard that types the rest of the input, one key a byte. Polls count, so a harness can
// bound them; with no key left, waiting ends the run as a scripted keyboard does.
class FuzzKeyboard final : public RunHost {
public:
    explicit FuzzKeyboard(FuzzBytes& bytes) : m_bytes(bytes) {}

    std::optional<Keystroke> WaitKey() override {
        if (m_bytes.Empty()) return std::nullopt;
        return KeyFromByte(m_bytes.Byte());
    }
    std::optional<Keystroke> PollKey() override {
        ++polls;
        if (m_bytes.Empty()) return std::nullopt;
        return KeyFromByte(m_bytes.Byte());
    }
    void Beep() override { ++beeps; }

    std::size_t polls = 0;
    std::size_t beeps = 0;

private:
    FuzzBytes& m_bytes;
};

}  // namespace traxplot::fuzz
