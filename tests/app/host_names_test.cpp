// The hosts' title: the gauge once chosen, the speed when it is not the screen's.
#include "app/host_names.hpp"

#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace traxplot {
namespace {

TEST(HostTitle, NamesTheGaugeOnceChosenTheClosureAndSpeed) {
    test::ProgramRun setup("");
    setup.Go();
    EXPECT_EQ(HostTitle(setup.program, {}, {}), "traxplot");
    EXPECT_EQ(HostTitle(setup.program, {}, "unpaced"), "traxplot (unpaced)");
    EXPECT_EQ(HostTitle(setup.program, "closed", {}), "traxplot") << "no layout, no closure";
    test::ProgramRun layout("1\n6\n");
    layout.Go();
    EXPECT_EQ(HostTitle(layout.program, {}, {}), "traxplot - HO");
    EXPECT_EQ(HostTitle(layout.program, {}, "4x speed"), "traxplot - HO (4x speed)");
    EXPECT_EQ(HostTitle(layout.program, "gap 20.0 in, 60 deg", "unpaced"),
              "traxplot - HO - gap 20.0 in, 60 deg (unpaced)");
}

}  // namespace
}  // namespace traxplot
