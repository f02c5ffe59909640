#pragma once
// One row of the gauge table and its selection by menu number.
#include <string>

#include "data/data_reader.hpp"

namespace traxplot {

struct GaugeSpec {
    float StraightLength = 0;
    float SectionAngle = 0;
    float CurveRadius = 0;
    std::string GaugeName;
};

// Reads rows 1 up to `gauge_number` from the gauge table and keeps the last one.
GaugeSpec SelectGauge(DataReader& reader, float gauge_number);

}  // namespace traxplot
