// The layout's events told in a worker thread, batch by batch, in the order handed over.
#include "app/layout_worker.hpp"

#include <system_error>
#include <utility>

namespace traxplot {

LayoutWorker::LayoutWorker(LayoutObserver& behind) : m_behind(behind) {
    try {
        m_thread = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to be had: every event is told as it comes.
    }
}

LayoutWorker::~LayoutWorker() { Stop(); }

// Single events (a host that tells them one by one) keep their place behind the batches.
void LayoutWorker::LayoutStarted(const LayoutGauge& gauge) {
    LayoutEvent event;
    event.kind = LayoutEvent::Kind::Started;
    event.gauge = gauge;
    Hand({std::move(event)});
}

void LayoutWorker::TrackEndPlaced(const TrackEndRecord& end) {
    LayoutEvent event;
    event.kind = LayoutEvent::Kind::Placed;
    event.to = end;
    Hand({std::move(event)});
}

void LayoutWorker::SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from,
                               const TrackEndRecord& to) {
    LayoutEvent event;
    event.kind = LayoutEvent::Kind::Section;
    event.section = kind;
    event.action = action;
    event.from = from;
    event.to = to;
    Hand({std::move(event)});
}

void LayoutWorker::TellAll(std::vector<LayoutEvent>& events) {
    if (events.empty()) return;
    if (!Threaded()) {
        m_behind.TellAll(events);
        return;
    }
    std::vector<LayoutEvent> batch;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // The host's vector goes to the worker; it gets back a told one with its room.
    batch.swap(events);
    Hand(std::move(batch));
}

void LayoutWorker::Hand(std::vector<LayoutEvent>&& events) {
    if (!Threaded()) {
        m_behind.TellAll(events);
        return;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.size() < MaxWaiting || m_thrown; });
    if (m_thrown) return;  // nothing more is told; Finish throws it
    m_waiting.push_back(std::move(events));
    lock.unlock();
    m_changed.notify_all();
}

void LayoutWorker::Finish() {
    Stop();
    if (m_thrown) std::rethrow_exception(std::exchange(m_thrown, nullptr));
}

void LayoutWorker::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void LayoutWorker::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_stopping; });
        if (m_waiting.empty()) return;
        std::vector<LayoutEvent> batch = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_telling = true;
        lock.unlock();
        m_changed.notify_all();
        std::exception_ptr thrown;
        try {
            m_behind.TellAll(batch);
        } catch (...) {
            thrown = std::current_exception();
        }
        batch.clear();
        lock.lock();
        m_telling = false;
        if (thrown) {
            m_thrown = thrown;
            m_waiting.clear();
        } else {
            m_spare.push_back(std::move(batch));
        }
        m_changed.notify_all();
    }
}

}  // namespace traxplot
