#pragma once
// A keystroke as the core takes it: a printable character or one of the named keys. The host
// feeds them to the machine one at a time (screen/key_port.hpp).

namespace traxplot {

enum class Key {
    Character,  // a printable character in `ch`
    Enter,
    Backspace,
    Tab,
    Esc,
    Ins,
    Del,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    CtrlLeft,
    CtrlRight,
    CtrlEnd,
    CtrlC,
    CtrlBreak,
    Function,  // F1 to F10, number in `function_number`
};

struct Keystroke {
    Key key = Key::Character;
    char32_t ch = 0;
    int function_number = 0;

    static Keystroke Char(char32_t c) { return Keystroke{Key::Character, c, 0}; }
    static Keystroke Named(Key k) { return Keystroke{k, 0, 0}; }
    static Keystroke F(int n) { return Keystroke{Key::Function, 0, n}; }
    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

}  // namespace traxplot
