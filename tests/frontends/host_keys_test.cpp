// The window's key table: which keys reach the program as which keystrokes, and which belong to
// the front-end.
#if defined(TRAXPLOT_HAVE_WINDOW)
#include "frontends/common/host_keys.hpp"

#include <gtest/gtest.h>

namespace traxplot {
namespace {

// Checks two steps between a key press in the window and its effect. The first part is a table of
// cases: each row gives a key and its modifiers to MeaningOf and compares both halves of the
// answer, the keystroke for the program and the command for the front-end. The second part feeds
// such commands to WindowRequests through Note and NoteClose, then reads the combined result with
// Take. One WindowRequests object serves that whole test, so the order of its calls matters: each
// Take has to leave nothing behind for the next batch.
constexpr KeyModifiers None{};
// The initialisers are positional: Ctrl, Alt, then Num Lock. Reordering the fields of KeyModifiers
// would change what these constants mean and still compile.
constexpr KeyModifiers Ctrl{true, false, false};
constexpr KeyModifiers Alt{false, true, false};
constexpr KeyModifiers NumLock{false, false, true};

// One row of the table. At most one of keystroke and command is set in the rows below; with both
// empty, the key press must produce nothing here. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct KeyCase {
    const char* name;
    WindowKey key;
    KeyModifiers modifiers;
    std::optional<Keystroke> keystroke;
    std::optional<FrontendCommand> command;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Failures then show the row's name instead of a dump of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class WindowKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Both halves are compared in every row, so a front-end key that also leaked a keystroke to the
// program would fail, as would a program key that also set off a command.
TEST_P(WindowKeyTest, Means) {
    const KeyCase& c = GetParam();
    const KeyMeaning meaning = MeaningOf(c.key, c.modifiers);
    EXPECT_EQ(meaning.keystroke, c.keystroke);
    EXPECT_EQ(meaning.command, c.command);
}

// The main Enter and the keypad's Enter must be indistinguishable to the program, so both rows
// expect this one value.
const Keystroke EnterKey = Keystroke::Named(Key::Enter);

// Ctrl selects a separate keystroke for End, Left and Right, but Down with Ctrl is still plain
// Down. Keypad 4 with Ctrl gives CtrlLeft, the same as the Left key. Alt matters too: Alt with
// Enter is a command rather than a keystroke, and Alt added to Ctrl+Y stops it from being Redo.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowKeyTest,
    ::testing::Values(KeyCase{"Enter", WindowKey::Enter, None, EnterKey, std::nullopt},
                      KeyCase{"KeypadEnter", WindowKey::KeypadEnter, None, EnterKey, std::nullopt},
                      KeyCase{"Backspace", WindowKey::Backspace, None, Keystroke::Named(Key::Backspace), std::nullopt},
                      KeyCase{"Tab", WindowKey::Tab, None, Keystroke::Named(Key::Tab), std::nullopt},
                      KeyCase{"Esc", WindowKey::Escape, None, Keystroke::Named(Key::Esc), std::nullopt},
                      KeyCase{"Ins", WindowKey::Insert, None, Keystroke::Named(Key::Ins), std::nullopt},
                      KeyCase{"Del", WindowKey::Delete, None, Keystroke::Named(Key::Del), std::nullopt},
                      KeyCase{"Home", WindowKey::Home, None, Keystroke::Named(Key::Home), std::nullopt},
                      KeyCase{"End", WindowKey::End, None, Keystroke::Named(Key::End), std::nullopt},
                      KeyCase{"CtrlEnd", WindowKey::End, Ctrl, Keystroke::Named(Key::CtrlEnd), std::nullopt},
                      KeyCase{"Left", WindowKey::Left, None, Keystroke::Named(Key::Left), std::nullopt},
                      KeyCase{"CtrlLeft", WindowKey::Left, Ctrl, Keystroke::Named(Key::CtrlLeft), std::nullopt},
                      KeyCase{"Right", WindowKey::Right, None, Keystroke::Named(Key::Right), std::nullopt},
                      KeyCase{"CtrlRight", WindowKey::Right, Ctrl, Keystroke::Named(Key::CtrlRight), std::nullopt},
                      KeyCase{"Up", WindowKey::Up, None, Keystroke::Named(Key::Up), std::nullopt},
                      KeyCase{"Down", WindowKey::Down, Ctrl, Keystroke::Named(Key::Down), std::nullopt},
                      KeyCase{"CtrlC", WindowKey::LetterC, Ctrl, Keystroke::Named(Key::CtrlC), std::nullopt},
                      // A plain c is typed text, which comes through the text input instead.
                      KeyCase{"PlainC", WindowKey::LetterC, None, std::nullopt, std::nullopt},
                      KeyCase{"CtrlPause", WindowKey::Pause, Ctrl, Keystroke::Named(Key::CtrlBreak), std::nullopt},
                      KeyCase{"CtrlCancel", WindowKey::Cancel, Ctrl, Keystroke::Named(Key::CtrlBreak), std::nullopt},
                      KeyCase{"PauseAlone", WindowKey::Pause, None, std::nullopt, std::nullopt},
                      KeyCase{"F1", WindowKey::F1, None, Keystroke::F(1), std::nullopt},
                      KeyCase{"F4", WindowKey::F4, None, Keystroke::F(4), std::nullopt},
                      KeyCase{"F9", WindowKey::F9, None, Keystroke::F(9), std::nullopt},
                      // The front-end's own keys never reach the program.
                      KeyCase{"F10", WindowKey::F10, None, std::nullopt, FrontendCommand::NextPace},
                      KeyCase{"F11", WindowKey::F11, None, std::nullopt, FrontendCommand::ToggleFullscreen},
                      KeyCase{"AltEnter", WindowKey::Enter, Alt, std::nullopt, FrontendCommand::ToggleFullscreen},
                      KeyCase{"F12", WindowKey::F12, None, std::nullopt, FrontendCommand::SaveScreenshot},
                      KeyCase{"F2", WindowKey::F2, None, std::nullopt, FrontendCommand::SavePlan},
                      KeyCase{"F3", WindowKey::F3, None, std::nullopt, FrontendCommand::TogglePlanView},
                      KeyCase{"CtrlZ", WindowKey::LetterZ, Ctrl, std::nullopt, FrontendCommand::Undo},
                      KeyCase{"CtrlY", WindowKey::LetterY, Ctrl, std::nullopt, FrontendCommand::Redo},
                      // Plain letters are typed text.
                      KeyCase{"PlainZ", WindowKey::LetterZ, None, std::nullopt, std::nullopt},
                      KeyCase{"AltCtrlY", WindowKey::LetterY, KeyModifiers{true, true, false}, std::nullopt,
                              std::nullopt},
                      // The keypad's cursor block: cursor keys with Num Lock off, digits (as text) with it on.
                      KeyCase{"Keypad7", WindowKey::Keypad7, None, Keystroke::Named(Key::Home), std::nullopt},
                      KeyCase{"Keypad0", WindowKey::Keypad0, None, Keystroke::Named(Key::Ins), std::nullopt},
                      KeyCase{"KeypadPeriod", WindowKey::KeypadPeriod, None, Keystroke::Named(Key::Del), std::nullopt},
                      KeyCase{"CtrlKeypad4", WindowKey::Keypad4, Ctrl, Keystroke::Named(Key::CtrlLeft), std::nullopt},
                      KeyCase{"Keypad7NumLock", WindowKey::Keypad7, NumLock, std::nullopt, std::nullopt},
                      KeyCase{"Other", WindowKey::Other, Ctrl, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& case_info) { return std::string(case_info.param.name); });

// One batch of events: a close wins over everything queued before it, toggles count by parity,
// screenshots each count; a second batch starts afresh.
TEST(WindowRequests, ACloseFirstAndTogglesCoalesced) {
    using Actions = WindowRequests::Actions;
    WindowRequests requests;
    for (int i = 0; i < 100; ++i) requests.Note(FrontendCommand::ToggleFullscreen);
    requests.Note(FrontendCommand::SaveScreenshot);
    requests.NoteClose();
    // The pending screenshot is what shows that the close discards other work: its count comes
    // back as 0, not 1. The hundred toggles would cancel out even without the close. Members left
    // out of the braces keep their defaults.
    EXPECT_EQ(requests.Take(), (Actions{true, false, 0, 0}));
    EXPECT_EQ(requests.Take(), Actions{}) << "taken requests are forgotten";

    for (int i = 0; i < 100; ++i) requests.Note(FrontendCommand::ToggleFullscreen);
    EXPECT_EQ(requests.Take(), Actions{}) << "a hundred toggles are none";
    for (int i = 0; i < 3; ++i) requests.Note(FrontendCommand::ToggleFullscreen);
    requests.Note(FrontendCommand::NextPace);
    requests.Note(FrontendCommand::SaveScreenshot);
    requests.Note(FrontendCommand::SaveScreenshot);
    requests.Note(FrontendCommand::SavePlan);
    // Undo and redo are the host's to act on at once.
    requests.Note(FrontendCommand::Undo);
    requests.Note(FrontendCommand::Redo);
    // In order: no close, one fullscreen toggle left from three, one pace step, two screenshots
    // and one saved plan. Undo and Redo leave no mark on the result.
    EXPECT_EQ(requests.Take(), (Actions{false, true, 1, 2, 1}));

    // F3 switches to the plan and back: by parity too.
    for (int i = 0; i < 3; ++i) requests.Note(FrontendCommand::TogglePlanView);
    EXPECT_TRUE(requests.Take().toggle_plan_view);
    for (int i = 0; i < 2; ++i) requests.Note(FrontendCommand::TogglePlanView);
    // This also shows that Take cleared the earlier three presses: carried over, they would make
    // five, an odd number, and the result would be true.
    EXPECT_FALSE(requests.Take().toggle_plan_view);

    // F10 steps through three speeds: four presses in one batch are one step, three are none.
    for (int i = 0; i < 4; ++i) requests.Note(FrontendCommand::NextPace);
    EXPECT_EQ(requests.Take().pace_steps, 1);
    for (int i = 0; i < 3; ++i) requests.Note(FrontendCommand::NextPace);
    // Likewise, the four presses already taken must not count again: seven would leave one step,
    // since 7 mod 3 is 1.
    EXPECT_EQ(requests.Take().pace_steps, 0);
    for (int i = 0; i < 5; ++i) requests.Note(FrontendCommand::NextPace);
    // Five presses are one full round of three speeds and two steps more.
    EXPECT_EQ(requests.Take().pace_steps, 2);
}

}  // namespace
}  // namespace traxplot
#endif
