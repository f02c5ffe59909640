#pragma once
// The small routines every track command shares: the point at a radial distance from the centre,
// the slide of the centre along the direction of travel, the heading's one-turn normalisation
// and the two direction operations.
#include <cstdint>

#include "plot/plot_state.hpp"

namespace traxplot {

// The screen point at `radial_distance` from CenterPoint along `heading_rad`.
Point PointAtRadius(const GaugeScale& gauge, const TrackPosition& track, float heading_rad, float radial_distance);
// The same point to the bit, worked out from the quarter-turn reduction's sine and cosine where no
// float it stores can tell them from the library's (as TrackPointAt does), and from the library's
// elsewhere: far cheaper for the large radians of a long run.
Point PointAtRadiusReduced(const GaugeScale& gauge, const TrackPosition& track, float heading_rad,
                           float radial_distance);

// The track end in screen coordinates: CurveRadius from CenterPoint along Heading, the heading's
// radian stored first as the section routines store it. Leaves the record untouched.
Point TrackEndOnScreen(const GaugeScale& gauge, const TrackPosition& track);
inline Point TrackEndOnScreen(const PlotState& plot) { return TrackEndOnScreen(plot, plot); }

class Geometry {
public:
    Geometry(const GaugeScale& gauge, const PlotConstants& constants, TrackPosition& track, SectionWork& work)
        : m_gauge(gauge), m_constants(constants), m_track(track), m_work(work) {}

    // TrackPoint := the screen point at RadialDistance from CenterPoint along HeadingRad.
    void TrackPointAt();
    // Slides CenterPoint by TravelDistance along the direction of travel, then TrackPointAt.
    void AdvanceCenter();
    void SignFromDirection();
    // One step only: 720 becomes 360, -400 becomes -40.
    void NormalizeHeading();
    void ToggleDirection();
    // "CW" and "cw" mean clockwise; every other answer means counter-clockwise.
    void NormalizeDirectionAnswer();
    // PointAtRadius from CenterPoint, to the bit, with the sine and cosine kept for the last
    // heading when it is `heading_rad`: a recording's track end is the joint tick's heading.
    Point PointAtRadiusNow(float heading_rad, float radial_distance) const;

private:
    // The sine and cosine of the last HeadingRad, kept by its bits: a straight and its joint tick
    // ask for them six times at the same heading.
    struct Turn {
        long double sine;
        long double cosine;
    };
    const Turn& TurnOf(float heading_rad);
    // The library's own sine and cosine, for a value the reduced ones cannot be trusted to store.
    const Turn& ExactTurnOf(float heading_rad);

    const GaugeScale& m_gauge;
    const PlotConstants& m_constants;
    TrackPosition& m_track;
    SectionWork& m_work;
    std::uint32_t m_turn_bits = 0;
    bool m_turn_known = false;
    bool m_turn_exact = false;
    int m_turn_uses = 0;
    static constexpr int ReducedTurnUses = 4;
    Turn m_turn{};
};

}  // namespace traxplot
