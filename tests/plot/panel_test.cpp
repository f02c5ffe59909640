// Slot lookups: the cell of a slot is remembered, so the same slot must still give its own cell
// after other slots, a change of ScreenMode, and slots that share a place in the table. The status
// panel leaves unchanged fields alone: whatever happened to the screen, it must look as if every
// field had been painted again.
#include "plot/panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "screen/drawing.hpp"

namespace traxplot {
namespace {

// Compares what a Panel does with remembered results against what it would do without them. Slot
// lookups are checked against the cell worked out afresh from slot and mode, and the status panel
// against a second panel that has painted nothing yet. Panels are bound to the plot record and the
// surface, so a test changes those directly between calls and the panel has to notice.
TEST(LocateSlotTest, EverySlotGivesItsOwnCellInBothModes) {
    PlotState plot;
    CommandContext command;
    DisplaySurface surface;
    Geometry geometry(plot, plot, plot, plot);
    Panel panel({plot, plot, plot, plot, plot.Counters, plot, command}, surface, geometry);
    // The first pass visits each slot, the second returns to every other one with cells already
    // remembered, and the third asks for slots half a column further on.
    for (int pass = 0; pass < 3; ++pass) {
        for (int slot = 0; slot < 1000; slot += 1 + pass) {
            // Alternating the mode for one slot means a cell remembered for the other mode would
            // be 40 columns off.
            for (const float mode : {1.0f, 2.0f}) {
                plot.ScreenMode = mode;
                const float slot_value = static_cast<float>(slot) + (pass == 2 ? 0.5f : 0.0f);
                panel.LocateSlot(slot_value);
                const double s = slot_value;
                const double row = std::floor(s / 40) + 1;
                // Slot 31 is row 1, column 32 in mode 1 and column 72 in mode 2. Halves round to
                // the even column, so slot 0.5 gives 1.5 and lands in column 2.
                const double column =
                    std::nearbyint((static_cast<double>(mode) * 40 - 40) + (s - 40 * std::floor(s / 40)) + 1);
                EXPECT_EQ(surface.CursorRow(), row > 25 ? 25 : static_cast<int>(row)) << s << " in mode " << mode;
                EXPECT_EQ(surface.CursorColumn(), column > 80 ? 80 : static_cast<int>(column))
                    << s << " in mode " << mode;
            }
        }
    }
}

struct PanelDisturbance {
    const char* name;
    std::function<void(PlotState&, DisplaySurface&)> disturb;
};

// After a disturbance, a panel that painted its fields before must leave the same characters and
// pixels as a panel painting them for the first time.
TEST(StatusPanelTest, LooksAsIfRepaintedAfterAnyChange) {
    const std::vector<PanelDisturbance> disturbances = {
        {"nothing", [](PlotState&, DisplaySurface&) {}},
        {"line across the fields", [](PlotState&, DisplaySurface& s) { DrawLine(s, 230, 5, 319, 60, 2); }},
        {"line through one cell", [](PlotState&, DisplaySurface& s) { DrawLine(s, 300, 20, 301, 20, 1); }},
        {"arc over the fields", [](PlotState&, DisplaySurface& s) { DrawArc(s, 280, 30, 20, 3, 0, 6.28f, 1); }},
        {"text over a field",
         [](PlotState&, DisplaySurface& s) {
             // Column 33 of row 3 is where the direction's text starts, so the three letters
             // replace "CCW" while the record stays unchanged.
             s.LocateCursor(3, 33);
             s.PrintText("XYZ");
         }},
        {"clear", [](PlotState&, DisplaySurface& s) { s.ClearScreen(); }},
        {"scroll",
         [](PlotState&, DisplaySurface& s) {
             s.LocateCursor(24, 1);
             s.LineEnd();
         }},
        {"new text colour", [](PlotState&, DisplaySurface& s) { s.SetTextColor(2); }},
        {"mode switch",
         [](PlotState& p, DisplaySurface& s) {
             // Surface and record hold the mode separately: the first sets the canvas width, the
             // second the columns of the panel, so both have to change together.
             s.SetDisplayMode(2);
             p.ScreenMode = 2;
         }},
        {"counter changes", [](PlotState& p, DisplaySurface&) { p.Counters.FC = 12; }},
        {"direction changes", [](PlotState& p, DisplaySurface&) { p.Direction = "CW"; }},
        {"blank changes", [](PlotState& p, DisplaySurface&) { p.BlankField = "   "; }},
    };
    for (const PanelDisturbance& disturbance : disturbances) {
        PlotState plot;
        plot.ScreenMode = 1;
        plot.Direction = "CCW";
        plot.BlankField = std::string(9, ' ');
        plot.Heading = 30;
        // Two digits, like the 12 set by the counter case, so that change alters a single
        // character of the field.
        plot.Counters.FC = 11;
        CommandContext command;
        DisplaySurface surface;
        surface.SetDisplayMode(1);
        Geometry geometry(plot, plot, plot, plot);
        Panel panel({plot, plot, plot, plot, plot.Counters, plot, command}, surface, geometry);
        panel.ShowStatusPanel();
        disturbance.disturb(plot, surface);
        // Copied after the disturbance but before the second painting, so both panels start from
        // the same screen. The record gets its own copy and geometry too, which keeps the two
        // paintings apart.
        DisplaySurface reference = surface;
        PlotState reference_plot = plot;
        Geometry reference_geometry(reference_plot, reference_plot, reference_plot, reference_plot);
        Panel fresh({reference_plot, reference_plot, reference_plot, reference_plot, reference_plot.Counters,
                     reference_plot, command},
                    reference, reference_geometry);
        panel.ShowStatusPanel();
        fresh.ShowStatusPanel();
        // The cursor has to end where a full painting leaves it, even when fields were skipped.
        EXPECT_EQ(surface.CursorRow(), reference.CursorRow()) << disturbance.name;
        EXPECT_EQ(surface.CursorColumn(), reference.CursorColumn()) << disturbance.name;
        for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
            for (int column = 1; column <= DisplaySurface::MaxColumns; ++column) {
                ASSERT_EQ(surface.CharAt(row, column), reference.CharAt(row, column))
                    << disturbance.name << " at row " << row << ", column " << column;
            }
        }
        for (int y = 0; y < DisplaySurface::CanvasHeight; ++y) {
            // The width is asked of the surface because the mode switch case changes it.
            for (int x = 0; x < surface.CanvasWidth(); ++x) {
                ASSERT_EQ(surface.Pixel(x, y), reference.Pixel(x, y)) << disturbance.name << " at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace traxplot
