#pragma once
// The plan to scale: the current layout as the track commands laid it, in inches (one length unit
// of the gauge table), x to the right and y downward from the screen's top-left corner. The
// recorder listens to the core; a Plan is a snapshot of it for the writers and the hosts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plot/layout_observer.hpp"

namespace traxplot {

struct PlanPoint {
    double x = 0;
    double y = 0;
};

struct PlanSection {
    SectionKind kind = SectionKind::FullStraight;
    PlanPoint from;
    PlanPoint to;
    // Curves only: the centre, the radius, the angle of the radius to `from` and the signed turn,
    // in degrees counter-clockwise as seen on the drawing.
    PlanPoint center;
    double radius = 0;
    double start_deg = 0;
    double turn_deg = 0;
};

// A track end: where it is and the direction of travel there (degrees, 0 to the right, 90 up the
// drawing, in [0, 360)).
struct PlanEnd {
    PlanPoint point;
    double heading_deg = 0;
};

struct PlanExtent {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct PlanClosure {
    double gap_in = 0;
    double angle_deg = 0;  // 0 to 180
    bool closed = false;
};

// The ends meet when closer than this and turned by less than that.
inline constexpr double ClosedGapIn = 0.05;
inline constexpr double ClosedAngleDeg = 0.5;

inline constexpr std::size_t SectionKinds = 4;
// "full straight", "half straight", "full curve", "half curve".
const char* SectionKindName(SectionKind kind);

struct Plan {
    bool started = false;  // a layout has begun since the program started
    std::string gauge;
    double straight_in = 0;  // a full straight's length
    double section_deg = 0;  // a full curve's angle
    double radius_in = 0;
    std::vector<PlanSection> sections;               // in the order laid
    std::array<std::int64_t, SectionKinds> parts{};  // by SectionKind
    PlanExtent extent;
    std::optional<PlanEnd> start;
    std::optional<PlanEnd> end;
    std::optional<PlanClosure> closure;
};

// The length of a straight kind, or the angle of a curve kind, in the plan's gauge.
double SectionLengthIn(const Plan& plan, SectionKind kind);
double SectionAngleDeg(const Plan& plan, SectionKind kind);

// "closed", "gap 20.0 in, 60 deg", or "" while no track end has been placed: the text a host
// shows outside the canvas.
std::string ClosureText(const std::optional<PlanClosure>& closure);
inline std::string ClosureText(const Plan& plan) { return ClosureText(plan.closure); }

// The most sections a plan keeps; later ones are drawn on the screen but not kept.
inline constexpr std::size_t MaxPlanSections = 100000;
// A removal looks at this many candidate sections at most to find the one it retraces.
inline constexpr std::size_t MaxRetraceCandidates = 4096;
// Two ends closer than this are the same joint (the program's own rounding is far below it).
inline constexpr double RetraceToleranceIn = 0.01;

class PlanRecorder final : public LayoutObserver {
public:
    void LayoutStarted(const LayoutGauge& gauge) override;
    void TrackEndPlaced(const TrackEndRecord& end) override;
    void SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from, const TrackEndRecord& to) override;

    Plan CurrentPlan() const;
    // Whether the ends meet, without copying the plan (cheap enough for every frame).
    std::optional<PlanClosure> Closure() const;
    // What a copy holds in memory, roughly.
    std::size_t Bytes() const;

private:
    PlanPoint CenterOf(const TrackEndRecord& end) const;
    PlanPoint PointOf(const TrackEndRecord& end) const;
    std::optional<PlanEnd> EndOf(const TrackEndRecord& end) const;
    // The section from `from` to `to` as it lies in the plan; nothing when it is not finite.
    std::optional<PlanSection> SectionOf(SectionKind kind, const TrackEndRecord& from, const TrackEndRecord& to) const;
    void Keep(const PlanSection& section);
    void Retrace(const PlanSection& section);
    void Compact();
    std::uint64_t CellKey(SectionKind kind, std::int64_t cx, std::int64_t cy) const;
    std::uint64_t KeyOf(const PlanSection& section) const;

    bool m_started = false;
    LayoutGauge m_gauge;
    std::vector<PlanSection> m_sections;
    std::vector<bool> m_alive;
    std::size_t m_alive_count = 0;
    // Sections by kind and the one-inch cell of their far end, for the removals.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_by_end;
    std::optional<PlanEnd> m_start;
    std::optional<PlanEnd> m_end;
};

}  // namespace traxplot
