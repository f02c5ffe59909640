// The plan's PDF through cairo, found by its soname when the first PDF is made, so that a run
// without one maps no more libraries than before. Pages are drawn in points with the plan's inches
// scaled onto them: 72 to the inch on the tiles, whatever fits on the overview. Each tile draws
// only the sections that reach into it, so a large layout costs its sections once and its tiles
// once, not their product.
#include "plan/plan_pdf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>

#include "plan/plan_output.hpp"
#include "plan/run_time_library.hpp"

#if !defined(__EMSCRIPTEN__)
#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#endif

namespace traxplot {

namespace {

// Lays a plan over a grid of overlapping page-sized tiles and draws it as an overview followed by
// one full-size page for each tile that track reaches. The tiling is plain arithmetic in plan
// inches and needs no cairo; the drawing takes its result, puts each page through one shared cairo
// context and gathers the bytes cairo streams out in a string. Clip and scale are set and undone
// around each drawing, while font, colour and line width carry over from call to call, so each
// step sets what it depends on. A failure comes back as an empty optional with a reason in words.
[[maybe_unused]] constexpr double PointsPerInch = 72;
constexpr double PageMarginIn = 0.4;  // what printers leave blank
constexpr double FooterIn = 0.9;      // the label, the scale bars and a line of text
// The web build compiles none of the drawing code, so the constants that only it uses are marked
// to avoid unused warnings there.
[[maybe_unused]] constexpr double CentimetresPerInch = 2.54;
[[maybe_unused]] constexpr double FootIn = 12;
[[maybe_unused]] constexpr std::int64_t MaxGridLines = 2000;

struct PaperSize {
    double width_in;
    double height_in;
};

// A4 is given in millimetres, about 8.27 by 11.69 inches; every value other than A4 gets the
// Letter size.
PaperSize SizeOf(Paper paper) { return paper == Paper::A4 ? PaperSize{210 / 25.4, 297 / 25.4} : PaperSize{8.5, 11}; }

// "A" to "Z", then "AA", "AB" ...
std::string RowName(std::int64_t row) {
    // Bijective base 26: there is no zero digit, hence the minus one before both the remainder and
    // the division. Row 25 gives r = 26, so 'Z' and then 0, which ends it; row 26 gives r = 27, so
    // 'A', then r = 1 and another 'A', making "AA".
    std::string name;
    for (std::int64_t r = row + 1; r > 0; r = (r - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (r - 1) % 26));
    return name;
}

// Converting a double outside the range of int64_t is undefined, so the value is clamped first to
// a limit well inside it. The caller has already left out boxes that are not finite.
std::int64_t Whole(double value) {
    constexpr double Limit = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(value, -Limit, Limit));
}

// Edges rather than a width and height, in plan inches with y downward, so top is the smaller y.
struct Box {
    double left;
    double top;
    double right;
    double bottom;
};

// The section in pieces small enough that their boxes follow it (a straight whole, a curve in
// chords of 5 degrees at most), each box widened by `reach` and a chord's bulge.
std::vector<Box> SectionPieces(const PlanSection& s, double reach) {
    // Takes the smaller and larger coordinate of the two ends, so the direction in which a section
    // runs does not matter.
    auto box = [](PlanPoint a, PlanPoint b, double r) {
        return Box{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
    };
    if (!IsCurve(s.kind)) return {box(s.from, s.to, reach)};
    constexpr double PieceDeg = 5;
    // At least one piece, so a turn of zero does not divide by zero below, and at most 80, enough
    // for 400 degrees at 5 each. A turn of 22.5 gives ceil(4.5) = 5 pieces of 4.5 degrees; a
    // negative turn keeps its sign in the step.
    const int pieces = static_cast<int>(std::clamp(std::ceil(std::fabs(s.turn_deg) / PieceDeg), 1.0, 80.0));
    const double step = s.turn_deg / pieces;
    // How far the arc stands out from the middle of its chord: with radius 18 and a step of 4.5
    // degrees, 18 * (1 - cos 2.25°), about 0.014 in. Without it the box around the two chord ends
    // could miss the outermost part of the arc.
    const double bulge = s.radius * (1 - std::cos(step / 2 * std::numbers::pi / 180));
    std::vector<Box> boxes;
    PlanPoint last = s.from;
    for (int i = 1; i <= pieces; ++i) {
        // Angles run counter-clockwise while y grows downward, so the sine is subtracted. The last
        // piece ends on the section's own end point rather than a computed one, so rounding leaves
        // no gap there.
        const double rad = (s.start_deg + step * i) * std::numbers::pi / 180;
        const PlanPoint next =
            i == pieces ? s.to
                        : PlanPoint{s.center.x + s.radius * std::cos(rad), s.center.y - s.radius * std::sin(rad)};
        boxes.push_back(box(last, next, reach + bulge));
        last = next;
    }
    return boxes;
}

}  // namespace

std::optional<Paper> ParsePaper(std::string_view text) {
    // Only ASCII letters are lowered, by hand, so the result does not depend on the locale.
    // Nothing is trimmed: "A4" is accepted, " a4" is not.
    std::string lower;
    for (const char ch : text) lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (lower == "letter") return Paper::Letter;
    if (lower == "a4") return Paper::A4;
    return std::nullopt;
}

// Works out the grid from the drawing's size, then visits the sections and records the tiles each
// one reaches. Tiles without track get no entry, so the list can be shorter than `needed`, which
// counts the whole grid.
PlanTiling TilePlan(const Plan& plan, Paper paper) {
    PlanTiling tiling;
    const PaperSize size = SizeOf(paper);
    tiling.page_width_in = size.width_in;
    tiling.page_height_in = size.height_in;
    // The SVG's drawing, so that the tiles put together are that drawing.
    tiling.drawing = PlanDrawingBox(plan);
    const PlanExtent& d = tiling.drawing;
    // The printable part of a page above its footer. On Letter that is 7.7 by 9.3 in; with an
    // overlap of half an inch, neighbouring tiles start 7.2 and 8.8 in apart.
    const double tile_w = size.width_in - 2 * PageMarginIn;
    const double tile_h = size.height_in - 2 * PageMarginIn - FooterIn;
    const double step_x = tile_w - TileOverlapIn;
    const double step_y = tile_h - TileOverlapIn;
    // The last tile has no neighbour to overlap, so one overlap comes off the width first. A
    // drawing 20 in wide on Letter needs ceil(19.5 / 7.2) = 3 columns, which cover 2 * 7.2 + 7.7 =
    // 22.1 in. A drawing narrower than the overlap would give zero or less, hence the floor of
    // one.
    const double columns = std::max(1.0, std::ceil((tiling.drawing.width - TileOverlapIn) / step_x));
    const double rows = std::max(1.0, std::ceil((tiling.drawing.height - TileOverlapIn) / step_y));
    // A drawing that needs more pages than that, empty or not, is track placed far apart: no tiles.
    tiling.needed = static_cast<std::size_t>(std::min(columns * rows, static_cast<double>(MaxPlanTiles + 1)));
    // Compared as doubles, before any count is turned into an integer, so a huge grid cannot
    // overflow. The caller still gets the page size and drawing box, which the overview needs.
    if (columns * rows > static_cast<double>(MaxPlanTiles)) {
        tiling.too_many = true;
        return tiling;
    }
    // The tiles each section reaches into (its box with the track's width and the joint ticks).
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>> reached;
    // The joint ticks reach one inch to each side of the centre line, which is where the 1 comes
    // from.
    const double reach = plan.track_width_in / 2 + 1;
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        for (const Box& b : SectionPieces(plan.sections[i], reach)) {
            if (!std::isfinite(b.left + b.right + b.top + b.bottom)) continue;
            // c0 is the first column whose right edge reaches the box, c1 the last whose left edge
            // does. For a box from 7.5 to 8 in on Letter, ceil((7.5 - 7.7) / 7.2) = 0 and floor(8
            // / 7.2) = 1, so it goes on both tiles, its left part lying in their overlap.
            const std::int64_t c0 = std::max<std::int64_t>(0, Whole(std::ceil((b.left - d.left - tile_w) / step_x)));
            const std::int64_t c1 = std::min(Whole(columns) - 1, Whole(std::floor((b.right - d.left) / step_x)));
            const std::int64_t r0 = std::max<std::int64_t>(0, Whole(std::ceil((b.top - d.top - tile_h) / step_y)));
            const std::int64_t r1 = std::min(Whole(rows) - 1, Whole(std::floor((b.bottom - d.top) / step_y)));
            for (std::int64_t r = r0; r <= r1 && r <= r0 + 8; ++r) {
                for (std::int64_t c = c0; c <= c1 && c <= c0 + 8; ++c) {
                    std::vector<std::size_t>& in = reached[{r, c}];
                    // Several pieces of one curve can reach the same tile. Sections are visited in
                    // rising order, so comparing with the last index is enough to list each one
                    // once.
                    if (in.empty() || in.back() != i) in.push_back(i);
                }
            }
        }
    }
    // The map is ordered by row and then column as numbers, so pages come out A1, A2, B1, and row
    // Z still precedes row AA.
    for (auto& [at, sections] : reached) {
        PlanTile tile;
        // Rows are lettered and columns counted from 1: row 1, column 2 is "B3".
        tile.label = RowName(at.first) + std::to_string(at.second + 1);
        // Tiles start a step apart but are a full tile wide, which makes the overlap: on Letter
        // the second column starts at 7.2 in, where the first still runs to 7.7.
        tile.area = {d.left + static_cast<double>(at.second) * step_x, d.top + static_cast<double>(at.first) * step_y,
                     tile_w, tile_h};
        tile.sections = std::move(sections);
        tiling.tiles.push_back(std::move(tile));
    }
    return tiling;
}

#if defined(__EMSCRIPTEN__)
PlanPdf MakePlanPdf(const Plan&, Paper) { return {std::nullopt, "no PDF in the web page (print the tiles instead)"}; }
#else

namespace {

// The entry points the pages use.
struct CairoFunctions {
    // decltype does not evaluate its operand, so each pointer gets the exact signature from
    // cairo's header without the program needing the symbol at link time.
    decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream = nullptr;
    decltype(&cairo_surface_finish) surface_finish = nullptr;
    decltype(&cairo_surface_status) surface_status = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_status) status = nullptr;
    decltype(&cairo_show_page) show_page = nullptr;
    decltype(&cairo_save) save = nullptr;
    decltype(&cairo_restore) restore = nullptr;
    decltype(&cairo_translate) translate = nullptr;
    decltype(&cairo_scale) scale = nullptr;
    decltype(&cairo_set_source_rgb) set_source_rgb = nullptr;
    decltype(&cairo_set_line_width) set_line_width = nullptr;
    decltype(&cairo_set_line_cap) set_line_cap = nullptr;
    decltype(&cairo_set_dash) set_dash = nullptr;
    decltype(&cairo_move_to) move_to = nullptr;
    decltype(&cairo_line_to) line_to = nullptr;
    decltype(&cairo_arc) arc = nullptr;
    decltype(&cairo_arc_negative) arc_negative = nullptr;
    decltype(&cairo_rectangle) rectangle = nullptr;
    decltype(&cairo_close_path) close_path = nullptr;
    decltype(&cairo_new_path) new_path = nullptr;
    decltype(&cairo_stroke) stroke = nullptr;
    decltype(&cairo_stroke_preserve) stroke_preserve = nullptr;
    decltype(&cairo_fill) fill = nullptr;
    decltype(&cairo_clip) clip = nullptr;
    decltype(&cairo_select_font_face) select_font_face = nullptr;
    decltype(&cairo_set_font_size) set_font_size = nullptr;
    decltype(&cairo_show_text) show_text = nullptr;
};

// The pointer type is deduced from the member passed in, so name and member must belong together:
// the compiler cannot notice a symbol bound to the wrong one.
template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(RunTimeSymbol(library, name));
    return function != nullptr;
}

std::optional<CairoFunctions> LoadCairo() {
    void* library = OpenRunTimeLibrary("libcairo.so.2");
    if (library == nullptr) return std::nullopt;
    CairoFunctions f;
    const bool bound =
        Bind(library, "cairo_pdf_surface_create_for_stream", f.pdf_surface_create_for_stream) &&
        Bind(library, "cairo_surface_finish", f.surface_finish) &&
        Bind(library, "cairo_surface_status", f.surface_status) &&
        Bind(library, "cairo_surface_destroy", f.surface_destroy) && Bind(library, "cairo_create", f.create) &&
        Bind(library, "cairo_destroy", f.destroy) && Bind(library, "cairo_status", f.status) &&
        Bind(library, "cairo_show_page", f.show_page) && Bind(library, "cairo_save", f.save) &&
        Bind(library, "cairo_restore", f.restore) && Bind(library, "cairo_translate", f.translate) &&
        Bind(library, "cairo_scale", f.scale) && Bind(library, "cairo_set_source_rgb", f.set_source_rgb) &&
        Bind(library, "cairo_set_line_width", f.set_line_width) &&
        Bind(library, "cairo_set_line_cap", f.set_line_cap) && Bind(library, "cairo_set_dash", f.set_dash) &&
        Bind(library, "cairo_move_to", f.move_to) && Bind(library, "cairo_line_to", f.line_to) &&
        Bind(library, "cairo_arc", f.arc) && Bind(library, "cairo_arc_negative", f.arc_negative) &&
        Bind(library, "cairo_rectangle", f.rectangle) && Bind(library, "cairo_close_path", f.close_path) &&
        Bind(library, "cairo_new_path", f.new_path) && Bind(library, "cairo_stroke", f.stroke) &&
        Bind(library, "cairo_stroke_preserve", f.stroke_preserve) && Bind(library, "cairo_fill", f.fill) &&
        Bind(library, "cairo_clip", f.clip) && Bind(library, "cairo_select_font_face", f.select_font_face) &&
        Bind(library, "cairo_set_font_size", f.set_font_size) && Bind(library, "cairo_show_text", f.show_text);
    // All or nothing: a library lacking one entry point counts as not there, so the drawing code
    // never has to test a pointer before calling it.
    if (!bound) return std::nullopt;
    return f;
}

// A failed load is remembered too: a library installed while the process runs is not picked up.
// The initialisation of a local static is safe when several threads get here at once.
const std::optional<CairoFunctions>& Cairo() {
    // Loaded once per process, as the library is; never changed after.
    static const std::optional<CairoFunctions> functions = LoadCairo();
    return functions;
}

// cairo calls this with each run of PDF bytes; `closure` is the string MakePlanPdf passed when it
// created the surface. That string must outlive the surface, since finishing still writes to it.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Drawing on one page, in points; `k` is the points per inch of the plan's drawing.
class Pages {
public:
    // Borrows both: the function table belongs to the process, and the context is destroyed by
    // MakePlanPdf after the last page.
    Pages(const CairoFunctions& f, cairo_t* cr) : m_f(f), m_cr(cr) {}

    void Colour(double r, double g, double b) const { m_f.set_source_rgb(m_cr, r, g, b); }

    // Position is in page inches and y is the baseline, not the top of the letters. It leaves its
    // font and black as the current settings.
    void Text(double x_in, double y_in, double size_pt, const std::string& text, bool bold = false) const {
        m_f.select_font_face(m_cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                             bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        m_f.set_font_size(m_cr, size_pt);
        Colour(0, 0, 0);
        m_f.move_to(m_cr, x_in * PointsPerInch, y_in * PointsPerInch);
        m_f.show_text(m_cr, text.c_str());
    }

    // Filled rather than stroked, so that no line width adds to its length and a ruler can be held
    // against it. Here y is the top edge, unlike in Text.
    void Bar(double x_in, double y_in, double length_in) const {
        Colour(0, 0, 0);
        m_f.rectangle(m_cr, x_in * PointsPerInch, y_in * PointsPerInch, length_in * PointsPerInch,
                      0.06 * PointsPerInch);
        m_f.fill(m_cr);
    }

    // Both scale bars and their names, and a line of text, in the footer of a page.
    void Footer(const PlanTiling& tiling, const std::string& label, const std::string& line) const {
        // Everything in the footer is measured up from the bottom margin. On Letter the base is
        // 10.6 in, with the bars at 9.94 and 10.2 and the text line at 10.55, all below the
        // footer's top at 9.7.
        const double base = tiling.page_height_in - PageMarginIn;
        Text(PageMarginIn, base - 0.3, 16, label, true);
        const double x = PageMarginIn + 1.0;
        Bar(x, base - 0.66, 1.0);
        Text(x + 1.1, base - 0.58, 8, "1 in");
        Bar(x, base - 0.4, 5 / CentimetresPerInch);
        Text(x + 5 / CentimetresPerInch + 0.1, base - 0.32, 8, "5 cm");
        Text(PageMarginIn, base - 0.05, 7, line);
    }

    // Only adds to the path, in whatever units are current: plan inches inside Drawing, points in
    // CutMarks. The caller strokes once for all its lines.
    void Line(double x1, double y1, double x2, double y2) const {
        m_f.move_to(m_cr, x1, y1);
        m_f.line_to(m_cr, x2, y2);
    }

    // The plan's drawing into the page's `window` (inches on the page), showing `area` of the plan at
    // `k` points per inch of the plan, with only `sections` of it.
    void Drawing(const Plan& plan, const PlanExtent& window, const PlanExtent& area, double k,
                 const std::vector<std::size_t>* sections, const PlanTiling* map) const {
        // The clip and scale set here must be undone at the end, or the footer and cut marks,
        // which are placed in points outside the window, would be clipped away and scaled.
        m_f.save(m_cr);
        m_f.rectangle(m_cr, window.left * PointsPerInch, window.top * PointsPerInch, window.width * PointsPerInch,
                      window.height * PointsPerInch);
        m_f.clip(m_cr);
        // cairo applies the last transformation first: a point is moved by the area's corner,
        // scaled, then moved to the window. With area.left 7.2, k 72 and a window at 0.4 in, plan
        // x 8.2 lands at 1 * 72 + 28.8 = 100.8 points.
        m_f.translate(m_cr, window.left * PointsPerInch, window.top * PointsPerInch);
        m_f.scale(m_cr, k, k);
        m_f.translate(m_cr, -area.left, -area.top);
        const double point = 1 / k;  // one point, in the plan's inches
        const double right = area.left + area.width;
        const double bottom = area.top + area.height;
        if (plan.table) {
            const PlanExtent t = TableRectangle(plan);
            m_f.rectangle(m_cr, t.left, t.top, t.width, t.height);
            Colour(0.96, 0.925, 0.85);
            m_f.fill(m_cr);
            // Filling used up the path, so the rectangle is laid again for its outline.
            m_f.rectangle(m_cr, t.left, t.top, t.width, t.height);
            Colour(0.545, 0.353, 0.169);
            m_f.set_line_width(m_cr, std::max(0.1, point));
            m_f.stroke(m_cr);
        }
        if (area.width / FootIn <= MaxGridLines && area.height / FootIn <= MaxGridLines) {
            // Counted, not stepped to: far off, a foot may be below a double's step.
            const double first_x = std::ceil(area.left / FootIn);
            const double first_y = std::ceil(area.top / FootIn);
            // Counts the whole feet within the area, both ends included: from 7.2 to 14.9 in,
            // ceil(0.6) = 1 and floor(1.24) = 1 give one line, at 12 in. From 13 to 20 in the
            // result is 1 - 2 + 1 = 0 and none is drawn.
            const auto columns = static_cast<std::int64_t>(std::floor(right / FootIn) - first_x) + 1;
            const auto rows = static_cast<std::int64_t>(std::floor(bottom / FootIn) - first_y) + 1;
            for (std::int64_t i = 0; i < std::min<std::int64_t>(columns, MaxGridLines + 1); ++i) {
                const double x = (first_x + static_cast<double>(i)) * FootIn;
                Line(x, area.top, x, bottom);
            }
            for (std::int64_t i = 0; i < std::min<std::int64_t>(rows, MaxGridLines + 1); ++i) {
                const double y = (first_y + static_cast<double>(i)) * FootIn;
                Line(area.left, y, right, y);
            }
            Colour(0.69, 0.77, 0.87);
            m_f.set_line_width(m_cr, std::max(0.03, 0.4 * point));
            m_f.stroke(m_cr);
        }
        // A null list means the whole plan, as on the overview. Otherwise the indices must come
        // from a tiling of this same plan.
        auto each = [&](auto draw) {
            if (sections != nullptr) {
                for (const std::size_t i : *sections) draw(plan.sections[i]);
            } else {
                for (const PlanSection& s : plan.sections) draw(s);
            }
        };
        // Every centre line in one path, stroked twice: the track's width, then the line.
        auto track = [&](const PlanSection& s) {
            // Starting each section with a move keeps it a separate stretch; otherwise cairo would
            // join it to the end of the previous one with a line.
            m_f.move_to(m_cr, s.from.x, s.from.y);
            if (!IsCurve(s.kind)) {
                m_f.line_to(m_cr, s.to.x, s.to.y);
                return;
            }
            // Counter-clockwise as seen is cairo's decreasing angle, y being downward.
            const double start = -s.start_deg * std::numbers::pi / 180;
            const double end = -(s.start_deg + s.turn_deg) * std::numbers::pi / 180;
            // The sign of the turn has to pick the function: cairo_arc raises the end angle until
            // it is past the start. A left turn of 22.5 degrees drawn with it would come out as
            // the other 337.5 degrees of the circle.
            if (s.turn_deg > 0) {
                m_f.arc_negative(m_cr, s.center.x, s.center.y, s.radius, start, end);
            } else {
                m_f.arc(m_cr, s.center.x, s.center.y, s.radius, start, end);
            }
        };
        m_f.new_path(m_cr);
        each(track);
        m_f.set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
        // Widths and ticks too fine to see at this scale are left out.
        if (plan.track_width_in * k >= 0.5) {
            Colour(0.85, 0.85, 0.85);
            m_f.set_line_width(m_cr, plan.track_width_in);
            // Keeps the path, so the thin centre line can be stroked over the grey band without
            // walking the sections again.
            m_f.stroke_preserve(m_cr);
        }
        Colour(0, 0, 0);
        // Widths are in plan inches and scale with the drawing, so the larger of two is taken. At
        // k = 72, 0.03 in wins; at k = 5 a point is 0.2 in, so 0.12 in wins and prints as 0.6
        // points.
        m_f.set_line_width(m_cr, std::max(0.03, 0.6 * point));
        m_f.stroke(m_cr);
        if (k >= 2) {
            // The joint ticks, across the track at each end.
            Colour(0.75, 0, 0);
            m_f.set_line_width(m_cr, std::max(0.02, 0.4 * point));
            each([&](const PlanSection& s) {
                for (const PlanPoint& p : {s.from, s.to}) {
                    // A unit vector across the track: along the radius on a curve, at right angles
                    // to the run on a straight. A straight from (0, 0) to (9, 0) gives (0, 1), so
                    // its ticks run from one inch above to one inch below. A straight without
                    // length has no direction and gets none.
                    double ux = 0;
                    double uy = 0;
                    if (IsCurve(s.kind) && s.radius > 0) {
                        ux = (p.x - s.center.x) / s.radius;
                        uy = (p.y - s.center.y) / s.radius;
                    } else {
                        const double length = std::hypot(s.to.x - s.from.x, s.to.y - s.from.y);
                        if (!(length > 0)) continue;
                        ux = -(s.to.y - s.from.y) / length;
                        uy = (s.to.x - s.from.x) / length;
                    }
                    Line(p.x - ux, p.y - uy, p.x + ux, p.y + uy);
                }
            });
            m_f.stroke(m_cr);
        }
        // At least 0.6 in of the plan and at least 4 points on paper, so the marks stay visible on
        // a small overview.
        const double mark = std::max(0.6, 4 * point);
        Colour(0.88, 0.44, 0);
        m_f.set_line_width(m_cr, std::max(0.08, point));
        // Joint marks are drawn for the whole plan on each page, whatever `sections` holds; the
        // clip drops those outside the window.
        for (const PlanEnd& end : plan.joints.open_ends) {
            // cairo_arc draws a line from the current point, if there is one, to the start of the
            // circle, so the path is emptied first.
            m_f.new_path(m_cr);
            m_f.arc(m_cr, end.point.x, end.point.y, mark, 0, 2 * std::numbers::pi);
            m_f.stroke(m_cr);
        }
        Colour(0.12, 0.37, 0.75);
        for (const PlanTurnout& t : plan.joints.turnouts) {
            const double rad = t.heading_deg * std::numbers::pi / 180;
            const double ox = std::cos(rad);
            const double oy = -std::sin(rad);
            const double hand = t.hand == TurnoutHand::Left ? 1 : -1;
            m_f.move_to(m_cr, t.point.x, t.point.y);
            // A flag from the turnout's point along its heading, its slanted side leaning towards
            // the hand. With heading 0, mark 0.6 and a left hand the corners are (0, 0), (2.4,
            // -0.6) and (2.4, 0) from the point; negative y is up, which is left of travel.
            m_f.line_to(m_cr, t.point.x + ox * 4 * mark + oy * mark * hand,
                        t.point.y + oy * 4 * mark - ox * mark * hand);
            m_f.line_to(m_cr, t.point.x + ox * 4 * mark, t.point.y + oy * 4 * mark);
            m_f.close_path(m_cr);
            m_f.fill(m_cr);
        }
        Colour(0.48, 0.12, 0.64);
        for (const PlanCrossing& c : plan.joints.crossings) {
            m_f.new_path(m_cr);
            m_f.arc(m_cr, c.point.x, c.point.y, 1.5 * mark, 0, 2 * std::numbers::pi);
            m_f.stroke(m_cr);
        }
        if (map != nullptr) {
            // The tiles, over the overview: where each page goes.
            Colour(0.1, 0.3, 0.8);
            m_f.set_line_width(m_cr, 0.6 * point);
            for (const PlanTile& tile : map->tiles) {
                m_f.rectangle(m_cr, tile.area.left, tile.area.top, tile.area.width, tile.area.height);
                m_f.stroke(m_cr);
            }
            m_f.select_font_face(m_cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            // The font size is scaled like everything else here, so 7 * point prints at 7 points
            // whatever k is.
            m_f.set_font_size(m_cr, 7 * point);
            for (const PlanTile& tile : map->tiles) {
                m_f.move_to(m_cr, tile.area.left + 3 * point, tile.area.top + 9 * point);
                m_f.show_text(m_cr, tile.label.c_str());
            }
        }
        m_f.restore(m_cr);
    }

    // Corner marks outside the tile, and the overlap's edges marked where a neighbour continues.
    void CutMarks(const PlanExtent& w) const {
        Colour(0, 0, 0);
        m_f.set_line_width(m_cr, 0.5);
        // Gap and length together take 0.31 in, so the marks stay within the 0.4 in page margin.
        const double gap = 0.06 * PointsPerInch;
        const double length = 0.25 * PointsPerInch;
        const double l = w.left * PointsPerInch;
        const double t = w.top * PointsPerInch;
        const double r = (w.left + w.width) * PointsPerInch;
        const double b = (w.top + w.height) * PointsPerInch;
        for (const double x : {l, r}) {
            for (const double y : {t, b}) {
                const double sx = x == l ? -1 : 1;
                const double sy = y == t ? -1 : 1;
                Line(x + sx * gap, y, x + sx * (gap + length), y);
                Line(x, y + sy * gap, x, y + sy * (gap + length));
            }
        }
        m_f.stroke(m_cr);
        // The half inch each neighbour repeats: cut along these lines and lay the next page's edge on.
        const double dash[] = {3, 3};
        m_f.set_dash(m_cr, dash, 2, 0);
        const double overlap = TileOverlapIn * PointsPerInch;
        // Only the right and bottom overlaps are marked: on Letter the dashes at r - 0.5 lie 7.2
        // in from the tile's left edge, exactly where the next column begins.
        Line(r - overlap, t - gap - length, r - overlap, t - gap);
        Line(r - overlap, b + gap, r - overlap, b + gap + length);
        Line(l - gap - length, b - overlap, l - gap, b - overlap);
        Line(r + gap, b - overlap, r + gap + length, b - overlap);
        m_f.stroke(m_cr);
        // The dash pattern would otherwise last into the next page and break up the lines drawn
        // there.
        m_f.set_dash(m_cr, nullptr, 0, 0);
    }

private:
    const CairoFunctions& m_f;
    cairo_t* m_cr;
};

}  // namespace

PlanPdf MakePlanPdf(const Plan& plan, Paper paper) {
    const std::optional<CairoFunctions>& cairo = Cairo();
    if (!cairo) return {std::nullopt, "cairo (Debian package libcairo2) is not installed"};
    const CairoFunctions& f = *cairo;
    const PlanTiling tiling = TilePlan(plan, paper);
    std::string bytes;
    // On failure cairo returns an object in an error state rather than null, and later calls on it
    // do nothing. That is why the drawing below runs without checks and the status is read once at
    // the end.
    cairo_surface_t* surface = f.pdf_surface_create_for_stream(Collect, &bytes, tiling.page_width_in * PointsPerInch,
                                                               tiling.page_height_in * PointsPerInch);
    cairo_t* cr = f.create(surface);
    const Pages pages(f, cr);

    // The overview: the legend at the top, the drawing fitted below it, the parts list and the footer.
    const std::vector<std::string> legend = PlanLegendLines(plan);
    const std::vector<std::pair<std::string, std::int64_t>> parts = PlanPartsRows(plan);
    double y = PageMarginIn + 0.2;
    pages.Text(PageMarginIn, y, 12, legend.front(), true);
    for (std::size_t i = 1; i < legend.size(); ++i) {
        y += 0.2;
        pages.Text(PageMarginIn, y, 9, legend[i]);
    }
    if (tiling.too_many) {
        y += 0.2;
        pages.Text(PageMarginIn, y, 9,
                   "No full-size pages: the layout would need more than " + std::to_string(MaxPlanTiles) +
                       " of them (track placed far apart).");
    } else {
        y += 0.2;
        pages.Text(PageMarginIn, y, 9,
                   std::to_string(tiling.tiles.size()) + " full-size pages follow, as the map shows; each overlaps " +
                       "its neighbours by half an inch. Print at 100 %.");
    }
    // One row of 0.2 in for each part, plus the heading and the total. Five parts take 1.4 in.
    const double parts_height = 0.2 * static_cast<double>(parts.size() + 2);
    const double footer_top = tiling.page_height_in - PageMarginIn - FooterIn;
    // Takes what is left between the legend and the parts list, ending 0.15 in above the latter's
    // space. On Letter with y = 1.6 and five parts it runs from 1.8 to 8.15 in.
    const PlanExtent window{PageMarginIn, y + 0.2, tiling.page_width_in - 2 * PageMarginIn,
                            footer_top - parts_height - (y + 0.35)};
    // A long legend or parts list can leave no room; the page then keeps its text and goes without
    // the drawing. The size checks also keep zero out of the divisions below.
    if (window.height > 0 && tiling.drawing.width > 0 && tiling.drawing.height > 0) {
        // The tighter direction decides: a drawing of 96 by 48 in within 7.7 by 6.35 in gets 7.7 /
        // 96 * 72 = 5.775 points per inch and is 3.85 in high.
        const double k =
            std::min(window.width / tiling.drawing.width, window.height / tiling.drawing.height) * PointsPerInch;
        const PlanExtent fitted{window.left, window.top, tiling.drawing.width * k / PointsPerInch,
                                tiling.drawing.height * k / PointsPerInch};
        pages.Drawing(plan, fitted, tiling.drawing, k, nullptr, tiling.too_many ? nullptr : &tiling);
    }
    y = footer_top - parts_height + 0.2;
    pages.Text(PageMarginIn, y, 9, "Part", true);
    pages.Text(PageMarginIn + 4, y, 9, "Count", true);
    std::int64_t total = 0;
    for (const auto& [name, count] : parts) {
        y += 0.2;
        pages.Text(PageMarginIn, y, 9, name);
        pages.Text(PageMarginIn + 4, y, 9, std::to_string(count));
        total += count;
    }
    y += 0.2;
    pages.Text(PageMarginIn, y, 9, "Total", true);
    pages.Text(PageMarginIn + 4, y, 9, std::to_string(total), true);
    pages.Footer(tiling, "Overview",
                 "Check the scale bars with a ruler: they are 1 in and 5 cm long when printed at 100 %.");
    f.show_page(cr);

    for (const PlanTile& tile : tiling.tiles) {
        const PlanExtent page_window{PageMarginIn, PageMarginIn, tile.area.width, tile.area.height};
        // The window has the tile's own size and k is 72, so an inch of the plan is an inch on
        // paper.
        pages.Drawing(plan, page_window, tile.area, PointsPerInch, &tile.sections, nullptr);
        pages.CutMarks(page_window);
        pages.Footer(
            tiling, tile.label,
            "Page " + tile.label + " at full size; the dashed marks show the half inch the next page repeats.");
        f.show_page(cr);
    }
    // Read before the context is destroyed. Finishing the surface then writes the end of the PDF
    // through Collect, so `bytes` is complete only after that, and the surface's status is read
    // between finishing and destroying it.
    const bool drawn = f.status(cr) == CAIRO_STATUS_SUCCESS;
    f.destroy(cr);
    f.surface_finish(surface);
    const bool finished = f.surface_status(surface) == CAIRO_STATUS_SUCCESS;
    f.surface_destroy(surface);
    if (!drawn || !finished) return {std::nullopt, "cairo could not draw the pages"};
    return {std::move(bytes), ""};
}

#endif

}  // namespace traxplot
