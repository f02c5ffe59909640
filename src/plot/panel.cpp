// The panel shows the plotting record; each field is blanked (9 columns) before its label and
// value, so a shorter value leaves no stale digits. A field nothing has changed is left alone.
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
        std::string_view label;
    };
    static constexpr std::array<Field, PanelFields> Fields{{
        {70, "D="},
        {110, "R="},
        {150, "FS="},
        {190, "HS="},
        {230, "FC="},
        {270, "HC="},
    }};
    const std::array<const float*, PanelFields> values{&m_track.Heading, nullptr,        &m_counters.FS,
                                                       &m_counters.HS,   &m_counters.FC, &m_counters.HC};
    // What every field shares is compared once: the blank, the mode its cells were found in, the
    // text colour.
    const bool blank_same = m_painted_blank == m_prompt.BlankField;
    if (!blank_same) m_painted_blank = m_prompt.BlankField;
    const std::uint32_t mode_bits = std::bit_cast<std::uint32_t>(m_gauge.ScreenMode);
    const int colour = m_surface.TextColor();
    for (std::size_t index = 0; index < PanelFields; ++index) {
        const Field& field = Fields[index];
        const float* value = values[index];
        PaintedField& painted = m_painted[index];
        // A value is compared by its float's bits before any formatting: a section changes one
        // counter, so five of the six fields are usually kept.
        const std::uint32_t value_bits = value != nullptr ? std::bit_cast<std::uint32_t>(*value) : 0;
        if (painted.known && painted.mode_bits == mode_bits && blank_same && painted.colour == colour &&
            painted.value_bits == value_bits && (value != nullptr || painted.direction == m_track.Direction)) {
            // The slot's cell in this mode is the one found when the field was painted.
            m_surface.LocateCursor(painted.row, painted.column);
            if (m_surface.KeepField(painted.row_changes, m_painted_blank.size(), painted.written)) continue;
        } else {
            LocateSlot(field.slot);
        }
        const int row = m_surface.CursorRow();
        const int column = m_surface.CursorColumn();
        // Blanked, then label and value from the same slot: one step.
        const std::string_view text = value != nullptr ? m_number_forms.Of(*value) : m_track.Direction;
        m_surface.PrintField(m_prompt.BlankField, field.label, text);
        painted.known = m_surface.CursorRow() == row;
        painted.value_bits = value_bits;
        if (value == nullptr) painted.direction = m_track.Direction;
        painted.mode_bits = mode_bits;
        painted.row = row;
        painted.column = column;
        painted.colour = colour;
        painted.written = field.label.size() + text.size();
        painted.row_changes = m_surface.RowChanges(row);
    }
}

}  // namespace traxplot
