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

Point PointAtRadius(const GaugeScale& gauge, const TrackPosition& track, float heading_rad, float radial_distance) {
    const Wide rad = heading_rad;
    Point point;
    point.x = Store(Wide{track.CenterPoint.x} + std::cos(rad) * radial_distance * gauge.ScreenMode);
    point.y = Store(200.0L - (Wide{track.CenterPoint.y} + std::sin(rad) * radial_distance));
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
    const Turn& turn = TurnOf(m_work.HeadingRad);
    m_work.TrackPoint.x = Store(Wide{m_track.CenterPoint.x} + turn.cosine * m_work.RadialDistance * m_gauge.ScreenMode);
    m_work.TrackPoint.y = Store(200.0L - (Wide{m_track.CenterPoint.y} + turn.sine * m_work.RadialDistance));
}

Point TrackEndOnScreen(const GaugeScale& gauge, const TrackPosition& track) {
    const float heading_rad = Store(Wide{track.Heading} * TrackEndDegToRad);
    return PointAtRadius(gauge, track, heading_rad, gauge.CurveRadius);
}

void Geometry::AdvanceCenter() {
    m_work.HeadingRad = Store(Wide{m_track.Heading} * m_constants.DegToRad);
    const Turn& turn = TurnOf(m_work.HeadingRad);
    m_track.CenterPoint.x = Store(Wide{m_track.CenterPoint.x} -
                                  turn.sine * m_work.DirectionSign * m_work.TravelDistance * m_gauge.ScreenMode);
    m_track.CenterPoint.y =
        Store(Wide{m_track.CenterPoint.y} + turn.cosine * m_work.DirectionSign * m_work.TravelDistance);
    TrackPointAt();
}

void Geometry::SignFromDirection() { m_work.DirectionSign = m_track.Direction == "CW" ? -1.0f : 1.0f; }

void Geometry::NormalizeHeading() {
    if (m_track.Heading >= 360) {
        m_track.Heading = Store(Wide{m_track.Heading} - 360);
    } else if (m_track.Heading < 0) {
        m_track.Heading = Store(Wide{m_track.Heading} + 360);
    }
}

void Geometry::ToggleDirection() { m_track.Direction = m_track.Direction == "CW" ? "CCW" : "CW"; }

void Geometry::NormalizeDirectionAnswer() {
    m_track.Direction = (m_track.Direction == "CW" || m_track.Direction == "cw") ? "CW" : "CCW";
}

}  // namespace traxplot
