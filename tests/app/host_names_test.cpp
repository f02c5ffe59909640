// The hosts' title: the gauge once chosen, the fast-forward state.
#include "app/host_names.hpp"

#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace traxplot {
namespace {

TEST(HostTitle, NamesTheGaugeOnceChosenTheClosureAndFastForward) {
    test::ProgramRun setup("");
    setup.Go();
    EXPECT_EQ(HostTitle(setup.program, {}, false), "traxplot");
    EXPECT_EQ(HostTitle(setup.program, {}, true), "traxplot (fast-forward)");
    EXPECT_EQ(HostTitle(setup.program, "closed", false), "traxplot") << "no layout, no closure";
    test::ProgramRun layout("1\n6\n");
    layout.Go();
    EXPECT_EQ(HostTitle(layout.program, {}, false), "traxplot - HO");
    EXPECT_EQ(HostTitle(layout.program, {}, true), "traxplot - HO (fast-forward)");
    EXPECT_EQ(HostTitle(layout.program, "gap 20.0 in, 60 deg", true),
              "traxplot - HO - gap 20.0 in, 60 deg (fast-forward)");
}

}  // namespace
}  // namespace traxplot
