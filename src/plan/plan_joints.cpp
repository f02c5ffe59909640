// The layout's ends worked out from its sections: sections laid twice on one place are one track;
// ends closer than JoinGapIn on one tangent meet, as a plain joint (one route each way) or as
// turnouts (more routes one way than one); an end alone on its tangent that lies on another track
// leaves it by a turnout (or merely overlaps it when it bends the same way), else it is open.
// Tracks cross where their centre lines meet at JoinAngleDeg or more. Every search goes through
// grids and has a bound, so no layout makes it slow; the results come in the order laid.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plan/plan.hpp"
#include "plan/side_by_side.hpp"

namespace traxplot {

namespace {

constexpr double DegreesPerRadian = 180.0 / std::numbers::pi;
// Candidates looked at in one cell for one question, and pairs of sections compared for crossings:
// far more than a layout on a table has, and a bound for one that piles track on one spot.
constexpr std::size_t MaxCandidates = 512;
constexpr std::size_t MaxCrossingChecks = 20'000'000;
// Ends compared with one end to find its place: a pile of track on one spot is one place long
// before that many.
constexpr std::size_t MaxPlaceCandidates = 64;
constexpr std::size_t MaxCrossings = 10'000;
// Crossing points found (each crossing once or twice) before the distinct ones are picked out:
// far past MaxCrossings, and a bound on the memory of a search of millions of pairs.
constexpr std::size_t MaxCrossingPoints = 100'000;
constexpr double SameCurvature = 1e-6;  // per inch: curvatures of one gauge are 0 or one radius's
// How many looks ahead a search asks for the slot it will look in.
constexpr std::size_t Ahead = 16;
// What a search side by side keeps of one look: the first few earlier sections of the same track,
// and the first few ends that meet an end. A look that finds more (track piled on one spot) is
// looked at again, alone, when its findings are put together.
constexpr std::size_t MostSameTracks = 2;
constexpr std::size_t MostMeetings = 4;
constexpr std::uint32_t LookAgain = UINT32_MAX;

// Into [0, 360). Within a turn either way fmod would give the angle back as it is: it is not called.
double Normal(double degrees) {
    double d = degrees > -360 && degrees < 360 ? degrees : std::fmod(degrees, 360.0);
    if (d < 0) d += 360;
    if (d >= 360) d = 0;
    return d;
}

// The angle between two directions, 0 to 180.
double DirectionApart(double a, double b) {
    const double d = Normal(a - b);
    return d > 180 ? 360 - d : d;
}

// The angle between two lines, 0 to 90.
double LinesApart(double a, double b) {
    const double d = DirectionApart(a, b);
    return d > 90 ? 180 - d : d;
}

double Distance(PlanPoint a, PlanPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether two points are within JoinGapIn of each other, asked of nearly every pair of ends: the
// sum of squares decides unless it lies within a billionth of the bound, far wider than its
// rounding; only there (and for what is not a number) is the distance worked out.
enum class Gap { Within, Beyond, Unsure };

Gap GapOf(PlanPoint a, PlanPoint b) {
    constexpr double Bound = JoinGapIn * JoinGapIn;
    constexpr double Margin = 1e-9;
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double squares = dx * dx + dy * dy;
    if (squares < Bound * (1 - Margin)) return Gap::Within;
    if (squares > Bound * (1 + Margin)) return Gap::Beyond;
    return Gap::Unsure;
}

// Distance(a, b) < JoinGapIn.
bool Joins(PlanPoint a, PlanPoint b) {
    const Gap gap = GapOf(a, b);
    return gap == Gap::Unsure ? Distance(a, b) < JoinGapIn : gap == Gap::Within;
}

// Distance(a, b) >= JoinGapIn, which a distance that is not a number is not either.
bool Apart(PlanPoint a, PlanPoint b) {
    const Gap gap = GapOf(a, b);
    return gap == Gap::Unsure ? Distance(a, b) >= JoinGapIn : gap == Gap::Beyond;
}

// Signed curvature travelling the way the section was laid, per inch, positive to the left.
double Curvature(const PlanSection& s) {
    if (!IsCurve(s.kind) || !(s.radius > 0) || s.turn_deg == 0) return 0;
    return s.turn_deg > 0 ? 1 / s.radius : -1 / s.radius;
}

struct CellKey {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const CellKey&) const = default;
};

std::int64_t CellOf(double coordinate, double size) {
    constexpr double Limit = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(std::floor(coordinate / size), -Limit, Limit));
}

CellKey CellAt(PlanPoint p, double size) { return {CellOf(p.x, size), CellOf(p.y, size)}; }

// A cell's number in the index, x before y so that nearby cells file nearby: cells 2^32 apart
// share one, which only adds candidates that the distance checks then drop.
std::uint64_t Number(const CellKey& k) {
    return (static_cast<std::uint64_t>(k.x) << 32) | (static_cast<std::uint64_t>(k.y) & 0xFFFFFFFFULL);
}

// Left as it is when made (a vector's resize would fill it with zeros first): the search's large
// arrays are first written side by side, and a fill before would take every fresh page in one
// thread.
template <typename T>
struct LeftAsIs : std::allocator<T> {
    LeftAsIs() = default;
    template <typename U>
    explicit LeftAsIs(const LeftAsIs<U>&) noexcept {}
    template <typename U>
    struct rebind {
        using other = LeftAsIs<U>;
    };
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using FreshArray = std::vector<T, LeftAsIs<T>>;

// Entries filed by square cells in one sorted array: far less memory than a hash map of lists,
// and the cells come out in a fixed order. A table by cell number finds a cell's run of entries
// at once.
class CellIndex {
public:
    explicit CellIndex(double size) : m_size(size) {}
    // Empty, with cells of `size`, keeping the memory it had: the next filing needs no new pages.
    void Clear(double size) {
        m_size = size;
        m_entries.clear();
        m_slots.clear();
    }
    // Files the entries of `items` items: each(i, file) calls file(where, entry) for item i's
    // entries, `where` a cell or a point, in ascending order of entry (one entry may have several
    // cells), so that sorting by cell alone keeps each cell's entries in order. It is called twice
    // for every item, to count and then to file, from up to `most` of the pool's threads.
    template <typename Each>
    void File(Workers& pool, std::size_t most, std::size_t items, Each each) {
        const std::size_t workers = WorkersFor(items, most);
        std::vector<std::size_t> first_entry(workers + 1, 0);
        pool.SideBySide(items, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::size_t entries = 0;
            for (std::size_t i = begin; i < end; ++i) each(i, [&](auto, std::uint32_t) { ++entries; });
            first_entry[w + 1] = entries;
        });
        for (std::size_t w = 0; w < workers; ++w) first_entry[w + 1] += first_entry[w];
        m_entries.resize(first_entry[workers]);
        pool.SideBySide(items, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::size_t at = first_entry[w];
            for (std::size_t i = begin; i < end; ++i) {
                each(i, [&](auto where, std::uint32_t entry) { m_entries[at++] = {Number(Key(where)), entry}; });
            }
        });
        Sort(pool, most);
    }

private:
    // Files the entries set; InCell finds them from here on. The sort takes up to `workers` of the
    // pool's threads.
    void Sort(Workers& pool, std::size_t most) {
        SortByCell(pool, most);
        // The sort's other half is let go: the searches that follow hold the most memory.
        std::vector<Filed>().swap(m_spare);
        // Each cell's run filed with its slot, the slot asked for a few entries ahead, side by side:
        // the runs counted first, for the table's size.
        const std::size_t n = m_entries.size();
        const std::size_t workers = WorkersFor(n, most);
        std::vector<std::size_t> runs(workers, 0);
        pool.SideBySide(n, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::size_t in = 0;
            for (std::size_t i = begin; i < end; ++i) in += StartsRun(i) ? 1U : 0U;
            runs[w] = in;
        });
        std::size_t run_count = 0;
        for (const std::size_t in : runs) run_count += in;
        // At most half full, so that a look finds its cell or an empty slot within a few steps.
        int bits = 4;
        while ((std::size_t{1} << bits) < 2 * run_count) ++bits;
        m_shift = 64 - bits;
        const std::size_t mask = (std::size_t{1} << bits) - 1;
        m_slots.resize(mask + 1);
        pool.SideBySide(mask + 1, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
            std::fill(m_slots.begin() + static_cast<std::ptrdiff_t>(begin),
                      m_slots.begin() + static_cast<std::ptrdiff_t>(end), 0);
        });
        // Where a slot is taken the next is tried; the table that results differs from thread to
        // thread, what a look finds in it never does.
        pool.SideBySide(n, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                if (i + Ahead < end) PrefetchSlot(m_entries[i + Ahead].cell);
                if (!StartsRun(i)) continue;
                const std::uint64_t number = m_entries[i].cell;
                const std::uint64_t filed = SlotOf(number, static_cast<std::uint32_t>(i));
                for (std::size_t at = Slot(number);; at = (at + 1) & mask) {
                    // The compiler's own atomic: the web page's library has no atomic_ref.
                    std::uint64_t empty = 0;
                    if (__atomic_compare_exchange_n(&m_slots[at], &empty, filed, false, __ATOMIC_RELAXED,
                                                    __ATOMIC_RELAXED))
                        break;
                }
            }
        });
    }

public:
    // Calls `visit` for the entries of one cell while it returns false; true when it stopped.
    template <typename Visit>
    bool InCell(CellKey cell, std::size_t& looked, Visit visit) const {
        const std::uint64_t number = Number(cell);
        const std::size_t begin = Find(number);
        for (std::size_t at = begin; at < m_entries.size() && m_entries[at].cell == number; ++at) {
            if (++looked > MaxCandidates || visit(m_entries[at].entry)) return true;
        }
        return false;
    }

    // The entries of the cells that hold a point within `reach` of `p` (one to four when `reach` is
    // at most half a cell), at most `most` of them, all the cells' together in ascending order: a
    // look cut short by `most` on a pile of track has seen the earliest, wherever the cells'
    // bounds fall in the pile.
    template <typename Visit>
    void Around(PlanPoint p, double reach, Visit visit, std::size_t most = MaxCandidates) const {
        struct Run {
            std::uint64_t cell;
            std::size_t at;
        };
        std::array<Run, 9> runs;
        std::size_t count = 0;
        CellsAround(p, reach, [&](CellKey cell) {
            const std::uint64_t number = Number(cell);
            const std::size_t begin = Find(number);
            if (begin < m_entries.size()) runs[count++] = {number, begin};
            return false;
        });
        for (std::size_t looked = 0; count > 0 && looked < std::min(most, MaxCandidates); ++looked) {
            std::size_t next = 0;
            for (std::size_t r = 1; r < count; ++r) {
                if (m_entries[runs[r].at].entry < m_entries[runs[next].at].entry) next = r;
            }
            if (visit(m_entries[runs[next].at].entry)) return;
            Run& run = runs[next];
            if (++run.at == m_entries.size() || m_entries[run.at].cell != run.cell) run = runs[--count];
        }
    }

    // Asks the memory for the slots of the cells that Around(p, reach) looks in, a few looks before
    // they are needed: the slots of a large layout's cells are far more than the cache holds, and
    // a look that waits for its slot waits long. A point on a cell's edge looks in four.
    void Prefetch(PlanPoint p, double reach) const {
        if (m_slots.empty()) return;
        CellsAround(p, reach, [&](CellKey cell) {
            PrefetchSlot(Number(cell));
            return false;
        });
    }

    // Every cell's run of entries, [begin, end) of the filed order, the cells in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Cells() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
        RunsIn(0, static_cast<std::uint32_t>(m_entries.size()),
               [&](std::uint32_t begin, std::uint32_t end) { cells.emplace_back(begin, end); });
        return cells;
    }
    std::size_t Entries() const { return m_entries.size(); }
    // Calls work(w, begin, end) for `workers` blocks of the filed entries side by side, each block
    // [begin, end) the whole runs of the cells whose runs start in it.
    template <typename Work>
    void RunBlocks(Workers& pool, std::size_t workers, Work work) const {
        pool.SideBySide(m_entries.size(), workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            work(w, RunFrom(begin), RunFrom(end));
        });
    }
    // Calls visit(begin, end) for each cell's run in [begin, end) of the filed entries, in order.
    template <typename Visit>
    void RunsIn(std::uint32_t begin, std::uint32_t end, Visit visit) const {
        for (std::uint32_t first = begin; first < end;) {
            std::uint32_t last = first + 1;
            while (last < end && m_entries[last].cell == m_entries[first].cell) ++last;
            visit(first, last);
            first = last;
        }
    }
    // The cell number and the entry filed at `at`.
    std::uint64_t CellNumberAt(std::uint32_t at) const { return m_entries[at].cell; }
    std::uint32_t EntryAt(std::uint32_t at) const { return m_entries[at].entry; }

private:
    CellKey Key(CellKey cell) const { return cell; }
    CellKey Key(PlanPoint p) const { return CellAt(p, m_size); }

    // Calls `visit` for the cells that hold a point within `reach` of `p` (at most three a side),
    // while it returns false.
    template <typename Visit>
    void CellsAround(PlanPoint p, double reach, Visit visit) const {
        const CellKey low = CellAt({p.x - reach, p.y - reach}, m_size);
        const CellKey high = CellAt({p.x + reach, p.y + reach}, m_size);
        for (std::int64_t x = low.x; x <= std::min(high.x, low.x + 2); ++x) {
            for (std::int64_t y = low.y; y <= std::min(high.y, low.y + 2); ++y) {
                if (visit(CellKey{x, y})) return;
            }
        }
    }

    bool StartsRun(std::size_t i) const { return i == 0 || m_entries[i].cell != m_entries[i - 1].cell; }
    // The first run's start at or after `i`.
    std::uint32_t RunFrom(std::size_t i) const {
        while (i < m_entries.size() && !StartsRun(i)) ++i;
        return static_cast<std::uint32_t>(i);
    }

    struct Filed {
        // Left as it is when made (a defaulted one would be zeroed by resize): the radix sort's
        // other half is written before it is read.
        Filed() {}
        Filed(std::uint64_t cell_, std::uint32_t entry_) : cell(cell_), entry(entry_) {}
        std::uint64_t cell;
        std::uint32_t entry;
    };
    // A cell's slot: the low half of its number's hash beside one more than the first of its
    // entries, whose run ends where the cell number changes; an empty slot is 0. Half the room of
    // the number itself, so that a large layout's tables take fewer pages and cache lines.
    std::uint64_t SlotOf(std::uint64_t number, std::uint32_t begin) const {
        return (Tag(number) << 32) | (std::uint64_t{begin} + 1);
    }
    static std::uint64_t Tag(std::uint64_t number) { return (number * 0x9E3779B97F4A7C15ULL) & 0xFFFFFFFFULL; }

    // A stable radix sort by cell number, a byte at a time (few enough buckets for the scattered
    // writes to stay in the cache), every byte counted in one look at the entries: a byte that is
    // the same for every entry (most of a number's bytes, on a table's layout) takes no pass. With
    // several workers, each counts and moves a block of the entries, the blocks' share of every
    // bucket laid out in block order, so that the sort stays stable.
    void SortByCell(Workers& pool, std::size_t workers) {
        constexpr std::size_t Bytes = 8;
        constexpr std::size_t Buckets = 256;
        using Counts = std::array<std::uint32_t, Buckets>;
        const std::size_t n = m_entries.size();
        if (n < 2) return;
        workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(n / ItemsPerWorker, 1));
        // Track laid in a line files its entries in order of cell as they come: one look tells.
        std::vector<char> in_order(workers, 1);
        pool.SideBySide(n, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            for (std::size_t i = std::max<std::size_t>(begin, 1); i < end; ++i) {
                if (m_entries[i].cell < m_entries[i - 1].cell) {
                    in_order[w] = 0;
                    return;
                }
            }
        });
        if (std::all_of(in_order.begin(), in_order.end(), [](char yes) { return yes != 0; })) return;
        auto byte = [](const Filed& f, std::size_t b) { return static_cast<std::size_t>((f.cell >> (8 * b)) & 0xFF); };
        std::vector<std::array<Counts, Bytes>> counts(workers);
        pool.SideBySide(n, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::array<Counts, Bytes>& in = counts[w];
            for (std::size_t i = begin; i < end; ++i) {
                for (std::size_t b = 0; b < Bytes; ++b) ++in[b][byte(m_entries[i], b)];
            }
        });
        std::vector<Filed>& sorted = m_spare;
        sorted.resize(n);
        std::vector<Counts> at(workers);
        bool moved = false;
        for (std::size_t b = 0; b < Bytes; ++b) {
            std::uint32_t same = 0;
            for (const auto& in : counts) same += in[b][byte(m_entries.front(), b)];
            if (same == n) continue;
            // The blocks' counts are of the entries as they first lay: counted again once moved.
            if (moved && workers > 1) {
                pool.SideBySide(n, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
                    Counts& in = counts[w][b];
                    in.fill(0);
                    for (std::size_t i = begin; i < end; ++i) ++in[byte(m_entries[i], b)];
                });
            }
            std::uint32_t sum = 0;
            for (std::size_t k = 0; k < Buckets; ++k) {
                for (std::size_t w = 0; w < workers; ++w) at[w][k] = std::exchange(sum, sum + counts[w][b][k]);
            }
            pool.SideBySide(n, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
                Counts& to = at[w];
                for (std::size_t i = begin; i < end; ++i) sorted[to[byte(m_entries[i], b)]++] = m_entries[i];
            });
            m_entries.swap(sorted);
            moved = true;
        }
    }

    void PrefetchSlot(std::uint64_t number) const {
        const std::uint64_t& slot = m_slots[Slot(number)];
#if defined(__x86_64__)
        // The compiler drops its own prefetch here: the instruction is asked for as it is.
        asm volatile("prefetcht0 %0" : : "m"(slot));
#else
        static_cast<void>(slot);
#endif
    }

    std::size_t Slot(std::uint64_t number) const {
        return static_cast<std::size_t>((number * 0x9E3779B97F4A7C15ULL) >> m_shift);
    }
    // The first of the cell's entries; the entries' count when it has none.
    std::size_t Find(std::uint64_t number) const {
        if (m_slots.empty()) return m_entries.size();
        const std::uint64_t tag = Tag(number);
        for (std::size_t at = Slot(number);; at = (at + 1) & (m_slots.size() - 1)) {
            const std::uint64_t slot = m_slots[at];
            if (slot == 0) return m_entries.size();
            const std::size_t begin = static_cast<std::size_t>(slot & 0xFFFFFFFFULL) - 1;
            if ((slot >> 32) == tag && m_entries[begin].cell == number) return begin;
        }
    }

    double m_size;
    std::vector<Filed> m_entries;
    std::vector<Filed> m_spare;  // the radix sort's other half
    FreshArray<std::uint64_t> m_slots;
    int m_shift = 64;
};

bool SameTrack(const PlanSection& a, const PlanSection& b) {
    if (IsCurve(a.kind) != IsCurve(b.kind)) return false;
    if (IsCurve(a.kind) && (std::fabs(a.radius - b.radius) > 1e-9 || Apart(a.center, b.center) ||
                            std::fabs(std::fabs(a.turn_deg) - std::fabs(b.turn_deg)) >= JoinAngleDeg)) {
        return false;
    }
    const bool same_way = Joins(a.from, b.from) && Joins(a.to, b.to);
    const bool other_way = Joins(a.from, b.to) && Joins(a.to, b.from);
    return same_way || other_way;
}

// One end of a section: its outward direction (the way out of the section) and the curvature met
// travelling into the section from it. End 2u is unique section u's start, 2u + 1 its end.
struct End {
    float out_deg;
    float into_curvature;
    bool joined;
};

std::uint32_t Root(std::span<std::uint32_t> parent, std::uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

struct Box {
    double left;
    double top;
    double right;
    double bottom;
};

Box BoxOf(const PlanSection& s) {
    if (IsCurve(s.kind))
        return {s.center.x - s.radius, s.center.y - s.radius, s.center.x + s.radius, s.center.y + s.radius};
    return {std::min(s.from.x, s.to.x), std::min(s.from.y, s.to.y), std::max(s.from.x, s.to.x),
            std::max(s.from.y, s.to.y)};
}

// The angle of the radius to `p`, degrees counter-clockwise as seen (y is downward).
double RadiusAngle(const PlanSection& s, PlanPoint p) {
    return Normal(std::atan2(-(p.y - s.center.y), p.x - s.center.x) * DegreesPerRadian);
}

bool OnArc(const PlanSection& s, PlanPoint p) {
    if (std::fabs(s.turn_deg) >= 360) return true;
    const double slack = s.radius > 0 ? JoinGapIn / s.radius * DegreesPerRadian : 0;
    const double first = s.turn_deg >= 0 ? s.start_deg : s.start_deg + s.turn_deg;
    const double along = Normal(RadiusAngle(s, p) - first + slack);
    return along <= std::fabs(s.turn_deg) + 2 * slack;
}

// The direction of the track through `p`, the way the section was laid.
double TangentAt(const PlanSection& s, PlanPoint p) {
    if (!IsCurve(s.kind)) return s.from_heading_deg;
    return Normal(RadiusAngle(s, p) + (s.turn_deg >= 0 ? 90 : -90));
}

// The point of the section's centre line nearest `p`, when it is within JoinGapIn.
std::optional<PlanPoint> NearestOn(const PlanSection& s, PlanPoint p) {
    PlanPoint nearest;
    if (IsCurve(s.kind)) {
        const double d = Distance(p, s.center);
        if (!(d > 0) || std::fabs(d - s.radius) >= JoinGapIn) return std::nullopt;
        nearest = {s.center.x + (p.x - s.center.x) * s.radius / d, s.center.y + (p.y - s.center.y) * s.radius / d};
        if (!OnArc(s, nearest)) return std::nullopt;
    } else {
        const double dx = s.to.x - s.from.x;
        const double dy = s.to.y - s.from.y;
        const double length2 = dx * dx + dy * dy;
        if (!(length2 > 0)) return std::nullopt;
        const double t = std::clamp(((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / length2, 0.0, 1.0);
        nearest = {s.from.x + t * dx, s.from.y + t * dy};
    }
    if (Apart(nearest, p)) return std::nullopt;
    return nearest;
}

class JointFinder {
public:
    JointFinder(const std::vector<PlanSection>& sections, std::size_t most_workers)
        : m_all(sections), m_most_workers(most_workers) {}

    PlanJoints Find() {
        Deduplicate();
        MakeEnds();
        IndexSections();
        MeetEnds();
        FindCrossings();
        return std::move(m_result);
    }

private:
    void Deduplicate() {
        // Every section's two ends, end 2i section i's start and 2i + 1 its end: when no section
        // is laid twice, the places' own index.
        CellIndex& by_point = m_points;
        by_point.Clear(2 * JoinGapIn);
        by_point.File(m_workers, m_most_workers, 2 * m_all.size(), [&](std::size_t e, auto file) {
            const PlanSection& s = m_all[e / 2];
            file(e % 2 == 0 ? s.from : s.to, static_cast<std::uint32_t>(e));
        });
        // A section is the first of its set when no earlier first one is the same track. The
        // earlier sections of the same track among a look's candidates are found side by side, the
        // first few of each; which of them are first is then decided in order.
        struct Same {
            std::uint32_t section;
            std::uint32_t earlier;  // or LookAgain
        };
        // The same look finds the earlier ends that each section's start meets, as MeetEnds would
        // look for them: kept for it in case no section was laid twice.
        const std::size_t workers = WorkersFor(m_all.size(), m_most_workers);
        std::vector<std::vector<Same>> found(workers);
        m_starts_met.assign(workers, {});
        m_workers.SideBySide(m_all.size(), workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::vector<Same> here;  // this block's, moved out when done: the blocks' lists share cache lines
            Meetings met_here;
            for (std::size_t i = begin; i < end; ++i) {
                if (i + Ahead < end) by_point.Prefetch(m_all[i + Ahead].from, JoinGapIn);
                const auto section = static_cast<std::uint32_t>(i);
                const PlanPoint from = m_all[i].from;
                std::size_t same = 0;
                bool same_done = false;
                Meeting meeting(static_cast<std::uint32_t>(2 * i), from, met_here);
                by_point.Around(from, JoinGapIn, [&](std::uint32_t end_j) {
                    if (!same_done) {
                        const std::uint32_t j = end_j / 2;
                        if (j < i && SameTrack(m_all[j], m_all[i])) {
                            here.push_back({section, j});
                            if (++same == MostSameTracks) {
                                here.push_back({section, LookAgain});
                                same_done = true;
                            }
                        }
                    }
                    return meeting.Look(end_j, [&](std::uint32_t e) { return EndPoint(e); }) && same_done;
                });
            }
            found[w] = std::move(here);
            m_starts_met[w] = std::move(met_here);
        });
        // In order: a section's earlier ones are decided when it is, and one with no earlier one of
        // the same track is first.
        std::vector<bool> first(m_all.size(), true);
        for (const std::vector<Same>& part : found) {
            for (std::size_t k = 0; k < part.size();) {
                const std::uint32_t i = part[k].section;
                bool duplicate = false;
                bool again = false;
                for (; k < part.size() && part[k].section == i; ++k) {
                    const std::uint32_t j = part[k].earlier;
                    if (j == LookAgain) {
                        again = true;
                    } else if (first[j]) {
                        duplicate = true;
                    }
                }
                if (again && !duplicate) {
                    by_point.Around(m_all[i].from, JoinGapIn, [&](std::uint32_t end_j) {
                        const std::uint32_t j = end_j / 2;
                        duplicate = j < i && first[j] && SameTrack(m_all[j], m_all[i]);
                        return duplicate;
                    });
                }
                if (duplicate) first[i] = false;
            }
        }
        m_unique = Kept(m_all.size(), [&](std::size_t i) { return first[i]; });
    }

    // The items i of [0, count) for which keep(i), in order: counted, then listed, side by side.
    template <typename Keep>
    FreshArray<std::uint32_t> Kept(std::size_t count, Keep keep) {
        const std::size_t workers = WorkersFor(count, m_most_workers);
        std::vector<Tally> before(workers + 1);
        m_workers.SideBySide(count, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::size_t kept = 0;
            for (std::size_t i = begin; i < end; ++i) kept += keep(i) ? 1U : 0U;
            before[w + 1].count = kept;
        });
        for (std::size_t w = 0; w < workers; ++w) before[w + 1].count += before[w].count;
        FreshArray<std::uint32_t> items(before[workers].count);
        m_workers.SideBySide(count, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::size_t at = before[w].count;
            for (std::size_t i = begin; i < end; ++i) {
                if (keep(i)) items[at++] = static_cast<std::uint32_t>(i);
            }
        });
        return items;
    }

    // Writes every page of a fresh array side by side, so that its pages are not all taken by the
    // one thread that fills it next.
    template <typename T>
    void Touch(FreshArray<T>& fresh) {
        m_workers.SideBySide(fresh.size(), WorkersFor(fresh.size(), m_most_workers),
                             [&](std::size_t, std::size_t begin, std::size_t end) {
                                 std::fill(fresh.begin() + static_cast<std::ptrdiff_t>(begin),
                                           fresh.begin() + static_cast<std::ptrdiff_t>(end), T{});
                             });
    }

    const PlanSection& Unique(std::uint32_t u) const { return m_all[m_unique[u]]; }
    // End e of every section laid, as Deduplicate files them.
    PlanPoint EndPoint(std::uint32_t e) const { return e % 2 == 0 ? m_all[e / 2].from : m_all[e / 2].to; }

    // The earlier ends that end `i` meets, as one look finds them: the first MaxPlaceCandidates
    // candidates only, and past MostMeetings of them a mark that end `i` is to be looked at again.
    using Meetings = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    class Meeting {
    public:
        Meeting(std::uint32_t i, PlanPoint here, Meetings& pairs) : m_i(i), m_here(here), m_pairs(pairs) {}
        // Looks at candidate j (point_of(j) its point); whether this look is done.
        template <typename PointOfEnd>
        bool Look(std::uint32_t j, PointOfEnd point_of) {
            if (m_done) return true;
            if (++m_looked > MaxPlaceCandidates) return m_done = true;
            if (j >= m_i || !Joins(m_here, point_of(j))) return false;
            if (++m_met > MostMeetings) {
                m_pairs.resize(m_pairs.size() - MostMeetings);
                m_pairs.emplace_back(m_i, LookAgain);
                return m_done = true;
            }
            m_pairs.emplace_back(m_i, j);
            return false;
        }

    private:
        std::uint32_t m_i;
        PlanPoint m_here;
        Meetings& m_pairs;
        std::size_t m_looked = 0;
        std::size_t m_met = 0;
        bool m_done = false;
    };
    double OutDeg(std::uint32_t end) const { return static_cast<double>(m_ends[end].out_deg); }
    PlanPoint PointOf(std::uint32_t end) const { return end % 2 == 0 ? Unique(end / 2).from : Unique(end / 2).to; }

    void MakeEnds() {
        const std::size_t count = m_unique.size();
        m_ends.resize(2 * count);
        m_workers.SideBySide(
            count, WorkersFor(count, m_most_workers), [&](std::size_t, std::size_t begin, std::size_t end) {
                for (auto u = static_cast<std::uint32_t>(begin); u < end; ++u) {
                    const PlanSection& s = Unique(u);
                    const auto curvature = static_cast<float>(Curvature(s));
                    m_ends[2 * std::size_t{u}] = {static_cast<float>(Normal(s.from_heading_deg + 180)), curvature,
                                                  false};
                    m_ends[2 * std::size_t{u} + 1] = {static_cast<float>(s.to_heading_deg), -curvature, false};
                }
            });
    }

    // Calls file(cell) for each cell the box of unique section u lies in: a box is at most one cell
    // across, so at most four.
    template <typename File>
    void CellsOf(std::uint32_t u, File file) const {
        const Box& b = m_boxes[u];
        const CellKey low = CellAt({b.left, b.top}, m_cell_in);
        const CellKey high = CellAt({b.right, b.bottom}, m_cell_in);
        for (std::int64_t x = low.x; x <= std::min(high.x, low.x + 1); ++x) {
            for (std::int64_t y = low.y; y <= std::min(high.y, low.y + 1); ++y) file(CellKey{x, y});
        }
    }

    // The sections filed by cells as wide as the widest box. The boxes, and then the entries of
    // each block of sections in their place, are worked out side by side.
    void IndexSections() {
        const std::size_t count = m_unique.size();
        m_boxes.resize(count);
        const std::size_t workers = WorkersFor(count, m_most_workers);
        std::vector<double> widest(workers, 1);
        m_workers.SideBySide(count, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            double most = 1;
            for (std::size_t u = begin; u < end; ++u) {
                const Box b = BoxOf(Unique(static_cast<std::uint32_t>(u)));
                m_boxes[u] = b;
                most = std::max({most, b.right - b.left, b.bottom - b.top});
            }
            widest[w] = most;
        });
        m_cell_in = 1;
        for (const double most : widest) m_cell_in = std::max(m_cell_in, most);
        if (!std::isfinite(m_cell_in)) m_cell_in = 1;
        m_sections.Clear(m_cell_in);
        m_sections.File(m_workers, m_most_workers, count, [&](std::size_t u, auto file) {
            CellsOf(static_cast<std::uint32_t>(u), [&](CellKey cell) { file(cell, static_cast<std::uint32_t>(u)); });
        });
    }

    void MeetEnds() {
        // Ends within JoinGapIn of each other are one place.
        // The duplicates' index is theirs unless some section was laid twice.
        CellIndex& by_point = m_points;
        const bool laid_once = m_unique.size() == m_all.size();
        if (!laid_once) {
            by_point.Clear(2 * JoinGapIn);
            by_point.File(m_workers, m_most_workers, m_ends.size(), [&](std::size_t e, auto file) {
                file(PointOf(static_cast<std::uint32_t>(e)), static_cast<std::uint32_t>(e));
            });
            m_starts_met = {};
        }
        // The pairs that meet are found side by side, then joined (in any order: a place is the
        // same whatever the order of its joins). The starts' were found with the duplicates when
        // every section is laid once; then only the ends (end 2u + 1) are looked at here.
        const std::size_t step = laid_once ? 2 : 1;
        const std::size_t looks = m_ends.size() / step;
        const std::size_t workers = WorkersFor(looks, m_most_workers);
        std::vector<Meetings> meeting(workers);
        m_workers.SideBySide(looks, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            Meetings pairs;  // this block's, as in Deduplicate
            for (std::size_t k = begin; k < end; ++k) {
                const auto i = static_cast<std::uint32_t>(k * step + step - 1);
                if (k + Ahead < end) {
                    by_point.Prefetch(PointOf(static_cast<std::uint32_t>((k + Ahead) * step + step - 1)), JoinGapIn);
                }
                const PlanPoint here = PointOf(i);
                Meeting look(i, here, pairs);
                by_point.Around(here, JoinGapIn, [&](std::uint32_t j) {
                    return look.Look(j, [&](std::uint32_t e) { return PointOf(e); });
                });
            }
            meeting[w] = std::move(pairs);
        });
        for (Meetings& starts : m_starts_met) meeting.push_back(std::move(starts));
        m_starts_met = {};
        // Joined into the smaller place, so that a place's root is its first end.
        FreshArray<std::uint32_t> parent(m_ends.size());
        m_workers.SideBySide(parent.size(), workers, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (auto i = static_cast<std::uint32_t>(begin); i < end; ++i) parent[i] = i;
        });
        auto join = [&](std::uint32_t i, std::uint32_t j) {
            const std::uint32_t a = Root(parent, i);
            const std::uint32_t b = Root(parent, j);
            parent[std::max(a, b)] = std::min(a, b);
        };
        for (const auto& pairs : meeting) {
            for (const auto& [i, j] : pairs) {
                if (j != LookAgain) {
                    join(i, j);
                    continue;
                }
                const PlanPoint here = PointOf(i);
                by_point.Around(
                    here, JoinGapIn,
                    [&, i = i](std::uint32_t k) {
                        if (k < i && Joins(here, PointOf(k))) join(i, k);
                        return false;
                    },
                    MaxPlaceCandidates);
            }
        }
        meeting = {};
        // Every end's place is its root, an earlier end (or itself) whose own root is known by then.
        for (std::uint32_t i = 0; i < parent.size(); ++i) parent[i] = parent[parent[i]];
        // The places in the order of their first end, each a chain of its ends in order, put
        // together from the last end back: a place's root holds the chain's head so far (itself
        // while it has none), a later end than itself.
        FreshArray<std::uint32_t> next(m_ends.size());
        Touch(next);
        for (auto i = static_cast<std::uint32_t>(parent.size()); i-- > 0;) {
            const std::uint32_t place = parent[i];
            if (place < i) {
                next[i] = parent[place] > place ? parent[place] : LookAgain;
                parent[place] = i;
            } else {
                next[i] = place > i ? place : LookAgain;
            }
        }
        const FreshArray<std::uint32_t> places = Kept(parent.size(), [&](std::size_t i) { return parent[i] >= i; });
        // The places met side by side in blocks of places; their findings are put together in the
        // order of the places.
        const std::size_t place_count = places.size();
        const std::size_t place_workers = WorkersFor(place_count, m_most_workers);
        std::vector<Scratch> scratch(place_workers);
        m_workers.SideBySide(place_count, place_workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::vector<std::uint32_t>& place = scratch[w].place;
            for (std::size_t p = begin; p < end; ++p) {
                if (p + Ahead < end) m_sections.Prefetch(PointOf(places[p + Ahead]), JoinGapIn);
                place.clear();
                for (std::uint32_t e = places[p]; e != LookAgain; e = next[e]) place.push_back(e);
                MeetAt(place, scratch[w]);
            }
        });
        for (Scratch& part : scratch) {
            m_result.joints += part.found.joints;
            m_result.open_ends.insert(m_result.open_ends.end(), part.found.open_ends.begin(),
                                      part.found.open_ends.end());
            m_result.turnouts.insert(m_result.turnouts.end(), part.found.turnouts.begin(), part.found.turnouts.end());
        }
    }

    // A way out of a place along its tangent: the curvature met going that way.
    struct Route {
        double curvature = 0;
    };

    // What one worker meeting places keeps from place to place (most places have two ends), and
    // what it found: a cache line or more of its own, as it counts every joint.
    struct alignas(CacheLine) Scratch {
        // Room for a place of many ends from the start: small lists of several workers would lie
        // side by side on the heap, sharing its cache lines.
        Scratch() {
            taken.reserve(8 * CacheLine);
            for (std::vector<Route>& side : routes) side.reserve(CacheLine);
            members.reserve(CacheLine);
            seen.reserve(CacheLine);
            place.reserve(CacheLine);
        }
        std::vector<bool> taken;
        std::vector<Route> routes[2];
        std::vector<std::uint32_t> members;
        std::vector<std::uint32_t> seen;
        std::vector<std::uint32_t> place;
        PlanJoints found;
    };

    static void AddRoute(std::vector<Route>& side, double curvature) {
        const bool known = std::any_of(side.begin(), side.end(), [&](const Route& r) {
            return std::fabs(r.curvature - curvature) < SameCurvature;
        });
        if (!known) side.push_back({curvature});
    }

    // The ends of one place, by the tangent they lie on, with the tracks that run through the place
    // along that tangent: each way, the routes are the distinct curvatures (tracks that bend alike
    // overlap); one route each way is a joint, more one way are turnouts, one alone is an open end.
    void MeetAt(std::span<const std::uint32_t> place, Scratch& scratch) {
        std::vector<bool>& taken = scratch.taken;
        taken.assign(place.size(), false);
        for (std::size_t first = 0; first < place.size(); ++first) {
            if (taken[first]) continue;
            const PlanPoint at = PointOf(place[first]);
            const double reference = OutDeg(place[first]);
            std::vector<Route>(&routes)[2] = scratch.routes;
            routes[0].clear();
            routes[1].clear();
            std::vector<std::uint32_t>& members = scratch.members;
            members.clear();
            for (std::size_t k = first; k < place.size(); ++k) {
                const double out = OutDeg(place[k]);
                if (taken[k] || LinesApart(out, reference) >= JoinAngleDeg) continue;
                taken[k] = true;
                members.push_back(place[k]);
                AddRoute(routes[DirectionApart(out, reference) < 90 ? 0 : 1],
                         static_cast<double>(m_ends[place[k]].into_curvature));
            }
            bool passed = false;
            VisitSectionsAround(at, scratch.seen, [&](std::uint32_t u) {
                const PlanSection& s = Unique(u);
                if (Joins(s.from, at) || Joins(s.to, at)) return false;
                const std::optional<PlanPoint> nearest = NearestOn(s, at);
                if (!nearest) return false;
                const double tangent = TangentAt(s, *nearest);
                if (LinesApart(tangent, reference) >= JoinAngleDeg) return false;
                // Going on along the track's own direction meets its curvature; going back, the opposite.
                const int ahead = DirectionApart(tangent + 180, reference) < 90 ? 0 : 1;
                AddRoute(routes[ahead], Curvature(s));
                AddRoute(routes[1 - ahead], -Curvature(s));
                passed = true;
                return false;
            });
            PlanJoints& found = scratch.found;
            if (routes[0].size() + routes[1].size() == 1) {
                found.open_ends.push_back({at, reference});
                continue;
            }
            for (const std::uint32_t m : members) m_ends[m].joined = true;
            if (routes[0].size() == 1 && routes[1].size() == 1) {
                if (!passed) ++found.joints;
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                if (routes[side].size() < 2) continue;
                const double out = side == 0 ? reference : Normal(reference + 180);
                Branches(routes[side], at, Normal(out + 180), found);
                // Nothing leads to these points: the layout ends there.
                if (routes[1 - side].empty()) found.open_ends.push_back({at, out});
            }
        }
    }

    // Routes leaving one set of points the same way: the straightest is the through route, and each
    // other one a turnout's branch, to the left when it bends more to the left.
    static void Branches(const std::vector<Route>& routes, PlanPoint point, double heading_deg, PlanJoints& found) {
        std::size_t through = 0;
        for (std::size_t r = 1; r < routes.size(); ++r) {
            if (std::fabs(routes[r].curvature) < std::fabs(routes[through].curvature)) through = r;
        }
        for (std::size_t r = 0; r < routes.size(); ++r) {
            if (r == through) continue;
            found.turnouts.push_back(
                {point, heading_deg,
                 routes[r].curvature > routes[through].curvature ? TurnoutHand::Left : TurnoutHand::Right});
        }
    }

    // The sections whose cells hold a point within JoinGapIn of `p`, each once (`seen` is room for
    // the sections met).
    template <typename Visit>
    void VisitSectionsAround(PlanPoint p, std::vector<std::uint32_t>& seen, Visit visit) const {
        CellKey cells[4];
        std::size_t count = 0;
        for (const double dx : {-JoinGapIn, JoinGapIn}) {
            for (const double dy : {-JoinGapIn, JoinGapIn}) {
                const CellKey k = CellAt({p.x + dx, p.y + dy}, m_cell_in);
                if (std::find(cells, cells + count, k) == cells + count) cells[count++] = k;
            }
        }
        seen.clear();
        std::size_t looked = 0;
        for (std::size_t c = 0; c < count; ++c) {
            const bool stopped = m_sections.InCell(cells[c], looked, [&](std::uint32_t u) {
                // A section in several of these cells is met once: in the first only.
                if (count > 1 && std::find(seen.begin(), seen.end(), u) != seen.end()) return false;
                if (count > 1) seen.push_back(u);
                return visit(u);
            });
            if (stopped) return;
        }
    }

    struct Crossing {
        std::uint32_t a;
        std::uint32_t b;
        PlanCrossing crossing;
    };

    // Whether `p` on section `u` is a place the track runs through: inside it, or at an end that
    // meets another.
    bool RunsThrough(std::uint32_t u, PlanPoint p) const {
        const PlanSection& s = Unique(u);
        if (Joins(p, s.from)) return m_ends[2 * std::size_t{u}].joined;
        if (Joins(p, s.to)) return m_ends[2 * std::size_t{u} + 1].joined;
        return true;
    }

    void Consider(std::uint32_t a, std::uint32_t b, PlanPoint p, std::vector<Crossing>& found) const {
        const PlanSection& s = Unique(a);
        const PlanSection& t = Unique(b);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (IsCurve(s.kind) && !OnArc(s, p)) return;
        if (IsCurve(t.kind) && !OnArc(t, p)) return;
        const double angle = LinesApart(TangentAt(s, p), TangentAt(t, p));
        if (angle < JoinAngleDeg || !RunsThrough(a, p) || !RunsThrough(b, p)) return;
        found.push_back({std::min(a, b), std::max(a, b), {p, angle}});
    }

    // The points where the centre lines of two sections meet, handed to Consider.
    void Intersect(std::uint32_t a, std::uint32_t b, std::vector<Crossing>& found) const {
        const PlanSection* s = &Unique(a);
        const PlanSection* t = &Unique(b);
        if (IsCurve(s->kind) && !IsCurve(t->kind)) {
            std::swap(s, t);
            std::swap(a, b);
        }
        if (!IsCurve(s->kind) && !IsCurve(t->kind)) {
            const double rx = s->to.x - s->from.x;
            const double ry = s->to.y - s->from.y;
            const double qx = t->to.x - t->from.x;
            const double qy = t->to.y - t->from.y;
            const double denominator = rx * qy - ry * qx;
            const double lengths = std::hypot(rx, ry) * std::hypot(qx, qy);
            if (!(std::fabs(denominator) > 1e-9 * lengths)) return;
            const double wx = t->from.x - s->from.x;
            const double wy = t->from.y - s->from.y;
            const double along_s = (wx * qy - wy * qx) / denominator;
            const double along_t = (wx * ry - wy * rx) / denominator;
            const double slack_s = JoinGapIn / std::hypot(rx, ry);
            const double slack_t = JoinGapIn / std::hypot(qx, qy);
            if (along_s < -slack_s || along_s > 1 + slack_s || along_t < -slack_t || along_t > 1 + slack_t) return;
            Consider(a, b, {s->from.x + along_s * rx, s->from.y + along_s * ry}, found);
            return;
        }
        if (!IsCurve(s->kind)) {
            // A straight and a circle.
            const double dx = s->to.x - s->from.x;
            const double dy = s->to.y - s->from.y;
            const double fx = s->from.x - t->center.x;
            const double fy = s->from.y - t->center.y;
            const double qa = dx * dx + dy * dy;
            const double qb = 2 * (fx * dx + fy * dy);
            const double qc = fx * fx + fy * fy - t->radius * t->radius;
            const double discriminant = qb * qb - 4 * qa * qc;
            if (!(qa > 0) || discriminant < 0) return;
            const double root = std::sqrt(discriminant);
            const double slack = JoinGapIn / std::sqrt(qa);
            for (const double along : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
                if (along < -slack || along > 1 + slack) continue;
                Consider(a, b, {s->from.x + along * dx, s->from.y + along * dy}, found);
                if (root == 0) break;
            }
            return;
        }
        // Two circles.
        const double dx = t->center.x - s->center.x;
        const double dy = t->center.y - s->center.y;
        const double d = std::hypot(dx, dy);
        if (!(d > 1e-9) || d > s->radius + t->radius || d < std::fabs(s->radius - t->radius)) return;
        const double along = (s->radius * s->radius - t->radius * t->radius + d * d) / (2 * d);
        const double h = std::sqrt(std::max(0.0, s->radius * s->radius - along * along));
        const PlanPoint mid{s->center.x + along * dx / d, s->center.y + along * dy / d};
        Consider(a, b, {mid.x - h * dy / d, mid.y + h * dx / d}, found);
        if (h > 0) Consider(a, b, {mid.x + h * dy / d, mid.y - h * dx / d}, found);
    }

    // The pairs of sections of one cell's run [begin, end), in order, at most `most` of them, until
    // `found` holds MaxCrossingPoints.
    void CrossingsIn(std::uint32_t begin, std::uint32_t end, std::size_t most, std::vector<Crossing>& found) const {
        const std::uint64_t cell = m_sections.CellNumberAt(begin);
        std::size_t checks = 0;
        for (std::uint32_t i = begin; i < end; ++i) {
            for (std::uint32_t j = i + 1; j < end; ++j) {
                if (++checks > most || found.size() >= MaxCrossingPoints) return;
                const std::uint32_t a = m_sections.EntryAt(i);
                const std::uint32_t b = m_sections.EntryAt(j);
                const Box& p = m_boxes[a];
                const Box& q = m_boxes[b];
                if (p.right < q.left || q.right < p.left || p.bottom < q.top || q.bottom < p.top) continue;
                // Boxes that overlap share the cell of their overlap's corner: the pair is looked
                // at there only.
                if (Number(CellAt({std::max(p.left, q.left), std::max(p.top, q.top)}, m_cell_in)) != cell) continue;
                Intersect(a, b, found);
            }
        }
    }

    // The pairs of each cell looked at, the cells in blocks side by side, up to MaxCrossingChecks
    // pairs in the order of the cells (past them the search is cut, in the cell it reaches).
    void FindCrossings() {
        std::optional<std::vector<Crossing>> whole = CrossingsOfAllPairs();
        std::vector<Crossing> found = whole ? std::move(*whole) : CrossingsCutShort();
        if (found.size() >= MaxCrossingPoints) m_result.crossings_complete = false;
        std::stable_sort(found.begin(), found.end(),
                         [](const Crossing& p, const Crossing& q) { return p.a != q.a ? p.a < q.a : p.b < q.b; });
        KeepCrossings(found);
    }

    // The crossing points of every cell's pairs in the order of the cells, at most
    // MaxCrossingPoints, unless the pairs are more than MaxCrossingChecks: they are counted first,
    // then looked at, in blocks of cells side by side.
    std::optional<std::vector<Crossing>> CrossingsOfAllPairs() {
        const std::size_t workers = WorkersFor(m_sections.Entries(), m_most_workers);
        std::vector<Tally> pairs(workers);
        m_sections.RunBlocks(m_workers, workers, [&](std::size_t w, std::uint32_t begin, std::uint32_t end) {
            std::size_t in_block = 0;
            m_sections.RunsIn(begin, end, [&](std::uint32_t first, std::uint32_t last) {
                in_block += std::size_t{last - first} * (last - first - 1) / 2;
            });
            pairs[w].count = in_block;
        });
        std::size_t checks = 0;
        for (const Tally& block : pairs) checks += block.count;
        if (checks > MaxCrossingChecks) return std::nullopt;
        std::vector<std::vector<Crossing>> parts(workers);
        m_sections.RunBlocks(m_workers, workers, [&](std::size_t w, std::uint32_t begin, std::uint32_t end) {
            std::vector<Crossing> part;  // this block's, as in Deduplicate
            m_sections.RunsIn(begin, end, [&](std::uint32_t first, std::uint32_t last) {
                CrossingsIn(first, last, MaxCrossingChecks, part);
            });
            parts[w] = std::move(part);
        });
        return InOrder(parts);
    }

    // The blocks' points in the order of the cells, as many as one search would have kept.
    static std::vector<Crossing> InOrder(const std::vector<std::vector<Crossing>>& parts) {
        std::vector<Crossing> found;
        for (const std::vector<Crossing>& part : parts) {
            found.insert(
                found.end(), part.begin(),
                part.begin() + static_cast<std::ptrdiff_t>(std::min(part.size(), MaxCrossingPoints - found.size())));
        }
        return found;
    }

    // The crossing points of the cells' pairs up to MaxCrossingChecks of them in the order of the
    // cells, the search cut in the cell that reaches it.
    std::vector<Crossing> CrossingsCutShort() {
        const std::vector<std::pair<std::uint32_t, std::uint32_t>> cells = m_sections.Cells();
        std::size_t whole = cells.size();
        std::size_t rest = 0;  // pairs of cell `whole` still looked at
        std::size_t checks = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::size_t in = cells[c].second - cells[c].first;
            const std::size_t pairs = in * (in - 1) / 2;
            if (pairs > MaxCrossingChecks - checks) {
                whole = c;
                rest = MaxCrossingChecks - checks;
                m_result.crossings_complete = false;
                break;
            }
            checks += pairs;
        }
        const std::size_t workers = WorkersFor(whole, m_most_workers);
        std::vector<std::vector<Crossing>> parts(workers);
        m_workers.SideBySide(whole, workers, [&](std::size_t w, std::size_t begin, std::size_t end) {
            std::vector<Crossing> part;  // this block's, as in Deduplicate
            for (std::size_t c = begin; c < end; ++c)
                CrossingsIn(cells[c].first, cells[c].second, MaxCrossingChecks, part);
            parts[w] = std::move(part);
        });
        std::vector<Crossing> found = InOrder(parts);
        if (whole < cells.size() && found.size() < MaxCrossingPoints) {
            CrossingsIn(cells[whole].first, cells[whole].second, rest, found);
        }
        return found;
    }

    void KeepCrossings(const std::vector<Crossing>& found) {
        // A crossing on a joint is found from both sections there: it is one crossing. The ones
        // kept are filed by cell, so that a search of millions of pairs on one spot compares each
        // with its neighbours only.
        constexpr double KeptCell = 2 * JoinGapIn;
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> kept;
        for (const Crossing& c : found) {
            const PlanPoint at = c.crossing.point;
            const CellKey low = CellAt({at.x - JoinGapIn, at.y - JoinGapIn}, KeptCell);
            const CellKey high = CellAt({at.x + JoinGapIn, at.y + JoinGapIn}, KeptCell);
            bool known = false;
            for (std::int64_t x = low.x; x <= std::min(high.x, low.x + 1) && !known; ++x) {
                for (std::int64_t y = low.y; y <= std::min(high.y, low.y + 1) && !known; ++y) {
                    const auto cell = kept.find(Number({x, y}));
                    if (cell == kept.end()) continue;
                    known = std::any_of(cell->second.begin(), cell->second.end(),
                                        [&](std::uint32_t k) { return Joins(m_result.crossings[k].point, at); });
                }
            }
            if (!known) {
                kept[Number(CellAt(at, KeptCell))].push_back(static_cast<std::uint32_t>(m_result.crossings.size()));
                m_result.crossings.push_back(c.crossing);
            }
            if (m_result.crossings.size() >= MaxCrossings) {
                m_result.crossings_complete = false;
                break;
            }
        }
    }

    const std::vector<PlanSection>& m_all;
    std::size_t m_most_workers;
    Workers m_workers;
    FreshArray<std::uint32_t> m_unique;  // the first of each set of sections laid on one place
    FreshArray<End> m_ends;              // two for each unique section: its start, then its end
    FreshArray<Box> m_boxes;
    CellIndex m_sections{1};
    CellIndex m_points{1};               // the ends by place: first for the duplicates, then for the places
    std::vector<Meetings> m_starts_met;  // the sections' starts' meetings, found with the duplicates
    double m_cell_in = 1;
    PlanJoints m_result;
};

}  // namespace

PlanJoints FindJoints(const std::vector<PlanSection>& sections) {
    return FindJoints(sections, WorkersOfMachine(MostWorkers));
}

PlanJoints FindJoints(const std::vector<PlanSection>& sections, std::size_t most_workers) {
    return JointFinder(sections, most_workers).Find();
}

void FindJoints(const std::vector<PlanSection>& sections, const std::function<void(PlanJoints&&)>& found) {
    JointFinder finder(sections, WorkersOfMachine(MostWorkers));
    found(finder.Find());
}

}  // namespace traxplot
