#pragma once
// The one display form of numbers: a sign position ("-" or a space), then the value rounded to
// seven significant digits in fixed form, or in exponent form (1E+07, 1.5E-07) when fixed form
// would need more than seven places before or after the point.
#include <string>

namespace traxplot {

std::string NumberText(float value);

}  // namespace traxplot
