// The reserve is let go by the allocator's new-handler, which gets no argument to reach any
// object by: the one pointer to it is process-wide, as the allocator is.
#include "app/memory_reserve.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace traxplot {

namespace {

// Room for the unwinding of the largest plan: a JSON tree of 2^24 sections frees its nodes
// through a list of some 16 bytes a node at most one level at a time.
constexpr std::size_t ReserveBytes = std::size_t{8} << 20;

void* g_reserve = nullptr;

// The allocation that ran out fails all the same: going on with the reserve would only spend it
// on what ran out, and leave nothing for the unwinding.
void LetReserveGo() {
    std::free(g_reserve);
    g_reserve = nullptr;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

}  // namespace

void KeepMemoryReserve() {
    if (g_reserve != nullptr) return;
#if defined(__GLIBC__)
    // One heap for every thread: what the plan's searches free in their threads is there for the
    // writing that follows (a heap of its own per thread would keep it), and the reserve is there
    // for them all.
    mallopt(M_ARENA_MAX, 1);
#endif
    g_reserve = std::malloc(ReserveBytes);
    if (g_reserve != nullptr) std::set_new_handler(LetReserveGo);
}

}  // namespace traxplot
