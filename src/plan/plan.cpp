// Plan geometry from the plotting record's values, in long double: the record's x is a screen x
// (times ScreenMode times PlotScale per inch), its y is upward from the screen's bottom edge.
// A removal leaves out the newest kept section it retraces, as the screen loses its pixels. The
// ends are the program's own track points, so the plan is the drawing whatever the heading.
#include "plan/plan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "plan/plan_output.hpp"

namespace traxplot {

namespace {

using Wide = long double;

constexpr Wide DegreesPerRadian = 180.0L / std::numbers::pi_v<long double>;
constexpr Wide ScreenHeight = 200;  // the record's upward y counts from here

Wide Radians(Wide degrees) { return degrees / DegreesPerRadian; }

// Into [0, 360). Within a turn either way fmod would give the angle back as it is: it is not called.
double NormalDegrees(Wide degrees) {
    Wide d = degrees > -360 && degrees < 360 ? degrees : std::fmod(degrees, 360.0L);
    if (d < 0) d += 360;
    if (d >= 360) d = 0;
    return static_cast<double>(d);
}

bool Finite(const PlanPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool Near(const PlanPoint& a, const PlanPoint& b) {
    return std::fabs(a.x - b.x) <= RetraceToleranceIn && std::fabs(a.y - b.y) <= RetraceToleranceIn;
}

std::int64_t Cell(double coordinate) {
    constexpr double Limit = 4.0e18;
    const double cell = std::floor(coordinate);
    return static_cast<std::int64_t>(std::clamp(cell, -Limit, Limit));
}

// Whether `angle` lies on the arc that starts at `start` and turns by `turn` (degrees).
bool OnArc(double start, double turn, double angle) {
    double along = NormalDegrees(static_cast<Wide>(angle) - (turn >= 0 ? start : start + turn));
    return along <= std::fabs(turn);
}

void Include(PlanPoint p, double& left, double& top, double& right, double& bottom) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
}

// The cosine and sine of each quarter turn, worked out once for every arc.
struct QuarterTurns {
    QuarterTurns() {
        for (int quarter = 0; quarter < 4; ++quarter) {
            const Wide rad = Radians(90.0 * quarter);
            cosine[quarter] = std::cos(rad);
            sine[quarter] = std::sin(rad);
        }
    }
    Wide cosine[4];
    Wide sine[4];
};

PlanExtent ExtentOf(const std::vector<PlanSection>& sections, const std::optional<PlanEnd>& start) {
    SectionsExtent extent;
    for (const PlanSection& s : sections) extent.Add(s);
    return extent.Of(start);
}

std::optional<PlanClosure> ClosureOf(const std::optional<PlanEnd>& start, const std::optional<PlanEnd>& end) {
    if (!start || !end) return std::nullopt;
    PlanClosure closure;
    closure.gap_in = std::hypot(end->point.x - start->point.x, end->point.y - start->point.y);
    double angle = NormalDegrees(static_cast<Wide>(end->heading_deg) - start->heading_deg);
    if (angle > 180) angle = 360 - angle;
    closure.angle_deg = angle;
    if (!std::isfinite(closure.gap_in)) return std::nullopt;
    return closure;
}

}  // namespace

void SectionsExtent::Add(const PlanSection& s) {
    static const QuarterTurns quarters;
    if (!m_any) {
        m_any = true;
        m_left = m_right = s.from.x;
        m_top = m_bottom = s.from.y;
    }
    Include(s.from, m_left, m_top, m_right, m_bottom);
    Include(s.to, m_left, m_top, m_right, m_bottom);
    if (!IsCurve(s.kind)) return;
    // The arc's outermost points lie where its radius points along an axis.
    for (int quarter = 0; quarter < 4; ++quarter) {
        if (!OnArc(s.start_deg, s.turn_deg, 90.0 * quarter)) continue;
        Include({static_cast<double>(s.center.x + quarters.cosine[quarter] * s.radius),
                 static_cast<double>(s.center.y - quarters.sine[quarter] * s.radius)},
                m_left, m_top, m_right, m_bottom);
    }
}

PlanExtent SectionsExtent::Of(const std::optional<PlanEnd>& start) const {
    if (!m_any) {
        if (start) return {start->point.x, start->point.y, 0, 0};
        return {};
    }
    return {m_left, m_top, m_right - m_left, m_bottom - m_top};
}

const char* SectionKindName(SectionKind kind) {
    switch (kind) {
        case SectionKind::FullStraight: return "full straight";
        case SectionKind::HalfStraight: return "half straight";
        case SectionKind::FullCurve: return "full curve";
        case SectionKind::HalfCurve: return "half curve";
    }
    return "";
}

double SectionLengthIn(const Plan& plan, SectionKind kind) {
    return kind == SectionKind::HalfStraight ? plan.straight_in / 2 : plan.straight_in;
}

double SectionAngleDeg(const Plan& plan, SectionKind kind) {
    return kind == SectionKind::HalfCurve ? plan.section_deg / 2 : plan.section_deg;
}

std::int64_t Plan::Turnouts(TurnoutHand hand) const {
    return static_cast<std::int64_t>(std::count_if(joints.turnouts.begin(), joints.turnouts.end(),
                                                   [hand](const PlanTurnout& t) { return t.hand == hand; }));
}

std::string ClosureText(const Plan& plan) {
    if (!plan.started) return "";
    if (plan.truncated) return "more than " + std::to_string(MaxPlanSections) + " sections, not all kept";
    if (plan.sections.empty()) return "no track yet";
    if (plan.closed) return "closed";
    const std::size_t open = plan.joints.open_ends.size();
    return std::to_string(open) + (open == 1 ? " open end" : " open ends");
}

std::string StatusText(const Plan& plan) {
    if (!plan.started) return "";
    if (plan.sections.empty()) return ClosureText(plan);
    auto counted = [](std::size_t count, const char* one, const char* many) {
        return std::to_string(count) + " " + (count == 1 ? one : many) + ", ";
    };
    std::string text = counted(plan.sections.size(), "part", "parts");
    if (!plan.joints.turnouts.empty()) text += counted(plan.joints.turnouts.size(), "turnout", "turnouts");
    if (!plan.joints.crossings.empty()) text += counted(plan.joints.crossings.size(), "crossing", "crossings");
    text += FeetAndInchesShort(plan.extent.width) + " x " + FeetAndInchesShort(plan.extent.height) + ", " +
            ClosureText(plan);
    if (plan.table && plan.fit) text += ", " + FitText(*plan.table, *plan.fit);
    return text;
}

// "7 ft 6 in", "3 ft", "9.5 in": to a tenth of an inch.
std::string FeetAndInchesShort(double inches) {
    std::string text = FeetAndInches(inches);
    if (text.size() > 8 && text.ends_with(" ft 0 in")) text.resize(text.size() - 5);
    return text;
}

std::string FeetAndInches(double inches) {
    constexpr double FootIn = 12;
    if (!std::isfinite(inches)) return "?";
    const double tenths = std::round(std::fabs(inches) * 10);
    const double feet = std::floor(tenths / (FootIn * 10));
    const double rest = (tenths - feet * FootIn * 10) / 10;
    std::string text = inches < 0 && tenths > 0 ? "-" : "";
    char number[64];
    if (feet > 0) {
        std::snprintf(number, sizeof number, "%.0f ft ", feet);
        text += number;
    }
    std::snprintf(number, sizeof number, "%.1f", rest);
    std::string in = number;
    if (in.size() > 2 && in.compare(in.size() - 2, 2, ".0") == 0) in.resize(in.size() - 2);
    return text + in + " in";
}

// ---- Recording ----

PlanPoint PlanRecorder::InchesOf(const Point& screen) const {
    const Wide per_inch = m_gauge.plot_scale > 0 ? Wide{m_gauge.plot_scale} : 1.0L;
    const Wide mode = m_gauge.screen_mode > 0 ? Wide{m_gauge.screen_mode} : 1.0L;
    return {static_cast<double>(Wide{screen.x} / (mode * per_inch)), static_cast<double>(Wide{screen.y} / per_inch)};
}

PlanPoint PlanRecorder::CenterOf(const TrackEndRecord& end) const {
    const Wide per_inch = m_gauge.plot_scale > 0 ? Wide{m_gauge.plot_scale} : 1.0L;
    const Wide mode = m_gauge.screen_mode > 0 ? Wide{m_gauge.screen_mode} : 1.0L;
    return {static_cast<double>(Wide{end.center.x} / (mode * per_inch)),
            static_cast<double>((ScreenHeight - Wide{end.center.y}) / per_inch)};
}

// The fields EndOf reads, compared bit for bit.
bool PlanRecorder::SameEnd(const TrackEndRecord& a, const TrackEndRecord& b) {
    auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    return bits(a.point.x) == bits(b.point.x) && bits(a.point.y) == bits(b.point.y) &&
           bits(a.heading_rad) == bits(b.heading_rad) && bits(a.direction_sign) == bits(b.direction_sign);
}

std::optional<PlanEnd> PlanRecorder::EndOf(const TrackEndRecord& end) const {
    const PlanPoint point = InchesOf(end.point);
    if (!Finite(point) || !std::isfinite(end.heading_rad)) return std::nullopt;
    // The direction of travel is a quarter turn on from the radius, the way the layout goes on.
    return PlanEnd{point,
                   NormalDegrees(Wide{end.heading_rad} * DegreesPerRadian + 90.0L * (end.direction_sign < 0 ? -1 : 1))};
}

std::optional<PlanSection> PlanRecorder::SectionOf(SectionKind kind, const TrackEndRecord& from,
                                                   const std::optional<PlanEnd>& start, const TrackEndRecord& to,
                                                   const std::optional<PlanEnd>& end) const {
    if (!start || !end) return std::nullopt;
    PlanSection section;
    section.kind = kind;
    section.from = start->point;
    section.to = end->point;
    section.from_heading_deg = start->heading_deg;
    section.to_heading_deg = end->heading_deg;
    if (IsCurve(kind)) {
        section.center = CenterOf(from);
        section.radius =
            static_cast<double>(Wide{m_gauge.curve_radius} / (m_gauge.plot_scale > 0 ? m_gauge.plot_scale : 1));
        section.start_deg = NormalDegrees(Wide{from.heading_rad} * DegreesPerRadian);
        // The turn the drawing made: between the two radii as stored, so that the arc meets both ends
        // even where a heading too large for a float to turn leaves it unturned.
        section.turn_deg = static_cast<double>((Wide{to.heading_rad} - Wide{from.heading_rad}) * DegreesPerRadian);
        if (!Finite(section.center) || !std::isfinite(section.radius) || !std::isfinite(section.turn_deg)) {
            return std::nullopt;
        }
    }
    return section;
}

void PlanRecorder::LayoutStarted(const LayoutGauge& gauge) {
    m_sections.clear();
    m_alive.clear();
    m_alive_count = 0;
    m_by_end.clear();
    m_indexed = false;
    m_start.reset();
    m_end.reset();
    m_last_to.reset();
    m_started = true;
    m_truncated = false;
    m_parts = {};
    m_extent = {};
    m_extent_of_all = true;
    m_gauge = gauge;
    ++m_changes;
}

void PlanRecorder::TrackEndPlaced(const TrackEndRecord& end) {
    m_end = EndOf(end);
    m_last_to = end;
    // Until the plan holds track, the layout begins wherever its end is placed.
    if (m_alive_count == 0) m_start = m_end;
    ++m_changes;
}

void PlanRecorder::SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from,
                               const TrackEndRecord& to) {
    ++m_changes;
    // A section starts where the one before it ended: that end is not worked out again.
    const std::optional<PlanEnd> from_end = m_last_to && SameEnd(*m_last_to, from) ? m_end : EndOf(from);
    if (!m_start && m_alive_count == 0) m_start = from_end;
    m_end = EndOf(to);
    m_last_to = to;
    // A removal ran backwards from `from` to `to`: the section it retraces ran from `to` to `from`.
    // Both records carry the layout's direction, so the turn's sign is the laid section's.
    const std::optional<PlanSection> section = action == LayAction::Lay ? SectionOf(kind, from, from_end, to, m_end)
                                                                        : SectionOf(kind, to, m_end, from, from_end);
    if (!section) return;
    if (action == LayAction::Lay) {
        Keep(*section);
    } else {
        Retrace(*section);
    }
}

void PlanRecorder::SetOptions(const PlanOptions& options) {
    m_options = options;
    ++m_changes;
}

std::uint64_t PlanRecorder::CellKey(SectionKind kind, std::int64_t cx, std::int64_t cy) const {
    std::uint64_t key = static_cast<std::uint64_t>(kind);
    key = key * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(cx);
    key = key * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(cy);
    return key;
}

std::uint64_t PlanRecorder::KeyOf(const PlanSection& section) const {
    return CellKey(section.kind, Cell(section.to.x), Cell(section.to.y));
}

void PlanRecorder::Keep(const PlanSection& section) {
    if (m_sections.size() >= MaxPlanSections) Compact();
    if (m_sections.size() >= MaxPlanSections) {
        m_truncated = true;
        return;
    }
    // Room for the most sections a plan keeps, taken at once: memory that is not filled costs
    // nothing, and the sections are never moved while a long run grows them.
    if (m_sections.capacity() < MaxPlanSections) m_sections.reserve(MaxPlanSections);
    if (m_indexed) m_by_end[KeyOf(section)].push_back(m_sections.size());
    m_sections.push_back(section);
    m_alive.push_back(true);
    ++m_alive_count;
    ++m_parts[static_cast<std::size_t>(section.kind)];
    if (m_extent_of_all) m_extent.Add(section);
}
void PlanRecorder::Retrace(const PlanSection& section) {
    // The index is made at the first removal: a layout that is only laid never pays for it.
    if (!m_indexed) Index();
    // The newest kept section of this kind with the same ends (and, for a curve, the same turn)
    // among those whose far end lies in the one-inch cells around the removal's start.
    std::size_t best = m_sections.size();
    std::vector<std::size_t>* best_cell = nullptr;
    std::size_t looked = 0;
    const std::int64_t cx = Cell(section.to.x);
    const std::int64_t cy = Cell(section.to.y);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            auto found = m_by_end.find(CellKey(section.kind, cx + dx, cy + dy));
            if (found == m_by_end.end()) continue;
            std::vector<std::size_t>& cell = found->second;
            for (auto it = cell.rbegin(); it != cell.rend() && looked < MaxRetraceCandidates; ++it, ++looked) {
                const PlanSection& kept = m_sections[*it];
                if (best != m_sections.size() && *it < best) break;
                const bool same = Near(kept.from, section.from) && Near(kept.to, section.to) &&
                                  (!IsCurve(section.kind) || ((kept.turn_deg < 0) == (section.turn_deg < 0) &&
                                                              Near(kept.center, section.center)));
                if (same) {
                    best = *it;
                    best_cell = &cell;
                    break;
                }
            }
        }
    }
    if (best_cell == nullptr) return;
    best_cell->erase(std::find(best_cell->begin(), best_cell->end(), best));
    m_alive[best] = false;
    --m_alive_count;
    --m_parts[static_cast<std::size_t>(m_sections[best].kind)];
    // What is left is measured afresh when a plan is made.
    m_extent_of_all = false;
}

void PlanRecorder::Compact() {
    if (m_alive_count == m_sections.size()) return;
    std::vector<PlanSection> kept;
    kept.reserve(m_alive_count);
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_alive[i]) kept.push_back(m_sections[i]);
    }
    m_sections = std::move(kept);
    m_alive.assign(m_sections.size(), true);
    if (m_indexed) Index();
}

void PlanRecorder::Index() {
    m_by_end.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_alive[i]) m_by_end[KeyOf(m_sections[i])].push_back(i);
    }
    m_indexed = true;
}

Plan PlanRecorder::CurrentPlan() const {
    std::vector<PlanSection> sections;
    sections.reserve(m_alive_count);
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_alive[i]) sections.push_back(m_sections[i]);
    }
    return PlanOf(std::move(sections));
}

Plan PlanRecorder::TakePlan() {
    Plan plan = TakePlanWithoutJoints();
    FindPlanJoints(plan);
    return plan;
}

Plan PlanRecorder::TakePlanWithoutJoints() {
    Compact();
    m_by_end = {};
    m_indexed = false;
    std::vector<bool>().swap(m_alive);
    m_alive_count = 0;
    ++m_changes;
    Plan plan = PlanOf(std::move(m_sections), false);
    m_sections = {};
    m_parts = {};
    m_extent = {};
    m_extent_of_all = true;
    return plan;
}

void FindPlanJoints(Plan& plan, const std::function<void()>& found) {
    FindJoints(plan.sections, [&](PlanJoints&& joints) {
        plan.joints = std::move(joints);
        plan.closed = !plan.sections.empty() && plan.joints.open_ends.empty() && !plan.truncated;
        if (found) found();
    });
}

Plan PlanRecorder::PlanOf(std::vector<PlanSection> sections, bool with_joints) const {
    Plan plan;
    plan.started = m_started;
    plan.gauge = m_gauge.name;
    const double per_inch = m_gauge.plot_scale > 0 ? static_cast<double>(m_gauge.plot_scale) : 1.0;
    plan.straight_in = static_cast<double>(m_gauge.straight_length) / per_inch;
    plan.section_deg = static_cast<double>(m_gauge.section_angle);
    plan.radius_in = static_cast<double>(m_gauge.curve_radius) / per_inch;
    // `sections` are the kept ones, in order: their parts and extent are known.
    plan.sections = std::move(sections);
    plan.parts = m_parts;
    plan.start = m_start;
    plan.end = m_end;
    plan.extent = m_extent_of_all ? m_extent.Of(plan.start) : ExtentOf(plan.sections, plan.start);
    plan.closure = ClosureOf(plan.start, plan.end);
    plan.truncated = m_truncated;
    if (with_joints) FindPlanJoints(plan);
    plan.track_width_in = m_options.track_width_in ? *m_options.track_width_in : NominalTrackWidthIn(plan.gauge);
    plan.table = m_options.table;
    if (plan.table) {
        // The footprint: half the track's width beyond the centre line on every side.
        plan.fit =
            FitOn(*plan.table, plan.extent.width + plan.track_width_in, plan.extent.height + plan.track_width_in);
    }
    return plan;
}

const std::string& PlanRecorder::Summary() const {
    if (m_status_changes != m_changes) {
        m_status = StatusText(CurrentPlan());
        m_status_changes = m_changes;
    }
    return m_status;
}

std::size_t PlanRecorder::Bytes() const {
    // A hash node per end cell and a few bytes of bookkeeping per section beside the sections.
    constexpr std::size_t PerCell = 64;
    return sizeof(PlanRecorder) + m_sections.capacity() * (sizeof(PlanSection) + sizeof(std::size_t)) +
           m_alive.capacity() / 8 + m_by_end.size() * PerCell + m_gauge.name.capacity();
}

}  // namespace traxplot
