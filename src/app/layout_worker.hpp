#pragma once
// A layout observer told in a thread of its own: the events of each step are handed over whole,
// and the worker tells them, in order, to the observer behind it while the machine goes on laying
// track. A run that records every section of a long layout (a scripted run writing its plan) then
// takes the time of the longer of the two, not of both. Where no thread is to be had (the web
// page's build has none), the events are told at once, as they would be without it.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "plot/layout_observer.hpp"

namespace traxplot {

class LayoutWorker final : public LayoutObserver {
public:
    // Steps handed over and not yet told, at most: the machine waits past that, so that a worker
    // that falls behind holds a bounded number of events.
    static constexpr std::size_t MaxWaiting = 16;

    explicit LayoutWorker(LayoutObserver& behind);
    ~LayoutWorker() override;
    LayoutWorker(const LayoutWorker&) = delete;
    LayoutWorker& operator=(const LayoutWorker&) = delete;

    void LayoutStarted(const LayoutGauge& gauge) override;
    void TrackEndPlaced(const TrackEndRecord& end) override;
    void SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from, const TrackEndRecord& to) override;
    void TellAll(std::vector<LayoutEvent>& events) override;

    // Returns once every event handed over has been told, and the thread is gone (its stack with
    // it): the observer behind may be read from here on, and what comes after is told at once.
    // What the observer threw while telling is thrown here.
    void Finish();
    // Whether the events go to a thread of their own.
    bool Threaded() const { return m_thread.joinable(); }

private:
    void Stop();
    void Hand(std::vector<LayoutEvent>&& events);
    void Work();

    LayoutObserver& m_behind;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<LayoutEvent>> m_waiting;
    std::vector<std::vector<LayoutEvent>> m_spare;  // told batches, their room kept for the next
    bool m_telling = false;
    bool m_stopping = false;
    std::exception_ptr m_thrown;
    std::thread m_thread;
};

}  // namespace traxplot
