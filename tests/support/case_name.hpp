#pragma once
// Names for parameterised cases that have no name field of their own: the text the case prints
// itself as (its PrintTo), letters and digits kept and every other run of characters one
// underscore, behind the case's place in its table, so names are unique, readable and the same in
// every listing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace traxplot::test {

// A text as a case prints it: in double quotes, bytes outside printable ASCII as \xNN, so a
// listing of the cases stays on one line per case.
inline std::string Quoted(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte < 127 && ch != '"' && ch != '\\') {
            quoted += ch;
        } else {
            quoted += "\\x";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 15];
        }
    }
    return quoted + '"';
}

inline std::string ReadableName(std::string_view printed) {
    constexpr std::size_t MaxLength = 48;
    std::string name;
    bool gap = false;
    for (const char ch : printed) {
        if (name.size() >= MaxLength) break;
        if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
            if (gap && !name.empty()) name += '_';
            name += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

struct PrintedName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        const std::string printed = ReadableName(::testing::PrintToString(info.param));
        std::string name = "Case";
        name += std::to_string(info.index);
        if (!printed.empty()) {
            name += '_';
            name += printed;
        }
        return name;
    }
};

// For cases that are one display mode.
struct ModeName {
    std::string operator()(const ::testing::TestParamInfo<int>& info) const {
        return "Mode" + std::to_string(info.param);
    }
};

}  // namespace traxplot::test
