// Centre-of-curvature geometry. The x offset of every horizontal length is multiplied by
// ScreenMode; y is upward in CenterPoint and downward on the screen, hence the 200 minus.
#include "plot/geometry.hpp"

#include <bit>
#include <cmath>

#include "data/numbers.hpp"
#include "data/quarter_turns.hpp"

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

// A heading's sine and cosine come from the quarter-turn reduction first: they may differ from
// the library's in the last bits (at most ReducedSineError), so every value worked out from them
// is stored only when no float rounding boundary lies within what that difference can move it
// (StoresAlike); otherwise the library's own are fetched and the value worked out again.
const Geometry::Turn& Geometry::TurnOf(float heading_rad) {
    const auto bits = std::bit_cast<std::uint32_t>(heading_rad);
    if (m_turn_known && bits == m_turn_bits) {
        // A heading met again and again (a run of straights) is worth the library's own turn,
        // which needs no checks after it.
        if (!m_turn_exact && ++m_turn_uses > ReducedTurnUses) ExactTurnOf(heading_rad);
    } else {
        const Wide angle = heading_rad;
        m_turn_uses = 0;
        if (std::fabs(angle) <= QuarterTurnReach) {
            const SineCosine turn = ReducedSineCosine(angle);
            m_turn = {turn.sine, turn.cosine};
            m_turn_exact = false;
        } else {
            m_turn = {std::sin(angle), std::cos(angle)};
            m_turn_exact = true;
        }
        m_turn_bits = bits;
        m_turn_known = true;
    }
    return m_turn;
}

const Geometry::Turn& Geometry::ExactTurnOf(float heading_rad) {
    const Wide angle = heading_rad;
    m_turn = {std::sin(angle), std::cos(angle)};
    m_turn_bits = std::bit_cast<std::uint32_t>(heading_rad);
    m_turn_known = true;
    m_turn_exact = true;
    return m_turn;
}

namespace {
// Whether `value`, worked out as base + sine-or-cosine x length (each rounded to long double),
// rounds to the same float when the sine or cosine moves by up to ReducedSineError: rounding is
// monotonic, so it does when both ends of the slack round alike. The slack bounds that move and
// the roundings after it (a few 2^-64 of each term) many times over.
bool StoresAlike(Wide value, Wide base, Wide length) {
    static_assert(ReducedSineError <= 0x1p-56L, "the slack below must cover the sine's error");
    const Wide slack = (std::fabs(length) + std::fabs(base) + 256) * 0x1p-53L;
    return Store(value - slack) == Store(value + slack);
}

// PointAtRadius's sums, term for term, from a turn's sine and cosine; true when every float they
// store would be the same from the library's own (StoresAlike).
bool PointFrom(Wide sine, Wide cosine, const GaugeScale& gauge, const TrackPosition& track, float radial_distance,
               Point& point) {
    const Wide x = Wide{track.CenterPoint.x} + cosine * radial_distance * gauge.ScreenMode;
    const Wide y_up = Wide{track.CenterPoint.y} + sine * radial_distance;
    const Wide y = 200.0L - y_up;
    point = {Store(x), Store(y)};
    const Wide length = Wide{radial_distance} * gauge.ScreenMode;
    return StoresAlike(x, track.CenterPoint.x, length) && StoresAlike(y_up, track.CenterPoint.y, length) &&
           StoresAlike(y, y_up, length);
}
}  // namespace

void Geometry::TrackPointAt() {
    const auto point_with = [this](const Turn& turn, Point& point) {
        return PointFrom(turn.sine, turn.cosine, m_gauge, m_track, m_work.RadialDistance, point);
    };
    Point point;
    const Turn& turn = TurnOf(m_work.HeadingRad);
    if (m_turn_exact) {
        point_with(turn, point);
    } else if (!point_with(turn, point)) {
        point_with(ExactTurnOf(m_work.HeadingRad), point);
    }
    m_work.TrackPoint = point;
}

Point PointAtRadiusReduced(const GaugeScale& gauge, const TrackPosition& track, float heading_rad,
                           float radial_distance) {
    const Wide angle = heading_rad;
    if (!(std::fabs(angle) <= QuarterTurnReach)) return PointAtRadius(gauge, track, heading_rad, radial_distance);
    const SineCosine turn = ReducedSineCosine(angle);
    Point point;
    if (PointFrom(turn.sine, turn.cosine, gauge, track, radial_distance, point)) return point;
    return PointAtRadius(gauge, track, heading_rad, radial_distance);
}

Point Geometry::PointAtRadiusNow(float heading_rad, float radial_distance) const {
    if (!m_turn_known || std::bit_cast<std::uint32_t>(heading_rad) != m_turn_bits) {
        return PointAtRadiusReduced(m_gauge, m_track, heading_rad, radial_distance);
    }
    // A reduced turn is taken only where it stores alike; the library's own always.
    Point point;
    if (PointFrom(m_turn.sine, m_turn.cosine, m_gauge, m_track, radial_distance, point) || m_turn_exact) return point;
    return PointAtRadius(m_gauge, m_track, heading_rad, radial_distance);
}

Point TrackEndOnScreen(const GaugeScale& gauge, const TrackPosition& track) {
    const float heading_rad = Store(Wide{track.Heading} * TrackEndDegToRad);
    return PointAtRadius(gauge, track, heading_rad, gauge.CurveRadius);
}

void Geometry::AdvanceCenter() {
    m_work.HeadingRad = Store(Wide{m_track.Heading} * m_constants.DegToRad);
    const auto centre_with = [this](const Turn& turn, Point& centre) {
        const Wide x =
            Wide{m_track.CenterPoint.x} - turn.sine * m_work.DirectionSign * m_work.TravelDistance * m_gauge.ScreenMode;
        const Wide y = Wide{m_track.CenterPoint.y} + turn.cosine * m_work.DirectionSign * m_work.TravelDistance;
        centre = {Store(x), Store(y)};
        const Wide length = Wide{m_work.DirectionSign} * m_work.TravelDistance * m_gauge.ScreenMode;
        return StoresAlike(x, m_track.CenterPoint.x, length) && StoresAlike(y, m_track.CenterPoint.y, length);
    };
    Point centre;
    const Turn& turn = TurnOf(m_work.HeadingRad);
    if (m_turn_exact) {
        centre_with(turn, centre);
    } else if (!centre_with(turn, centre)) {
        centre_with(ExactTurnOf(m_work.HeadingRad), centre);
    }
    m_track.CenterPoint = centre;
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
