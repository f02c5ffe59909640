// Gauge selection: the rows of the gauge table are read in order up to the chosen one, so a
// fractional menu number keeps the row below it and every selection starts from fresh data.
#include "data/gauge.hpp"

#include "data/numbers.hpp"

namespace traxplot {

GaugeSpec SelectGauge(DataReader& reader, float gauge_number) {
    reader.RestartAt(GaugeTableStart);
    GaugeSpec row;
    for (float k = 1; !(k > gauge_number); k = Store(Wide{k} + 1)) {
        row.StraightLength = reader.ReadNumber();
        row.SectionAngle = reader.ReadNumber();
        row.CurveRadius = reader.ReadNumber();
        row.GaugeName = reader.ReadText();
    }
    return row;
}

}  // namespace traxplot
