#pragma once
// Decodes what a terminal in raw mode sends into keystrokes: printable characters, the control
// bytes of Enter, Backspace, Tab, Ctrl+C and Ctrl+\ (our Ctrl+Break), and the escape sequences
// of xterm, VTE, tmux, rxvt and the Linux console. A lone Esc cannot be told from the start of
// a sequence until a short time has passed, so bytes may be held back until Flush.
#include <string>
#include <string_view>
#include <vector>

#include "screen/keyboard.hpp"

namespace traxplot {

class TerminalKeyDecoder {
public:
    // Feeds bytes as read; the keys they complete are appended to `keys`, in order.
    void Feed(std::string_view bytes, std::vector<Keystroke>& keys);
    // True when bytes wait that may still grow into a longer sequence.
    bool Pending() const { return !m_pending.empty(); }
    // How many bytes are held back: never more than the longest sequence read as a key.
    std::size_t PendingBytes() const { return m_pending.size(); }
    static constexpr std::size_t MaxPendingBytes = 32;
    // No more bytes came: what is held back is taken as typed (a lone Esc, or Esc and a key).
    void Flush(std::vector<Keystroke>& keys);

private:
    // Decodes one key from the start of `rest`. Returns the bytes used, or 0 when the bytes are
    // the incomplete start of something longer.
    static std::size_t DecodeOne(std::string_view rest, std::vector<Keystroke>& keys);
    static std::size_t DecodeCsi(std::string_view rest, std::vector<Keystroke>& keys);
    static std::size_t DecodeSs3(std::string_view rest, std::vector<Keystroke>& keys);
    static std::size_t DecodeUtf8(std::string_view rest, std::vector<Keystroke>& keys);

    std::string m_pending;
};

}  // namespace traxplot
