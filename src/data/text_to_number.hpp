#pragma once
// Text to number: leading blanks, the "&H"/"&O" radix forms, decimal numbers with blanks
// ignored inside them, 18 significant digits, "E"/"D" exponents and the type marks % & ! #.
#include <cstddef>
#include <string_view>

namespace traxplot {

enum class NumberError {
    None,
    Overflow,      // beyond the range of the target precision
    TypeMismatch,  // a % or & mark that the number does not satisfy
};

struct NumberConversion {
    double value = 0.0;
    NumberError error = NumberError::None;  // for a conversion to double precision
    bool single_overflow = false;           // the value does not fit single precision
    std::size_t end = 0;                    // index just past the number and its type mark
};

// The full conversion, for callers that must see where the number ended and what went wrong.
NumberConversion ConvertNumber(std::string_view text);

// The value only, for typed command items: a conversion that fails still yields a number.
double TextToNumber(std::string_view text);

// Stores a converted value as a program number: the nearest float, saturated to the largest
// finite float instead of becoming infinite.
float ToSingle(double value);

}  // namespace traxplot
