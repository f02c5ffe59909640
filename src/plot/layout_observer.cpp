// Keeping the layout's events: copies of the record's fields only, never a write.
#include "plot/layout_observer.hpp"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "data/numbers.hpp"
#include "plot/geometry.hpp"

namespace traxplot {

namespace {

// Direction == "CW", asked for every section recorded: compared in place, not through the
// library's compare.
bool Clockwise(const std::string& direction) {
    return direction.size() == 2 && direction[0] == 'C' && direction[1] == 'W';
}

}  // namespace

void Tell(LayoutObserver& observer, const LayoutEvent& event) {
    switch (event.kind) {
        case LayoutEvent::Kind::Started: observer.LayoutStarted(event.gauge); break;
        case LayoutEvent::Kind::Placed: observer.TrackEndPlaced(event.to); break;
        case LayoutEvent::Kind::Section: observer.SectionDone(event.section, event.action, event.from, event.to); break;
    }
}

void LayoutObserver::TellAll(std::vector<LayoutEvent>& events) {
    for (const LayoutEvent& event : events) Tell(*this, event);
}

void LayoutEvents::Keep(LayoutEvent event) {
    m_events.push_back(std::move(event));
    if (m_events.size() >= MaxKept) m_port.AskForTime();
}

void LayoutEvents::LayoutStarted() {
    if (!m_recording) return;
    LayoutEvent event;
    event.kind = LayoutEvent::Kind::Started;
    event.gauge = {m_gauge.GaugeName,   m_gauge.StraightLength, m_gauge.SectionAngle,
                   m_gauge.CurveRadius, m_gauge.PlotScale,      m_gauge.ScreenMode};
    Keep(std::move(event));
}

TrackEndRecord LayoutEvents::TrackEnd() const {
    // Without a recording nothing reads it: a run with no plan lays its sections at no cost here.
    if (!m_recording) return {};
    // During a removal the command loop has inverted Direction; the layout goes on the other way.
    const float sign = Clockwise(m_track.Direction) ? -1.0f : 1.0f;
    TrackEndRecord end{m_track.CenterPoint, m_track.Heading, m_command.LayMode == -1 ? -sign : sign, 0, {}};
    end.heading_rad = Store(Wide{m_track.Heading} * m_constants.DegToRad);
    // A section's far end is the next one's start: the point is worked out once for both.
    const Cached now{std::bit_cast<std::uint32_t>(m_track.CenterPoint.x),
                     std::bit_cast<std::uint32_t>(m_track.CenterPoint.y), std::bit_cast<std::uint32_t>(end.heading_rad),
                     std::bit_cast<std::uint32_t>(m_gauge.CurveRadius),
                     std::bit_cast<std::uint32_t>(m_gauge.ScreenMode)};
    // Compared field by field: the library's compare of the whole is a call of its own.
    const bool same = m_cached && (*m_cached)[0] == now[0] && (*m_cached)[1] == now[1] && (*m_cached)[2] == now[2] &&
                      (*m_cached)[3] == now[3] && (*m_cached)[4] == now[4];
    if (!same) {
        m_cached = now;
        m_cached_point = m_geometry.PointAtRadiusNow(end.heading_rad, m_gauge.CurveRadius);
    }
    end.point = m_cached_point;
    return end;
}

void LayoutEvents::TrackEndPlaced() {
    if (!m_recording) return;
    LayoutEvent event;
    event.kind = LayoutEvent::Kind::Placed;
    event.to = TrackEnd();
    Keep(std::move(event));
}

void LayoutEvents::SectionDone(SectionKind kind, const TrackEndRecord& from) {
    if (!m_recording) return;
    // Made in its place: one for every section of a long run.
    LayoutEvent& event = m_events.emplace_back();
    event.kind = LayoutEvent::Kind::Section;
    event.section = kind;
    event.action = m_command.LayMode == -1 ? LayAction::Remove : LayAction::Lay;
    event.from = from;
    event.to = TrackEnd();
    if (m_events.size() >= MaxKept) m_port.AskForTime();
}

}  // namespace traxplot
