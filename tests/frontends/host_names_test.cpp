// The hosts' title: the gauge once chosen, the fast-forward state.
#include "frontends/common/host_names.hpp"

#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace traxplot {
namespace {

TEST(HostTitle, NamesTheGaugeOnceChosenAndFastForward) {
    test::ProgramRun setup("");
    setup.Go();
    EXPECT_EQ(HostTitle(setup.program, false), "traxplot");
    EXPECT_EQ(HostTitle(setup.program, true), "traxplot (fast-forward)");
    test::ProgramRun layout("1\n6\n");
    layout.Go();
    EXPECT_EQ(HostTitle(layout.program, false), "traxplot - HO");
    EXPECT_EQ(HostTitle(layout.program, true), "traxplot - HO (fast-forward)");
}

}  // namespace
}  // namespace traxplot
