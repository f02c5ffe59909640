// Slot lookups: the cell of a slot is remembered, so the same slot must still give its own cell
// after other slots, a change of ScreenMode, and slots that share a place in the table.
#include "plot/panel.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace traxplot {
namespace {

TEST(LocateSlotTest, EverySlotGivesItsOwnCellInBothModes) {
    PlotState plot;
    CommandContext command;
    DisplaySurface surface;
    Geometry geometry(plot, plot, plot, plot);
    Panel panel({plot, plot, plot, plot, plot.Counters, plot, command}, surface, geometry);
    for (int pass = 0; pass < 3; ++pass) {
        for (int slot = 0; slot < 1000; slot += 1 + pass) {
            for (const float mode : {1.0f, 2.0f}) {
                plot.ScreenMode = mode;
                const float slot_value = static_cast<float>(slot) + (pass == 2 ? 0.5f : 0.0f);
                panel.LocateSlot(slot_value);
                const double s = slot_value;
                const double row = std::floor(s / 40) + 1;
                const double column =
                    std::nearbyint((static_cast<double>(mode) * 40 - 40) + (s - 40 * std::floor(s / 40)) + 1);
                EXPECT_EQ(surface.CursorRow(), row > 25 ? 25 : static_cast<int>(row)) << s << " in mode " << mode;
                EXPECT_EQ(surface.CursorColumn(), column > 80 ? 80 : static_cast<int>(column))
                    << s << " in mode " << mode;
            }
        }
    }
}

}  // namespace
}  // namespace traxplot
