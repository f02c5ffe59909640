// The plan's picture: every figure goes to pixels in long double and is clipped to the picture
// before it becomes an int, so that far, huge or zoomed-in figures neither overflow nor loop.
#include "app/plan_picture.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace traxplot {
namespace {

using Wide = long double;

// Ten feet across: what a plan without track shows.
constexpr double EmptyViewIn = 120;
constexpr double FootIn = 12;
// Grid lines closer than this are left out: they would only grey the picture over.
constexpr Wide MinGridSpacingPx = 2;
// A curve in pieces of about this length, and never more pieces than this.
constexpr Wide CurvePiecePx = 3;
// At 3 px a piece this cap is reached by an arc of 768 px; a longer arc keeps 256 pieces and each
// of them grows longer.
constexpr Wide MaxCurvePieces = 256;

struct Pixel {
    Wide x = 0;
    Wide y = 0;
};

// Draws the plan's figures onto an image held by reference, so the image must outlive the canvas.
// Figures are turned into pixels and handed to Line, whose clipping bounds the work, and Line
// hands its points to Dot, the one place that sets a pixel. A later figure overwrites an earlier
// one, so the caller's order decides what stays visible.
class Canvas {
public:
    Canvas(RgbImage& image, const PlanView& view) : m_image(image), m_view(view) {}

    // The result may lie far off the picture or not be finite; Line deals with both.
    Pixel At(const PlanPoint& point) const {
        return {(Wide{point.x} - m_view.left_in) * m_view.px_per_in,
                (Wide{point.y} - m_view.top_in) * m_view.px_per_in};
    }

    void Dot(Wide x, Wide y, RgbColour colour) {
        // Tested before the casts, since converting a value that an int cannot hold is undefined.
        // Written as a negated "inside" test so that a NaN, which fails every comparison, is
        // refused too.
        if (!(x >= 0 && y >= 0 && x < m_image.Width() && y < m_image.Height())) return;
        m_image.Set(static_cast<int>(x), static_cast<int>(y), colour);
    }

    // A line from a to b, clipped to the picture first (Liang-Barsky).
    void Line(Pixel a, Pixel b, RgbColour colour) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
        const Wide dx = b.x - a.x;
        const Wide dy = b.y - a.y;
        Wide t0 = 0;
        Wide t1 = 1;
        // Dots are rounded to the nearest pixel, so half a pixel past the last column still
        // belongs to it: in a picture 100 px wide, 99.4 rounds to 99. Exactly 99.5 rounds to 100,
        // which Dot drops.
        const Wide right = m_image.Width() - 0.5L;
        const Wide bottom = m_image.Height() - 0.5L;
        // Narrows the kept part of the line, t0 to t1, by one edge. p is the movement towards that
        // edge and q the distance from a to it, negative when a is outside. With p negative the
        // line comes in there and t0 may rise; with p positive it goes out and t1 may fall. A line
        // parallel to the edge is kept only when it is on the inner side.
        auto clip = [&](Wide p, Wide q) {
            if (p == 0) return q >= 0;
            const Wide t = q / p;
            if (p < 0) {
                if (t > t1) return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0) return false;
                t1 = std::min(t1, t);
            }
            return true;
        };
        // Left, right, top, bottom. From x = -1000 to 1000 in a picture 100 px wide, t0 becomes
        // 0.5 and t1 0.54975, so only x = 0 to 99.5 is walked.
        if (!clip(-dx, a.x) || !clip(dx, right - a.x) || !clip(-dy, a.y) || !clip(dy, bottom - a.y)) return;
        const Pixel from{a.x + t0 * dx, a.y + t0 * dy};
        const Pixel to{a.x + t1 * dx, a.y + t1 * dy};
        // One step per pixel along the longer axis leaves no gaps. When both ends coincide there
        // are 0 steps, and the loop still draws its single dot without dividing by zero.
        const Wide steps = std::ceil(std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y)));
        for (Wide i = 0; i <= steps; ++i) {
            const Wide t = steps > 0 ? i / steps : 0;
            Dot(std::round(from.x + t * (to.x - from.x)), std::round(from.y + t * (to.y - from.y)), colour);
        }
    }

    void Section(const PlanSection& section) {
        if (!IsCurve(section.kind)) {
            Line(At(section.from), At(section.to), PlanTrackColour);
            return;
        }
        const Wide radius_px = Wide{section.radius} * m_view.px_per_in;
        const Wide turn_rad = Wide{section.turn_deg} * std::numbers::pi_v<Wide> / 180;
        if (!std::isfinite(radius_px) || !std::isfinite(turn_rad)) return;
        // Arc length over piece length: a radius of 76 px turning 22.5 degrees is an arc of about
        // 29.8 px, hence 10 pieces. The lower limit of 1 keeps on_arc from dividing by zero for a
        // curve that does not turn.
        const Wide pieces =
            std::clamp(std::ceil(std::fabs(turn_rad) * radius_px / CurvePiecePx), Wide{1}, MaxCurvePieces);
        const Wide start_rad = Wide{section.start_deg} * std::numbers::pi_v<Wide> / 180;
        const Pixel center = At(section.center);
        auto on_arc = [&](Wide i) {
            const Wide angle = start_rad + turn_rad * i / pieces;
            // Pixel rows grow downwards, so the sine is subtracted: 90 degrees is above the
            // center, and a positive turn runs counterclockwise on the picture.
            return Pixel{center.x + radius_px * std::cos(angle), center.y - radius_px * std::sin(angle)};
        };
        Pixel last = At(section.from);
        for (Wide i = 1; i <= pieces; ++i) {
            // The last piece ends on the section's own end point rather than a computed one, so
            // rounding opens no gap to a section that starts there.
            const Pixel next = i == pieces ? At(section.to) : on_arc(i);
            Line(last, next, PlanTrackColour);
            last = next;
        }
    }

    void Grid() {
        const Wide spacing_px = Wide{FootIn} * m_view.px_per_in;
        if (!std::isfinite(spacing_px) || spacing_px < MinGridSpacingPx) return;
        // The first whole foot at or after the picture's edge. With left_in = -30 and 2 px per
        // inch that is -24, drawn at 12 px, and the next lines follow at 36 and 60.
        const Wide first_x = std::ceil(Wide{m_view.left_in} / FootIn) * FootIn;
        const Wide first_y = std::ceil(Wide{m_view.top_in} / FootIn) * FootIn;
        // Far out the first line can land well off the picture by rounding: brought back to
        // within a spacing of its edge, so that the loops below are short whatever the figures.
        auto within_spacing = [spacing_px](Wide offset) {
            return offset - std::floor(offset / spacing_px) * spacing_px;
        };
        const Wide offset_x = within_spacing((first_x - m_view.left_in) * m_view.px_per_in);
        const Wide offset_y = within_spacing((first_y - m_view.top_in) * m_view.px_per_in);
        // Adding the spacing to minus infinity would never reach the width, so the loops must not
        // start from such an offset.
        if (!std::isfinite(offset_x) || !std::isfinite(offset_y)) return;
        const Wide width = m_image.Width();
        const Wide height = m_image.Height();
        for (Wide x = offset_x; x < width; x += spacing_px) Line({x, 0}, {x, height}, PlanGridColour);
        for (Wide y = offset_y; y < height; y += spacing_px) Line({0, y}, {width, y}, PlanGridColour);
    }

    void Rectangle(Pixel a, Pixel b, RgbColour colour) {
        Line(a, {b.x, a.y}, colour);
        Line({b.x, a.y}, b, colour);
        Line(b, {a.x, b.y}, colour);
        Line({a.x, b.y}, a, colour);
    }

    // A filled square, drawn row by row: a size of 1 gives three rows, from one above the point to
    // one below.
    void OpenEnd(const PlanPoint& point, Wide size_px) {
        const Pixel p = At(point);
        for (Wide d = -size_px; d <= size_px; ++d)
            Line({p.x - size_px, p.y + d}, {p.x + size_px, p.y + d}, PlanOpenEndColour);
    }

    void Turnout(const PlanPoint& point, Wide size_px) {
        const Pixel p = At(point);
        // The diamond reaches one pixel further than size_px; the margin in FitPlanView has to
        // leave room for it.
        const Wide r = size_px + 1;
        Line({p.x - r, p.y}, {p.x, p.y - r}, PlanTurnoutColour);
        Line({p.x, p.y - r}, {p.x + r, p.y}, PlanTurnoutColour);
        Line({p.x + r, p.y}, {p.x, p.y + r}, PlanTurnoutColour);
        Line({p.x, p.y + r}, {p.x - r, p.y}, PlanTurnoutColour);
    }

    void Crossing(const PlanPoint& point, Wide size_px) {
        const Pixel p = At(point);
        Line({p.x - size_px, p.y - size_px}, {p.x + size_px, p.y + size_px}, PlanCrossingColour);
        Line({p.x - size_px, p.y + size_px}, {p.x + size_px, p.y - size_px}, PlanCrossingColour);
    }

private:
    RgbImage& m_image;
    PlanView m_view;
};

// Edges in inches, with top smaller than bottom as on the picture.
struct Bounds {
    Wide left = 0;
    Wide top = 0;
    Wide right = 0;
    Wide bottom = 0;
};

// The table's rectangle, centred on the layout's extent and turned as the fit has it.
Bounds TableBounds(const Plan& plan) {
    // The caller must have checked that plan.table is set. Unturned, the width lies across and the
    // length runs down; a table 30 wide and 60 long that the fit rotates is 60 across and 30 down.
    const Wide center_x = Wide{plan.extent.left} + Wide{plan.extent.width} / 2;
    const Wide center_y = Wide{plan.extent.top} + Wide{plan.extent.height} / 2;
    const bool rotated = plan.fit && plan.fit->rotated;
    const Wide across = rotated ? plan.table->length_in : plan.table->width_in;
    const Wide down = rotated ? plan.table->width_in : plan.table->length_in;
    return {center_x - across / 2, center_y - down / 2, center_x + across / 2, center_y + down / 2};
}

// The marks' half size: a little of the picture, whatever the scale.
Wide MarkSizePx(int width_px, int height_px) {
    // A picture of 800 x 600 gives 7; small ones stay at 2 so that the marks can still be told
    // apart.
    return std::max<Wide>(2, std::floor(static_cast<Wide>(std::min(width_px, height_px)) / 80));
}

}  // namespace

PlanView FitPlanView(const Plan& plan, int width_px, int height_px) {
    const Wide width = std::max(width_px, 1);
    const Wide height = std::max(height_px, 1);
    const PlanView empty{0, 0, static_cast<double>(width / EmptyViewIn)};
    if (plan.sections.empty()) return empty;
    // The view must hold the track's full width, so the extent grows by half of it on each side.
    const Wide half_track = Wide{plan.track_width_in} / 2;
    Bounds bounds{Wide{plan.extent.left} - half_track, Wide{plan.extent.top} - half_track,
                  Wide{plan.extent.left} + plan.extent.width + half_track,
                  Wide{plan.extent.top} + plan.extent.height + half_track};
    if (plan.table) {
        const Bounds table = TableBounds(plan);
        bounds = {std::min(bounds.left, table.left), std::min(bounds.top, table.top),
                  std::max(bounds.right, table.right), std::max(bounds.bottom, table.bottom)};
    }
    // A single straight still has a width to fit: an inch at least either way.
    const Wide across = std::max<Wide>(bounds.right - bounds.left, 1);
    const Wide down = std::max<Wide>(bounds.bottom - bounds.top, 1);
    // Room for a mark that sits right on the edge of the layout: at 800 x 600 the margin is 16 px,
    // while a turnout's diamond reaches 8.
    const Wide margin_px = 2 * MarkSizePx(width_px, height_px) + 2;
    // The tighter direction decides. In 800 x 600, bounds of 96 x 48 inches allow 768 / 96 = 8 and
    // 568 / 48 = 11.8, so the scale is 8 px per inch.
    const Wide scale = std::min((width - 2 * margin_px) / across, (height - 2 * margin_px) / down);
    // A picture no larger than its two margins gives a scale of zero or less, and ends up with the
    // empty view like figures that are not finite.
    if (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(bounds.left) || !std::isfinite(bounds.top)) {
        return empty;
    }
    // Centred: the room left over is shared on both sides.
    const Wide center_x = (bounds.left + bounds.right) / 2;
    const Wide center_y = (bounds.top + bounds.bottom) / 2;
    // Continuing the example with bounds that start at 0, left_in is 48 - 400 / 8 = -2, which puts
    // the left bound at 16 px, exactly the margin.
    return {static_cast<double>(center_x - width / 2 / scale), static_cast<double>(center_y - height / 2 / scale),
            static_cast<double>(scale)};
}

RgbImage PlanPicture(const Plan& plan, int width_px, int height_px) {
    if (width_px <= 0 || height_px <= 0) return {};
    RgbImage image(width_px, height_px);
    const PlanView view = FitPlanView(plan, width_px, height_px);
    Canvas canvas(image, view);
    canvas.Grid();
    // Without sections the view is the empty one, which takes no account of the table, so the
    // table is not drawn.
    if (plan.table && !plan.sections.empty()) {
        const Bounds table = TableBounds(plan);
        canvas.Rectangle(canvas.At({static_cast<double>(table.left), static_cast<double>(table.top)}),
                         canvas.At({static_cast<double>(table.right), static_cast<double>(table.bottom)}),
                         PlanTableColour);
    }
    for (const PlanSection& section : plan.sections) canvas.Section(section);
    const Wide mark_px = MarkSizePx(width_px, height_px);
    // The marks come last to lie over the track. They are read from plan.joints, which must be
    // filled in before the call. Open ends get half the size of the other marks.
    for (const PlanEnd& end : plan.joints.open_ends) canvas.OpenEnd(end.point, mark_px / 2);
    for (const PlanTurnout& turnout : plan.joints.turnouts) canvas.Turnout(turnout.point, mark_px);
    for (const PlanCrossing& crossing : plan.joints.crossings) canvas.Crossing(crossing.point, mark_px);
    return image;
}

}  // namespace traxplot
