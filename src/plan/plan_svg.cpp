// The plan as an SVG drawing whose user unit is the inch, so that it prints at true scale: the
// sheet is the layout's extent and a margin (and the table, when one is given); the track's width
// under its centre lines, a tick at every joint, marks at the open ends, turnouts and crossings
// over a one-foot grid, and below the drawing the gauge, the extent, the closure, the fit and the
// parts list. Every text is escaped; the drawing is written straight into one string.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan_line.hpp"
#include "plan/plan_output.hpp"
#include "plan/plan_pdf.hpp"
#include "plan/plan_table.hpp"
#include "plan/plan_text_chunks.hpp"

namespace traxplot {

namespace {

constexpr double MarginIn = 1;
constexpr double DrawingMarginIn = 3;  // around the extent: ticks, the track's width, the marks
constexpr double FootIn = 12;
constexpr double TickHalfIn = 1;  // as on the screen: two layout units either side of the joint
constexpr double LineIn = 0.3;    // text line spacing
constexpr double FontIn = 0.2;
constexpr double TextWidthIn = 7.5;
constexpr std::int64_t MaxGridLines = 2000;

// To four decimals, trailing zeros dropped, in fixed point below 1e9 (%.10g beyond), written at
// `at`: at most 32 characters. Returns the end.
char* PutNum(char* at, double value) {
    if (!(std::fabs(value) < 1e9)) {
        const int written = std::snprintf(at, 32, "%.10g", value);
        return at + std::clamp(written, 0, 31);
    }
    std::int64_t units = RoundHalfAway(value * 1e4);
    if (units < 0) {
        *at++ = '-';
        units = -units;
    }
    at = std::to_chars(at, at + 16, units / 10000).ptr;
    const std::int64_t fraction = units % 10000;
    if (fraction == 0) return at;
    *at++ = '.';
    return PutDecimals(at, fraction);
}

void AppendNum(std::string& out, double value) {
    char text[32];
    out.append(text, static_cast<std::size_t>(PutNum(text, value) - text));
}

void PutNum(PlanLine& line, double value) { line.MoveTo(PutNum(line.At(), value)); }

std::string Num(double value) {
    std::string out;
    AppendNum(out, value);
    if (out == "-0") out = "0";
    return out;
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
    if (!IsCurve(kind)) return text + ", " + Short(SectionLengthIn(plan, kind)) + " in long";
    return text + ", " + Short(SectionAngleDeg(plan, kind)) + " degrees, " + Short(plan.radius_in) + " in radius";
}

// Appends ` name="value"`.
void Attribute(std::string& out, const char* name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    const std::size_t at = out.size();
    AppendNum(out, value);
    if (out.compare(at, std::string::npos, "-0") == 0) out.erase(at, 1);
    out += '"';
}

// Puts ` name="value"`, the value never "-0".
void PutAttribute(PlanLine& line, std::string_view name, double value) {
    line.Put(' ');
    line.Put(name);
    line.Put("=\"");
    char* const start = line.At();
    char* end = PutNum(start, value);
    if (end - start == 2 && start[0] == '-' && start[1] == '0') {
        start[0] = '0';
        end = start + 1;
    }
    line.MoveTo(end);
    line.Put('"');
}

// One tick, 2 in across the track, as a move and a line of the ticks' path.
void Tick(std::string& out, PlanPoint at, double ux, double uy) {
    PlanLine line;
    line.Put('M');
    PutNum(line, at.x - ux * TickHalfIn);
    line.Put(' ');
    PutNum(line, at.y - uy * TickHalfIn);
    line.Put('L');
    PutNum(line, at.x + ux * TickHalfIn);
    line.Put(' ');
    PutNum(line, at.y + uy * TickHalfIn);
    line.AppendTo(out);
}

void Text(std::string& out, double x, double y, const std::string& text, const char* anchor = "start") {
    out +=
        "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\">" + Escape(text) + "</text>\n";
}

// The section's centre line: a line element for a straight, an arc path for a curve.
void Track(std::string& out, const PlanSection& s) {
    PlanLine line;
    if (!IsCurve(s.kind)) {
        line.Put("<line class=\"");
        line.Put(SectionKindName(s.kind));
        line.Put('"');
        PutAttribute(line, "x1", s.from.x);
        PutAttribute(line, "y1", s.from.y);
        PutAttribute(line, "x2", s.to.x);
        PutAttribute(line, "y2", s.to.y);
        line.Put("/>\n");
        line.AppendTo(out);
        return;
    }
    // Turning counter-clockwise as seen is SVG's negative sweep, y being downward.
    line.Put("<path class=\"");
    line.Put(SectionKindName(s.kind));
    line.Put("\" d=\"M ");
    PutNum(line, s.from.x);
    line.Put(' ');
    PutNum(line, s.from.y);
    line.Put(" A ");
    PutNum(line, s.radius);
    line.Put(' ');
    PutNum(line, s.radius);
    line.Put(std::fabs(s.turn_deg) > 180 ? " 0 1 " : " 0 0 ");
    line.Put(s.turn_deg > 0 ? "0 " : "1 ");
    PutNum(line, s.to.x);
    line.Put(' ');
    PutNum(line, s.to.y);
    line.Put("\"/>\n");
    line.AppendTo(out);
}

// The unit vector of a heading, on the drawing (y downward).
PlanPoint Along(double heading_deg) {
    const double rad = heading_deg * std::numbers::pi / 180;
    return {std::cos(rad), -std::sin(rad)};
}

}  // namespace

// The table's rectangle as drawn: centred on the extent, turned as the fit says.
PlanExtent TableRectangle(const Plan& plan) {
    if (!plan.table) return {};
    const bool rotated = plan.fit && plan.fit->rotated;
    const double width = rotated ? plan.table->length_in : plan.table->width_in;
    const double height = rotated ? plan.table->width_in : plan.table->length_in;
    const double cx = plan.extent.left + plan.extent.width / 2;
    const double cy = plan.extent.top + plan.extent.height / 2;
    return {cx - width / 2, cy - height / 2, width, height};
}

namespace {

std::string PlanTitle(const Plan& plan) {
    return plan.started ? "traxplot plan, gauge " + plan.gauge : "traxplot plan, no layout";
}

}  // namespace

std::size_t PlanLegendLinesBeforeJoints(const Plan& plan) {
    return std::size_t{3} + (plan.table && plan.fit ? 1U : 0U) + (plan.truncated ? 1U : 0U);
}

std::vector<std::string> PlanLegendLines(const Plan& plan) {
    const PlanExtent& e = plan.extent;
    std::vector<std::string> lines;
    lines.push_back(PlanTitle(plan));
    lines.push_back("Extent: " + FeetAndInches(e.width) + " wide, " + FeetAndInches(e.height) + " deep (" +
                    Short(e.width) + " in x " + Short(e.height) + " in, centre lines)");
    const std::string closure = ClosureText(plan);
    lines.push_back("Closure: " + (closure.empty() ? std::string("no layout yet") : closure));
    if (plan.table && plan.fit) {
        lines.push_back("Table: " + FitText(*plan.table, *plan.fit) + " (track " + Short(plan.track_width_in) +
                        " in wide)");
    }
    if (plan.truncated) {
        lines.push_back("Only the first " + std::to_string(MaxPlanSections) +
                        " sections are in this plan; its closure is not known.");
    }
    if (!plan.joints.crossings_complete)
        lines.push_back("Too much track on one spot: not every crossing was looked for.");
    return lines;
}

std::vector<std::pair<std::string, std::int64_t>> PlanPartsRows(const Plan& plan) {
    std::vector<std::pair<std::string, std::int64_t>> rows;
    for (std::size_t kind = 0; kind < SectionKinds; ++kind) {
        const auto k = static_cast<SectionKind>(kind);
        rows.emplace_back(plan.started ? Dimensions(plan, k) : SectionKindName(k), plan.parts[kind]);
    }
    rows.emplace_back("left turnout", plan.Turnouts(TurnoutHand::Left));
    rows.emplace_back("right turnout", plan.Turnouts(TurnoutHand::Right));
    rows.emplace_back("crossing", static_cast<std::int64_t>(plan.joints.crossings.size()));
    return rows;
}

// The drawing in plan coordinates (inches, y downward) over `box`: the table, the grid, the track's
// width and centre lines, the ticks and the marks.
void AppendPlanDrawing(PlanText& text, const Plan& plan, const PlanExtent& box) {
    std::string& out = text.text;
    const double left = box.left;
    const double top = box.top;
    const double right = box.left + box.width;
    const double bottom = box.top + box.height;
    const double drawing_width = box.width;
    const double drawing_height = box.height;
    const PlanExtent table = TableRectangle(plan);
    if (plan.table) {
        out += "<rect id=\"table\" x=\"" + Num(table.left) + "\" y=\"" + Num(table.top) + "\" width=\"" +
               Num(table.width) + "\" height=\"" + Num(table.height) +
               "\" fill=\"#f5ecd9\" stroke=\"#8b5a2b\" stroke-width=\"0.1\"/>\n";
    }
    out += "<g id=\"grid\" stroke=\"#b0c4de\" stroke-width=\"0.03\" fill=\"none\">\n";
    // The grid lies on whole feet from the screen's corner. A drawing miles wide gets none: its
    // lines would be more than any viewer can take. Lines are counted, not stepped to, so a
    // drawing so far off that a foot is below a double's step still ends.
    if (drawing_width / FootIn <= MaxGridLines && drawing_height / FootIn <= MaxGridLines) {
        const double first_x = std::ceil(left / FootIn);
        const double first_y = std::ceil(top / FootIn);
        const auto columns = static_cast<std::int64_t>(std::floor(right / FootIn) - first_x) + 1;
        const auto rows = static_cast<std::int64_t>(std::floor(bottom / FootIn) - first_y) + 1;
        for (std::int64_t i = 0; i < std::min<std::int64_t>(columns, MaxGridLines + 1); ++i) {
            const double x = (first_x + static_cast<double>(i)) * FootIn;
            out += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(top) + "\" x2=\"" + Num(x) + "\" y2=\"" + Num(bottom) +
                   "\"/>\n";
            text.Spill();
        }
        for (std::int64_t i = 0; i < std::min<std::int64_t>(rows, MaxGridLines + 1); ++i) {
            const double y = (first_y + static_cast<double>(i)) * FootIn;
            out += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(right) + "\" y2=\"" + Num(y) +
                   "\"/>\n";
            text.Spill();
        }
    }
    out += "</g>\n";

    // The centre lines once, drawn twice: the track's width under them, then the lines themselves.
    out += "<defs>\n<g id=\"centre-lines\">\n";
    Workers pool;
    WriteInChunks(text, pool, plan.sections.size(), [&](std::size_t begin, std::size_t end, std::string& chunk) {
        for (std::size_t i = begin; i < end; ++i) Track(chunk, plan.sections[i]);
    });
    out += "</g>\n</defs>\n";
    if (plan.track_width_in > 0) {
        out += "<use id=\"bed\" xlink:href=\"#centre-lines\" stroke=\"#d8d8d8\" fill=\"none\" stroke-linecap=\"butt\"";
        Attribute(out, "stroke-width", plan.track_width_in);
        out += "/>\n";
    }
    out +=
        "<use id=\"track\" xlink:href=\"#centre-lines\" stroke=\"black\" stroke-width=\"0.15\" fill=\"none\" "
        "stroke-linecap=\"round\"/>\n";
    // A tick at every joint: each section's far end, and its start where it does not continue the
    // section before.
    out += "<g id=\"joints\" stroke=\"#c00000\" stroke-width=\"0.06\" fill=\"none\">\n";
    // The ticks of each section, and so how far into its path of a thousand each section's
    // first tick falls, counted first: the ticks are then written in chunks side by side.
    const std::vector<PlanSection>& sections = plan.sections;
    auto continues = [&](std::size_t i) {
        return i > 0 && std::fabs(sections[i - 1].to.x - sections[i].from.x) < 1e-6 &&
               std::fabs(sections[i - 1].to.y - sections[i].from.y) < 1e-6;
    };
    auto ticks = [&](std::size_t i, auto tick) {
        const PlanSection& s = sections[i];
        if (!IsCurve(s.kind)) {
            const double dx = s.to.x - s.from.x;
            const double dy = s.to.y - s.from.y;
            const double length = std::hypot(dx, dy);
            if (length > 0) {
                if (!continues(i)) tick(s.from, -dy / length, dx / length);
                tick(s.to, -dy / length, dx / length);
            }
        } else if (s.radius > 0) {
            if (!continues(i)) tick(s.from, (s.from.x - s.center.x) / s.radius, (s.from.y - s.center.y) / s.radius);
            tick(s.to, (s.to.x - s.center.x) / s.radius, (s.to.y - s.center.y) / s.radius);
        }
    };
    std::vector<std::uint8_t> ticks_of(sections.size());
    pool.SideBySide(sections.size(), WorkersFor(sections.size(), WorkersOfMachine(text.most_workers)),
                    [&](std::size_t, std::size_t begin, std::size_t end) {
                        for (std::size_t i = begin; i < end; ++i) {
                            std::uint8_t count = 0;
                            ticks(i, [&](PlanPoint, double, double) { ++count; });
                            ticks_of[i] = count;
                        }
                    });
    // A path of a thousand ticks at most, so that no line is too long for a text editor.
    constexpr std::size_t TicksPerPath = 1000;
    std::vector<std::uint32_t> in_path_at(sections.size() + 1, 0);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        in_path_at[i + 1] = static_cast<std::uint32_t>((in_path_at[i] + ticks_of[i]) % TicksPerPath);
    }
    WriteInChunks(text, pool, sections.size(), [&](std::size_t begin, std::size_t end, std::string& chunk) {
        std::size_t in_path = in_path_at[begin];
        for (std::size_t i = begin; i < end; ++i) {
            ticks(i, [&](PlanPoint at, double ux, double uy) {
                if (in_path == 0) chunk += "<path d=\"";
                Tick(chunk, at, ux, uy);
                if (++in_path == TicksPerPath) {
                    chunk += "\"/>\n";
                    in_path = 0;
                }
            });
        }
    });
    const std::size_t in_path = in_path_at[sections.size()];
    if (in_path > 0) out += "\"/>\n";
    out += "</g>\n";
    if (plan.start) {
        out += "<circle id=\"start\" cx=\"" + Num(plan.start->point.x) + "\" cy=\"" + Num(plan.start->point.y) +
               "\" r=\"0.4\" fill=\"none\" stroke=\"#008000\" stroke-width=\"0.06\"/>\n";
    }
    // The marks are where the joints are.
    text.AwaitJoints();
    // Open ends: a ring and a stroke the way the track would go on.
    out += "<g id=\"open-ends\" stroke=\"#e07000\" stroke-width=\"0.12\" fill=\"none\">\n";
    for (const PlanEnd& end : plan.joints.open_ends) {
        const PlanPoint on = Along(end.heading_deg);
        out += "<circle cx=\"" + Num(end.point.x) + "\" cy=\"" + Num(end.point.y) + "\" r=\"0.6\"/>\n";
        out += "<line x1=\"" + Num(end.point.x) + "\" y1=\"" + Num(end.point.y) + "\" x2=\"" +
               Num(end.point.x + on.x * 1.5) + "\" y2=\"" + Num(end.point.y + on.y * 1.5) + "\"/>\n";
        text.Spill();
    }
    out += "</g>\n";
    // Turnouts: a wedge opening from the points the way the routes run, and its hand.
    out += "<g id=\"turnouts\" fill=\"#1f5fbf\" stroke=\"none\" font-family=\"sans-serif\" font-size=\"1\">\n";
    for (const PlanTurnout& t : plan.joints.turnouts) {
        const PlanPoint on = Along(t.heading_deg);
        const PlanPoint side{on.y, -on.x};  // to the left of the way on, y being downward
        const double hand = t.hand == TurnoutHand::Left ? 1 : -1;
        out += "<path d=\"M " + Num(t.point.x) + " " + Num(t.point.y) + " L " +
               Num(t.point.x + on.x * 2.5 + side.x * 0.6 * hand) + " " +
               Num(t.point.y + on.y * 2.5 + side.y * 0.6 * hand) + " L " + Num(t.point.x + on.x * 2.5) + " " +
               Num(t.point.y + on.y * 2.5) + " Z\"/>\n";
        Text(out, t.point.x + side.x * 1.6 * hand, t.point.y + side.y * 1.6 * hand + 0.35,
             t.hand == TurnoutHand::Left ? "L" : "R", "middle");
        text.Spill();
    }
    out += "</g>\n";
    out += "<g id=\"crossings\" stroke=\"#7a1fa2\" stroke-width=\"0.15\">\n";
    for (const PlanCrossing& c : plan.joints.crossings) {
        out += "<circle cx=\"" + Num(c.point.x) + "\" cy=\"" + Num(c.point.y) + "\" r=\"1\" fill=\"none\"/>\n";
        text.Spill();
    }
    out += "</g>\n";
}

PlanExtent PlanDrawingBox(const Plan& plan) {
    const PlanExtent& e = plan.extent;
    double left = e.left - DrawingMarginIn;
    double top = e.top - DrawingMarginIn;
    double right = e.left + e.width + DrawingMarginIn;
    double bottom = e.top + e.height + DrawingMarginIn;
    if (plan.table) {
        const PlanExtent table = TableRectangle(plan);
        left = std::min(left, table.left - MarginIn);
        top = std::min(top, table.top - MarginIn);
        right = std::max(right, table.left + table.width + MarginIn);
        bottom = std::max(bottom, table.top + table.height + MarginIn);
    }
    return {left, top, right - left, bottom - top};
}

std::string PlanSvg(const Plan& plan) {
    PlanText whole;
    // Some 70 bytes a straight and 100 a curve: enough that the text is never moved to grow.
    whole.text.reserve(4096 + plan.sections.size() * 160);
    WritePlanSvg(plan, whole);
    return std::move(whole.text);
}

void WritePlanSvg(const Plan& plan, PlanText& text) {
    const PlanExtent box = PlanDrawingBox(plan);
    const double left = box.left;
    const double top = box.top;
    const double drawing_width = box.width;
    const double drawing_height = box.height;
    // The sheet is sized before the joints are known: the notice of a crossing search cut short,
    // when there is one, takes a line of the margin below.
    const std::size_t parts_rows = SectionKinds + 3;
    const double text_top = MarginIn + drawing_height + 0.6;
    const auto text_lines = static_cast<double>(PlanLegendLinesBeforeJoints(plan) + parts_rows + 3);
    const double width = std::max(drawing_width, TextWidthIn) + 2 * MarginIn;
    const double height = text_top + text_lines * LineIn + MarginIn;

    // A piece and the longest element that can follow it.
    if (text.put) text.text.reserve(2 * PlanText::PieceBytes);
    std::string& out = text.text;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
        "width=\"" +
        Num(width) + "in\" height=\"" + Num(height) + "in\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\">\n";
    out += "<title>" + Escape(PlanTitle(plan)) + "</title>\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + Num(width) + "\" height=\"" + Num(height) + "\" fill=\"white\"/>\n";

    // Plan coordinates from here: one unit is one inch, y downward.
    out += "<g transform=\"translate(" + Num(MarginIn - left) + " " + Num(MarginIn - top) + ")\">\n";
    AppendPlanDrawing(text, plan, box);
    out += "</g>\n";

    // The legend: gauge, extent, closure, fit and the parts list.
    text.AwaitJoints();
    const std::vector<std::string> legend = PlanLegendLines(plan);
    const std::vector<std::pair<std::string, std::int64_t>> parts = PlanPartsRows(plan);
    out += "<g id=\"legend\" font-family=\"sans-serif\" font-size=\"" + Num(FontIn) + "\" fill=\"black\">\n";
    const double x = MarginIn;
    double y = text_top;
    Text(out, x, y, legend.front() + " (grid squares 1 ft, drawn at true scale)");
    for (std::size_t i = 1; i < legend.size(); ++i) {
        y += LineIn;
        Text(out, x, y, legend[i]);
    }
    y += LineIn * 1.5;
    const double count_x = x + 6;
    out += "<g font-weight=\"bold\">\n";
    Text(out, x, y, "Part");
    Text(out, count_x, y, "Count", "end");
    out += "</g>\n";
    y += LineIn;
    std::int64_t total = 0;
    for (const auto& [name, count] : parts) {
        Text(out, x, y, name);
        Text(out, count_x, y, std::to_string(count), "end");
        total += count;
        y += LineIn;
    }
    Text(out, x, y, "Total");
    Text(out, count_x, y, std::to_string(total), "end");
    out += "</g>\n</svg>\n";
    text.Flush();
}

std::string PlanPanelSvg(const Plan& plan) {
    const PlanExtent box = PlanDrawingBox(plan);
    PlanText whole;
    std::string& out = whole.text;
    out.reserve(2048 + plan.sections.size() * 160);
    const std::string view = Num(box.left) + " " + Num(box.top) + " " + Num(box.width) + " " + Num(box.height);
    out +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
        "width=\"100%\" height=\"100%\" preserveAspectRatio=\"xMidYMid meet\" viewBox=\"" +
        view + "\">\n";
    out += "<title>" + Escape(PlanLegendLines(plan).front()) + "</title>\n";
    out += "<rect x=\"" + Num(box.left) + "\" y=\"" + Num(box.top) + "\" width=\"" + Num(box.width) + "\" height=\"" +
           Num(box.height) + "\" fill=\"white\"/>\n";
    AppendPlanDrawing(whole, plan, box);
    out += "</svg>\n";
    return std::move(whole.text);
}

// The PDF's pages as one HTML document for a browser's print: the drawing once, shown by every page
// through its own view box at true size (CSS inches print as inches at 100 %).
std::string PlanPrintHtml(const Plan& plan, Paper paper) {
    const PlanTiling tiling = TilePlan(plan, paper);
    const PlanExtent& d = tiling.drawing;
    const double page_w = tiling.page_width_in;
    const double page_h = tiling.page_height_in;
    constexpr double Margin = 0.4;
    constexpr double Footer = 0.9;
    auto in = [](double value) { return Num(value) + "in"; };
    PlanText page;
    std::string& out = page.text;
    out.reserve(8192 + plan.sections.size() * 160 + tiling.tiles.size() * 1024);
    const std::vector<std::string> legend = PlanLegendLines(plan);
    out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Escape(legend.front()) +
           "</title>\n<style>\n@page { size: " + in(page_w) + " " + in(page_h) +
           "; margin: 0; }\nhtml, body { margin: 0; padding: 0; }\n.page { position: relative; width: " + in(page_w) +
           "; height: " + in(page_h) +
           "; overflow: hidden; break-after: page; page-break-after: always; font-family: sans-serif; }\n"
           ".area { position: absolute; left: " +
           in(Margin) + "; top: " + in(Margin) + "; }\n.label { position: absolute; left: " + in(Margin) +
           "; bottom: " + in(Margin + 0.2) +
           "; font: bold 16pt sans-serif; }\n.bar { position: absolute; left: " + in(Margin + 1) +
           "; height: 0.06in; background: black; }\n.bar-name { position: absolute; font-size: 8pt; }\n"
           ".note { position: absolute; left: " +
           in(Margin) + "; bottom: " + in(Margin - 0.05) +
           "; font-size: 7pt; }\n.cut { position: absolute; background: black; }\n"
           ".legend { position: absolute; left: " +
           in(Margin) + "; top: " + in(Margin) +
           "; font-size: 9pt; }\n.legend p { margin: 0 0 0.05in 0; }\n.legend h1 { font-size: 12pt; margin: 0 0 "
           "0.05in 0; }\ntable { font-size: 9pt; border-collapse: collapse; }\ntd { padding: 0 0.2in 0 0; }\n"
           "</style></head><body>\n";
    out +=
        "<svg width=\"0\" height=\"0\" style=\"position: absolute\" aria-hidden=\"true\"><defs><g "
        "id=\"plan-drawing\">\n";
    AppendPlanDrawing(page, plan, d);
    out += "</g></defs></svg>\n";
    auto footer = [&](const std::string& label, const std::string& note) {
        const double base = Margin;
        out += "<div class=\"label\">" + Escape(label) + "</div>\n";
        out += "<div class=\"bar\" style=\"bottom: " + in(base + 0.6) + "; width: 1in\"></div>";
        out += "<div class=\"bar-name\" style=\"left: " + in(Margin + 2.1) + "; bottom: " + in(base + 0.55) +
               "\">1 in</div>\n";
        out += "<div class=\"bar\" style=\"bottom: " + in(base + 0.34) + "; width: 5cm\"></div>";
        out += "<div class=\"bar-name\" style=\"left: " + in(Margin + 1 + 5 / 2.54 + 0.1) +
               "; bottom: " + in(base + 0.29) + "\">5 cm</div>\n";
        out += "<div class=\"note\">" + Escape(note) + "</div>\n";
    };

    // The overview: the legend, the drawing fitted with the tiles' map, the parts list.
    const std::vector<std::pair<std::string, std::int64_t>> parts = PlanPartsRows(plan);
    const double legend_h = 0.25 + 0.2 * static_cast<double>(legend.size() + 1);
    const double parts_h = 0.2 * static_cast<double>(parts.size() + 2);
    const double box_w = page_w - 2 * Margin;
    const double box_h = page_h - 2 * Margin - Footer - legend_h - parts_h;
    const double scale = d.width > 0 && d.height > 0 ? std::min(box_w / d.width, box_h / d.height) : 0;
    out += "<section class=\"page\" data-page=\"overview\">\n<div class=\"legend\"><h1>" + Escape(legend.front()) +
           "</h1>\n";
    for (std::size_t i = 1; i < legend.size(); ++i) out += "<p>" + Escape(legend[i]) + "</p>\n";
    out += tiling.too_many ? "<p>No full-size pages: the layout would need more than " + std::to_string(MaxPlanTiles) +
                                 " of them (track placed far apart).</p>\n"
                           : "<p>" + std::to_string(tiling.tiles.size()) +
                                 " full-size pages follow, as the map shows; each overlaps its neighbours by half an "
                                 "inch. Print at 100 %.</p>\n";
    if (scale > 0) {
        out += "<svg width=\"" + in(d.width * scale) + "\" height=\"" + in(d.height * scale) + "\" viewBox=\"" +
               Num(d.left) + " " + Num(d.top) + " " + Num(d.width) + " " + Num(d.height) +
               "\"><use xlink:href=\"#plan-drawing\"/>\n";
        if (!tiling.too_many) {
            const double point = 1 / (72 * scale);  // a printed point, in the plan's inches
            out += "<g fill=\"none\" stroke=\"#1a4dcc\"";
            Attribute(out, "stroke-width", 0.6 * point);
            out += ">\n";
            for (const PlanTile& tile : tiling.tiles) {
                out += "<rect";
                Attribute(out, "x", tile.area.left);
                Attribute(out, "y", tile.area.top);
                Attribute(out, "width", tile.area.width);
                Attribute(out, "height", tile.area.height);
                out += "/>\n";
            }
            out += "</g>\n<g fill=\"#1a4dcc\" font-family=\"sans-serif\" font-weight=\"bold\"";
            Attribute(out, "font-size", 7 * point);
            out += ">\n";
            for (const PlanTile& tile : tiling.tiles) {
                out += "<text";
                Attribute(out, "x", tile.area.left + 3 * point);
                Attribute(out, "y", tile.area.top + 9 * point);
                out += ">" + Escape(tile.label) + "</text>\n";
            }
            out += "</g>\n";
        }
        out += "</svg>\n";
    }
    out += "<table>\n<tr><th align=\"left\">Part</th><th align=\"right\">Count</th></tr>\n";
    std::int64_t total = 0;
    for (const auto& [name, count] : parts) {
        out += "<tr><td>" + Escape(name) + "</td><td align=\"right\">" + std::to_string(count) + "</td></tr>\n";
        total += count;
    }
    out += "<tr><th align=\"left\">Total</th><th align=\"right\">" + std::to_string(total) + "</th></tr>\n</table>\n";
    out += "</div>\n";
    footer("Overview", "Check the scale bars with a ruler: they are 1 in and 5 cm long when printed at 100 %.");
    out += "</section>\n";

    for (const PlanTile& tile : tiling.tiles) {
        const PlanExtent& a = tile.area;
        out += "<section class=\"page\" data-page=\"" + Escape(tile.label) + "\">\n<svg class=\"area\" width=\"" +
               in(a.width) + "\" height=\"" + in(a.height) + "\" viewBox=\"" + Num(a.left) + " " + Num(a.top) + " " +
               Num(a.width) + " " + Num(a.height) + "\"><use xlink:href=\"#plan-drawing\"/></svg>\n";
        // Corner marks outside the tile.
        for (const double x : {Margin, Margin + a.width}) {
            for (const double y : {Margin, Margin + a.height}) {
                const double sx = x == Margin ? -1 : 1;
                const double sy = y == Margin ? -1 : 1;
                out += "<div class=\"cut\" style=\"left: " + in(sx < 0 ? x - 0.31 : x + 0.06) + "; top: " + in(y) +
                       "; width: 0.25in; height: 0.5pt\"></div>";
                out += "<div class=\"cut\" style=\"left: " + in(x) + "; top: " + in(sy < 0 ? y - 0.31 : y + 0.06) +
                       "; width: 0.5pt; height: 0.25in\"></div>\n";
            }
        }
        footer(tile.label, "Page " + tile.label + " at full size; it repeats half an inch of the next page.");
        out += "</section>\n";
    }
    out += "</body></html>\n";
    return std::move(page.text);
}

}  // namespace traxplot
