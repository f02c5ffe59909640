// The key name table. fuzz/make_seeds.py reads the names from the lines below, one entry a line.
#include "app/key_names.hpp"

#include <array>

namespace traxplot {
namespace {

// A constant table pairs each name with its keystroke; KeyNames lends the whole table and
// KeyOfName searches it from the front, so both go by the same entries.
constexpr Keystroke NamedKey(Key key) { return Keystroke{key, 0, 0}; }
constexpr Keystroke FunctionKey(int number) { return Keystroke{Key::Function, 0, number}; }

// 17 named keys and 10 function keys make 27: one entry more without raising the count does not
// compile, while too high a count adds an empty name that "" would match.
constexpr std::array<KeyName, 27> Names{{
    {"Enter", NamedKey(Key::Enter)},
    {"Backspace", NamedKey(Key::Backspace)},
    {"Tab", NamedKey(Key::Tab)},
    {"Esc", NamedKey(Key::Esc)},
    {"Ins", NamedKey(Key::Ins)},
    {"Del", NamedKey(Key::Del)},
    {"Home", NamedKey(Key::Home)},
    {"End", NamedKey(Key::End)},
    {"Left", NamedKey(Key::Left)},
    {"Right", NamedKey(Key::Right)},
    {"Up", NamedKey(Key::Up)},
    {"Down", NamedKey(Key::Down)},
    {"Ctrl+Left", NamedKey(Key::CtrlLeft)},
    {"Ctrl+Right", NamedKey(Key::CtrlRight)},
    {"Ctrl+End", NamedKey(Key::CtrlEnd)},
    {"Ctrl+C", NamedKey(Key::CtrlC)},
    {"Ctrl+Break", NamedKey(Key::CtrlBreak)},
    {"F1", FunctionKey(1)},
    {"F2", FunctionKey(2)},
    {"F3", FunctionKey(3)},
    {"F4", FunctionKey(4)},
    {"F5", FunctionKey(5)},
    {"F6", FunctionKey(6)},
    {"F7", FunctionKey(7)},
    {"F8", FunctionKey(8)},
    {"F9", FunctionKey(9)},
    {"F10", FunctionKey(10)},
}};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const KeyName> KeyNames() { return Names; }

std::optional<Keystroke> KeyOfName(std::string_view name) {
    for (const KeyName& entry : Names) {
        // The match is exact, case included: "F10" is found, "f10" is not.
        if (entry.name == name) return entry.key;
    }
    return std::nullopt;
}

}  // namespace traxplot
