#pragma once
// The keyboard as the core sees it: a queue of keystrokes fed by a front-end, a blocking wait, a
// poll that never waits, and the beep of a refused key. Also the tag that ends the program.
#include <optional>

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

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Blocks until a keystroke is there; the front-end pumps its events and repaints meanwhile.
    // A front-end that cannot deliver any more keys throws ProgramEnd.
    virtual Keystroke WaitKey() = 0;
    // Takes one waiting keystroke, or returns nothing at once.
    virtual std::optional<Keystroke> PollKey() = 0;
    virtual void Beep() = 0;
};

// Thrown to end the program; caught once, where the program was started. `ended` is false when
// a front-end stopped the run before the program itself ended (a key script ran out).
struct ProgramEnd {
    bool ended = true;
};

[[noreturn]] inline void EndProgram() { throw ProgramEnd{true}; }

}  // namespace traxplot
