// The page's keys: what the browser's key events type or mean, through the window's key table.
// Built into frontends_tests natively, where the window's key table is built.
#include "frontends/web/web_keys.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace traxplot {
namespace {

struct BrowserKeyCase {
    const char* name;
    BrowserKeyEvent event;
    std::vector<Keystroke> keystrokes;
    std::optional<FrontendCommand> command;
    std::optional<SessionCommand> session = std::nullopt;
};

void PrintTo(const BrowserKeyCase& c, std::ostream* os) { *os << c.name; }

class BrowserKeyTest : public ::testing::TestWithParam<BrowserKeyCase> {};

TEST_P(BrowserKeyTest, Means) {
    const BrowserKeyCase& c = GetParam();
    const BrowserKeyMeaning meaning = MeaningOfBrowserKey(c.event);
    EXPECT_EQ(meaning.keystrokes, c.keystrokes);
    EXPECT_EQ(meaning.command, c.command);
    EXPECT_EQ(meaning.session, c.session);
}

std::vector<Keystroke> Named(Key key) { return {Keystroke::Named(key)}; }
std::vector<Keystroke> Typed(char32_t c) { return {Keystroke::Char(c)}; }

INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeyTest,
    ::testing::Values(
        // Printable keys type what the layout shows, whatever key they are on.
        BrowserKeyCase{"Letter", {"a", "KeyA"}, Typed('a'), std::nullopt},
        BrowserKeyCase{"ShiftedDigit", {"!", "Digit1"}, Typed('!'), std::nullopt},
        BrowserKeyCase{"AzertyDigitKey", {"&", "Digit1"}, Typed('&'), std::nullopt},
        BrowserKeyCase{"Space", {" ", "Space"}, Typed(' '), std::nullopt},
        BrowserKeyCase{"AltGrTypes", {"@", "KeyQ", true, true}, Typed('@'), std::nullopt},
        BrowserKeyCase{"NumpadDigitWithNumLock", {"7", "Numpad7"}, Typed('7'), std::nullopt},
        BrowserKeyCase{"NotAscii", {"\xc3\xa9", "Digit2"}, {}, std::nullopt},
        BrowserKeyCase{"CtrlLetterIsNotText", {"x", "KeyX", true}, {}, std::nullopt},
        BrowserKeyCase{"MetaLetterIsNotText", {"a", "KeyA", false, false, true}, {}, std::nullopt},
        // Named keys, by name; the keypad without Num Lock names the key it stands for.
        BrowserKeyCase{"Enter", {"Enter", "Enter"}, Named(Key::Enter), std::nullopt},
        BrowserKeyCase{"NumpadEnter", {"Enter", "NumpadEnter"}, Named(Key::Enter), std::nullopt},
        BrowserKeyCase{"Backspace", {"Backspace", "Backspace"}, Named(Key::Backspace), std::nullopt},
        BrowserKeyCase{"Tab", {"Tab", "Tab"}, Named(Key::Tab), std::nullopt},
        BrowserKeyCase{"Escape", {"Escape", "Escape"}, Named(Key::Esc), std::nullopt},
        BrowserKeyCase{"Insert", {"Insert", "Insert"}, Named(Key::Ins), std::nullopt},
        BrowserKeyCase{"NumpadInsert", {"Insert", "Numpad0"}, Named(Key::Ins), std::nullopt},
        BrowserKeyCase{"Delete", {"Delete", "Delete"}, Named(Key::Del), std::nullopt},
        BrowserKeyCase{"Home", {"Home", "Home"}, Named(Key::Home), std::nullopt},
        BrowserKeyCase{"End", {"End", "End"}, Named(Key::End), std::nullopt},
        BrowserKeyCase{"CtrlEnd", {"End", "End", true}, Named(Key::CtrlEnd), std::nullopt},
        BrowserKeyCase{"Left", {"ArrowLeft", "ArrowLeft"}, Named(Key::Left), std::nullopt},
        BrowserKeyCase{"CtrlLeft", {"ArrowLeft", "ArrowLeft", true}, Named(Key::CtrlLeft), std::nullopt},
        BrowserKeyCase{"CtrlRight", {"ArrowRight", "ArrowRight", true}, Named(Key::CtrlRight), std::nullopt},
        BrowserKeyCase{"Up", {"ArrowUp", "ArrowUp"}, Named(Key::Up), std::nullopt},
        BrowserKeyCase{"Down", {"ArrowDown", "ArrowDown"}, Named(Key::Down), std::nullopt},
        BrowserKeyCase{"F1", {"F1", "F1"}, {Keystroke::F(1)}, std::nullopt},
        BrowserKeyCase{"F9", {"F9", "F9"}, {Keystroke::F(9)}, std::nullopt},
        // Ctrl+C on any layout, by the key's place; Ctrl+Break however the browser names it.
        BrowserKeyCase{"CtrlC", {"c", "KeyC", true}, Named(Key::CtrlC), std::nullopt},
        BrowserKeyCase{"CtrlCCyrillic", {"\xd1\x81", "KeyC", true}, Named(Key::CtrlC), std::nullopt},
        BrowserKeyCase{"CtrlPause", {"Pause", "Pause", true}, Named(Key::CtrlBreak), std::nullopt},
        BrowserKeyCase{"CtrlCancel", {"Cancel", "Pause", true}, Named(Key::CtrlBreak), std::nullopt},
        BrowserKeyCase{"PauseAlone", {"Pause", "Pause"}, {}, std::nullopt},
        // The front-end's own keys.
        BrowserKeyCase{"F10", {"F10", "F10"}, {}, FrontendCommand::NextPace},
        BrowserKeyCase{"AltEnter", {"Enter", "Enter", false, true}, {}, FrontendCommand::ToggleFullscreen},
        BrowserKeyCase{"Unknown", {"Shift", "ShiftLeft"}, {}, std::nullopt},
        // Undo and redo by the letter shown (QWERTZ swaps the places), by the place without Latin
        // letters; with Alt it is AltGr and types, without Ctrl a plain letter.
        BrowserKeyCase{"CtrlZ", {"z", "KeyZ", true}, {}, std::nullopt, SessionCommand::Undo},
        BrowserKeyCase{"CtrlShiftZ", {"Z", "KeyZ", true}, {}, std::nullopt, SessionCommand::Undo},
        BrowserKeyCase{"CtrlZOnQwertz", {"z", "KeyY", true}, {}, std::nullopt, SessionCommand::Undo},
        BrowserKeyCase{"CtrlY", {"y", "KeyY", true}, {}, std::nullopt, SessionCommand::Redo},
        BrowserKeyCase{"CtrlYOnQwertz", {"y", "KeyZ", true}, {}, std::nullopt, SessionCommand::Redo},
        BrowserKeyCase{"CtrlZCyrillic", {"\xd1\x8f", "KeyZ", true}, {}, std::nullopt, SessionCommand::Undo},
        BrowserKeyCase{"CtrlOtherLatinOnKeyZ", {"w", "KeyZ", true}, {}, std::nullopt},
        BrowserKeyCase{"AltGrZTypes", {"z", "KeyZ", true, true}, Typed('z'), std::nullopt},
        BrowserKeyCase{"PlainZTypes", {"z", "KeyZ"}, Typed('z'), std::nullopt}),
    [](const ::testing::TestParamInfo<BrowserKeyCase>& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace traxplot
