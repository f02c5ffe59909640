#pragma once
// What a key pressed in the window means: a keystroke for the program's queue, one of the
// front-end's own commands (fullscreen, fast-forward, screenshot), or nothing. Printable
// characters come from the window's text input instead, so that every keyboard layout types
// what its keys show; the keys here are the named ones.
#include <optional>

#include "screen/keyboard.hpp"

namespace traxplot {

// The named keys the window tells apart, independent of the window system's codes.
enum class WindowKey {
    Other,
    Backspace, Enter, KeypadEnter, Tab, Escape, Insert, Delete, Home, End,
    Left, Right, Up, Down, Pause, Cancel, LetterC,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // The keypad's cursor block, which types digits while Num Lock is on.
    Keypad0, Keypad1, Keypad2, Keypad4, Keypad6, Keypad7, Keypad8, KeypadPeriod,
};

struct KeyModifiers {
    bool ctrl = false;
    bool alt = false;
    bool num_lock = false;
};

enum class FrontendCommand { ToggleFullscreen, TogglePacing, SaveScreenshot };

struct KeyMeaning {
    std::optional<Keystroke> keystroke;
    std::optional<FrontendCommand> command;
};

KeyMeaning MeaningOf(WindowKey key, KeyModifiers modifiers);

}  // namespace traxplot
