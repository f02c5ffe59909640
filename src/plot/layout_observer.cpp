// Keeping the layout's events: copies of the record's fields only, never a write.
#include "plot/layout_observer.hpp"

#include <bit>
#include <cstdint>
#include <string>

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

LayoutEvent& LayoutEvents::Keep(LayoutEvent::Kind kind) {
    LayoutEvent& event = m_events.emplace_back();
    event.kind = kind;
    if (m_events.size() >= MaxKept) m_port.AskForTime();
    return event;
}

void LayoutEvents::LayoutStarted() {
    if (!m_recording) return;
    Keep(LayoutEvent::Kind::Started).gauge = {m_gauge.GaugeName,   m_gauge.StraightLength, m_gauge.SectionAngle,
                                              m_gauge.CurveRadius, m_gauge.PlotScale,      m_gauge.ScreenMode};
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
    Keep(LayoutEvent::Kind::Placed).to = TrackEnd();
}

void LayoutEvents::SectionDone(SectionKind kind, const TrackEndRecord& from) {
    if (!m_recording) return;
    LayoutEvent& event = Keep(LayoutEvent::Kind::Section);
    event.section = kind;
    event.action = m_command.LayMode == -1 ? LayAction::Remove : LayAction::Lay;
    event.from = from;
    event.to = TrackEnd();
}

}  // namespace traxplot
