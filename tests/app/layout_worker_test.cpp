// The layout's events told in a worker thread: the observer behind hears what it would hear told
// at once, in the same order, from runs long enough to fill the worker's queue many times over,
// and what it throws comes out of Finish.
#include "app/layout_worker.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "plan/plan.hpp"
#include "plan/plan_output.hpp"
#include "support/program_run.hpp"

namespace traxplot {
namespace {

// What an observer heard, one line an event, in order.
class Heard final : public LayoutObserver {
public:
    void LayoutStarted(const LayoutGauge& gauge) override { lines.push_back("started " + gauge.name); }
    void TrackEndPlaced(const TrackEndRecord& end) override {
        lines.push_back("placed " + std::to_string(end.point.x) + " " + std::to_string(end.point.y));
    }
    void SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from,
                     const TrackEndRecord& to) override {
        lines.push_back("section " + std::to_string(static_cast<int>(kind)) + " " +
                        std::to_string(static_cast<int>(action)) + " " + std::to_string(from.point.x) + " " +
                        std::to_string(to.point.y));
        if (throw_at != 0 && lines.size() == throw_at) throw std::runtime_error("heard enough");
    }
    std::vector<std::string> lines;
    std::size_t throw_at = 0;
};

// Laid, part taken up, placed anew at the remembered centre, and a long run: many steps' worth of
// events, each kind among them.
constexpr const char* Keys = "1\n6\n0.5\n0.5\n90\ncw\n1\n6\n3\n6\n7\n1\n6\n-3\n2\n8\n270\ncw\n3\n1\n1\n30000\n";

// The program run on Keys, its events told to `observer`.
void RunKeysTo(LayoutObserver& observer) {
    test::ProgramRun run(Keys);
    run.layout = &observer;
    run.Go();
}

TEST(LayoutWorker, TheObserverBehindHearsWhatItWouldHearAtOnce) {
    Heard direct;
    RunKeysTo(direct);
    Heard behind;
    {
        LayoutWorker worker(behind);
        EXPECT_TRUE(worker.Threaded());
        RunKeysTo(worker);
        worker.Finish();
        EXPECT_EQ(behind.lines, direct.lines);
        // Told one by one, too (a host that does not hand them whole).
        worker.TrackEndPlaced(TrackEndRecord{});
        worker.Finish();
    }
    ASSERT_GT(direct.lines.size(), 7 * LayoutEvents::MaxKept);
    EXPECT_EQ(behind.lines.size(), direct.lines.size() + 1);
    EXPECT_EQ(behind.lines.back(), "placed 0.000000 0.000000");
}

TEST(LayoutWorker, ThePlanRecordedBehindIsTheSame) {
    PlanRecorder direct;
    RunKeysTo(direct);
    PlanRecorder behind;
    LayoutWorker worker(behind);
    RunKeysTo(worker);
    worker.Finish();
    EXPECT_EQ(PlanJson(behind.CurrentPlan()), PlanJson(direct.CurrentPlan()));
}

TEST(LayoutWorker, WhatTheObserverThrowsComesOutOfFinish) {
    Heard behind;
    behind.throw_at = 5000;
    LayoutWorker worker(behind);
    RunKeysTo(worker);
    EXPECT_THROW(worker.Finish(), std::runtime_error);
    // Nothing more was told after the throw, and the worker is still there to be finished.
    EXPECT_EQ(behind.lines.size(), 5000U);
    EXPECT_NO_THROW(worker.Finish());
}

}  // namespace
}  // namespace traxplot
