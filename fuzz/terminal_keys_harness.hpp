#pragma once
// The terminal key decoder harness: any bytes a terminal (or something pretending to be one) may
// send. The first byte picks how the rest is cut into reads; the keys must not depend on where a
// read ended, nothing beyond one sequence's length may be held back, a flush must leave nothing,
// and every key must be one the planner knows (printable ASCII, F1 to F12, the named keys) or the
// host's own Ctrl+Y and Ctrl+Z (redo and undo), which come as their control characters.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/terminal_keys.hpp"

namespace traxplot::fuzz {

namespace terminal_keys_detail {

inline std::optional<std::string> CheckKey(const Keystroke& key) {
    switch (key.key) {
        case Key::Character:
            if (key.ch == CtrlYCharacter || key.ch == CtrlZCharacter) return std::nullopt;
            if (key.ch < 0x20 || key.ch > 0x7e) return "a character key outside printable ASCII";
            return std::nullopt;
        case Key::Function:
            if (key.function_number < 1 || key.function_number > 12) return "a function key beyond F1 to F12";
            return key.ch == 0 ? std::nullopt : std::optional<std::string>("a function key with a character");
        default:
            if (key.ch != 0 || key.function_number != 0) return "a named key with a character or a number";
            return std::nullopt;
    }
}

inline std::vector<Keystroke> Decode(std::string_view bytes, std::size_t read_size,
                                     std::optional<std::string>& problem) {
    TerminalKeyDecoder decoder;
    std::vector<Keystroke> keys;
    for (std::size_t start = 0; start < bytes.size(); start += read_size) {
        decoder.Feed(bytes.substr(start, read_size), keys);
        if (decoder.PendingBytes() > TerminalKeyDecoder::MaxPendingBytes && !problem) {
            problem = "more held back than the longest sequence";
        }
    }
    decoder.Flush(keys);
    if (decoder.Pending() && !problem) problem = "bytes held back after a flush";
    return keys;
}

}  // namespace terminal_keys_detail

inline std::optional<std::string> RunTerminalKeys(std::span<const std::uint8_t> data) {
    using namespace terminal_keys_detail;
    if (data.empty()) return std::nullopt;
    const std::size_t read_size = static_cast<std::size_t>(data[0] % 16) + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);
    std::optional<std::string> problem;
    const std::vector<Keystroke> whole = Decode(bytes, bytes.size() + 1, problem);
    const std::vector<Keystroke> pieces = Decode(bytes, read_size, problem);
    if (problem) return problem;
    if (whole != pieces) return "the keys depend on where a read ended";
    for (const Keystroke& key : whole) {
        if (auto bad = CheckKey(key)) return bad;
    }
    return std::nullopt;
}

}  // namespace traxplot::fuzz
