// Gauge selection: the rows of the gauge table are read in order up to the chosen one, so a
// fractional menu number keeps the row below it and every selection starts from fresh data.
#include "data/gauge.hpp"

#include "data/numbers.hpp"

namespace traxplot {

GaugeSpec SelectGauge(DataReader& reader, float gauge_number) {
    reader.RestartAt(GaugeTableStart);
    GaugeSpec spec;
    for (float k = 1; !(k > gauge_number); k = Store(Wide{k} + 1)) {
        spec.StraightLength = reader.ReadNumber();
        spec.SectionAngle = reader.ReadNumber();
        spec.CurveRadius = reader.ReadNumber();
        spec.GaugeName = reader.ReadText();
    }
    return spec;
}

}  // namespace traxplot
