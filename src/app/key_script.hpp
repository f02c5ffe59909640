#pragma once
// The key script of a scripted run: UTF-8 text in which every character types its key, a line
// break is Enter, and named keys, holds, comments and the stop stand in braces. Parsing turns the
// text into the keys and controls in the order they are typed, or names the first fault. A run
// keeps the script packed, four bytes an item, so a long script costs little beside its text.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "screen/keyboard.hpp"

namespace traxplot {

// Typing pauses until the program has polled the keyboard `polls` more times.
struct HoldTyping {
    std::uint32_t polls = 0;
    friend bool operator==(const HoldTyping&, const HoldTyping&) = default;
};

// The run ends as soon as typing reaches this point.
struct StopRun {
    friend bool operator==(const StopRun&, const StopRun&) = default;
};

using ScriptItem = std::variant<Keystroke, HoldTyping, StopRun>;

// The largest N of {Hold N}: a poll count beyond it would take longer than any run.
inline constexpr std::uint32_t MaxHoldPolls = 2147483647;

// The first fault of a malformed script; line and column (1-based, counted in characters) are
// those where the offending token starts.
struct ScriptError {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string problem;

    // "line L, column C: problem"
    std::string Describe() const;
};

// The largest key script a run takes: 16 MiB, some hours of typing at any pace; its packed form
// is at most four times as large.
inline constexpr std::size_t MaxKeyScriptBytes = std::size_t{16} << 20;

// One script item in 32 bits: a hold with its poll count in the low 31 bits when the top bit is
// set, else a tag in bits 28 to 30 and a character code, key or function number below it.
class PackedItem {
public:
    PackedItem() = default;
    explicit PackedItem(const ScriptItem& item);
    ScriptItem Unpacked() const;

    bool IsKey() const { return (m_word >> 31) == 0 && Tag() != StopTag; }
    bool IsHold() const { return (m_word >> 31) != 0; }
    bool IsStop() const { return (m_word >> 31) == 0 && Tag() == StopTag; }
    std::uint32_t HoldPolls() const { return m_word & 0x7FFFFFFFu; }
    Keystroke Key() const;

private:
    static constexpr std::uint32_t CharTag = 0;
    static constexpr std::uint32_t NamedTag = 1;
    static constexpr std::uint32_t FunctionTag = 2;
    static constexpr std::uint32_t StopTag = 3;
    std::uint32_t Tag() const { return (m_word >> 28) & 7u; }
    std::uint32_t m_word = 0;
};

using PackedScript = std::vector<PackedItem>;

std::variant<PackedScript, ScriptError> ParsePackedKeyScript(std::string_view text);
std::variant<std::vector<ScriptItem>, ScriptError> ParseKeyScript(std::string_view text);

// The key script's text, or nothing with `message` naming the problem. A script longer than
// MaxKeyScriptBytes is refused. "-" reads standard input.
std::optional<std::string> ReadKeyScriptText(const std::string& path, std::string& message);

// As ReadKeyScriptText, but never waits past `deadline`: a FIFO with no writer or a pipe that
// stays silent is given up then, with `timed_out` set and nothing returned.
std::optional<std::string> ReadKeyScriptTextBy(const std::string& path, std::chrono::steady_clock::time_point deadline,
                                               std::string& message, bool& timed_out);

}  // namespace traxplot
