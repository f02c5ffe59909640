// What the core tells a layout observer: a layout start after every setup and at the demo's new
// plan, each section with the track end before and after it, removals as such, and placements;
// the direction handed over is the one the layout goes on in, also during a removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/layout_observer.hpp"
#include "support/program_run.hpp"

namespace traxplot {
namespace {

class Log final : public LayoutObserver {
public:
    void LayoutStarted(const LayoutGauge& gauge) override {
        events.push_back("start " + gauge.name + " " + std::to_string(static_cast<int>(gauge.screen_mode)));
    }
    void TrackEndPlaced(const TrackEndRecord& end) override { events.push_back("place " + Describe(end)); }
    void SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from,
                     const TrackEndRecord& to) override {
        static const char* const Kinds[] = {"FS", "HS", "FC", "HC"};
        events.push_back(std::string(action == LayAction::Lay ? "lay " : "remove ") + Kinds[static_cast<int>(kind)] +
                         " " + Describe(from) + " > " + Describe(to));
    }
    static std::string Describe(const TrackEndRecord& end) {
        char text[96];
        std::snprintf(text, sizeof text, "(%g,%g)@%g%s", static_cast<double>(end.center.x),
                      static_cast<double>(end.center.y), static_cast<double>(end.heading),
                      end.direction_sign < 0 ? "cw" : "ccw");
        return text;
    }
    std::vector<std::string> events;
};

std::vector<std::string> EventsOf(std::string_view keys) {
    test::ProgramRun run(keys);
    Log log;
    run.layout = &log;
    run.Go();
    return log.events;
}

TEST(LayoutObserver, SectionsPlacementsAndRemovalsInTheLayoutsDirection) {
    EXPECT_EQ(EventsOf("1\n1\n0\n0\n0\ncw\n1\n1\n4\n-4\n5\n-6\n0\n0\n90\ncw\n8\n30\ncw\n0\ny\n2\n7\n"),
              (std::vector<std::string>{
                  "start S 1",
                  "place (45,155)@0cw",
                  "lay FS (45,155)@0cw > (45,135)@0cw",
                  "lay HC (45,135)@0cw > (45,135)@-15cw",
                  // Removed under the inverted direction, handed over in the layout's own.
                  "remove HC (45,135)@345cw > (45,135)@360cw",
                  // -6 answered "cw" leaves "CCW" in force.
                  "place (45,155)@90ccw",
                  "place (0,0)@30cw",
                  "start N 2",
              }));
}

TEST(LayoutObserver, TheDemoStartsALayoutAtEachNewPlan) {
    int starts = 0;
    for (const std::string& event : EventsOf("9\n")) starts += event.rfind("start ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(starts, 1 + 9) << "the setup's, then one for each plan after the first";
}

TEST(LayoutObserver, NoneByDefault) {
    test::ProgramRun run("1\n1\n0\n0\n0\ncw\n3\n12\n");
    run.layout = nullptr;
    run.Go();
    EXPECT_EQ(run.Plot().Counters.FC, 12);
}

// The events wait in the machine only until the step ends, which comes early when many are kept,
// whatever the budget: a long run is told whole, a few thousand sections at a time.
TEST(LayoutObserver, ALongRunIsToldWholeInShortSteps) {
    test::ProgramRun run("1\n1\n0\n0\n0\ncw\n1\n10000\n");
    Log log;
    run.layout = &log;
    int steps = 0;
    run.keyboard.on_step = [&steps](std::uint64_t, std::uint64_t) { ++steps; };
    run.Go();
    int sections = 0;
    for (const std::string& event : log.events) sections += event.rfind("lay FS", 0) == 0 ? 1 : 0;
    EXPECT_EQ(sections, 10000);
    EXPECT_GE(steps, static_cast<int>(10000 / LayoutEvents::MaxKept));
}

}  // namespace
}  // namespace traxplot
