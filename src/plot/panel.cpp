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
        std::uint64_t{std::bit_cast<std::uint32_t>(slot)} << 32 | std::bit_cast<std::uint32_t>(m_gauge.ScreenMode);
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
        cell = CellOf(slot, m_gauge.ScreenMode);
        cell.key = key;
        cell.known = true;
        found = &cell;
    }
    m_surface.LocateCursor(found->row, found->column);
}

void Panel::DrawJointTick() {
    m_work.HeadingRad = Store(Wide{m_track.Heading} * m_constants.DegToRad);
    m_work.RadialDistance = Store(Wide{m_gauge.CurveRadius} - 2);
    m_geometry.TrackPointAt();
    m_work.StartPoint = m_work.TrackPoint;
    m_work.RadialDistance = Store(Wide{m_gauge.CurveRadius} + 2);
    m_geometry.TrackPointAt();
    m_work.SectionColor = m_command.LayMode == 1 ? m_gauge.DrawColor : 0.0f;
    DrawLine(m_surface, m_work.StartPoint.x, m_work.StartPoint.y, m_work.TrackPoint.x, m_work.TrackPoint.y,
             ColourValue(m_work.SectionColor));
}

void Panel::ShowStatusPanel() {
    struct Field {
        float slot;
        const char* label;
        const float* value;  // null for the direction text
    };
    const Field fields[] = {
        {70, "D=", &m_track.Heading}, {110, "R=", nullptr},         {150, "FS=", &m_counters.FS},
        {190, "HS=", &m_counters.HS}, {230, "FC=", &m_counters.FC}, {270, "HC=", &m_counters.HC},
    };
    for (const Field& field : fields) {
        LocateSlot(field.slot);
        // Blanked, then label and value from the same slot: one step.
        m_surface.PrintField(
            m_prompt.BlankField, field.label,
            field.value != nullptr ? m_number_forms.Of(*field.value) : std::string_view(m_track.Direction));
    }
}

}  // namespace traxplot
