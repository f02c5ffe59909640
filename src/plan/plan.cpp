// Plan geometry from the plotting record's values, in long double: the record's x is a screen x
// (times ScreenMode times PlotScale per inch), its y is upward from the screen's bottom edge.
// A removal leaves out the newest kept section it retraces, as the screen loses its pixels.
#include "plan/plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace traxplot {

namespace {

using Wide = long double;

constexpr Wide DegreesPerRadian = 180.0L / std::numbers::pi_v<long double>;
constexpr Wide ScreenHeight = 200;  // the record's upward y counts from here

Wide Radians(Wide degrees) { return degrees / DegreesPerRadian; }

// Into [0, 360).
double NormalDegrees(Wide degrees) {
    Wide d = std::fmod(degrees, 360.0L);
    if (d < 0) d += 360;
    if (d >= 360) d = 0;
    return static_cast<double>(d);
}

bool Finite(const PlanPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool Near(const PlanPoint& a, const PlanPoint& b) {
    return std::fabs(a.x - b.x) <= RetraceToleranceIn && std::fabs(a.y - b.y) <= RetraceToleranceIn;
}

bool IsCurve(SectionKind kind) { return kind == SectionKind::FullCurve || kind == SectionKind::HalfCurve; }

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

PlanExtent ExtentOf(const std::vector<PlanSection>& sections, const std::optional<PlanEnd>& start) {
    if (sections.empty()) {
        if (start) return {start->point.x, start->point.y, 0, 0};
        return {};
    }
    double left = sections.front().from.x;
    double top = sections.front().from.y;
    double right = left;
    double bottom = top;
    for (const PlanSection& s : sections) {
        Include(s.from, left, top, right, bottom);
        Include(s.to, left, top, right, bottom);
        if (!IsCurve(s.kind)) continue;
        // The arc's outermost points lie where its radius points along an axis.
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double angle = 90.0 * quarter;
            if (!OnArc(s.start_deg, s.turn_deg, angle)) continue;
            const Wide rad = Radians(angle);
            Include({static_cast<double>(s.center.x + std::cos(rad) * s.radius),
                     static_cast<double>(s.center.y - std::sin(rad) * s.radius)},
                    left, top, right, bottom);
        }
    }
    return {left, top, right - left, bottom - top};
}

std::optional<PlanClosure> ClosureOf(const std::optional<PlanEnd>& start, const std::optional<PlanEnd>& end) {
    if (!start || !end) return std::nullopt;
    PlanClosure closure;
    closure.gap_in = std::hypot(end->point.x - start->point.x, end->point.y - start->point.y);
    double angle = NormalDegrees(static_cast<Wide>(end->heading_deg) - start->heading_deg);
    if (angle > 180) angle = 360 - angle;
    closure.angle_deg = angle;
    closure.closed = closure.gap_in < ClosedGapIn && closure.angle_deg < ClosedAngleDeg;
    if (!std::isfinite(closure.gap_in)) return std::nullopt;
    return closure;
}

// Up to one decimal, without a trailing ".0": 60, 22.5.
std::string ShortNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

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

std::string ClosureText(const std::optional<PlanClosure>& closure) {
    if (!closure) return "";
    if (closure->closed) return "closed";
    char gap[64];
    std::snprintf(gap, sizeof gap, "%.1f", closure->gap_in);
    return "gap " + std::string(gap) + " in, " + ShortNumber(closure->angle_deg) + " deg";
}

// ---- Recording ----

PlanPoint PlanRecorder::CenterOf(const TrackEndRecord& end) const {
    const Wide per_inch = m_gauge.plot_scale > 0 ? Wide{m_gauge.plot_scale} : 1.0L;
    const Wide mode = m_gauge.screen_mode > 0 ? Wide{m_gauge.screen_mode} : 1.0L;
    return {static_cast<double>(Wide{end.center.x} / (mode * per_inch)),
            static_cast<double>((ScreenHeight - Wide{end.center.y}) / per_inch)};
}

PlanPoint PlanRecorder::PointOf(const TrackEndRecord& end) const {
    const Wide per_inch = m_gauge.plot_scale > 0 ? Wide{m_gauge.plot_scale} : 1.0L;
    const Wide radius = Wide{m_gauge.curve_radius} / per_inch;
    const Wide rad = Radians(end.heading);
    const PlanPoint center = CenterOf(end);
    return {static_cast<double>(center.x + std::cos(rad) * radius),
            static_cast<double>(center.y - std::sin(rad) * radius)};
}

std::optional<PlanEnd> PlanRecorder::EndOf(const TrackEndRecord& end) const {
    const PlanPoint point = PointOf(end);
    if (!Finite(point) || !std::isfinite(end.heading)) return std::nullopt;
    // The direction of travel is a quarter turn on from the radius, the way the layout goes on.
    return PlanEnd{point, NormalDegrees(Wide{end.heading} + 90.0L * (end.direction_sign < 0 ? -1 : 1))};
}

std::optional<PlanSection> PlanRecorder::SectionOf(SectionKind kind, const TrackEndRecord& from,
                                                   const TrackEndRecord& to) const {
    PlanSection section;
    section.kind = kind;
    section.from = PointOf(from);
    section.to = PointOf(to);
    if (IsCurve(kind)) {
        const Wide angle = kind == SectionKind::HalfCurve ? Wide{m_gauge.section_angle} / 2 : m_gauge.section_angle;
        section.center = CenterOf(from);
        section.radius =
            static_cast<double>(Wide{m_gauge.curve_radius} / (m_gauge.plot_scale > 0 ? m_gauge.plot_scale : 1));
        section.start_deg = NormalDegrees(from.heading);
        section.turn_deg = static_cast<double>(from.direction_sign < 0 ? -angle : angle);
        if (!Finite(section.center) || !std::isfinite(section.radius) || !std::isfinite(section.turn_deg)) {
            return std::nullopt;
        }
    }
    if (!Finite(section.from) || !Finite(section.to)) return std::nullopt;
    return section;
}

void PlanRecorder::LayoutStarted(const LayoutGauge& gauge) {
    m_sections.clear();
    m_alive.clear();
    m_alive_count = 0;
    m_by_end.clear();
    m_start.reset();
    m_end.reset();
    m_started = true;
    m_gauge = gauge;
}

void PlanRecorder::TrackEndPlaced(const TrackEndRecord& end) {
    m_end = EndOf(end);
    // Until the plan holds track, the layout begins wherever its end is placed.
    if (m_alive_count == 0) m_start = m_end;
}

void PlanRecorder::SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from,
                               const TrackEndRecord& to) {
    if (!m_start && m_alive_count == 0) m_start = EndOf(from);
    m_end = EndOf(to);
    // A removal ran backwards from `from` to `to`: the section it retraces ran from `to` to `from`.
    // Both records carry the layout's direction, so the turn's sign is the laid section's.
    const std::optional<PlanSection> section =
        action == LayAction::Lay ? SectionOf(kind, from, to) : SectionOf(kind, to, from);
    if (!section) return;
    if (action == LayAction::Lay) {
        Keep(*section);
    } else {
        Retrace(*section);
    }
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
    if (m_sections.size() >= MaxPlanSections) return;
    m_by_end[KeyOf(section)].push_back(m_sections.size());
    m_sections.push_back(section);
    m_alive.push_back(true);
    ++m_alive_count;
}

void PlanRecorder::Retrace(const PlanSection& section) {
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
    m_by_end.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i) m_by_end[KeyOf(m_sections[i])].push_back(i);
}

Plan PlanRecorder::CurrentPlan() const {
    Plan plan;
    plan.started = m_started;
    plan.gauge = m_gauge.name;
    const double per_inch = m_gauge.plot_scale > 0 ? static_cast<double>(m_gauge.plot_scale) : 1.0;
    plan.straight_in = static_cast<double>(m_gauge.straight_length) / per_inch;
    plan.section_deg = static_cast<double>(m_gauge.section_angle);
    plan.radius_in = static_cast<double>(m_gauge.curve_radius) / per_inch;
    plan.sections.reserve(m_alive_count);
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (!m_alive[i]) continue;
        plan.sections.push_back(m_sections[i]);
        ++plan.parts[static_cast<std::size_t>(m_sections[i].kind)];
    }
    plan.start = m_start;
    plan.end = m_end;
    plan.extent = ExtentOf(plan.sections, plan.start);
    plan.closure = ClosureOf(plan.start, plan.end);
    return plan;
}

std::optional<PlanClosure> PlanRecorder::Closure() const { return ClosureOf(m_start, m_end); }

std::size_t PlanRecorder::Bytes() const {
    // A hash node per end cell and a few bytes of bookkeeping per section beside the sections.
    constexpr std::size_t PerCell = 64;
    return sizeof(PlanRecorder) + m_sections.capacity() * (sizeof(PlanSection) + sizeof(std::size_t)) +
           m_alive.capacity() / 8 + m_by_end.size() * PerCell + m_gauge.name.capacity();
}

}  // namespace traxplot
