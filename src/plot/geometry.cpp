// Centre-of-curvature geometry. The x offset of every horizontal length is multiplied by
// ScreenMode; y is upward in CenterPoint and downward on the screen, hence the 200 minus.
#include "plot/geometry.hpp"

#include <cmath>

#include "data/numbers.hpp"

namespace traxplot {

void Geometry::TrackPointAt() {
    PlotState& p = m_plot;
    const Wide heading_rad = p.HeadingRad;
    p.TrackPoint.x = Store(Wide{p.CenterPoint.x} + std::cos(heading_rad) * p.RadialDistance * p.ScreenMode);
    p.TrackPoint.y = Store(200.0L - (Wide{p.CenterPoint.y} + std::sin(heading_rad) * p.RadialDistance));
}

void Geometry::AdvanceCenter() {
    PlotState& p = m_plot;
    p.HeadingRad = Store(Wide{p.Heading} * p.DegToRad);
    const Wide heading_rad = p.HeadingRad;
    p.CenterPoint.x = Store(Wide{p.CenterPoint.x} -
                            std::sin(heading_rad) * p.DirectionSign * p.TravelDistance * p.ScreenMode);
    p.CenterPoint.y = Store(Wide{p.CenterPoint.y} + std::cos(heading_rad) * p.DirectionSign * p.TravelDistance);
    TrackPointAt();
}

void Geometry::SignFromDirection() { m_plot.DirectionSign = m_plot.Direction == "CW" ? -1.0f : 1.0f; }

void Geometry::NormalizeHeading() {
    PlotState& p = m_plot;
    if (p.Heading >= 360) {
        p.Heading = Store(Wide{p.Heading} - 360);
    } else if (p.Heading < 0) {
        p.Heading = Store(Wide{p.Heading} + 360);
    }
}

void Geometry::ToggleDirection() { m_plot.Direction = m_plot.Direction == "CW" ? "CCW" : "CW"; }

void Geometry::NormalizeDirectionAnswer() {
    m_plot.Direction = (m_plot.Direction == "CW" || m_plot.Direction == "cw") ? "CW" : "CCW";
}

}  // namespace traxplot
