// Centre-of-curvature geometry. The x offset of every horizontal length is multiplied by
// ScreenMode; y is upward in CenterPoint and downward on the screen, hence the 200 minus.
#include "plot/geometry.hpp"

#include <bit>
#include <cmath>

#include "data/numbers.hpp"

namespace traxplot {

namespace {
// The planner's own DegToRad (pi as a float, over 180, stored), so a track end is found also
// before the plot constants are set.
constexpr float TrackEndDegToRad = static_cast<float>(static_cast<Wide>(3.1415927f) / 180);
}  // namespace

Point PointAtRadius(const PlotState& plot, float heading_rad, float radial_distance) {
    const Wide rad = heading_rad;
    Point point;
    point.x = Store(Wide{plot.CenterPoint.x} + std::cos(rad) * radial_distance * plot.ScreenMode);
    point.y = Store(200.0L - (Wide{plot.CenterPoint.y} + std::sin(rad) * radial_distance));
    return point;
}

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

Point TrackEndOnScreen(const PlotState& plot) {
    const float heading_rad = Store(Wide{plot.Heading} * TrackEndDegToRad);
    return PointAtRadius(plot, heading_rad, plot.CurveRadius);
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
