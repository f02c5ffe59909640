// The section, reversal and positioning commands over the plotting record. A straight slides the
// centre and keeps the heading; a curve keeps the centre and turns the heading; a reversal jumps
// the centre to its mirror image across the track end.
#include "plot/track_commands.hpp"

#include <cmath>

#include "data/numbers.hpp"
#include "screen/drawing.hpp"

namespace traxplot {

std::int64_t SectionsInRun(float run_limit) {
    if (!(run_limit >= 1)) return 0;  // also NaN
    if (run_limit >= static_cast<float>(MaxRunSections)) return MaxRunSections;
    return WholeToInt(Floor(run_limit));
}

void TrackCommands::Prompt(const char* label) {
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(label);
}

void TrackCommands::PromptAfterBlank(const char* label) {
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(m_plot.BlankField);
    Prompt(label);
}

// ---- Straight sections ----

void TrackCommands::LayStraight(float travel_distance) {
    PlotState& p = m_plot;
    p.RadialDistance = p.CurveRadius;
    m_geometry.SignFromDirection();
    p.TravelDistance = 0;
    m_geometry.AdvanceCenter();
    p.StartPoint = p.TrackPoint;
    p.TravelDistance = travel_distance;
    m_geometry.AdvanceCenter();
    DrawLine(m_surface, p.StartPoint.x, p.StartPoint.y, p.TrackPoint.x, p.TrackPoint.y, ColourValue(p.SectionColor));
    m_panel.DrawJointTick();
}

void TrackCommands::CountSection(float& counter) {
    if (m_command.LayMode == -1) {
        counter = Store(Wide{counter} - 1);
        m_plot.SectionColor = 0;
    } else {
        counter = Store(Wide{counter} + 1);
        m_plot.SectionColor = 3;
    }
}

template <typename LayOne>
Task<> TrackCommands::RunOfSections(float& counter, LayOne lay_one) {
    const CommandItem count = co_await m_items.ReadCommandItem();
    const std::int64_t sections = SectionsInRun(count.ItemValue);
    for (std::int64_t index = 1; index <= sections; ++index) {
        CountSection(counter);
        lay_one();
        m_panel.ShowStatusPanel();
        co_await m_port.Paced();
    }
}

Task<> TrackCommands::LayFullStraights() {
    Prompt("#S");
    co_await RunOfSections(m_plot.Counters.FS, [this] {
        const TrackEndRecord from = m_layout.TrackEnd();
        LayStraight(m_plot.StraightLength);
        m_layout.SectionDone(SectionKind::FullStraight, from);
    });
}

void TrackCommands::LayHalfStraight() {
    Prompt("S/2");
    CountSection(m_plot.Counters.HS);
    const TrackEndRecord from = m_layout.TrackEnd();
    LayStraight(Store(Wide{m_plot.StraightLength} / 2));
    m_layout.SectionDone(SectionKind::HalfStraight, from);
}

// ---- Curve sections ----

void TrackCommands::ReduceArcAngle(float& angle) const {
    const Wide two_pi = m_plot.TwoPi;
    if (angle < 0) {
        angle = Store(Wide{angle} + two_pi);
    } else if (angle >= m_plot.TwoPi) {
        angle = Store(Wide{angle} - two_pi);
    }
    // Headings far outside one turn (long runs, typed headings) still leave the range after the
    // one-turn step: such angles are reduced fully, so the arc still joins old and new heading.
    if (std::isfinite(angle) && (angle < 0 || angle >= m_plot.TwoPi) && two_pi > 0) {
        Wide reduced = std::fmod(Wide{angle}, two_pi);
        if (reduced < 0) reduced += two_pi;
        angle = Store(reduced);
        if (angle >= m_plot.TwoPi || angle < 0) angle = 0;
    }
}

void TrackCommands::ComputeArcAngles(long double turn_deg) {
    PlotState& p = m_plot;
    p.NewHeading = p.Heading;
    p.ArcStart = Store(Wide{p.NewHeading} * p.DegToRad);
    p.NewHeading = Store(Wide{p.Heading} + turn_deg);
    p.ArcEnd = Store(Wide{p.NewHeading} * p.DegToRad);
    if (p.Direction == "CW") {
        p.NewHeading = Store(Wide{p.Heading} - turn_deg);
        p.ArcEnd = p.ArcStart;
        p.ArcStart = Store(Wide{p.NewHeading} * p.DegToRad);
    }
    ReduceArcAngle(p.ArcStart);
    ReduceArcAngle(p.ArcEnd);
}

void TrackCommands::DrawSectionArc() {
    const PlotState& p = m_plot;
    DrawArc(m_surface, p.CenterPoint.x, Store(200.0L - p.CenterPoint.y), Store(Wide{p.CurveRadius} * p.ScreenMode),
            ColourValue(p.SectionColor), p.ArcStart, p.ArcEnd, Store(1.0L / p.ScreenMode), &m_arc_positions);
}

Task<> TrackCommands::LayFullCurves() {
    PlotState& p = m_plot;
    Prompt("#C");
    co_await RunOfSections(p.Counters.FC, [this, &p] {
        const TrackEndRecord from = m_layout.TrackEnd();
        ComputeArcAngles(p.SectionAngle);
        DrawSectionArc();
        p.Heading = p.NewHeading;  // not normalised until the run is over
        m_panel.DrawJointTick();
        m_layout.SectionDone(SectionKind::FullCurve, from);
    });
    m_geometry.NormalizeHeading();
}

void TrackCommands::LayHalfCurve() {
    PlotState& p = m_plot;
    Prompt("C/2");
    CountSection(p.Counters.HC);
    const TrackEndRecord from = m_layout.TrackEnd();
    ComputeArcAngles(Wide{p.SectionAngle} / 2);
    DrawSectionArc();
    p.Heading = p.NewHeading;
    m_panel.DrawJointTick();
    m_layout.SectionDone(SectionKind::HalfCurve, from);
    m_geometry.NormalizeHeading();
    m_panel.ShowStatusPanel();
}

// ---- Reversal and positioning ----

void TrackCommands::ReverseCurvature() {
    PlotState& p = m_plot;
    m_geometry.ToggleDirection();
    const Wide heading_rad = Wide{p.Heading} * p.DegToRad;
    p.CenterPoint.x = Store(Wide{p.CenterPoint.x} + std::cos(heading_rad) * 2 * p.CurveRadius * p.ScreenMode);
    p.CenterPoint.y = Store(Wide{p.CenterPoint.y} + std::sin(heading_rad) * 2 * p.CurveRadius);
    p.Heading = Store(Wide{p.Heading} - 180);
    m_geometry.NormalizeHeading();
}

Task<> TrackCommands::SetPosition() {
    PlotState& p = m_plot;
    Prompt("X");
    p.CenterPoint.x = (co_await m_items.ReadCommandItem()).ItemValue;

    PromptAfterBlank("Y");
    p.CenterPoint.y = (co_await m_items.ReadCommandItem()).ItemValue;

    PromptAfterBlank("D");
    p.Heading = (co_await m_items.ReadCommandItem()).ItemValue;

    PromptAfterBlank("R");
    // Back to the start of the field: a demo echo covers the label.
    m_panel.LocateSlot(PromptSlot);
    p.Direction = (co_await m_items.ReadCommandItem()).ItemText;
    m_geometry.NormalizeDirectionAnswer();

    p.HeadingRad = Store(Wide{p.Heading} * p.DegToRad);
    // Every value that selects this command places absolutely, an exact 6 or a fraction such as
    // 5.7 or 6.2: the grid position always counts from the screen's top-left corner.
    const Wide grid_x = p.CenterPoint.x;
    const Wide grid_y = p.CenterPoint.y;
    p.CenterPoint.x = Store((grid_x + 0.25L) * p.StraightLength + p.CurveRadius);
    p.CenterPoint.x = Store(Wide{p.CenterPoint.x} * p.ScreenMode);
    p.PlacementOrigin.x = p.CenterPoint.x;
    p.CenterPoint.y = Store(200.0L - ((grid_y + 0.25L) * p.StraightLength + p.CurveRadius));
    p.PlacementOrigin.y = p.CenterPoint.y;
    m_panel.DrawJointTick();
    m_layout.TrackEndPlaced();
}

void TrackCommands::RememberPosition() { m_plot.RememberedCenter = m_plot.CenterPoint; }

Task<> TrackCommands::ReturnToRemembered() {
    PlotState& p = m_plot;
    p.CenterPoint = p.RememberedCenter;
    m_panel.ShowStatusPanel();
    Prompt("D");
    p.Heading = (co_await m_items.ReadCommandItem()).ItemValue;
    PromptAfterBlank("R");
    p.Direction = (co_await m_items.ReadCommandItem()).ItemText;
    m_geometry.NormalizeDirectionAnswer();
    m_layout.TrackEndPlaced();
}

}  // namespace traxplot
