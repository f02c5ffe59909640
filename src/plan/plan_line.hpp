#pragma once
// One element of a plan's text (a section's line, a tick) gathered in a fixed buffer and appended
// at once: the writers' loops put a dozen short pieces each, and one append costs far less than a
// dozen. The buffer's room is more than any one element takes: fixed text and at most a dozen
// numbers of at most 32 characters each.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace traxplot {

class PlanLine {
public:
    static constexpr std::size_t Room = 512;

    void Put(std::string_view text) {
        std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
    }
    void Put(char ch) { *m_at++ = ch; }
    // For writing digits in place: where the next character goes, and then where the text ends.
    char* At() { return m_at; }
    void MoveTo(char* end) { m_at = end; }
    void AppendTo(std::string& out) const { out.append(m_text, static_cast<std::size_t>(m_at - m_text)); }

private:
    char m_text[Room];
    char* m_at = m_text;
};

// `x` rounded to a whole number, halves away from zero, as std::round and std::llround round, for
// |x| below 2^52, where the truncation and the rest are exact: without a call into the library.
inline std::int64_t RoundHalfAway(double x) {
    const auto whole = static_cast<std::int64_t>(x);
    const double rest = x - static_cast<double>(whole);
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

// Writes the four decimals of `fraction` (1 to 9999 ten-thousandths) at `at`, trailing zeros
// dropped. Returns the end.
inline char* PutDecimals(char* at, std::int64_t fraction) {
    at[0] = static_cast<char>('0' + fraction / 1000);
    at[1] = static_cast<char>('0' + fraction / 100 % 10);
    at[2] = static_cast<char>('0' + fraction / 10 % 10);
    at[3] = static_cast<char>('0' + fraction % 10);
    int digits = 4;
    while (digits > 1 && at[digits - 1] == '0') --digits;
    return at + digits;
}

// RoundHalfAway where it applies, std::round beyond (and for what is not a number).
inline double RoundedWhole(double x) {
    constexpr double Exact = 4503599627370496.0;  // 2^52
    return std::fabs(x) < Exact ? static_cast<double>(RoundHalfAway(x)) : std::round(x);
}

}  // namespace traxplot
