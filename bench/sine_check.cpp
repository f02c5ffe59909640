// The quarter-turn reduction against the library, exhaustively: every float, and every float
// times the planner's DegToRad, within the reduction's reach, its sine and cosine against sinl
// and cosl of the same argument. Prints how far apart they come at most (in units of 2^-64) and
// how many differ at all; fails when any lies ReducedSineError or more apart.
//
//   sine_check [THREADS]   (default 6; the machine is shared)
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "data/quarter_turns.hpp"

namespace {

using traxplot::Wide;

// Through pointers the compiler cannot see through: sinl and cosl as the program calls them, not
// merged into one sincosl.
long double (*volatile library_sin)(long double) = sinl;
long double (*volatile library_cos)(long double) = cosl;

constexpr float DegToRad = static_cast<float>(static_cast<Wide>(3.1415927f) / 180);
constexpr std::uint64_t Patterns = std::uint64_t{1} << 32;
constexpr std::uint64_t Block = std::uint64_t{1} << 20;

struct Tally {
    std::uint64_t checked = 0;
    std::uint64_t differing = 0;
    Wide largest = 0.0L;
    Wide worst_argument = 0.0L;

    void Add(const Tally& other) {
        checked += other.checked;
        differing += other.differing;
        if (other.largest > largest) {
            largest = other.largest;
            worst_argument = other.worst_argument;
        }
    }
};

void Check(Wide angle, Tally& tally) {
    if (!(std::fabs(angle) <= traxplot::QuarterTurnReach)) return;
    const traxplot::SineCosine reduced = traxplot::ReducedSineCosine(angle);
    const Wide sine = library_sin(angle);
    const Wide cosine = library_cos(angle);
    ++tally.checked;
    if (reduced.sine != sine || reduced.cosine != cosine) ++tally.differing;
    const Wide apart = std::max(std::fabs(reduced.sine - sine), std::fabs(reduced.cosine - cosine));
    if (apart > tally.largest || std::isnan(apart)) {
        tally.largest = std::isnan(apart) ? INFINITY : apart;
        tally.worst_argument = angle;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::max(1, std::atoi(argv[1]))) : 6u;
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> next{0};
    std::mutex mutex;
    Tally floats;
    Tally products;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            Tally own_floats;
            Tally own_products;
            for (std::uint64_t first = next.fetch_add(Block); first < Patterns; first = next.fetch_add(Block)) {
                for (std::uint64_t bits = first; bits < first + Block; ++bits) {
                    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                    if (!std::isfinite(value)) continue;
                    Check(value, own_floats);
                    Check(static_cast<Wide>(value) * DegToRad, own_products);
                }
            }
            const std::lock_guard lock(mutex);
            floats.Add(own_floats);
            products.Add(own_products);
        });
    }
    for (std::thread& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto report = [](const char* name, const Tally& tally) {
        std::printf("%-22s %11llu checked, %10llu not bit-equal, largest distance %.3Lg x 2^-64 (at %.21Lg)\n", name,
                    static_cast<unsigned long long>(tally.checked), static_cast<unsigned long long>(tally.differing),
                    tally.largest * 0x1p64L, tally.worst_argument);
    };
    report("floats", floats);
    report("floats times DegToRad", products);
    std::printf("%u threads, %.0f s\n", threads, seconds);
    const bool within = floats.largest < traxplot::ReducedSineError && products.largest < traxplot::ReducedSineError;
    std::printf("%s\n", within ? "within ReducedSineError" : "BEYOND ReducedSineError");
    return within ? 0 : 1;
}
