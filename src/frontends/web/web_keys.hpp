#pragma once
// What a key pressed in the page means, from the browser's key event: the `key` value (what the
// key types on the user's layout, or the name of a named key) and the `code` (the key's place on
// the keyboard). A single character typed without Ctrl is text, as the window's text input is;
// named keys go through the window's key table, so both front-ends take the same keys.
#include <optional>
#include <string_view>
#include <vector>

#include "frontends/common/host_keys.hpp"
#include "frontends/common/typed_text.hpp"

namespace traxplot {

struct BrowserKeyEvent {
    std::string_view key;
    std::string_view code;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// Ctrl+Z and Ctrl+Y: the session's undo and redo.
enum class SessionCommand { Undo, Redo };

struct BrowserKeyMeaning {
    std::vector<Keystroke> keystrokes;
    std::optional<FrontendCommand> command;
    std::optional<SessionCommand> session;
};

// The window's name for a browser key: by `key` for the named keys (so the keypad follows Num
// Lock as the browser reports it), by `code` for Ctrl+C and Pause, which some layouts and
// browsers name differently.
WindowKey WindowKeyOfBrowserKey(std::string_view key, std::string_view code);

// Ctrl+Z and Ctrl+Y go by the letter the key shows (Z is where Y is on a German keyboard), and by
// the key's place on layouts without Latin letters.
BrowserKeyMeaning MeaningOfBrowserKey(const BrowserKeyEvent& event);

}  // namespace traxplot
