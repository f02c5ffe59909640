#pragma once
// Included ahead of every source of the web build: what Debian's emscripten (libc++ 13) lacks of
// C++17 and C++20 and the core uses. Each piece stands down where the library has it.
#include <version>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {
// Decimal text to double for the core's number conversion, through strtod, which rounds
// correctly as from_chars does (the program never changes the C locale). Out of range, as with
// the native library, is an overflow or an underflow to zero, and leaves `value` alone; a
// subnormal result is a value.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, errc::invalid_argument};
    if (errno == ERANGE && (isinf(parsed) || parsed == 0.0)) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}
}  // namespace std
#endif

#if !defined(__cpp_lib_bit_cast)
#include <cstring>
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_ranges)
#include <algorithm>
#include <iterator>

namespace std::ranges {
// Whether two ranges hold equal elements in the same order (the shared layer compares picture
// rows with it).
template <class A, class B>
constexpr bool equal(const A& a, const B& b) {
    return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b));
}
}  // namespace std::ranges
#endif
