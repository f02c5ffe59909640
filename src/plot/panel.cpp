// The panel repaints from the plotting record every time; each field is blanked (9 columns)
// before its label and value, so a shorter value leaves no stale digits.
#include "plot/panel.hpp"

#include <bit>

#include "data/numbers.hpp"
#include "screen/drawing.hpp"

namespace traxplot {

int ColourValue(float colour) { return static_cast<int>(SaturatingInt(RoundEven(colour), 0, 255, 0)); }

Panel::SlotCell Panel::CellOf(float slot_value, float screen_mode) {
    const Wide slot = slot_value;
    const Wide row0 = Floor(slot / 40);
    const Wide column0 = (Wide{screen_mode} * 40 - 40) + (slot - 40 * row0);
    SlotCell cell;
    cell.row = static_cast<int>(SaturatingInt(RoundEven(row0 + 1), 1, DisplaySurface::TextRows, 1));
    cell.column = static_cast<int>(SaturatingInt(RoundEven(column0 + 1), 1, DisplaySurface::MaxColumns, 1));
    return cell;
}

void Panel::LocateSlot(float slot) {
    const std::uint64_t key =
        std::uint64_t{std::bit_cast<std::uint32_t>(slot)} << 32 | std::bit_cast<std::uint32_t>(m_plot.ScreenMode);
    // A few slots only are ever used: a scan of the table, the oldest entry replaced.
    const SlotCell* found = nullptr;
    for (const SlotCell& cell : m_slot_cells) {
        if (cell.known && cell.key == key) {
            found = &cell;
            break;
        }
    }
    if (found == nullptr) {
        SlotCell& cell = m_slot_cells[m_next_slot_cell];
        m_next_slot_cell = (m_next_slot_cell + 1) % SlotCells;
        cell = CellOf(slot, m_plot.ScreenMode);
        cell.key = key;
        cell.known = true;
        found = &cell;
    }
    m_surface.LocateCursor(found->row, found->column);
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
        // Blanked, then label and value from the same slot: one step.
        m_surface.PrintField(p.BlankField, field.label,
                             field.value != nullptr ? m_number_forms.Of(*field.value) : std::string_view(p.Direction));
    }
}

}  // namespace traxplot
