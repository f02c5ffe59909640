// Telling the layout observer: copies of the record's fields only, never a write.
#include "plot/layout_observer.hpp"

#include <bit>
#include <cstdint>

#include "data/numbers.hpp"
#include "plot/geometry.hpp"

namespace traxplot {

void LayoutEvents::LayoutStarted() const {
    if (m_observer == nullptr) return;
    const PlotState& p = m_plot;
    m_observer->LayoutStarted(
        {p.GaugeName, p.StraightLength, p.SectionAngle, p.CurveRadius, p.PlotScale, p.ScreenMode});
}

TrackEndRecord LayoutEvents::TrackEnd() const {
    // During a removal the command loop has inverted Direction; the layout goes on the other way.
    const float sign = m_plot.Direction == "CW" ? -1.0f : 1.0f;
    TrackEndRecord end{m_plot.CenterPoint, m_plot.Heading, m_command.LayMode == -1 ? -sign : sign, 0, {}};
    // Only a listener needs the point: a run without one lays its sections at the same cost as before.
    if (m_observer != nullptr) {
        end.heading_rad = Store(Wide{m_plot.Heading} * m_plot.DegToRad);
        // A section's far end is the next one's start: the point is worked out once for both.
        const Cached now{
            std::bit_cast<std::uint32_t>(m_plot.CenterPoint.x), std::bit_cast<std::uint32_t>(m_plot.CenterPoint.y),
            std::bit_cast<std::uint32_t>(end.heading_rad), std::bit_cast<std::uint32_t>(m_plot.CurveRadius),
            std::bit_cast<std::uint32_t>(m_plot.ScreenMode)};
        if (!m_cached || *m_cached != now) {
            m_cached = now;
            m_cached_point = PointAtRadius(m_plot, end.heading_rad, m_plot.CurveRadius);
        }
        end.point = m_cached_point;
    }
    return end;
}

void LayoutEvents::TrackEndPlaced() const {
    if (m_observer != nullptr) m_observer->TrackEndPlaced(TrackEnd());
}

void LayoutEvents::SectionDone(SectionKind kind, const TrackEndRecord& from) const {
    if (m_observer == nullptr) return;
    m_observer->SectionDone(kind, m_command.LayMode == -1 ? LayAction::Remove : LayAction::Lay, from, TrackEnd());
}

}  // namespace traxplot
