#pragma once
// The plan written out: as JSON (the sections, the parts list, the extent, the track ends, the
// joints and whether the layout closes and fits) and as an SVG drawing at true scale, its width and
// height in inches. Both are written straight out as text, with no document tree between: whole
// into one string, or streamed in pieces so that a plan of any size is never held whole.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plan/plan.hpp"

namespace traxplot {

// Where a writer puts its text: it appends to `text` and calls Spill between elements. With `put`,
// Spill hands on what has gathered once it is a piece's worth and starts again, and Flush the
// rest; without, the text is kept whole. A writer calls AwaitJoints before it first reads the
// plan's joints or closure: with `before_joints`, a plan whose joints are still being found is
// waited for there, once. A plan of tens of thousands of sections has their elements written in
// chunks by up to `most_workers` threads side by side, each chunk handed on whole.
struct PlanText {
    static constexpr std::size_t PieceBytes = std::size_t{1} << 16;
    static constexpr std::size_t MostWorkers = 4;

    std::string text;
    std::function<void(std::string_view)> put;
    std::function<void()> before_joints;
    std::size_t most_workers = MostWorkers;

    void AwaitJoints() {
        if (before_joints) std::exchange(before_joints, nullptr)();
    }

    void Spill() {
        if (text.size() >= PieceBytes) Flush();
    }
    void Flush() {
        if (!put || text.empty()) return;
        put(text);
        text.clear();
    }
};

std::string PlanJson(const Plan& plan);
std::string PlanSvg(const Plan& plan);
// The same, streamed: every piece handed to out.put, the last one included.
void WritePlanJson(const Plan& plan, PlanText& out);
void WritePlanSvg(const Plan& plan, PlanText& out);

// "3 ft 4 in", "9.5 in": a length in inches in feet and inches, to a tenth of an inch.
std::string FeetAndInches(double inches);
// The same without a trailing " 0 in": "3 ft", "7 ft 6 in".
std::string FeetAndInchesShort(double inches);

// What both the SVG and the PDF show of a plan: the legend's lines (the first is the title), the
// parts list's rows with their counts, and the table's rectangle centred on the extent.
std::vector<std::string> PlanLegendLines(const Plan& plan);
// How many of the legend's lines are there whatever the joints: all but the notice of a crossing
// search cut short.
std::size_t PlanLegendLinesBeforeJoints(const Plan& plan);
std::vector<std::pair<std::string, std::int64_t>> PlanPartsRows(const Plan& plan);
PlanExtent TableRectangle(const Plan& plan);
// What the SVG and the PDF's tiles draw, in plan inches: the extent and a margin for the ticks and
// marks, and the table with a margin of its own when there is one.
PlanExtent PlanDrawingBox(const Plan& plan);
// The SVG's drawing alone, its elements in plan coordinates (inches, y downward) over `box`.
void AppendPlanDrawing(PlanText& out, const Plan& plan, const PlanExtent& box);
// The same drawing on white, for a page to show beside the screen: an <svg> element without the
// legend or the parts list that scales to the box it is put in (its viewBox is PlanDrawingBox).
std::string PlanPanelSvg(const Plan& plan);

// Appends `value` in the shortest form that reads back as the same double, as JSON writes it
// ("20.0", "7.5", "1e+20").
void AppendJsonDouble(std::string& out, double value);

}  // namespace traxplot
