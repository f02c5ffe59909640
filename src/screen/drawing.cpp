// Lines and arcs on the canvas, exact to the pixel: coordinates rounded halves to even, lines
// clipped with outcodes in integers and drawn with quarter-step pixel choice, arcs taken from the
// midpoint circle and selected by their position along it. Nothing here keeps state: the
// positions of recent angles are kept by the caller.
#include "screen/drawing.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "data/numbers.hpp"
#include "data/quarter_turns.hpp"

namespace traxplot {
namespace {

constexpr int ScreenHeight = DisplaySurface::CanvasHeight;
constexpr Wide CoordinateMin = -32768.0L;
constexpr Wide CoordinateMax = 32767.0L;
// No pixel of an arc whose centre lies farther out than this can reach the screen.
constexpr Wide CentreLimit = 16777216.0L;
constexpr Wide MaxRadius = 32767.0L;
constexpr Wide TwoPi = 2.0L * std::numbers::pi_v<Wide>;
// The largest angle taken as it is: the float nearest 2 pi, so that 0 to 2 pi is the full circle.
constexpr Wide FullTurn = static_cast<Wide>(6.2831855f);
constexpr Wide FourOverPi = static_cast<Wide>(1.2732395f);
constexpr Wide OneOverRootTwo = static_cast<Wide>(0.70710677f);

struct PixelPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// The colour value is taken modulo 256 first (its low byte), then mapped onto the mode's colours.
std::uint8_t CanvasColour(int mode, int colour) {
    const int value = ((colour % 256) + 256) % 256;
    if (mode == 2) return value == 0 ? 0 : 1;
    return static_cast<std::uint8_t>(std::min(value, 3));
}

bool IsGraphicsMode(const DisplaySurface& surface) { return surface.Mode() == 1 || surface.Mode() == 2; }

struct WidePoint {
    Wide x = 0.0L;
    Wide y = 0.0L;
};

// Where a segment first enters the 16-bit coordinate box, seen from one of its ends: the share of
// the way to the other end, and the box edge crossed there (none when the end lies in the box).
struct BoxEntry {
    bool reachable = true;
    Wide share = 0.0L;
    bool vertical_edge = false;
    Wide edge = 0.0L;
};

BoxEntry EntryFrom(const WidePoint& from, const WidePoint& to) {
    BoxEntry entry;
    bool crossing = false;
    const auto consider = [&](Wide start, Wide delta, bool vertical_edge) {
        if (start >= CoordinateMin && start <= CoordinateMax) return;
        const Wide edge = start < CoordinateMin ? CoordinateMin : CoordinateMax;
        const Wide travel = edge - start;
        if (delta == 0.0L || (travel > 0.0L) != (delta > 0.0L)) {
            entry.reachable = false;
            return;
        }
        const Wide share = travel / delta;
        if (!crossing || share > entry.share) {
            crossing = true;
            entry.share = share;
            entry.vertical_edge = vertical_edge;
            entry.edge = edge;
        }
    };
    consider(from.x, to.x - from.x, true);
    consider(from.y, to.y - from.y, false);
    return entry;
}

// The point where the segment from `first` to `second` meets the entry's edge, worked out from
// `anchor`, a point of the line near the box, so that the magnitude of a far end does not swamp
// the result.
WidePoint MeetEdge(const BoxEntry& entry, const WidePoint& anchor, const WidePoint& first, const WidePoint& second) {
    WidePoint point;
    if (entry.vertical_edge) {
        point.x = entry.edge;
        point.y = anchor.y + (entry.edge - anchor.x) * (second.y - first.y) / (second.x - first.x);
    } else {
        point.y = entry.edge;
        point.x = anchor.x + (entry.edge - anchor.y) * (second.x - first.x) / (second.y - first.y);
    }
    point.x = std::clamp(point.x, CoordinateMin, CoordinateMax);
    point.y = std::clamp(point.y, CoordinateMin, CoordinateMax);
    return point;
}

// Cuts a segment with an end beyond the 16-bit coordinate range down to its part inside that box,
// keeping its slope (a parametric clip, as Liang and Barsky's). Both ends are treated alike, so
// swapping them gives the same cut. The crossings are taken from whichever of the two ends and
// the midpoint lies nearest the box; they are exact to well below a pixel while that point lies
// within about 10^18 of it, beyond which long double cannot hold the line's position near the
// screen. False when no part of the segment lies in the box.
bool ClipToCoordinateRange(WidePoint& first, WidePoint& second) {
    const BoxEntry entry_first = EntryFrom(first, second);
    const BoxEntry entry_second = EntryFrom(second, first);
    if (!entry_first.reachable || !entry_second.reachable || entry_first.share + entry_second.share > 1.0L) {
        return false;
    }
    const auto extent = [](const WidePoint& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); };
    const WidePoint middle{(first.x + second.x) / 2.0L, (first.y + second.y) / 2.0L};
    const bool first_nearer = extent(first) != extent(second)
                                  ? extent(first) < extent(second)
                                  : std::pair(first.x, first.y) < std::pair(second.x, second.y);
    const WidePoint& nearer_end = first_nearer ? first : second;
    const WidePoint anchor = extent(middle) < extent(nearer_end) ? middle : nearer_end;
    const WidePoint new_first = entry_first.share > 0.0L ? MeetEdge(entry_first, anchor, first, second) : first;
    const WidePoint new_second = entry_second.share > 0.0L ? MeetEdge(entry_second, anchor, first, second) : second;
    first = new_first;
    second = new_second;
    return true;
}

bool InCoordinateRange(Wide value) { return value >= CoordinateMin && value <= CoordinateMax; }

// num / den rounded to the nearest whole number, halves away from zero; den is never 0.
std::int64_t DivideHalfAway(std::int64_t num, std::int64_t den) {
    const bool negative = (num < 0) != (den < 0);
    const std::int64_t n = num < 0 ? -num : num;
    const std::int64_t d = den < 0 ? -den : den;
    const std::int64_t quotient = (2 * n + d) / (2 * d);
    return negative ? -quotient : quotient;
}

constexpr unsigned Inside = 0;
constexpr unsigned Left = 1;
constexpr unsigned Right = 2;
constexpr unsigned Top = 4;
constexpr unsigned Bottom = 8;

unsigned OutcodeOf(const PixelPoint& point, std::int64_t right_edge) {
    unsigned code = Inside;
    if (point.x < 0) code |= Left;
    if (point.x > right_edge) code |= Right;
    if (point.y < 0) code |= Top;
    if (point.y > ScreenHeight - 1) code |= Bottom;
    return code;
}

// The Cohen-Sutherland outcode clip with integer edge crossings. Every move puts the moved end onto
// an edge it lay beyond and keeps it between its old place and the other end, so it never crosses
// that edge again: the loop ends after at most eight moves. False when nothing is visible.
bool ClipToScreen(PixelPoint& first, PixelPoint& second, std::int64_t right_edge) {
    for (;;) {
        const unsigned code_first = OutcodeOf(first, right_edge);
        const unsigned code_second = OutcodeOf(second, right_edge);
        if ((code_first | code_second) == Inside) return true;
        if ((code_first & code_second) != 0) return false;
        const bool move_first = code_first != Inside;
        PixelPoint& p = move_first ? first : second;
        const PixelPoint& q = move_first ? second : first;
        const unsigned code = move_first ? code_first : code_second;
        if ((code & (Left | Right)) != 0) {
            const std::int64_t edge = (code & Left) != 0 ? 0 : right_edge;
            p.y += DivideHalfAway((edge - p.x) * (q.y - p.y), q.x - p.x);
            p.x = edge;
        } else {
            const std::int64_t edge = (code & Top) != 0 ? 0 : ScreenHeight - 1;
            p.x += DivideHalfAway((edge - p.y) * (q.x - p.x), q.y - p.y);
            p.y = edge;
        }
    }
}

// Quarter-step pixel choice between two on-screen ends, a Bresenham-like walk in exact integers:
// the line steps to the next row (or column) as soon as the ideal line is a quarter of the way
// there, ⌊k·n/dx + 3/4⌋, not half-way as ordinary rounding would. Every drawing and its erasure
// depend on exactly these pixels.
int SetLinePixels(DisplaySurface& surface, PixelPoint from, PixelPoint to, std::uint8_t colour) {
    if (from.x > to.x) std::swap(from, to);
    const int x1 = static_cast<int>(from.x);
    const int y1 = static_cast<int>(from.y);
    const int dx = static_cast<int>(to.x - from.x);
    const int n = static_cast<int>(to.y > from.y ? to.y - from.y : from.y - to.y);
    const int sigma = to.y > from.y ? 1 : -1;
    surface.SettleGlyphs(x1, static_cast<int>(std::min(from.y, to.y)), static_cast<int>(to.x),
                         static_cast<int>(std::max(from.y, to.y)));
    if (n == 0) {
        for (int k = 0; k <= dx; ++k) surface.PlotPixel(x1 + k, y1, colour);
        return dx + 1;
    }
    if (dx == 0) {
        for (int k = 0; k <= n; ++k) surface.PlotPixel(x1, y1 + sigma * k, colour);
        return n + 1;
    }
    // ⌊(4·k·n + 3·dx) / (4·dx)⌋ kept as a quotient and remainder that grow by 4·n a step.
    const int run = n < dx ? dx : n;
    const int rise = n < dx ? n : dx;
    int offset = 0;
    int remainder = 3 * run;
    for (int k = 0; k <= run; ++k) {
        if (n < dx) {
            surface.PlotPixel(x1 + k, y1 + sigma * offset, colour);
        } else {
            surface.PlotPixel(x1 + offset, y1 + sigma * k, colour);
        }
        remainder += 4 * rise;
        if (remainder >= 4 * run) {
            remainder -= 4 * run;
            ++offset;
        }
    }
    return run + 1;
}

// Whether both ends round to pixels beyond the same canvas edge, so that the outcode clip would
// refuse the line at once. Told from the floats themselves: a value rounds below 0 exactly when
// it lies below -0.5, and above an odd edge e exactly when it is at least e + 0.5 (the half goes
// to the even e + 1). Ends that may lie beyond the 16-bit coordinate range are left to the full
// clip, whose cut may move them.
bool WhollyBeyondOneEdge(float x1, float y1, float x2, float y2, int right_edge) {
    constexpr float Reach = 32767.0f;
    if (!(std::fabs(x1) <= Reach && std::fabs(y1) <= Reach && std::fabs(x2) <= Reach && std::fabs(y2) <= Reach)) {
        return false;
    }
    const float right = static_cast<float>(right_edge) + 0.5f;
    constexpr float BottomHalf = static_cast<float>(ScreenHeight - 1) + 0.5f;
    return (x1 < -0.5f && x2 < -0.5f) || (y1 < -0.5f && y2 < -0.5f) || (x1 >= right && x2 >= right) ||
           (y1 >= BottomHalf && y2 >= BottomHalf);
}

// Ends are rounded halves to even, as every conversion to a whole number in the planner is, so
// a point the plotting computes always lands on the same pixel.
int DrawLinePixels(DisplaySurface& surface, float x1, float y1, float x2, float y2, int colour) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return 0;
    if (WhollyBeyondOneEdge(x1, y1, x2, y2, surface.CanvasWidth() - 1)) return 0;
    WidePoint end_1{x1, y1};
    WidePoint end_2{x2, y2};
    const bool in_range = InCoordinateRange(RoundEven(end_1.x)) && InCoordinateRange(RoundEven(end_1.y)) &&
                          InCoordinateRange(RoundEven(end_2.x)) && InCoordinateRange(RoundEven(end_2.y));
    if (!in_range && !ClipToCoordinateRange(end_1, end_2)) return 0;
    PixelPoint first{WholeToInt(RoundEven(end_1.x)), WholeToInt(RoundEven(end_1.y))};
    PixelPoint second{WholeToInt(RoundEven(end_2.x)), WholeToInt(RoundEven(end_2.y))};
    if (!ClipToScreen(first, second, surface.CanvasWidth() - 1)) return 0;
    return SetLinePixels(surface, first, second, CanvasColour(surface.Mode(), colour));
}

// An angle brought into [0, 2 pi]: angles already there stay as they are, others are reduced
// modulo 2 pi.
Wide ReduceAngle(float angle) {
    const Wide theta = angle;
    if (theta >= 0.0L && theta <= FullTurn) return theta;
    const Wide reduced = std::fmod(theta, TwoPi);
    return reduced < 0.0L ? reduced + TwoPi : reduced;
}

// The ArcPosition of an angle: which eighth of the circle it lies in, then how far along that
// eighth, measured with the same sine or cosine as the midpoint points' unscaled offset b. An
// angle that is a float (one taken as it is) may go through the quarter-turn reduction.
int ArcPositionOf(Wide theta, bool theta_is_float, int r, int c) {
    const Wide eighth = Trunc(theta * FourOverPi);
    const int k = eighth <= 0.0L ? 0 : (eighth >= 8.0L ? 8 : static_cast<int>(WholeToInt(eighth)));
    // Eighths 0, 3, 4, 7 and 8 are measured along the vertical offset, the others the horizontal.
    const bool along_sine = k == 0 || k == 3 || k == 4 || k == 7 || k == 8;
    const int base = 2 * c * ((k + 1) / 2);
    const auto position_of = [&](Wide sine, Wide cosine) {
        const Wide along = r * std::fabs(along_sine ? sine : cosine);
        return k % 2 == 0 ? base + along : base - along;
    };
    // The reduced sine moves the position by less than r times ReducedSineError plus a few of
    // its last bits (below 2^-45 at any radius the drawing takes): a position farther than 2^-40
    // from a half rounds as the library's would. Nearer ones are worked out again with it.
    if (theta_is_float) {
        const SineCosine turn = ReducedSineCosine(theta);
        const Wide position = position_of(turn.sine, turn.cosine);
        static_assert(MaxRadius * ReducedSineError < 0x1p-41L, "the margin below must cover the sine's error");
        if (std::fabs(position - Floor(position) - 0.5L) > 0x1p-40L) {
            return static_cast<int>(WholeToInt(RoundEven(position)));
        }
    }
    const Wide position = along_sine ? position_of(std::sin(theta), 0.0L) : position_of(0.0L, std::cos(theta));
    return static_cast<int>(WholeToInt(RoundEven(position)));
}

// ArcPositionOf the reduced angle, taken from `recent` when it holds it.
int PositionOf(float angle, int r, int c, ArcPositions* recent) {
    const Wide theta = ReduceAngle(angle);
    const bool theta_is_float = theta == static_cast<Wide>(angle);
    if (recent == nullptr) return ArcPositionOf(theta, theta_is_float, r, c);
    if (const int* kept = recent->Find(angle, r, c)) return *kept;
    const int position = ArcPositionOf(theta, theta_is_float, r, c);
    recent->Keep(angle, r, c, position);
    return position;
}

// An offset scaled by f / 256, rounded: f = 256 leaves it as it is.
int Scaled(int f, int offset) { return (f * offset + 128) / 256; }

// The midpoint circle method over the eight octants, each point kept when its ArcPosition lies
// on the arc and its pixel on the screen; the ellipse is the circle with one axis scaled.
int DrawArcPixels(DisplaySurface& surface, float cx, float cy, float radius, int colour, float start, float end,
                  float aspect, ArcPositions* recent) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || !std::isfinite(start) ||
        !std::isfinite(end) || !std::isfinite(aspect)) {
        return 0;
    }
    const Wide centre_x = RoundEven(cx);
    const Wide centre_y = RoundEven(cy);
    const Wide rounded_radius = RoundEven(radius);
    if (std::fabs(centre_x) > CentreLimit || std::fabs(centre_y) > CentreLimit) return 0;
    if (rounded_radius < 0.0L || rounded_radius > MaxRadius || aspect <= 0.0f) return 0;

    const int x0 = static_cast<int>(WholeToInt(centre_x));
    const int y0 = static_cast<int>(WholeToInt(centre_y));
    const int r = static_cast<int>(WholeToInt(rounded_radius));
    const int c = static_cast<int>(WholeToInt(RoundEven(r * OneOverRootTwo)));
    // One axis keeps the radius, the other is scaled by the aspect (or its inverse above 1).
    int f_x = 256;
    int f_y = 256;
    if (aspect <= 1.0f) {
        f_y = static_cast<int>(WholeToInt(RoundEven(256.0L * static_cast<Wide>(aspect))));
    } else {
        f_x = static_cast<int>(WholeToInt(RoundEven(256.0L / static_cast<Wide>(aspect))));
    }

    const int width = surface.CanvasWidth();
    const int reach_x = Scaled(f_x, r);
    const int reach_y = Scaled(f_y, r);
    if (x0 + reach_x < 0 || x0 - reach_x >= width || y0 + reach_y < 0 || y0 - reach_y >= ScreenHeight) return 0;

    const int start_position = PositionOf(start, r, c, recent);
    const int end_position = PositionOf(end, r, c, recent);
    const bool through_zero = start_position > end_position;
    const auto on_arc = [&](int position) {
        return through_zero ? (position >= start_position || position <= end_position)
                            : (position >= start_position && position <= end_position);
    };
    // Only the octants whose positions can meet the arc are plotted. Octant j's positions run
    // from its base (0, 2c, 2c, 4c, 4c, 6c, 6c, 8c) up by b in the even octants, down by b in the
    // odd ones, and b never exceeds r.
    bool active[8] = {};
    for (int j = 0; j < 8; ++j) {
        const int base = (j + 1) / 2 * 2 * c;
        const int low = j % 2 == 0 ? base : base - r;
        const int high = j % 2 == 0 ? base + r : base;
        active[j] = through_zero ? (high >= start_position || low <= end_position)
                                 : (high >= start_position && low <= end_position);
    }

    const std::uint8_t canvas_colour = CanvasColour(surface.Mode(), colour);
    surface.SettleGlyphs(x0 - reach_x, y0 - reach_y, x0 + reach_x, y0 + reach_y);
    int pixels = 0;
    const auto plot = [&](int x, int y, int position) {
        if (on_arc(position) && x >= 0 && x < width && y >= 0 && y < ScreenHeight) {
            surface.PlotPixel(x, y, canvas_colour);
            ++pixels;
        }
    };
    // A section's arc meets one or two of the eight octants: each of them walks the midpoint
    // points on its own. A longer arc walks them once for all octants, as each walk costs about
    // as much as the plotting of all eight. All pixels take the same colour, so the order is free.
    int active_count = 0;
    for (const bool a : active) active_count += a ? 1 : 0;
    if (active_count > 2) {
        int a = r;
        int b = 0;
        int d = 1 - r;
        for (;;) {
            const int ax = Scaled(f_x, a);
            const int bx = Scaled(f_x, b);
            const int ay = Scaled(f_y, a);
            const int by = Scaled(f_y, b);
            if (active[0]) plot(x0 + ax, y0 - by, b);
            if (active[1]) plot(x0 + bx, y0 - ay, 2 * c - b);
            if (active[2]) plot(x0 - bx, y0 - ay, 2 * c + b);
            if (active[3]) plot(x0 - ax, y0 - by, 4 * c - b);
            if (active[4]) plot(x0 - ax, y0 + by, 4 * c + b);
            if (active[5]) plot(x0 - bx, y0 + ay, 6 * c - b);
            if (active[6]) plot(x0 + bx, y0 + ay, 6 * c + b);
            if (active[7]) plot(x0 + ax, y0 + by, 8 * c - b);
            if (b >= a) break;
            if (d >= 0) {
                d += 2 - 2 * a;
                --a;
            }
            d += 2 * b + 3;
            ++b;
        }
        return pixels;
    }
    const auto walk = [&]<int Octant>() {
        int a = r;
        int b = 0;
        int d = 1 - r;
        for (;;) {
            const int ax = Scaled(f_x, a);
            const int bx = Scaled(f_x, b);
            const int ay = Scaled(f_y, a);
            const int by = Scaled(f_y, b);
            if constexpr (Octant == 0) plot(x0 + ax, y0 - by, b);
            if constexpr (Octant == 1) plot(x0 + bx, y0 - ay, 2 * c - b);
            if constexpr (Octant == 2) plot(x0 - bx, y0 - ay, 2 * c + b);
            if constexpr (Octant == 3) plot(x0 - ax, y0 - by, 4 * c - b);
            if constexpr (Octant == 4) plot(x0 - ax, y0 + by, 4 * c + b);
            if constexpr (Octant == 5) plot(x0 - bx, y0 + ay, 6 * c - b);
            if constexpr (Octant == 6) plot(x0 + bx, y0 + ay, 6 * c + b);
            if constexpr (Octant == 7) plot(x0 + ax, y0 + by, 8 * c - b);
            if (b >= a) break;
            if (d >= 0) {
                d += 2 - 2 * a;
                --a;
            }
            d += 2 * b + 3;
            ++b;
        }
    };
    if (active[0]) walk.template operator()<0>();
    if (active[1]) walk.template operator()<1>();
    if (active[2]) walk.template operator()<2>();
    if (active[3]) walk.template operator()<3>();
    if (active[4]) walk.template operator()<4>();
    if (active[5]) walk.template operator()<5>();
    if (active[6]) walk.template operator()<6>();
    if (active[7]) walk.template operator()<7>();
    return pixels;
}

}  // namespace

// Rounding, Cohen-Sutherland outcode clipping, then the quarter-step walk. The canvas is told once
// how many pixels were set.
void DrawLine(DisplaySurface& surface, float x1, float y1, float x2, float y2, int colour) {
    if (!IsGraphicsMode(surface)) return;
    surface.NoteDrawing(DrawLinePixels(surface, x1, y1, x2, y2, colour));
}

// The midpoint circle method, its points chosen by ArcPosition between the two angles' positions.
void DrawArc(DisplaySurface& surface, float cx, float cy, float radius, int colour, float start, float end,
             float aspect, ArcPositions* recent) {
    if (!IsGraphicsMode(surface)) return;
    surface.NoteDrawing(DrawArcPixels(surface, cx, cy, radius, colour, start, end, aspect, recent));
}

const int* ArcPositions::Find(float angle, int r, int c) const {
    const auto bits = std::bit_cast<std::uint32_t>(angle);
    for (const Entry& entry : m_entries) {
        if (entry.angle_bits == bits && entry.r == r && entry.c == c) return &entry.position;
    }
    return nullptr;
}

void ArcPositions::Keep(float angle, int r, int c, int position) {
    m_entries[m_next] = {std::bit_cast<std::uint32_t>(angle), r, c, position};
    m_next = (m_next + 1) % m_entries.size();
}

}  // namespace traxplot
