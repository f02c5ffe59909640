#pragma once
// Commands 1 to 9: straights, curves, reversal, placement, remembered branch point, joint tick.
// In removal mode the command loop has inverted Direction, so the same steps retrace the
// sections backwards in colour 0 and count them off.
#include <cstdint>

#include "plot/geometry.hpp"
#include "plot/item_source.hpp"
#include "plot/layout_observer.hpp"
#include "plot/panel.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/drawing.hpp"
#include "screen/key_port.hpp"
#include "screen/task.hpp"

namespace traxplot {

// The most sections one command lays: up to here the float run counter still counts by one.
inline constexpr std::int64_t MaxRunSections = std::int64_t{1} << 24;

// How many sections a run with this limit lays: whole sections up to the limit, none below 1.
std::int64_t SectionsInRun(float run_limit);

class TrackCommands {
public:
    // The parts of the record the commands read and write.
    struct Parts {
        const GaugeScale& gauge;
        const PlotConstants& constants;
        TrackPosition& track;
        SectionWork& work;
        PieceCounters& counters;
        const PromptField& prompt;
        const CommandContext& command;
        // A curve's arc starts where the last one ended: that angle's position is kept.
        ArcPositions& arcs;
    };
    // The procedures they use.
    struct Uses {
        DisplaySurface& surface;
        Geometry& geometry;
        Panel& panel;
        ItemSource& items;
        KeyPort& port;
        LayoutEvents& layout;
    };
    TrackCommands(const Parts& parts, const Uses& uses)
        : m_gauge(parts.gauge), m_constants(parts.constants), m_track(parts.track), m_work(parts.work),
          m_counters(parts.counters), m_prompt(parts.prompt), m_command(parts.command), m_surface(uses.surface),
          m_geometry(uses.geometry), m_panel(uses.panel), m_items(uses.items), m_port(uses.port), m_layout(uses.layout),
          m_arc_positions(parts.arcs) {}

    // The commands that read further items are procedures the machine steps.
    Task<> LayFullStraights();
    void LayHalfStraight();
    Task<> LayFullCurves();
    void LayHalfCurve();
    void ReverseCurvature();
    Task<> SetPosition();
    void RememberPosition();
    Task<> ReturnToRemembered();

private:
    void LayStraight(float travel_distance);
    // NewHeading, ArcStart and ArcEnd of a section that turns by `turn_deg`.
    void ComputeArcAngles(long double turn_deg);
    void DrawSectionArc();
    void ReduceArcAngle(float& angle) const;
    // A section counted on (or off, when removing) and its colour chosen.
    void CountSection(float& counter);
    // Reads the count, then per section: count it, lay it, repaint the panel.
    template <typename LayOne>
    Task<> RunOfSections(float& counter, LayOne lay_one);
    void Prompt(const char* label);
    // The previous prompt's field blanked first.
    void PromptAfterBlank(const char* label);

    const GaugeScale& m_gauge;
    const PlotConstants& m_constants;
    TrackPosition& m_track;
    SectionWork& m_work;
    PieceCounters& m_counters;
    const PromptField& m_prompt;
    const CommandContext& m_command;
    DisplaySurface& m_surface;
    Geometry& m_geometry;
    Panel& m_panel;
    ItemSource& m_items;
    KeyPort& m_port;
    LayoutEvents& m_layout;
    ArcPositions& m_arc_positions;
};

}  // namespace traxplot
