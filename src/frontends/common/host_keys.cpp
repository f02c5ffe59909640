// The window's key table. F2, F3, F10, F11, F12, Alt+Enter, Ctrl+Z and Ctrl+Y are the front-end's
// own and never reach the program; F1 and F4 to F9 are passed on as function keys.
#include "frontends/common/host_keys.hpp"

#include <limits>

namespace traxplot {
namespace {

// Stroke and Command each fill one half of a KeyMeaning; with both halves empty the key does
// nothing.
KeyMeaning Stroke(Key key) { return KeyMeaning{Keystroke::Named(key), std::nullopt}; }
KeyMeaning Command(FrontendCommand command) { return KeyMeaning{std::nullopt, command}; }

// The keypad's cursor block with Num Lock off, as the key it stands for.
WindowKey KeypadAsCursorKey(WindowKey key) {
    switch (key) {
        case WindowKey::Keypad0: return WindowKey::Insert;
        case WindowKey::Keypad1: return WindowKey::End;
        case WindowKey::Keypad2: return WindowKey::Down;
        case WindowKey::Keypad4: return WindowKey::Left;
        case WindowKey::Keypad6: return WindowKey::Right;
        case WindowKey::Keypad7: return WindowKey::Home;
        case WindowKey::Keypad8: return WindowKey::Up;
        case WindowKey::KeypadPeriod: return WindowKey::Delete;
        default: return key;
    }
}

}  // namespace

KeyMeaning MeaningOf(WindowKey key, KeyModifiers modifiers) {
    // Relies on the keypad block standing last in WindowKey: an unrelated key added after it would
    // be dropped here while Num Lock is on. KeypadEnter stands earlier in the list, so it works in
    // either Num Lock state.
    if (key >= WindowKey::Keypad0) {
        // With Num Lock on these keys type digits, which arrive as text.
        if (modifiers.num_lock) return KeyMeaning{};
        // Replaced before the switch so that the modifiers apply to the keypad too: Ctrl with
        // Keypad4 becomes Left and then CtrlLeft.
        key = KeypadAsCursorKey(key);
    }
    const bool ctrl = modifiers.ctrl;
    switch (key) {
        case WindowKey::Enter:
        case WindowKey::KeypadEnter:
            if (modifiers.alt) return Command(FrontendCommand::ToggleFullscreen);
            return Stroke(Key::Enter);
        case WindowKey::Backspace: return Stroke(Key::Backspace);
        case WindowKey::Tab: return Stroke(Key::Tab);
        case WindowKey::Escape: return Stroke(Key::Esc);
        case WindowKey::Insert: return Stroke(Key::Ins);
        case WindowKey::Delete: return Stroke(Key::Del);
        case WindowKey::Home: return Stroke(Key::Home);
        case WindowKey::End: return Stroke(ctrl ? Key::CtrlEnd : Key::End);
        case WindowKey::Left: return Stroke(ctrl ? Key::CtrlLeft : Key::Left);
        case WindowKey::Right: return Stroke(ctrl ? Key::CtrlRight : Key::Right);
        case WindowKey::Up: return Stroke(Key::Up);
        case WindowKey::Down: return Stroke(Key::Down);
        // Ctrl+Pause is Break on a PC keyboard; Pause alone means nothing to the planner.
        case WindowKey::Pause:
        case WindowKey::Cancel: return ctrl ? Stroke(Key::CtrlBreak) : KeyMeaning{};
        // The three letters act only with Ctrl down and Alt up, as Ctrl+Alt is also how Windows
        // reports AltGr, which types characters on many layouts. A plain letter means nothing here
        // because it arrives as text.
        case WindowKey::LetterC: return ctrl && !modifiers.alt ? Stroke(Key::CtrlC) : KeyMeaning{};
        case WindowKey::LetterZ: return ctrl && !modifiers.alt ? Command(FrontendCommand::Undo) : KeyMeaning{};
        case WindowKey::LetterY: return ctrl && !modifiers.alt ? Command(FrontendCommand::Redo) : KeyMeaning{};
        case WindowKey::F2: return Command(FrontendCommand::SavePlan);
        case WindowKey::F3: return Command(FrontendCommand::TogglePlanView);
        case WindowKey::F10: return Command(FrontendCommand::NextPace);
        case WindowKey::F11: return Command(FrontendCommand::ToggleFullscreen);
        case WindowKey::F12: return Command(FrontendCommand::SaveScreenshot);
        default: break;
    }
    // Needs F1 to F9 to be consecutive in WindowKey: F4 lies 3 after F1, and 3 + 1 gives function
    // key 4. F2 and F3 have already returned from the switch, so they don't get this far.
    if (key >= WindowKey::F1 && key <= WindowKey::F9) {
        return KeyMeaning{Keystroke::F(static_cast<int>(key) - static_cast<int>(WindowKey::F1) + 1), std::nullopt};
    }
    return KeyMeaning{};
}

void WindowRequests::Note(FrontendCommand command) {
    switch (command) {
        // Kept as 0 or 1 rather than as a running count, so it can't overflow: three presses leave
        // 1 and toggle once, four leave 0 and do nothing.
        case FrontendCommand::ToggleFullscreen: m_fullscreen_toggles = (m_fullscreen_toggles + 1) % 2; break;
        case FrontendCommand::TogglePlanView: m_plan_view_toggles = (m_plan_view_toggles + 1) % 2; break;
        // Three steps lead back to the speed it began with, so four presses leave 1.
        case FrontendCommand::NextPace: m_pace_steps = (m_pace_steps + 1) % 3; break;
        case FrontendCommand::SaveScreenshot:
            // Stays at the largest int, since incrementing past it would be undefined behaviour.
            if (m_screenshots < std::numeric_limits<int>::max()) ++m_screenshots;
            break;
        case FrontendCommand::SavePlan:
            if (m_plans < std::numeric_limits<int>::max()) ++m_plans;
            break;
        case FrontendCommand::Undo:
        case FrontendCommand::Redo: break;
    }
}

// Requests that came along with a close are lost, not kept for later: the actions carry the close
// alone, and the reset below clears every count in both cases.
WindowRequests::Actions WindowRequests::Take() {
    Actions actions;
    if (m_close) {
        actions.close = true;
    } else {
        actions.toggle_fullscreen = m_fullscreen_toggles != 0;
        actions.toggle_plan_view = m_plan_view_toggles != 0;
        actions.pace_steps = m_pace_steps;
        actions.screenshots = m_screenshots;
        actions.plans = m_plans;
    }
    *this = WindowRequests{};
    return actions;
}

}  // namespace traxplot
