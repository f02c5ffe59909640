#pragma once
// The plan to scale: the current layout as the track commands laid it, in inches (one length unit
// of the gauge table), x to the right and y downward from the screen's top-left corner. The
// recorder listens to the core; a Plan is a snapshot of it, with its joints worked out, for the
// writers and the hosts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plan/plan_table.hpp"
#include "plot/layout_observer.hpp"

namespace traxplot {

struct PlanPoint {
    double x = 0;
    double y = 0;
};

// Headings are degrees counter-clockwise as seen on the drawing, 0 to the right, in [0, 360).
struct PlanSection {
    SectionKind kind = SectionKind::FullStraight;
    PlanPoint from;
    PlanPoint to;
    // The direction of travel at each end, the way the section was laid.
    double from_heading_deg = 0;
    double to_heading_deg = 0;
    // Curves only: the centre, the radius, the angle of the radius to `from` and the signed turn.
    PlanPoint center;
    double radius = 0;
    double start_deg = 0;
    double turn_deg = 0;
};

// A track end: where it is and the direction of travel there.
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

// The first and the last track end compared.
struct PlanClosure {
    double gap_in = 0;
    double angle_deg = 0;  // 0 to 180
};

enum class TurnoutHand { Left, Right };

// Where a route leaves another: the points, the direction of travel from the points into the
// turnout, and the side the branch leaves to, seen that way.
struct PlanTurnout {
    PlanPoint point;
    double heading_deg = 0;
    TurnoutHand hand = TurnoutHand::Left;
};

// Where two tracks cross: the angle between them, above 0 and at most 90 degrees.
struct PlanCrossing {
    PlanPoint point;
    double angle_deg = 0;
};

// Two ends join when closer than this and turned by less than that, the tracks running on; the
// same bounds say whether an end lies on another track and whether two tracks cross.
inline constexpr double JoinGapIn = 0.05;
inline constexpr double JoinAngleDeg = 0.5;

inline constexpr std::size_t SectionKinds = 4;
// "full straight", "half straight", "full curve", "half curve".
const char* SectionKindName(SectionKind kind);
// Asked of every section by every writer and search: inline.
inline bool IsCurve(SectionKind kind) { return kind == SectionKind::FullCurve || kind == SectionKind::HalfCurve; }

// What the layout's ends come to, found from its sections. An open end's heading is the direction
// the track would go on in from it.
struct PlanJoints {
    std::vector<PlanEnd> open_ends;
    std::vector<PlanTurnout> turnouts;
    std::vector<PlanCrossing> crossings;
    std::int64_t joints = 0;         // plain joints, two ends each
    bool crossings_complete = true;  // false when a crowded layout was not searched to the end
};

struct Plan {
    bool started = false;  // a layout has begun since the program started
    std::string gauge;
    double straight_in = 0;  // a full straight's length
    double section_deg = 0;  // a full curve's angle
    double radius_in = 0;
    std::vector<PlanSection> sections;               // in the order laid
    std::array<std::int64_t, SectionKinds> parts{};  // by SectionKind
    PlanExtent extent;                               // of the centre lines
    std::optional<PlanEnd> start;
    std::optional<PlanEnd> end;
    std::optional<PlanClosure> closure;  // with both ends placed
    PlanJoints joints;
    bool closed = false;     // track, and no open end, and nothing left out
    bool truncated = false;  // sections past MaxPlanSections were laid and not kept
    double track_width_in = 0;
    std::optional<PlanTable> table;
    std::optional<PlanFit> fit;

    std::int64_t Turnouts(TurnoutHand hand) const;
};

// The length of a straight kind, or the angle of a curve kind, in the plan's gauge.
double SectionLengthIn(const Plan& plan, SectionKind kind);
double SectionAngleDeg(const Plan& plan, SectionKind kind);

// Works out the joints, turnouts, crossings and open ends of `sections`. A layout of tens of
// thousands of sections is searched in several threads (up to eight, or `most_workers`); the
// results are the same however many.
PlanJoints FindJoints(const std::vector<PlanSection>& sections);
PlanJoints FindJoints(const std::vector<PlanSection>& sections, std::size_t most_workers);
// The same, handed to `found` before the search lets its memory go (some milliseconds for the
// largest plans), so that what waits for them goes on meanwhile.
void FindJoints(const std::vector<PlanSection>& sections, const std::function<void(PlanJoints&&)>& found);
// The plan's joints found and its closure decided: what a plan taken without its joints lacks.
// Only `joints` and `closed` are written, so that writers may read the rest meanwhile; `found`,
// when given, is called once they are in place, before the search's memory is let go.
void FindPlanJoints(Plan& plan, const std::function<void()>& found = {});

// "closed", "2 open ends", "no track yet", or, for a plan cut at its cap, "more than 100000
// sections, not all kept"; "" before any layout.
std::string ClosureText(const Plan& plan);
// What a host shows outside the canvas: "24 parts, 7 ft 6 in x 3 ft, closed", with the turnouts,
// the crossings and the fit when there are any; "" before any layout.
std::string StatusText(const Plan& plan);

// The most sections a plan keeps; later ones are drawn on the screen but not kept.
inline constexpr std::size_t MaxPlanSections = 100000;
// A removal looks at this many candidate sections at most to find the one it retraces.
inline constexpr std::size_t MaxRetraceCandidates = 4096;
// Two ends closer than this are the same joint (the program's own rounding is far below it).
inline constexpr double RetraceToleranceIn = 0.01;

// What the plan is asked to fit: a table, and the track's width when not the gauge's own.
struct PlanOptions {
    std::optional<PlanTable> table;
    std::optional<double> track_width_in;
};

// The extent of sections taken one at a time, in order: each section's ends and its arc's
// outermost points.
class SectionsExtent {
public:
    void Add(const PlanSection& s);
    // The extent so far; with no section, the start's point (or nothing).
    PlanExtent Of(const std::optional<PlanEnd>& start) const;

private:
    bool m_any = false;
    double m_left = 0;
    double m_top = 0;
    double m_right = 0;
    double m_bottom = 0;
};

class PlanRecorder final : public LayoutObserver {
public:
    void LayoutStarted(const LayoutGauge& gauge) override;
    void TrackEndPlaced(const TrackEndRecord& end) override;
    void SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from, const TrackEndRecord& to) override;

    void SetOptions(const PlanOptions& options);
    Plan CurrentPlan() const;
    // The plan without a copy of its sections, for a run that is over: the recorder is left empty.
    Plan TakePlan();
    // The same without its joints, which FindPlanJoints then finds (while the plan's writers write
    // its sections, as a rule).
    Plan TakePlanWithoutJoints();
    // StatusText of the current plan, worked out again only after a change (cheap for every frame).
    const std::string& Summary() const;
    // What a copy holds in memory, roughly.
    std::size_t Bytes() const;

private:
    Plan PlanOf(std::vector<PlanSection> sections, bool with_joints = true) const;
    PlanPoint InchesOf(const Point& screen) const;
    PlanPoint CenterOf(const TrackEndRecord& end) const;
    std::optional<PlanEnd> EndOf(const TrackEndRecord& end) const;
    static bool SameEnd(const TrackEndRecord& a, const TrackEndRecord& b);
    // The section from `from` to `to` (their ends as EndOf gives them) as it lies in the plan;
    // nothing when it is not finite.
    std::optional<PlanSection> SectionOf(SectionKind kind, const TrackEndRecord& from,
                                         const std::optional<PlanEnd>& start, const TrackEndRecord& to,
                                         const std::optional<PlanEnd>& end) const;
    void Keep(const PlanSection& section);
    void Retrace(const PlanSection& section);
    void Compact();
    void Index();
    std::uint64_t CellKey(SectionKind kind, std::int64_t cx, std::int64_t cy) const;
    std::uint64_t KeyOf(const PlanSection& section) const;

    bool m_started = false;
    bool m_truncated = false;
    LayoutGauge m_gauge;
    PlanOptions m_options;
    std::vector<PlanSection> m_sections;
    std::vector<bool> m_alive;
    std::size_t m_alive_count = 0;
    // The kept sections' parts and, until a removal, their extent, counted as they come: a plan
    // taken is not read through twice more for them.
    std::array<std::int64_t, SectionKinds> m_parts{};
    SectionsExtent m_extent;
    bool m_extent_of_all = true;
    // Sections by kind and the one-inch cell of their far end, for the removals, once one is made.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_by_end;
    bool m_indexed = false;
    std::optional<PlanEnd> m_start;
    std::optional<PlanEnd> m_end;
    // The record m_end was worked out from: the next section's start, as a rule.
    std::optional<TrackEndRecord> m_last_to;
    // Counts every change, so that Status knows when its text is stale.
    std::uint64_t m_changes = 0;
    mutable std::uint64_t m_status_changes = ~std::uint64_t{0};
    mutable std::string m_status;
};

}  // namespace traxplot
