#pragma once
// Text slots, joint ticks and the status panel. A slot s is a position on a grid 40 cells wide:
// row floor(s / 40) + 1, column (ScreenMode - 1) x 40 + (s mod 40) + 1, so the panel always
// takes the right-most ten columns.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "plot/geometry.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/number_text.hpp"

namespace traxplot {

inline constexpr float PromptSlot = 30;
inline constexpr float AnswerSlot = 34;
inline constexpr float GaugeNameSlot = 310;

class Panel {
public:
    // The parts of the record the panel shows, and the working values the joint tick uses.
    struct Parts {
        const GaugeScale& gauge;
        const PlotConstants& constants;
        const TrackPosition& track;
        SectionWork& work;
        const PieceCounters& counters;
        const PromptField& prompt;
        const CommandContext& command;
    };
    Panel(const Parts& parts, DisplaySurface& surface, Geometry& geometry)
        : m_gauge(parts.gauge), m_constants(parts.constants), m_track(parts.track), m_work(parts.work),
          m_counters(parts.counters), m_prompt(parts.prompt), m_command(parts.command), m_surface(surface),
          m_geometry(geometry) {}

    void LocateSlot(float slot);
    // The radial mark across the track end: DrawColor when laying, colour 0 when removing.
    void DrawJointTick();
    void ShowStatusPanel();
    // The surface was put back to an earlier state: every field is painted anew the next time.
    void ForgetPainted() {
        for (PaintedField& painted : m_painted) painted.known = false;
    }

private:
    // The cells of the slots met lately, kept by the bits of the slot and of ScreenMode: the
    // lookup divides and rounds in long double, a dozen times a section, for the same few slots.
    struct SlotCell {
        std::uint64_t key = 0;
        bool known = false;
        int row = 1;
        int column = 1;
    };
    static constexpr std::size_t SlotCells = 16;
    static SlotCell CellOf(float slot, float screen_mode);

    // What each panel field was last painted with, and the row's changes right after: a field
    // whose value, mode, colour and blank are the same, on a row nothing has changed since, is
    // left as it stands.
    struct PaintedField {
        bool known = false;
        std::uint32_t value_bits = 0;
        std::string direction;
        std::uint32_t mode_bits = 0;
        int row = 0;
        int column = 0;
        int colour = 0;
        std::size_t written = 0;
        std::uint64_t row_changes = 0;
    };
    static constexpr std::size_t PanelFields = 6;

    const GaugeScale& m_gauge;
    const PlotConstants& m_constants;
    const TrackPosition& m_track;
    SectionWork& m_work;
    const PieceCounters& m_counters;
    const PromptField& m_prompt;
    const CommandContext& m_command;
    DisplaySurface& m_surface;
    Geometry& m_geometry;
    std::array<SlotCell, SlotCells> m_slot_cells{};
    std::size_t m_next_slot_cell = 0;
    NumberForms m_number_forms;
    std::array<PaintedField, PanelFields> m_painted{};
    std::string m_painted_blank;
};

// A colour value held as a float, as the drawing routines take it.
int ColourValue(float colour);

}  // namespace traxplot
