#pragma once
// The key script of a scripted run: UTF-8 text in which every character types its key, a line
// break is Enter, and named keys, holds, comments and the stop stand in braces. Parsing turns the
// text into the keys and controls in the order they are typed, or names the first fault.
#include <cstddef>
#include <cstdint>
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

std::variant<std::vector<ScriptItem>, ScriptError> ParseKeyScript(std::string_view text);

}  // namespace traxplot
