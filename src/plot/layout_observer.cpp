// Telling the layout observer: copies of the record's fields only, never a write.
#include "plot/layout_observer.hpp"

namespace traxplot {

void LayoutEvents::LayoutStarted() const {
    if (m_observer == nullptr) return;
    m_observer->LayoutStarted({m_gauge.GaugeName, m_gauge.StraightLength, m_gauge.SectionAngle, m_gauge.CurveRadius,
                               m_gauge.PlotScale, m_gauge.ScreenMode});
}

TrackEndRecord LayoutEvents::TrackEnd() const {
    // During a removal the command loop has inverted Direction; the layout goes on the other way.
    const float sign = m_track.Direction == "CW" ? -1.0f : 1.0f;
    return {m_track.CenterPoint, m_track.Heading, m_command.LayMode == -1 ? -sign : sign};
}

void LayoutEvents::TrackEndPlaced() const {
    if (m_observer != nullptr) m_observer->TrackEndPlaced(TrackEnd());
}

void LayoutEvents::SectionDone(SectionKind kind, const TrackEndRecord& from) const {
    if (m_observer == nullptr) return;
    m_observer->SectionDone(kind, m_command.LayMode == -1 ? LayAction::Remove : LayAction::Lay, from, TrackEnd());
}

}  // namespace traxplot
