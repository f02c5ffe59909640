// The cost of a key script by its length, from 1 KiB to the 16 MiB a run takes: parsing into the
// packed items and typing them into the scripted keyboard, in time per byte and in the memory the
// parsed script keeps per byte of text (the counter "kept_bytes_per_byte"). The text itself is
// freed before the run starts.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "app/key_script.hpp"
#include "app/scripted_keyboard.hpp"

namespace traxplot {
namespace {

// Typical typing: a layout's answers, a named key, a hold and a comment, repeated whole to at
// least `bytes`.
std::string ScriptOf(std::size_t bytes) {
    static const std::string Piece = "1\n1\n0\n0\n0\ncw\n1\n3\n3\n6{Left}{Hold 3}{# a comment}\n";
    std::string script;
    script.reserve(bytes + Piece.size());
    while (script.size() < bytes) script += Piece;
    return script;
}

void BM_ParseKeyScript(benchmark::State& state) {
    const std::string script = ScriptOf(static_cast<std::size_t>(state.range(0)));
    std::size_t kept = 0;
    for (auto _ : state) {
        auto parsed = ParsePackedKeyScript(script);
        const PackedScript& items = std::get<PackedScript>(parsed);
        kept = items.capacity() * sizeof(PackedItem);
        ScriptedKeyboard keyboard(std::get<PackedScript>(std::move(parsed)));
        benchmark::DoNotOptimize(keyboard.Stopped());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    state.counters["kept_bytes_per_byte"] = static_cast<double>(kept) / static_cast<double>(script.size());
}
BENCHMARK(BM_ParseKeyScript)->RangeMultiplier(16)->Range(1 << 10, 16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace traxplot
