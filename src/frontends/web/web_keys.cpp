// The browser's key names, mapped onto the window's keys.
#include "frontends/web/web_keys.hpp"

#include <array>
#include <utility>

namespace traxplot {
namespace {

// Whether `text` is exactly one UTF-8 encoded character: the browser's `key` for a key that types.
bool IsOneCharacter(std::string_view text) {
    if (text.empty()) return false;
    // The lead byte alone gives the expected length, and the continuation bytes are not checked.
    // "é" (0xC3 0xA9) expects 2 and has 2, so it passes; "F1" expects 1 and has 2, so a key's name
    // is not taken for text.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (lead >= 0xf0) {
        length = 4;
    } else if (lead >= 0xe0) {
        length = 3;
    } else if (lead >= 0xc0) {
        length = 2;
    }
    return text.size() == length;
}

// Names match exactly, case included. The array's size must equal the number of entries: a larger
// one would compile and leave blank entries at the end.
constexpr std::array<std::pair<std::string_view, WindowKey>, 28> NamedKeys{{
    {"Backspace", WindowKey::Backspace},
    {"Enter", WindowKey::Enter},
    {"Tab", WindowKey::Tab},
    {"Escape", WindowKey::Escape},
    {"Insert", WindowKey::Insert},
    {"Delete", WindowKey::Delete},
    {"Home", WindowKey::Home},
    {"End", WindowKey::End},
    {"ArrowLeft", WindowKey::Left},
    {"ArrowRight", WindowKey::Right},
    {"ArrowUp", WindowKey::Up},
    {"ArrowDown", WindowKey::Down},
    {"Pause", WindowKey::Pause},
    {"Cancel", WindowKey::Cancel},
    {"F1", WindowKey::F1},
    {"F2", WindowKey::F2},
    {"F3", WindowKey::F3},
    {"F4", WindowKey::F4},
    {"F5", WindowKey::F5},
    {"F6", WindowKey::F6},
    {"F7", WindowKey::F7},
    {"F8", WindowKey::F8},
    {"F9", WindowKey::F9},
    {"F10", WindowKey::F10},
    {"F11", WindowKey::F11},
    {"F12", WindowKey::F12},
    {"Break", WindowKey::Cancel},
    {"Clear", WindowKey::Other},
}};

std::optional<SessionCommand> SessionCommandOf(const BrowserKeyEvent& event) {
    if (!event.ctrl || event.alt || event.meta) return std::nullopt;
    // The place counts only when the key shows no Latin letter. On a German keyboard "y" comes
    // with code "KeyZ"; without this test it would undo instead of redo. A Cyrillic "я" on that
    // place does undo.
    const bool latin = event.key.size() == 1 &&
                       ((event.key[0] >= 'a' && event.key[0] <= 'z') || (event.key[0] >= 'A' && event.key[0] <= 'Z'));
    if (event.key == "z" || event.key == "Z" || (!latin && event.code == "KeyZ")) return SessionCommand::Undo;
    if (event.key == "y" || event.key == "Y" || (!latin && event.code == "KeyY")) return SessionCommand::Redo;
    return std::nullopt;
}

}  // namespace

WindowKey WindowKeyOfBrowserKey(std::string_view key, std::string_view code) {
    // This has to come before the table, where the keypad's "Enter" would match the main Enter
    // key.
    if (code == "NumpadEnter") return WindowKey::KeypadEnter;
    // Ctrl+Pause is reported as "Pause" or "Cancel" depending on the browser; the place is the same.
    if (code == "Pause") return WindowKey::Pause;
    // Modifiers are not looked at here; a plain "c" has already been taken as text by
    // MeaningOfBrowserKey.
    if (code == "KeyC") return WindowKey::LetterC;
    for (const auto& [name, window_key] : NamedKeys) {
        if (key == name) return window_key;
    }
    return WindowKey::Other;
}

BrowserKeyMeaning MeaningOfBrowserKey(const BrowserKeyEvent& event) {
    BrowserKeyMeaning meaning;
    meaning.session = SessionCommandOf(event);
    // Undo and redo leave keystrokes and command empty, so one event is not acted on twice.
    if (meaning.session) return meaning;
    // Ctrl with Alt is AltGr on many layouts: it types.
    const bool typing = IsOneCharacter(event.key) && !event.meta && (!event.ctrl || event.alt);
    if (typing) {
        meaning.keystrokes = KeystrokesOfText(event.key);
        return meaning;
    }
    // Num Lock is passed as false: the lookup gives no keypad digits, as the browser has already
    // resolved them to "7" or "Home".
    const KeyMeaning window =
        MeaningOf(WindowKeyOfBrowserKey(event.key, event.code), KeyModifiers{event.ctrl, event.alt, false});
    if (window.keystroke) meaning.keystrokes.push_back(*window.keystroke);
    meaning.command = window.command;
    return meaning;
}

}  // namespace traxplot
