// The plan as an SVG drawing whose user unit is the inch, so that it prints at true scale: the
// track's centre lines with a tick at every joint over a one-foot grid, and below the drawing the
// gauge, the extent, the parts list and whether the ends meet. Every text is escaped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "plan/plan_output.hpp"

namespace traxplot {

namespace {

constexpr double MarginIn = 1;
constexpr double FootIn = 12;
constexpr double TickHalfIn = 1;  // as on the screen: two layout units either side of the joint
constexpr double LineIn = 0.3;    // text line spacing
constexpr double FontIn = 0.2;
constexpr double TextWidthIn = 7.5;
constexpr std::int64_t MaxGridLines = 2000;

std::string Num(double value) {
    char text[64];
    if (std::fabs(value) < 1e9) {
        std::snprintf(text, sizeof text, "%.4f", value);
        std::string s = text;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
        return s;
    }
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Up to two decimals, trailing zeros dropped: 10, 13.5, 22.5.
std::string Short(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Control characters are not allowed in XML text at all.
                if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n') {
                    out += ' ';
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string Dimensions(const Plan& plan, SectionKind kind) {
    std::string text = SectionKindName(kind);
    if (kind == SectionKind::FullStraight || kind == SectionKind::HalfStraight) {
        return text + ", " + Short(SectionLengthIn(plan, kind)) + " in long";
    }
    return text + ", " + Short(SectionAngleDeg(plan, kind)) + " degrees, " + Short(plan.radius_in) + " in radius";
}

void Tick(std::string& out, PlanPoint at, double ux, double uy) {
    out += "<line x1=\"" + Num(at.x - ux * TickHalfIn) + "\" y1=\"" + Num(at.y - uy * TickHalfIn) + "\" x2=\"" +
           Num(at.x + ux * TickHalfIn) + "\" y2=\"" + Num(at.y + uy * TickHalfIn) + "\"/>\n";
}

void Text(std::string& out, double x, double y, const std::string& text, const char* anchor = "start") {
    out +=
        "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\">" + Escape(text) + "</text>\n";
}

}  // namespace

std::string FeetAndInches(double inches) {
    if (!std::isfinite(inches)) return "?";
    const double tenths = std::round(std::fabs(inches) * 10);
    const double feet = std::floor(tenths / (FootIn * 10));
    const double rest = (tenths - feet * FootIn * 10) / 10;
    std::string text = inches < 0 && tenths > 0 ? "-" : "";
    char number[64];
    if (feet > 0) {
        std::snprintf(number, sizeof number, "%.0f ft ", feet);
        text += number;
    }
    std::snprintf(number, sizeof number, "%.1f", rest);
    std::string in = number;
    if (in.size() > 2 && in.compare(in.size() - 2, 2, ".0") == 0) in.resize(in.size() - 2);
    return text + in + " in";
}

std::string PlanSvg(const Plan& plan) {
    const PlanExtent& e = plan.extent;
    // The drawing covers the track and its ticks, out to whole feet.
    const double grid_left = std::floor((e.left - 2 * TickHalfIn) / FootIn) * FootIn;
    const double grid_top = std::floor((e.top - 2 * TickHalfIn) / FootIn) * FootIn;
    const double grid_right =
        std::max(std::ceil((e.left + e.width + 2 * TickHalfIn) / FootIn) * FootIn, grid_left + FootIn);
    const double grid_bottom =
        std::max(std::ceil((e.top + e.height + 2 * TickHalfIn) / FootIn) * FootIn, grid_top + FootIn);
    const double drawing_width = grid_right - grid_left;
    const double drawing_height = grid_bottom - grid_top;
    const double text_top = MarginIn + drawing_height + 0.6;
    const int text_lines = 10;
    const double width = std::max(drawing_width, TextWidthIn) + 2 * MarginIn;
    const double height = text_top + text_lines * LineIn + MarginIn;

    const std::string title = plan.started ? "traxplot plan, gauge " + plan.gauge : "traxplot plan, no layout";
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(width) + "in\" height=\"" +
           Num(height) + "in\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\">\n";
    out += "<title>" + Escape(title) + "</title>\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + Num(width) + "\" height=\"" + Num(height) + "\" fill=\"white\"/>\n";

    // Plan coordinates from here: one unit is one inch, y downward.
    out += "<g transform=\"translate(" + Num(MarginIn - grid_left) + " " + Num(MarginIn - grid_top) + ")\">\n";
    out += "<g id=\"grid\" stroke=\"#b0c4de\" stroke-width=\"0.03\" fill=\"none\">\n";
    // A drawing miles wide gets no grid: its lines would be more than any viewer can take.
    if (drawing_width / FootIn <= MaxGridLines && drawing_height / FootIn <= MaxGridLines) {
        const auto columns = static_cast<std::int64_t>(std::round(drawing_width / FootIn));
        const auto rows = static_cast<std::int64_t>(std::round(drawing_height / FootIn));
        for (std::int64_t i = 0; i <= columns; ++i) {
            const double x = grid_left + static_cast<double>(i) * FootIn;
            out += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(grid_top) + "\" x2=\"" + Num(x) + "\" y2=\"" +
                   Num(grid_bottom) + "\"/>\n";
        }
        for (std::int64_t i = 0; i <= rows; ++i) {
            const double y = grid_top + static_cast<double>(i) * FootIn;
            out += "<line x1=\"" + Num(grid_left) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(grid_right) + "\" y2=\"" +
                   Num(y) + "\"/>\n";
        }
    }
    out += "</g>\n";

    std::string track;
    std::string ticks;
    for (const PlanSection& s : plan.sections) {
        const char* kind = SectionKindName(s.kind);
        if (s.kind == SectionKind::FullStraight || s.kind == SectionKind::HalfStraight) {
            track += "<line class=\"" + std::string(kind) + "\" x1=\"" + Num(s.from.x) + "\" y1=\"" + Num(s.from.y) +
                     "\" x2=\"" + Num(s.to.x) + "\" y2=\"" + Num(s.to.y) + "\"/>\n";
            const double dx = s.to.x - s.from.x;
            const double dy = s.to.y - s.from.y;
            const double length = std::hypot(dx, dy);
            if (length > 0) {
                Tick(ticks, s.from, -dy / length, dx / length);
                Tick(ticks, s.to, -dy / length, dx / length);
            }
        } else {
            // Turning counter-clockwise as seen is SVG's negative sweep, y being downward.
            track += "<path class=\"" + std::string(kind) + "\" d=\"M " + Num(s.from.x) + " " + Num(s.from.y) + " A " +
                     Num(s.radius) + " " + Num(s.radius) + " 0 " + (std::fabs(s.turn_deg) > 180 ? "1" : "0") + " " +
                     (s.turn_deg > 0 ? "0" : "1") + " " + Num(s.to.x) + " " + Num(s.to.y) + "\"/>\n";
            if (s.radius > 0) {
                for (const PlanPoint& p : {s.from, s.to}) {
                    Tick(ticks, p, (p.x - s.center.x) / s.radius, (p.y - s.center.y) / s.radius);
                }
            }
        }
    }
    out += "<g id=\"track\" stroke=\"black\" stroke-width=\"0.15\" fill=\"none\" stroke-linecap=\"round\">\n" + track +
           "</g>\n";
    out += "<g id=\"joints\" stroke=\"#c00000\" stroke-width=\"0.06\">\n" + ticks + "</g>\n";
    if (plan.start) {
        out += "<circle id=\"start\" cx=\"" + Num(plan.start->point.x) + "\" cy=\"" + Num(plan.start->point.y) +
               "\" r=\"0.4\" fill=\"none\" stroke=\"#008000\" stroke-width=\"0.06\"/>\n";
    }
    out += "</g>\n";

    // The legend: gauge, extent, closure and the parts list.
    out += "<g id=\"legend\" font-family=\"sans-serif\" font-size=\"" + Num(FontIn) + "\" fill=\"black\">\n";
    const double x = MarginIn;
    double y = text_top;
    Text(out, x, y, title + " (grid squares 1 ft, drawn at true scale)");
    y += LineIn;
    Text(out, x, y,
         "Extent: " + FeetAndInches(e.width) + " wide, " + FeetAndInches(e.height) + " deep (" + Short(e.width) +
             " in x " + Short(e.height) + " in)");
    y += LineIn;
    const std::string closure = ClosureText(plan);
    Text(out, x, y, "Closure: " + (closure.empty() ? std::string("no track end placed") : closure));
    y += LineIn * 1.5;
    const double count_x = x + 6;
    out += "<g font-weight=\"bold\">\n";
    Text(out, x, y, "Part");
    Text(out, count_x, y, "Count", "end");
    out += "</g>\n";
    y += LineIn;
    std::int64_t total = 0;
    for (std::size_t kind = 0; kind < SectionKinds; ++kind) {
        Text(out, x, y,
             plan.started ? Dimensions(plan, static_cast<SectionKind>(kind))
                          : SectionKindName(static_cast<SectionKind>(kind)));
        Text(out, count_x, y, std::to_string(plan.parts[kind]), "end");
        total += plan.parts[kind];
        y += LineIn;
    }
    Text(out, x, y, "Total");
    Text(out, count_x, y, std::to_string(total), "end");
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace traxplot
