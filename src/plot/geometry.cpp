// Centre-of-curvature geometry. The x offset of every horizontal length is multiplied by
// ScreenMode; y is upward in CenterPoint and downward on the screen, hence the 200 minus.
#include "plot/geometry.hpp"

#include <bit>
#include <cmath>

#include "data/numbers.hpp"

namespace traxplot {

const Geometry::Turn& Geometry::TurnOf(float heading_rad) {
    const auto bits = std::bit_cast<std::uint32_t>(heading_rad);
    if (!m_turn_known || bits != m_turn_bits) {
        const Wide angle = heading_rad;
        m_turn = {std::sin(angle), std::cos(angle)};
        m_turn_bits = bits;
        m_turn_known = true;
    }
    return m_turn;
}

void Geometry::TrackPointAt() {
    PlotState& p = m_plot;
    const Turn& turn = TurnOf(p.HeadingRad);
    p.TrackPoint.x = Store(Wide{p.CenterPoint.x} + turn.cosine * p.RadialDistance * p.ScreenMode);
    p.TrackPoint.y = Store(200.0L - (Wide{p.CenterPoint.y} + turn.sine * p.RadialDistance));
}

void Geometry::AdvanceCenter() {
    PlotState& p = m_plot;
    p.HeadingRad = Store(Wide{p.Heading} * p.DegToRad);
    const Turn& turn = TurnOf(p.HeadingRad);
    p.CenterPoint.x = Store(Wide{p.CenterPoint.x} - turn.sine * p.DirectionSign * p.TravelDistance * p.ScreenMode);
    p.CenterPoint.y = Store(Wide{p.CenterPoint.y} + turn.cosine * p.DirectionSign * p.TravelDistance);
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
