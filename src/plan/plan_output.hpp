#pragma once
// The plan written out: as JSON (the sections, the parts list, the extent, the track ends and
// whether they meet) and as an SVG drawing at true scale, its width and height in inches.
#include <string>

#include "plan/plan.hpp"

namespace traxplot {

std::string PlanJson(const Plan& plan);
std::string PlanSvg(const Plan& plan);

// "3 ft 4 in", "9.5 in": a length in inches in feet and inches, to a tenth of an inch.
std::string FeetAndInches(double inches);

}  // namespace traxplot
