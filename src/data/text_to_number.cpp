// Text to number for typed answers, command items and numeric data items. The decimal form keeps
// at most 18 significant digits and hands them, with their exponent, to a correctly rounding
// decimal-to-double conversion; the radix forms are whole numbers of 16 or 32 bits.
#include "data/text_to_number.hpp"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace traxplot {

namespace {

constexpr std::size_t MaxNumberLength = 255;
constexpr int MaxSignificantDigits = 18;
constexpr int MaxExponentDigits = 32767;
// The largest double below which a cast to float still gives a finite value: halfway between
// the largest float and 2^128 rounds (to even) up to infinity.
constexpr double SingleLimit = 0x1.ffffffp+127;

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside a decimal number a carriage return is ignored as well.
bool IsInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsTypeMark(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Checks a % or & mark against the number it closes.
NumberError TypeMarkError(char mark, bool whole, double value) {
    if (mark == '%' && !(whole && value >= -32768.0 && value <= 32767.0)) return NumberError::TypeMismatch;
    if (mark == '&' && !(whole && value >= -2147483648.0 && value <= 2147483647.0)) {
        return NumberError::TypeMismatch;
    }
    return NumberError::None;
}

// "&H1F", "&O17", "&17": `text` starts at the "&". The digits wrap at 32 bits, so a longer
// form keeps its low 32 bits; no sign belongs to the form.
NumberConversion ConvertRadix(std::string_view text) {
    std::size_t pos = 1;
    int base = 8;
    if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
        base = 16;
        ++pos;
    } else if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) {
        ++pos;
    }
    std::uint32_t digits = 0;
    while (pos < text.size() && DigitValue(text[pos]) < base) {
        digits = digits * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(DigitValue(text[pos]));
        ++pos;
    }
    NumberConversion result;
    result.value = digits < 65536 ? static_cast<double>(static_cast<std::int16_t>(digits))
                                  : static_cast<double>(static_cast<std::int32_t>(digits));
    if (pos < text.size() && IsTypeMark(text[pos])) {
        result.error = TypeMarkError(text[pos], true, result.value);
        ++pos;
    }
    result.end = pos;
    return result;
}

// Walks a decimal number, skipping the blanks that may stand anywhere inside it.
class DecimalScanner {
public:
    explicit DecimalScanner(std::string_view text) : m_text(text) {}

    // The next non-blank character, or '\0' at the end.
    char Peek() {
        while (m_pos < m_text.size() && IsInnerBlank(m_text[m_pos])) ++m_pos;
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

    void Take() { m_end = ++m_pos; }

    // Just past the last character taken.
    std::size_t End() const { return m_end; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

NumberConversion ConvertDecimal(std::string_view text) {
    DecimalScanner scan(text);
    bool negative = false;
    if (const char c = scan.Peek(); c == '+' || c == '-') {
        negative = c == '-';
        scan.Take();
    }

    std::array<char, MaxSignificantDigits + 8> digits{};  // the kept digits, then "e" and the exponent
    int digit_count = 0;
    int scale = 0;  // power of ten applied to the kept digits by the point and dropped digits
    bool point = false;
    bool exponent_marker = false;
    int exponent = 0;
    for (;;) {
        const char c = scan.Peek();
        if (IsDigit(c)) {
            scan.Take();
            if (c == '0' && digit_count == 0) {
                if (point) --scale;
            } else if (digit_count < MaxSignificantDigits) {
                digits[static_cast<std::size_t>(digit_count++)] = c;
                if (point) --scale;
            } else if (!point) {
                ++scale;
            }
        } else if (c == '.' && !point) {
            point = true;
            scan.Take();
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            exponent_marker = true;
            scan.Take();
            bool exponent_negative = false;
            if (const char s = scan.Peek(); s == '+' || s == '-') {
                exponent_negative = s == '-';
                scan.Take();
            }
            while (IsDigit(scan.Peek())) {
                const int digit = scan.Peek() - '0';
                scan.Take();
                exponent = exponent > (MaxExponentDigits - digit) / 10 ? MaxExponentDigits : exponent * 10 + digit;
            }
            if (exponent_negative) exponent = -exponent;
            break;
        } else {
            break;
        }
    }

    NumberConversion result;
    if (digit_count > 0) {
        const int power = scale + exponent;
        const int order = digit_count + power - 1;  // the value lies in [10^order, 10^(order+1))
        double magnitude = 0.0;
        if (order > std::numeric_limits<double>::max_exponent10) {
            result.error = NumberError::Overflow;
        } else if (order >= std::numeric_limits<double>::min_exponent10 - 20) {
            char* out = digits.data() + digit_count;
            *out++ = 'e';
            out = std::to_chars(out, digits.data() + digits.size(), power).ptr;
            const auto parsed = std::from_chars(digits.data(), out, magnitude);
            if (parsed.ec == std::errc::result_out_of_range) {
                if (order > 0) result.error = NumberError::Overflow;
                magnitude = 0.0;
            }
        }
        if (result.error == NumberError::Overflow) magnitude = std::numeric_limits<double>::max();
        // An underflow to zero keeps +0, as all-zero digits do.
        result.value = negative && magnitude != 0.0 ? -magnitude : magnitude;
    }

    const char mark = scan.Peek();
    if (IsTypeMark(mark)) {
        scan.Take();
        if (result.error == NumberError::None) {
            result.error = TypeMarkError(mark, !point && !exponent_marker, result.value);
        }
    }
    result.end = scan.End();
    return result;
}

}  // namespace

NumberConversion ConvertNumber(std::string_view text) {
    std::size_t lead = 0;
    while (lead < text.size() && IsLeadingBlank(text[lead])) ++lead;
    const std::string_view number = text.substr(lead, MaxNumberLength);
    NumberConversion result = !number.empty() && number.front() == '&' ? ConvertRadix(number) : ConvertDecimal(number);
    result.end += lead;
    result.single_overflow = std::fabs(result.value) >= SingleLimit;
    return result;
}

double TextToNumber(std::string_view text) { return ConvertNumber(text).value; }

float ToSingle(double value) {
    if (value > static_cast<double>(FLT_MAX)) return FLT_MAX;
    if (value < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    return static_cast<float>(value);
}

}  // namespace traxplot
