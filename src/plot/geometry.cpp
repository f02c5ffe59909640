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

Point PointAtRadius(const PlotState& plot, float heading_rad, float radial_distance) {
    const Wide rad = heading_rad;
    Point point;
    point.x = Store(Wide{plot.CenterPoint.x} + std::cos(rad) * radial_distance * plot.ScreenMode);
    point.y = Store(200.0L - (Wide{plot.CenterPoint.y} + std::sin(rad) * radial_distance));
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
}  // namespace

void Geometry::TrackPointAt() {
    PlotState& p = m_plot;
    const auto point_with = [&p](const Turn& turn, Point& point) {
        const Wide x = Wide{p.CenterPoint.x} + turn.cosine * p.RadialDistance * p.ScreenMode;
        const Wide y_up = Wide{p.CenterPoint.y} + turn.sine * p.RadialDistance;
        const Wide y = 200.0L - y_up;
        point = {Store(x), Store(y)};
        const Wide length = Wide{p.RadialDistance} * p.ScreenMode;
        return StoresAlike(x, p.CenterPoint.x, length) && StoresAlike(y_up, p.CenterPoint.y, length) &&
               StoresAlike(y, y_up, length);
    };
    Point point;
    const Turn& turn = TurnOf(p.HeadingRad);
    if (m_turn_exact) {
        point_with(turn, point);
    } else if (!point_with(turn, point)) {
        point_with(ExactTurnOf(p.HeadingRad), point);
    }
    p.TrackPoint = point;
}

Point TrackEndOnScreen(const PlotState& plot) {
    const float heading_rad = Store(Wide{plot.Heading} * TrackEndDegToRad);
    return PointAtRadius(plot, heading_rad, plot.CurveRadius);
}

void Geometry::AdvanceCenter() {
    PlotState& p = m_plot;
    p.HeadingRad = Store(Wide{p.Heading} * p.DegToRad);
    const auto centre_with = [&p](const Turn& turn, Point& centre) {
        const Wide x = Wide{p.CenterPoint.x} - turn.sine * p.DirectionSign * p.TravelDistance * p.ScreenMode;
        const Wide y = Wide{p.CenterPoint.y} + turn.cosine * p.DirectionSign * p.TravelDistance;
        centre = {Store(x), Store(y)};
        const Wide length = Wide{p.DirectionSign} * p.TravelDistance * p.ScreenMode;
        return StoresAlike(x, p.CenterPoint.x, length) && StoresAlike(y, p.CenterPoint.y, length);
    };
    Point centre;
    const Turn& turn = TurnOf(p.HeadingRad);
    if (m_turn_exact) {
        centre_with(turn, centre);
    } else if (!centre_with(turn, centre)) {
        centre_with(ExactTurnOf(p.HeadingRad), centre);
    }
    p.CenterPoint = centre;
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
