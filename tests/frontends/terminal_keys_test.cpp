// Decoding what terminals send: the control bytes, the escape sequences of xterm and VTE (the
// same), tmux, rxvt and the Linux console, and the Esc that cannot be told apart until later.
#include "frontends/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

namespace traxplot {
namespace {

std::vector<Keystroke> Decode(std::string_view bytes) {
    TerminalKeyDecoder decoder;
    std::vector<Keystroke> keys;
    decoder.Feed(bytes, keys);
    decoder.Flush(keys);
    return keys;
}

Keystroke K(Key key) { return Keystroke::Named(key); }

struct SequenceCase {
    const char* name;
    const char* bytes;
    Keystroke key;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class TerminalSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TerminalSequenceTest, IsOneKey) {
    const std::vector<Keystroke> keys = Decode(GetParam().bytes);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalSequenceTest,
    ::testing::Values(
        SequenceCase{"Enter", "\r", K(Key::Enter)}, SequenceCase{"LineFeed", "\n", K(Key::Enter)},
        SequenceCase{"BackspaceDel", "\x7f", K(Key::Backspace)},
        SequenceCase{"BackspaceCtrlH", "\x08", K(Key::Backspace)}, SequenceCase{"Tab", "\t", K(Key::Tab)},
        SequenceCase{"CtrlC", "\x03", K(Key::CtrlC)}, SequenceCase{"CtrlBackslashIsBreak", "\x1c", K(Key::CtrlBreak)},
        // Undo and redo, for the host to take.
        SequenceCase{"CtrlZ", "\x1a", Keystroke::Char(CtrlZCharacter)},
        SequenceCase{"CtrlY", "\x19", Keystroke::Char(CtrlYCharacter)},
        SequenceCase{"Letter", "w", Keystroke::Char(U'w')},
        // xterm and VTE
        SequenceCase{"XtermLeft", "\x1b[D", K(Key::Left)}, SequenceCase{"XtermRight", "\x1b[C", K(Key::Right)},
        SequenceCase{"XtermUp", "\x1b[A", K(Key::Up)}, SequenceCase{"XtermDown", "\x1b[B", K(Key::Down)},
        SequenceCase{"XtermHome", "\x1b[H", K(Key::Home)}, SequenceCase{"XtermEnd", "\x1b[F", K(Key::End)},
        SequenceCase{"XtermCtrlLeft", "\x1b[1;5D", K(Key::CtrlLeft)},
        SequenceCase{"XtermCtrlRight", "\x1b[1;5C", K(Key::CtrlRight)},
        SequenceCase{"XtermCtrlEnd", "\x1b[1;5F", K(Key::CtrlEnd)},
        SequenceCase{"XtermCtrlShiftLeft", "\x1b[1;6D", K(Key::CtrlLeft)},
        SequenceCase{"XtermShiftLeftIsLeft", "\x1b[1;2D", K(Key::Left)},
        SequenceCase{"XtermInsert", "\x1b[2~", K(Key::Ins)}, SequenceCase{"XtermDelete", "\x1b[3~", K(Key::Del)},
        SequenceCase{"ApplicationLeft", "\x1bOD", K(Key::Left)},
        SequenceCase{"ApplicationHome", "\x1bOH", K(Key::Home)}, SequenceCase{"ApplicationEnd", "\x1bOF", K(Key::End)},
        SequenceCase{"KeypadEnter", "\x1bOM", K(Key::Enter)}, SequenceCase{"F1", "\x1bOP", Keystroke::F(1)},
        SequenceCase{"F5", "\x1b[15~", Keystroke::F(5)}, SequenceCase{"F6", "\x1b[17~", Keystroke::F(6)},
        SequenceCase{"F10", "\x1b[21~", Keystroke::F(10)}, SequenceCase{"F12", "\x1b[24~", Keystroke::F(12)},
        // tmux (and screen, the Linux console)
        SequenceCase{"TmuxHome", "\x1b[1~", K(Key::Home)}, SequenceCase{"TmuxEnd", "\x1b[4~", K(Key::End)},
        SequenceCase{"TmuxCtrlEnd", "\x1b[4;5~", K(Key::CtrlEnd)},
        // rxvt
        SequenceCase{"RxvtHome", "\x1b[7~", K(Key::Home)}, SequenceCase{"RxvtEnd", "\x1b[8~", K(Key::End)},
        SequenceCase{"RxvtCtrlEnd", "\x1b[8^", K(Key::CtrlEnd)},
        SequenceCase{"RxvtCtrlLeft", "\x1bOd", K(Key::CtrlLeft)},
        SequenceCase{"RxvtCtrlRight", "\x1bOc", K(Key::CtrlRight)},
        SequenceCase{"RxvtShiftRight", "\x1b[c", K(Key::Right)},
        // the Linux console's F1 to F5
        SequenceCase{"ConsoleF1", "\x1b[[A", Keystroke::F(1)}, SequenceCase{"ConsoleF5", "\x1b[[E", Keystroke::F(5)},
        // old xterm with the modifier in SS3
        SequenceCase{"OldXtermCtrlLeft", "\x1bO5D", K(Key::CtrlLeft)}),
    [](const ::testing::TestParamInfo<SequenceCase>& case_info) { return std::string(case_info.param.name); });

TEST(TerminalKeyDecoder, KeepsTheOrderOfABurst) {
    const std::vector<Keystroke> keys = Decode("12\x1b[H\x1b[2~3\r");
    const std::vector<Keystroke> expected{Keystroke::Char(U'1'), Keystroke::Char(U'2'), K(Key::Home),
                                          K(Key::Ins),           Keystroke::Char(U'3'), K(Key::Enter)};
    EXPECT_EQ(keys, expected);
}

TEST(TerminalKeyDecoder, SequenceSplitAcrossReadsWaitsForItsEnd) {
    TerminalKeyDecoder decoder;
    std::vector<Keystroke> keys;
    decoder.Feed("\x1b[1;", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("5D", keys);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(keys, std::vector<Keystroke>{K(Key::CtrlLeft)});
}

TEST(TerminalKeyDecoder, LoneEscIsHeldUntilFlushed) {
    TerminalKeyDecoder decoder;
    std::vector<Keystroke> keys;
    decoder.Feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    decoder.Flush(keys);
    EXPECT_EQ(keys, std::vector<Keystroke>{K(Key::Esc)});
    EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalKeyDecoder, EscThenTextTypedAheadIsEscAndTheText) {
    // "cw", Esc and "ccw" sent in one go: the Esc is a key of its own, not Alt+c.
    const std::vector<Keystroke> keys = Decode(
        "cw\x1b"
        "ccw");
    const std::vector<Keystroke> expected{Keystroke::Char(U'c'), Keystroke::Char(U'w'), K(Key::Esc),
                                          Keystroke::Char(U'c'), Keystroke::Char(U'c'), Keystroke::Char(U'w')};
    EXPECT_EQ(keys, expected);
}

TEST(TerminalKeyDecoder, CutOffSequenceFlushesAsEscAndItsCharacters) {
    EXPECT_EQ(Decode("\x1b["), (std::vector<Keystroke>{K(Key::Esc), Keystroke::Char(U'[')}));
}

TEST(TerminalKeyDecoder, UnknownSequencesAndForeignCharactersTypeNothing) {
    // Page Up, a bracketed-paste marker, an accented letter and the euro sign.
    const std::vector<Keystroke> keys = Decode(
        "\x1b[5~\x1b[200~a\xc3\xa9\xe2\x82\xac"
        "b");
    EXPECT_EQ(keys, (std::vector<Keystroke>{Keystroke::Char(U'a'), Keystroke::Char(U'b')}));
}

TEST(TerminalKeyDecoder, IncompleteCharacterWaitsForItsLastByte) {
    TerminalKeyDecoder decoder;
    std::vector<Keystroke> keys;
    decoder.Feed("\xe2\x82", keys);
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed(
        "\xac"
        "x",
        keys);
    EXPECT_EQ(keys, std::vector<Keystroke>{Keystroke::Char(U'x')});
}

TEST(TerminalKeyDecoder, GarbageNeverHoldsBackWhatFollows) {
    // A sequence broken by a control byte, and one far too long to be a key.
    std::string long_sequence = "\x1b[" + std::string(40, '1') + "~";
    EXPECT_EQ(Decode("\x1b[1\x03"), (std::vector<Keystroke>{K(Key::CtrlC)}));
    const std::vector<Keystroke> keys = Decode(long_sequence + "z");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), Keystroke::Char(U'z'));
}

// Reads end wherever the terminal's writes and the kernel cut them: every cut through a mix of
// sequences gives the same keys, and no more than one sequence is ever held back.
TEST(TerminalKeyDecoder, KeysDoNotDependOnWhereAReadEnds) {
    const std::string bytes =
        "a\x1b[1;5C\x1b[3~\x1bOP\x1b[[B\xc3\xa9\x1b[24~\x1bOc\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13AZ";
    const std::vector<Keystroke> whole = Decode(bytes);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        TerminalKeyDecoder decoder;
        std::vector<Keystroke> keys;
        decoder.Feed(std::string_view(bytes).substr(0, cut), keys);
        EXPECT_LE(decoder.PendingBytes(), TerminalKeyDecoder::MaxPendingBytes) << cut;
        decoder.Feed(std::string_view(bytes).substr(cut), keys);
        decoder.Flush(keys);
        EXPECT_EQ(keys, whole) << "cut after " << cut << " bytes";
    }
}

// A long paste is one read: every key of it comes out, nothing is left behind.
TEST(TerminalKeyDecoder, ALongPasteIsDecodedWhole) {
    std::string paste;
    for (int i = 0; i < 100'000; ++i) paste += "x\x1b[D";
    const std::vector<Keystroke> keys = Decode(paste);
    ASSERT_EQ(keys.size(), 200'000u);
    EXPECT_EQ(keys.front(), Keystroke::Char(U'x'));
    EXPECT_EQ(keys.back(), K(Key::Left));
}

}  // namespace
}  // namespace traxplot
