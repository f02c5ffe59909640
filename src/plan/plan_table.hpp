#pragma once
// The table a layout is to fit on: read from "48x96", "4x8ft" or "120x240cm", kept in inches with
// the unit it was given in (the text answers in that unit), and the fit of a layout's footprint,
// its centre lines widened by half the track's width on each side, in the better orientation.
#include <optional>
#include <string>
#include <string_view>

namespace traxplot {

enum class TableUnit { Inches, Feet, Centimetres };

struct PlanTable {
    double width_in = 0;  // the first figure given
    double length_in = 0;
    TableUnit unit = TableUnit::Inches;
    double width_given = 0;  // as typed, in `unit`
    double length_given = 0;
};

// The largest side taken: some 16 miles, far past any room, and exact in every sum here.
inline constexpr double MaxTableSideIn = 1e6;

// "48x96" (inches), "48x96in", "4x8ft", "120x240cm" ('X' too, blanks around the figures allowed);
// nothing, with `problem` saying why, for anything else or a side not above 0 and at most
// MaxTableSideIn.
std::optional<PlanTable> ParseTable(std::string_view text, std::string& problem);

// The widest track taken for the fit, in inches: wider than any track made.
inline constexpr double MaxTrackWidthIn = 100;

// "1.75": the track's width in inches for the fit, from 0 to MaxTrackWidthIn; nothing for anything
// else (a sign, a unit, blanks, a figure out of range).
std::optional<double> ParseTrackWidth(std::string_view text);

// The nominal width of the gauge's track (ties), rounded to a quarter inch; 0 for a name not known.
double NominalTrackWidthIn(std::string_view gauge);

struct PlanFit {
    bool rotated = false;  // the layout's width runs along the table's second figure
    bool fits = false;
    double spare_in = 0;          // when it fits: the smaller margin left
    double over_in = 0;           // when not: by how much the footprint is too big, on its worse side
    bool over_in_length = false;  // that side lies along the table's longer side
};

// The fit of a footprint of `width_in` by `height_in`, in the orientation that leaves the most room
// (or, when neither fits, the one that misses by the least); nothing for sizes that are not finite.
std::optional<PlanFit> FitOn(const PlanTable& table, double width_in, double height_in);

// "48 x 96 in", "4 x 8 ft", "120 x 240 cm".
std::string TableText(const PlanTable& table);
// A figure with up to two decimals, trailing zeros dropped: 10, 13.5, 22.5.
std::string Short(double value);
// "fits a 48 x 96 in table, 3 in to spare", "4 in too long for a 48 x 96 in table".
std::string FitText(const PlanTable& table, const PlanFit& fit);

}  // namespace traxplot
