#pragma once
// What a key pressed in the window means: a keystroke for the program's queue, one of the
// front-end's own commands (fullscreen, fast-forward, screenshot, plan, undo, redo), or nothing. Printable
// characters come from the window's text input instead, so that every keyboard layout types
// what its keys show; the keys here are the named ones.
#include <optional>

#include "screen/keyboard.hpp"

namespace traxplot {

// The named keys the window tells apart, independent of the window system's codes.
enum class WindowKey {
    Other,
    Backspace,
    Enter,
    KeypadEnter,
    Tab,
    Escape,
    Insert,
    Delete,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    Pause,
    Cancel,
    LetterC,
    LetterY,
    LetterZ,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // The keypad's cursor block, which types digits while Num Lock is on.
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad4,
    Keypad6,
    Keypad7,
    Keypad8,
    KeypadPeriod,
};

struct KeyModifiers {
    bool ctrl = false;
    bool alt = false;
    bool num_lock = false;
};

enum class FrontendCommand { ToggleFullscreen, NextPace, SaveScreenshot, SavePlan, TogglePlanView, Undo, Redo };

struct KeyMeaning {
    std::optional<Keystroke> keystroke;
    std::optional<FrontendCommand> command;
};

KeyMeaning MeaningOf(WindowKey key, KeyModifiers modifiers);

// The front-end's own requests gathered from one batch of events, and what is done about them
// once the batch is in: a close first and alone, however much came before it; fullscreen toggles
// by their parity (each is a round trip to the window manager, and a hundred make none), and so
// do F3's switches between the screen and the plan; the
// steps through F10's three speeds by their count modulo three; every screenshot and every plan
// asked for. Undo and redo are not gathered: the host acts on them at
// once, in order with the keys.
class WindowRequests {
public:
    void Note(FrontendCommand command);
    void NoteClose() { m_close = true; }
    bool CloseNoted() const { return m_close; }

    struct Actions {
        bool close = false;
        bool toggle_fullscreen = false;
        int pace_steps = 0;  // 0, 1 or 2
        int screenshots = 0;
        int plans = 0;
        bool toggle_plan_view = false;  // F3
        friend bool operator==(const Actions&, const Actions&) = default;
    };
    // What to do, and the requests forgotten.
    Actions Take();

private:
    bool m_close = false;
    int m_fullscreen_toggles = 0;
    int m_plan_view_toggles = 0;
    int m_pace_steps = 0;
    int m_screenshots = 0;
    int m_plans = 0;
};

}  // namespace traxplot
