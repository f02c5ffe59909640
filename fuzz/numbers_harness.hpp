#pragma once
// The numbers harness: the text-to-number conversion on any text, the display form on any float
// (read back, it must give the float to seven digits), and the data reader on any data lines.
// It returns what it found wrong, or nothing; a crash or a sanitizer report speaks for itself.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_reader.hpp"
#include "data/text_to_number.hpp"
#include "fuzz_input.hpp"
#include "screen/number_text.hpp"

namespace traxplot::fuzz {

namespace numbers_detail {

// A data item read back from the display form differs from the float by at most half a unit
// in the seventh digit.
inline std::optional<std::string> CheckDisplayForm(float value) {
    const std::string text = NumberText(value);
    if (text.empty() || (text[0] != ' ' && text[0] != '-')) return "NumberText without a sign position: " + text;
    if (text.size() > 14) return "NumberText longer than any display form: " + text;
    if (!std::isfinite(value)) return std::nullopt;
    const NumberConversion back = ConvertNumber(text);
    if (back.error != NumberError::None || back.end != text.size()) {
        return "NumberText does not read back as one number: " + text;
    }
    const double exact = static_cast<double>(value);
    if (std::fabs(back.value - exact) > 5.000001e-7 * std::fabs(exact)) {
        return "NumberText off by more than the seventh digit: " + text;
    }
    return std::nullopt;
}

inline std::optional<std::string> CheckConversion(std::string_view text) {
    const NumberConversion conversion = ConvertNumber(text);
    if (conversion.end > text.size()) return "ConvertNumber ends behind the text";
    if (std::isnan(conversion.value)) return "ConvertNumber gives NaN";
    if (TextToNumber(text) != conversion.value) {
        return "TextToNumber differs from ConvertNumber";
    }
    const float single = ToSingle(conversion.value);
    if (!std::isfinite(single)) return "ToSingle gives an infinity";
    if (!conversion.single_overflow && conversion.error == NumberError::None) {
        if (static_cast<double>(single) != static_cast<double>(static_cast<float>(conversion.value))) {
            return "ToSingle is not the nearest float";
        }
    }
    return std::nullopt;
}

}  // namespace numbers_detail

// Input: one byte choosing where the reader starts, four bytes of a float for the display form,
// then the text, which is converted whole, line by line, and read as data lines.
inline std::optional<std::string> RunNumbersInput(std::span<const std::uint8_t> data) {
    using namespace numbers_detail;
    FuzzBytes bytes(data);
    const std::uint8_t start = bytes.Byte();
    const std::uint8_t selector = bytes.Byte();
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | bytes.Byte();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (auto problem = CheckDisplayForm(value)) return problem;

    const std::span<const std::uint8_t> rest = bytes.Take(bytes.Left());
    const std::string text(rest.begin(), rest.end());
    if (auto problem = CheckConversion(text)) return problem;

    // Every line a data line, labels ascending from 1.
    std::vector<DataLine> lines;
    std::size_t from = 0;
    while (from <= text.size() && lines.size() < 200) {
        const std::size_t cut = std::min(text.find('\n', from), text.size());
        const std::string_view line = std::string_view(text).substr(from, cut - from);
        if (auto problem = CheckConversion(line)) return problem;
        lines.push_back({static_cast<std::uint16_t>(lines.size() + 1), line});
        from = cut + 1;
    }

    DataReader reader(lines);
    reader.RestartAt(static_cast<std::uint16_t>(start % 8));
    // Text or number by the selector's bits; every read takes an item or throws, so the count
    // bounds nothing but an endless reader.
    const std::size_t most_items = text.size() + lines.size() + 2;
    try {
        for (std::size_t i = 0; i < most_items; ++i) {
            if (((selector >> (i % 8)) & 1u) != 0) {
                const float number = reader.ReadNumber();
                if (!std::isfinite(number)) return "ReadNumber gives an infinity";
            } else {
                reader.ReadText();
            }
        }
        return "DataReader goes on past the end of its lines";
    } catch (const DataError& error) {
        const std::string_view message = error.what();
        if (message != "Out of DATA" && message != "Syntax error") {
            return "DataReader stops with " + std::string(message);
        }
    }
    return std::nullopt;
}

}  // namespace traxplot::fuzz
