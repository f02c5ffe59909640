// The panel repaints from the plotting record every time; each field is blanked (9 columns)
// before its label and value, so a shorter value leaves no stale digits.
#include "plot/panel.hpp"

#include "data/numbers.hpp"
#include "screen/drawing.hpp"

namespace traxplot {

int ColourValue(float colour) { return static_cast<int>(SaturatingInt(RoundEven(colour), 0, 255, 0)); }

void Panel::LocateSlot(float slot_number) {
    const Wide slot = slot_number;
    const Wide row0 = Floor(slot / 40);
    const Wide column0 = (Wide{m_plot.ScreenMode} * 40 - 40) + (slot - 40 * row0);
    const auto row = static_cast<int>(SaturatingInt(RoundEven(row0 + 1), 1, DisplaySurface::TextRows, 1));
    const auto column = static_cast<int>(SaturatingInt(RoundEven(column0 + 1), 1, DisplaySurface::MaxColumns, 1));
    m_surface.LocateCursor(row, column);
}

void Panel::DrawJointTick() {
    PlotState& p = m_plot;
    p.HeadingRad = Store(Wide{p.Heading} * p.DegToRad);
    p.RadialDistance = Store(Wide{p.CurveRadius} - 2);
    m_geometry.TrackPointAt();
    p.StartPoint = p.TrackPoint;
    p.RadialDistance = Store(Wide{p.CurveRadius} + 2);
    m_geometry.TrackPointAt();
    p.SectionColor = m_command.LayMode == 1 ? p.DrawColor : 0.0f;
    DrawLine(m_surface, p.StartPoint.x, p.StartPoint.y, p.TrackPoint.x, p.TrackPoint.y, ColourValue(p.SectionColor));
}

void Panel::ShowStatusPanel() {
    PlotState& p = m_plot;
    struct Field {
        float slot;
        const char* label;
        const float* value;  // null for the direction text
    };
    const Field fields[] = {
        {70, "D=", &p.Heading},       {110, "R=", nullptr},         {150, "FS=", &p.Counters.FS},
        {190, "HS=", &p.Counters.HS}, {230, "FC=", &p.Counters.FC}, {270, "HC=", &p.Counters.HC},
    };
    for (const Field& field : fields) {
        LocateSlot(field.slot);
        m_surface.PrintText(p.BlankField);
        LocateSlot(field.slot);
        m_surface.PrintText(field.label);
        if (field.value != nullptr) {
            m_surface.PrintNumber(*field.value);
        } else {
            m_surface.PrintText(p.Direction);
        }
    }
}

}  // namespace traxplot
