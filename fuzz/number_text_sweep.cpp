// Every float through the display form, read back: the whole 2^32 patterns the numbers harness
// only samples, shared out over the cores. Prints each float that fails and a count at the end.
//   number_text_sweep [THREADS]
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "numbers_harness.hpp"

int main(int argc, char** argv) {
    const unsigned threads =
        argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::max(1u, std::thread::hardware_concurrency());
    constexpr std::uint64_t Patterns = std::uint64_t{1} << 32;
    std::atomic<std::uint64_t> failures{0};
    std::mutex print;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (std::uint64_t bits = t; bits < Patterns; bits += threads) {
                const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                if (const auto problem = traxplot::fuzz::numbers_detail::CheckDisplayForm(value)) {
                    if (failures.fetch_add(1) < 20) {
                        const std::lock_guard<std::mutex> lock(print);
                        std::printf("0x%08x %.9g: %s\n", static_cast<unsigned>(bits), static_cast<double>(value),
                                    problem->c_str());
                    }
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::printf("%llu of %llu float patterns fail\n", static_cast<unsigned long long>(failures.load()),
                static_cast<unsigned long long>(Patterns));
    return failures.load() == 0 ? 0 : 1;
}
