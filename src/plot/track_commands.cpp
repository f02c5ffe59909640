// The section, reversal and positioning commands over the plotting record. A straight slides the
// centre and keeps the heading; a curve keeps the centre and turns the heading; a reversal jumps
// the centre to its mirror image across the track end.
#include "plot/track_commands.hpp"

#include <cmath>

#include "data/numbers.hpp"
#include "screen/drawing.hpp"

namespace traxplot {

// Turns the typed count into a number of passes: 2.9 gives 2, while 0.5 or a negative count gives
// 0. The cap is tested before the conversion, so a huge or infinite count never reaches the
// integer.
std::int64_t SectionsInRun(float run_limit) {
    if (!(run_limit >= 1)) return 0;  // also NaN
    if (run_limit >= static_cast<float>(MaxRunSections)) return MaxRunSections;
    return WholeToInt(Floor(run_limit));
}

void TrackCommands::Prompt(const char* label) {
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(label);
}

// Printing the blank moves the cursor on, so Prompt has to locate the slot again before the label
// goes out.
void TrackCommands::PromptAfterBlank(const char* label) {
    m_panel.LocateSlot(PromptSlot);
    m_surface.PrintText(m_prompt.BlankField);
    Prompt(label);
}

// ---- Straight sections ----

void TrackCommands::LayStraight(float travel_distance) {
    m_work.RadialDistance = m_gauge.CurveRadius;
    m_geometry.SignFromDirection();
    // A travel of zero leaves the centre where it is and only works out the current track end,
    // which becomes the start of the line. The second advance then moves the centre for real.
    m_work.TravelDistance = 0;
    m_geometry.AdvanceCenter();
    m_work.StartPoint = m_work.TrackPoint;
    m_work.TravelDistance = travel_distance;
    m_geometry.AdvanceCenter();
    DrawLine(m_surface, m_work.StartPoint.x, m_work.StartPoint.y, m_work.TrackPoint.x, m_work.TrackPoint.y,
             ColourValue(m_work.SectionColor));
    m_panel.DrawJointTick();
}

// Has to run before each section is drawn: besides counting, it sets SectionColor, which the
// previous section's joint tick has overwritten with its own colour.
void TrackCommands::CountSection(float& counter) {
    if (m_command.LayMode == -1) {
        counter = Store(Wide{counter} - 1);
        m_work.SectionColor = 0;
    } else {
        counter = Store(Wide{counter} + 1);
        m_work.SectionColor = 3;
    }
}

// `lay_one` is taken by value, so it lives in the coroutine's frame across the waits. `counter` is
// only a reference and must outlive the run, as the members passed here do.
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
    co_await RunOfSections(m_counters.FS, [this] {
        // Taken before the centre moves; afterwards the old end could no longer be worked out from
        // the record.
        const TrackEndRecord from = m_layout.TrackEnd();
        LayStraight(m_gauge.StraightLength);
        m_layout.SectionDone(SectionKind::FullStraight, from);
    });
}

void TrackCommands::LayHalfStraight() {
    Prompt("S/2");
    CountSection(m_counters.HS);
    const TrackEndRecord from = m_layout.TrackEnd();
    LayStraight(Store(Wide{m_gauge.StraightLength} / 2));
    m_layout.SectionDone(SectionKind::HalfStraight, from);
}

// ---- Curve sections ----

void TrackCommands::ReduceArcAngle(float& angle) const {
    const Wide two_pi = m_constants.TwoPi;
    // One turn is enough for usual headings: -30 degrees, about -0.52, becomes about 5.76.
    if (angle < 0) {
        angle = Store(Wide{angle} + two_pi);
    } else if (angle >= m_constants.TwoPi) {
        angle = Store(Wide{angle} - two_pi);
    }
    // Headings far outside one turn (long runs, typed headings) still leave the range after the
    // one-turn step: such angles are reduced fully, so the arc still joins old and new heading.
    if (std::isfinite(angle) && (angle < 0 || angle >= m_constants.TwoPi) && two_pi > 0) {
        // fmod keeps the sign of its first operand, so a negative remainder still needs one turn
        // added.
        Wide reduced = std::fmod(Wide{angle}, two_pi);
        if (reduced < 0) reduced += two_pi;
        angle = Store(reduced);
        // Rounding to float can lift a value just under a turn to TwoPi itself, which is the same
        // direction as 0.
        if (angle >= m_constants.TwoPi || angle < 0) angle = 0;
    }
}

// The arc runs from the smaller angle to the larger whichever way the track turns. From heading 10
// with a turn of 30, counter-clockwise gives 10 to 40 and NewHeading 40; clockwise gives -20 to
// 10, reduced to 340 to 10, and NewHeading stays -20.
void TrackCommands::ComputeArcAngles(long double turn_deg) {
    m_work.NewHeading = m_track.Heading;
    m_work.ArcStart = Store(Wide{m_work.NewHeading} * m_constants.DegToRad);
    m_work.NewHeading = Store(Wide{m_track.Heading} + turn_deg);
    m_work.ArcEnd = Store(Wide{m_work.NewHeading} * m_constants.DegToRad);
    if (m_track.Direction == "CW") {
        m_work.NewHeading = Store(Wide{m_track.Heading} - turn_deg);
        // The old heading's radian must move to ArcEnd before ArcStart is overwritten.
        m_work.ArcEnd = m_work.ArcStart;
        m_work.ArcStart = Store(Wide{m_work.NewHeading} * m_constants.DegToRad);
    }
    ReduceArcAngle(m_work.ArcStart);
    ReduceArcAngle(m_work.ArcEnd);
}

// The centre's upward y is flipped to a screen y, and the radius is stretched by ScreenMode to
// match x. The factor 1 / ScreenMode takes the stretch back vertically: radius 50 in mode 2 is
// passed as 100 with 0.5.
void TrackCommands::DrawSectionArc() {
    DrawArc(m_surface, m_track.CenterPoint.x, Store(200.0L - m_track.CenterPoint.y),
            Store(Wide{m_gauge.CurveRadius} * m_gauge.ScreenMode), ColourValue(m_work.SectionColor), m_work.ArcStart,
            m_work.ArcEnd, Store(1.0L / m_gauge.ScreenMode), &m_arc_positions);
}

Task<> TrackCommands::LayFullCurves() {
    Prompt("#C");
    co_await RunOfSections(m_counters.FC, [this] {
        const TrackEndRecord from = m_layout.TrackEnd();
        ComputeArcAngles(m_gauge.SectionAngle);
        DrawSectionArc();
        m_track.Heading = m_work.NewHeading;  // not normalised until the run is over
        m_panel.DrawJointTick();
        m_layout.SectionDone(SectionKind::FullCurve, from);
    });
    // Takes off one turn at most, so a long run can leave the heading beyond a turn;
    // ReduceArcAngle copes with that at the next curve.
    m_geometry.NormalizeHeading();
}

void TrackCommands::LayHalfCurve() {
    Prompt("C/2");
    CountSection(m_counters.HC);
    const TrackEndRecord from = m_layout.TrackEnd();
    ComputeArcAngles(Wide{m_gauge.SectionAngle} / 2);
    DrawSectionArc();
    m_track.Heading = m_work.NewHeading;
    m_panel.DrawJointTick();
    // Told before the heading is normalised, so the recorded end continues from `from` without a
    // jump of a turn: 350 to 365, not 350 to 5.
    m_layout.SectionDone(SectionKind::HalfCurve, from);
    m_geometry.NormalizeHeading();
    m_panel.ShowStatusPanel();
}

// ---- Reversal and positioning ----

void TrackCommands::ReverseCurvature() {
    // The track end stays put while the centre crosses to its other side, two radii along the old
    // heading. With centre x 100, radius 50, mode 1 and heading 0, the end is at 150; the centre
    // goes to 200 and heading -180 points back to 150. The radian is therefore taken before
    // Heading changes.
    m_geometry.ToggleDirection();
    const Wide heading_rad = Wide{m_track.Heading} * m_constants.DegToRad;
    m_track.CenterPoint.x =
        Store(Wide{m_track.CenterPoint.x} + std::cos(heading_rad) * 2 * m_gauge.CurveRadius * m_gauge.ScreenMode);
    m_track.CenterPoint.y = Store(Wide{m_track.CenterPoint.y} + std::sin(heading_rad) * 2 * m_gauge.CurveRadius);
    m_track.Heading = Store(Wide{m_track.Heading} - 180);
    m_geometry.NormalizeHeading();
}

Task<> TrackCommands::SetPosition() {
    Prompt("X");
    // Until all four answers are in, CenterPoint holds the typed grid numbers, not a position.
    m_track.CenterPoint.x = (co_await m_items.ReadCommandItem()).ItemValue;

    PromptAfterBlank("Y");
    m_track.CenterPoint.y = (co_await m_items.ReadCommandItem()).ItemValue;

    PromptAfterBlank("D");
    m_track.Heading = (co_await m_items.ReadCommandItem()).ItemValue;

    PromptAfterBlank("R");
    // Back to the start of the field: a demo echo covers the label.
    m_panel.LocateSlot(PromptSlot);
    m_track.Direction = (co_await m_items.ReadCommandItem()).ItemText;
    m_geometry.NormalizeDirectionAnswer();

    m_work.HeadingRad = Store(Wide{m_track.Heading} * m_constants.DegToRad);
    // Every value that selects this command places absolutely, an exact 6 or a fraction such as
    // 5.7 or 6.2: the grid position always counts from the screen's top-left corner.
    const Wide grid_x = m_track.CenterPoint.x;
    const Wide grid_y = m_track.CenterPoint.y;
    // Grid units are straight lengths, offset by a quarter of one plus the radius. With straight
    // 40, radius 60 and mode 2, grid x 2 gives 2.25 * 40 + 60 = 150, stored as 300; grid y 1 gives
    // 110, stored upward as 90 and not scaled by the mode.
    m_track.CenterPoint.x = Store((grid_x + 0.25L) * m_gauge.StraightLength + m_gauge.CurveRadius);
    m_track.CenterPoint.x = Store(Wide{m_track.CenterPoint.x} * m_gauge.ScreenMode);
    m_track.PlacementOrigin.x = m_track.CenterPoint.x;
    m_track.CenterPoint.y = Store(200.0L - ((grid_y + 0.25L) * m_gauge.StraightLength + m_gauge.CurveRadius));
    m_track.PlacementOrigin.y = m_track.CenterPoint.y;
    m_panel.DrawJointTick();
    m_layout.TrackEndPlaced();
}

void TrackCommands::RememberPosition() { m_track.RememberedCenter = m_track.CenterPoint; }

// Only the centre was remembered, so heading and direction are asked for again. The panel is shown
// before those answers and still has the old values; unlike SetPosition, no joint tick is drawn.
Task<> TrackCommands::ReturnToRemembered() {
    m_track.CenterPoint = m_track.RememberedCenter;
    m_panel.ShowStatusPanel();
    Prompt("D");
    m_track.Heading = (co_await m_items.ReadCommandItem()).ItemValue;
    PromptAfterBlank("R");
    m_track.Direction = (co_await m_items.ReadCommandItem()).ItemText;
    m_geometry.NormalizeDirectionAnswer();
    // Waits for both answers, because the recorded end is worked out from the heading and
    // direction as well as the centre.
    m_layout.TrackEndPlaced();
}

}  // namespace traxplot
