#pragma once
// A large plan's texts made side by side: the sections' elements, nearly all of their bytes, are
// written in chunks by several threads and handed on in the order of the sections, so the text is
// the same to the byte however many threads wrote it.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan_output.hpp"
#include "plan/side_by_side.hpp"

namespace traxplot {

// Sections of one chunk. A text takes at most PlanText::MostWorkers threads for them: the joint
// search and the other text want cores of their own meanwhile.
inline constexpr std::size_t ItemsPerChunk = 4096;

// Appends the text of items [0, count) to `text` in order, write(begin, end, out) appending that of
// items [begin, end) to `out`. A text of more items than one worker's share is written in rounds
// of a chunk a worker, side by side on `pool` (up to text.most_workers), each chunk handed on whole.
template <typename Write>
void WriteInChunks(PlanText& text, Workers& pool, std::size_t count, Write write) {
    const std::size_t workers = WorkersFor(count, WorkersOfMachine(text.most_workers));
    if (workers == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            write(i, i + 1, text.text);
            text.Spill();
        }
        return;
    }
    std::vector<std::string> chunks(workers);
    for (std::size_t round = 0; round < count; round += workers * ItemsPerChunk) {
        const std::size_t in_round = std::min(count - round, workers * ItemsPerChunk);
        pool.SideBySide(in_round, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            // Filled apart from the others' (their sizes would share a cache line), its room kept.
            std::string chunk = std::move(chunks[w]);
            chunk.clear();
            write(round + begin, round + end, chunk);
            chunks[w] = std::move(chunk);
        });
        for (const std::string& chunk : chunks) {
            if (text.put) {
                text.Flush();
                text.put(chunk);
            } else {
                text.text += chunk;
            }
        }
    }
}

}  // namespace traxplot
