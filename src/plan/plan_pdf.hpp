#pragma once
// The plan as pages to print: an overview fitted to the first page (the drawing, the legend, the
// parts list and a map of the tiles), then the drawing at full size on tiles that overlap by half
// an inch, each with cut marks, its label (A1 is the top left) and scale bars of 1 in and 5 cm.
// Tiles without track are left out. cairo draws the pages; it is loaded when the first PDF is made.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan.hpp"

namespace traxplot {

enum class Paper { Letter, A4 };

// "letter" or "a4" (either case); nothing for anything else.
std::optional<Paper> ParsePaper(std::string_view text);

// A drawing that takes more tiles than this, with track or not (track placed far apart), and the PDF
// holds the overview alone.
inline constexpr std::size_t MaxPlanTiles = 400;
inline constexpr double TileOverlapIn = 0.5;

// The tiles of a plan on a paper: each one's label and the drawing's area it shows, in inches.
struct PlanTile {
    std::string label;
    PlanExtent area;
    std::vector<std::size_t> sections;  // those that reach into it
};

struct PlanTiling {
    double page_width_in = 0;
    double page_height_in = 0;
    PlanExtent drawing;           // what the tiles cover: the extent, a margin, the table
    std::vector<PlanTile> tiles;  // the ones with track, row by row
    bool too_many = false;        // past MaxPlanTiles: none are kept
    std::size_t needed = 0;       // the drawing's tiles, empty ones too, counted up to MaxPlanTiles + 1
};

PlanTiling TilePlan(const Plan& plan, Paper paper);

struct PlanPdf {
    std::optional<std::string> bytes;  // the PDF; nothing when it could not be made
    std::string problem;               // then why, in a few words ("cairo is not installed")
};

PlanPdf MakePlanPdf(const Plan& plan, Paper paper);

// The same pages as one HTML document, for a browser's print (one page a sheet, at true size).
std::string PlanPrintHtml(const Plan& plan, Paper paper);

}  // namespace traxplot
