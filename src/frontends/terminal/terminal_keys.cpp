// Terminal key decoding. CSI sequences carry their modifiers xterm's way (1 + shift 1, alt 2,
// ctrl 4 in the second parameter); rxvt marks Ctrl with '^' and lower-case SS3 finals. Keys that
// the line editor has no use for (Page Up, Shift alone, mouse reports) are consumed silently.
#include "frontends/terminal/terminal_keys.hpp"

#include <array>
#include <optional>

#include "app/utf8.hpp"

namespace traxplot {
namespace {

constexpr char Escape = '\x1b';
// A CSI sequence longer than this is garbage, not a key; so no more is ever held back.
constexpr std::size_t MaxSequenceLength = TerminalKeyDecoder::MaxPendingBytes;

bool CtrlIn(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

void AddNamed(std::vector<Keystroke>& keys, Key key) { keys.push_back(Keystroke::Named(key)); }

// The key of a cursor or editing final (A-D, H, F), with Ctrl turning Left, Right and End into
// their word and line variants.
std::optional<Keystroke> CursorKey(char final_byte, bool ctrl) {
    switch (final_byte) {
        case 'A': return Keystroke::Named(Key::Up);
        case 'B': return Keystroke::Named(Key::Down);
        case 'C': return Keystroke::Named(ctrl ? Key::CtrlRight : Key::Right);
        case 'D': return Keystroke::Named(ctrl ? Key::CtrlLeft : Key::Left);
        case 'H': return Keystroke::Named(Key::Home);
        case 'F': return Keystroke::Named(ctrl ? Key::CtrlEnd : Key::End);
        case 'P': return Keystroke::F(1);
        case 'Q': return Keystroke::F(2);
        case 'R': return Keystroke::F(3);
        case 'S': return Keystroke::F(4);
        default: return std::nullopt;
    }
}

// The key of "CSI n ~" (and rxvt's "CSI n ^", which is the same key with Ctrl).
std::optional<Keystroke> TildeKey(int number, bool ctrl) {
    switch (number) {
        case 1:
        case 7: return Keystroke::Named(Key::Home);
        case 4:
        case 8: return Keystroke::Named(ctrl ? Key::CtrlEnd : Key::End);
        case 2: return Keystroke::Named(Key::Ins);
        case 3: return Keystroke::Named(Key::Del);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return Keystroke::F(number - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return Keystroke::F(number - 11);
        case 23:
        case 24: return Keystroke::F(number - 12);
        default: return std::nullopt;
    }
}

}  // namespace

// The bytes are decoded where they stand and the used ones dropped once, so a long paste costs
// time in proportion to its length.
void TerminalKeyDecoder::Feed(std::string_view bytes, std::vector<Keystroke>& keys) {
    m_pending.append(bytes);
    const std::string_view all = m_pending;
    std::size_t start = 0;
    std::size_t used = 0;
    while (start < all.size() && (used = DecodeOne(all.substr(start), keys)) > 0) start += used;
    m_pending.erase(0, start);
}

void TerminalKeyDecoder::Flush(std::vector<Keystroke>& keys) {
    const std::string_view all = m_pending;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t used = DecodeOne(all.substr(start), keys);
        if (used == 0) {
            // Still incomplete with nothing more to come: a held-back Esc was the key itself,
            // a cut-off character is dropped.
            if (all[start] == Escape) AddNamed(keys, Key::Esc);
            used = 1;
        }
        start += used;
    }
    m_pending.clear();
}

std::size_t TerminalKeyDecoder::DecodeOne(std::string_view rest, std::vector<Keystroke>& keys) {
    const auto byte = static_cast<unsigned char>(rest.front());
    if (byte == static_cast<unsigned char>(Escape)) {
        if (rest.size() < 2) return 0;
        if (rest[1] == '[') return DecodeCsi(rest, keys);
        if (rest[1] == 'O') return DecodeSs3(rest, keys);
        // Esc followed by anything else is Esc, then that key: Alt is not a key of the planner.
        AddNamed(keys, Key::Esc);
        return 1;
    }
    if (byte >= 0x80) return DecodeUtf8(rest, keys);
    switch (byte) {
        case 0x7f:
        case 0x08: AddNamed(keys, Key::Backspace); break;
        case '\r':
        case '\n': AddNamed(keys, Key::Enter); break;
        case '\t': AddNamed(keys, Key::Tab); break;
        case 0x03: AddNamed(keys, Key::CtrlC); break;
        // A terminal has no Break key; Ctrl+\ is the control byte nearest in spirit (it would
        // quit a program in cooked mode).
        case 0x1c: AddNamed(keys, Key::CtrlBreak); break;
        // Ctrl+Y and Ctrl+Z are the host's redo and undo: passed on as their control characters,
        // which no key of the planner types, for the host to take.
        case 0x19:
        case 0x1a: keys.push_back(Keystroke::Char(byte)); break;
        default:
            if (byte >= 0x20 && byte < 0x7f) keys.push_back(Keystroke::Char(byte));
            break;
    }
    return 1;
}

std::size_t TerminalKeyDecoder::DecodeCsi(std::string_view rest, std::vector<Keystroke>& keys) {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (rest.size() >= 3 && rest[2] == '[') {
        if (rest.size() < 4) return 0;
        const char letter = rest[3];
        if (letter >= 'A' && letter <= 'E') keys.push_back(Keystroke::F(letter - 'A' + 1));
        return 4;
    }
    std::array<int, 4> params{};
    std::size_t count = 0;
    bool digits = false;
    for (std::size_t i = 2; i < rest.size(); ++i) {
        if (i >= MaxSequenceLength) return i;
        const char c = rest[i];
        if (c >= '0' && c <= '9') {
            if (count < params.size() && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
            digits = true;
        } else if (c == ';') {
            ++count;
            digits = false;
        } else if ((c >= 0x20 && c <= 0x2f) || (c >= 0x3c && c <= 0x3f) || c == ':') {
            // Private markers and intermediates: part of the sequence, never of a key we read.
        } else if (c >= 0x40 && c <= 0x7e) {
            const std::size_t used = i + 1;
            const int modifier = count >= 1 ? params[1] : 0;
            std::optional<Keystroke> key;
            if (c == '~' || c == '^') {
                if (digits || count > 0) key = TildeKey(params[0], c == '^' || CtrlIn(modifier));
            } else if (c >= 'a' && c <= 'd') {
                // rxvt's Shift+arrows: the arrow itself.
                key = CursorKey(static_cast<char>(c - 'a' + 'A'), false);
            } else {
                key = CursorKey(c, CtrlIn(modifier) || (count == 0 && params[0] == 5));
            }
            if (key) keys.push_back(*key);
            return used;
        } else {
            // A byte that cannot be inside a sequence: the sequence is broken; drop what it was.
            return i;
        }
    }
    return 0;
}

std::size_t TerminalKeyDecoder::DecodeSs3(std::string_view rest, std::vector<Keystroke>& keys) {
    // ESC O, optional modifier digits (old xterm: ESC O 5 D), then one final byte.
    std::size_t i = 2;
    int modifier = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 6) {
        modifier = modifier * 10 + (rest[i] - '0');
        ++i;
    }
    if (i >= rest.size()) return 0;
    const char c = rest[i];
    const bool ctrl = CtrlIn(modifier) || modifier == 5;
    if (c == 'M') {
        AddNamed(keys, Key::Enter);
    } else if (c == 'c' || c == 'd') {
        // rxvt's Ctrl+Right and Ctrl+Left.
        AddNamed(keys, c == 'c' ? Key::CtrlRight : Key::CtrlLeft);
    } else if (c == 'a' || c == 'b') {
        AddNamed(keys, c == 'a' ? Key::Up : Key::Down);
    } else if (c >= 'p' && c <= 'y') {
        // The keypad in application mode types its digits.
        keys.push_back(Keystroke::Char(static_cast<char32_t>('0' + (c - 'p'))));
    } else if (c == 'n') {
        keys.push_back(Keystroke::Char(U'.'));
    } else if (const std::optional<Keystroke> key = CursorKey(c, ctrl)) {
        keys.push_back(*key);
    }
    return i + 1;
}

std::size_t TerminalKeyDecoder::DecodeUtf8(std::string_view rest, std::vector<Keystroke>& keys) {
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(rest.front()));
    if (length <= 1) return 1;  // not a lead byte: dropped
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= rest.size()) return 0;
        if ((static_cast<unsigned char>(rest[i]) & 0xc0) != 0x80) return i;
    }
    // The planner's screen holds ASCII only: a character beyond it is read and not typed.
    (void)keys;
    return length;
}

}  // namespace traxplot
