#pragma once
// Work shared among threads kept for it: a large plan's joint search and its texts split their
// items into consecutive blocks, one a thread, and put what the blocks found together in order, so
// that what comes out never depends on how many threads there were.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace traxplot {

// Work of more items than this is shared out among threads, a block of at least this many each.
inline constexpr std::size_t ItemsPerWorker = 16384;
inline constexpr std::size_t MostWorkers = 8;
// What the workers of one job each write alone is kept this far apart, so that no two share the
// memory's unit of caching.
inline constexpr std::size_t CacheLine = 64;

// A count one worker keeps for its block, a cache line of its own.
struct alignas(CacheLine) Tally {
    std::size_t count = 0;
};

// How many threads work on `count` items: one for a layout on a table, more for one of tens of
// thousands of sections, up to `most`.
inline std::size_t WorkersFor(std::size_t count, std::size_t most) {
    return std::clamp<std::size_t>(count / ItemsPerWorker, 1, std::max<std::size_t>(most, 1));
}

// At most `most`, and no more than the machine's cores.
inline std::size_t WorkersOfMachine(std::size_t most) {
    return std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), most);
}

// Threads kept for one job's blocks of work, started when first needed and ended with the job: a
// joint search shares out two dozen steps of a millisecond or so each, and starting threads anew
// for every one would cost more than some of them.
class Workers {
public:
    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    // Calls work(w, begin, end) for the `workers` consecutive blocks w of [0, count): the first
    // here, each other in a thread of its own, or here too where no thread is to be had (the web
    // page's build has none, and memory may run out). What a block threw is thrown once all are
    // done.
    template <typename Work>
    void SideBySide(std::size_t count, std::size_t workers, Work work) {
        std::vector<std::exception_ptr> thrown(workers);
        const std::function<void(std::size_t)> block = [&](std::size_t w) {
            try {
                work(w, count * w / workers, count * (w + 1) / workers);
            } catch (...) {
                thrown[w] = std::current_exception();
            }
        };
        Start(workers - 1);
        const std::size_t helped = std::min(workers - 1, m_threads.size());
        if (helped > 0) {
            {
                std::lock_guard lock(m_mutex);
                m_job = &block;
                m_helpers = helped;
                m_left = helped;
                ++m_generation;
            }
            m_wake.notify_all();
        }
        block(0);
        for (std::size_t w = helped + 1; w < workers; ++w) block(w);
        if (helped > 0) {
            LookAWhile([this] { return m_left.load(std::memory_order_acquire) == 0; });
            std::unique_lock lock(m_mutex);
            m_done.wait(lock, [this] { return m_left.load(std::memory_order_acquire) == 0; });
            m_job = nullptr;
        }
        for (const std::exception_ptr& failure : thrown) {
            if (failure) std::rethrow_exception(failure);
        }
    }

private:
    void Start(std::size_t helpers) {
        try {
            while (m_threads.size() < helpers) {
                const std::size_t block = m_threads.size() + 1;
                m_threads.emplace_back([this, block] { Help(block); });
            }
        } catch (...) {
            // As many as could be had: the other blocks are done by the caller.
        }
    }

    // Helper `block` does that block of every job that has so many.
    void Help(std::size_t block) {
        std::uint64_t seen = 0;
        for (;;) {
            LookAWhile([&] { return m_generation.load(std::memory_order_acquire) != seen; });
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_generation.load(std::memory_order_relaxed) != seen; });
            if (m_stopping) return;
            seen = m_generation.load(std::memory_order_relaxed);
            if (block > m_helpers) continue;
            const std::function<void(std::size_t)>* job = m_job;
            lock.unlock();
            (*job)(block);
            lock.lock();
            if (m_left.fetch_sub(1, std::memory_order_release) == 1) m_done.notify_all();
        }
    }

    // Looks whether `ready` for up to SpinFor before the caller sleeps on it: a search's steps
    // follow each other within microseconds, and waking a sleeping thread takes longer.
    template <typename Ready>
    static void LookAWhile(Ready ready) {
        const auto until = std::chrono::steady_clock::now() + SpinFor;
        for (std::uint32_t look = 1; !ready(); ++look) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (look % 64 == 0 && std::chrono::steady_clock::now() > until) return;
        }
    }
    static constexpr std::chrono::microseconds SpinFor{100};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_helpers = 0;
    std::atomic<std::size_t> m_left = 0;
    std::atomic<std::uint64_t> m_generation = 0;
    bool m_stopping = false;
};

}  // namespace traxplot
