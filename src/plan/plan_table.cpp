// Tables and fits. A margin is said in whole units of the table's own unit, rounded down, so that a
// layout said to have 3 in to spare never has less.
#include "plan/plan_table.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace traxplot {

namespace {

// Turns a typed table size into inches, measures a layout's footprint against it both ways round,
// and words the outcome. ParseTable stores each side twice, as typed and in inches: FitOn
// subtracts in inches alone, while TableText repeats the typed figures. FitText takes the PlanFit
// from FitOn and converts its margin back through InchesPer. Nothing is kept between calls, so the
// table and the fit carry all the state.
constexpr double CentimetresPerInch = 2.54;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A plain decimal figure: digits, a point, an exponent; no sign, no hexadecimal, nothing after it.
std::optional<double> Figure(std::string_view text) {
    text = Trim(text);
    // strtod alone would also take "inf", "nan", "0x10" and a leading sign, so the characters are
    // checked first. Signs pass here only for the sake of exponents such as 1e-3; the
    // first-character test below refuses a leading one.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' || ch == '-' || ch == '+';
    });
    const bool starts_plainly = plain && ((text.front() >= '0' && text.front() <= '9') || text.front() == '.');
    if (!starts_plainly) return std::nullopt;
    // strtod reads up to a terminating null, which a string_view need not have, hence the copy.
    const std::string figure(text);
    char* end = nullptr;
    const double value = std::strtod(figure.c_str(), &end);
    // An end short of the last character refuses "4.5.6", "1e" and a lone "."; the finite test
    // refuses an overflow such as 1e999.
    if (end != figure.c_str() + figure.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

double InchesPer(TableUnit unit) {
    switch (unit) {
        case TableUnit::Inches: return 1;
        case TableUnit::Feet: return 12;
        case TableUnit::Centimetres: return 1 / CentimetresPerInch;
    }
    return 1;
}

const char* UnitName(TableUnit unit) {
    switch (unit) {
        case TableUnit::Inches: return "in";
        case TableUnit::Feet: return "ft";
        case TableUnit::Centimetres: return "cm";
    }
    return "in";
}

// Each margin is a table side less the layout side lying on it: margin_x for the layout's width,
// margin_y for its height. Below 0 the layout overhangs.
struct Orientation {
    bool rotated;
    double margin_x;
    double margin_y;
};

}  // namespace

std::optional<PlanTable> ParseTable(std::string_view text, std::string& problem) {
    // Copied before the trimming and suffix removal below, so the message quotes the whole input.
    const std::string shown(text);
    auto refuse = [&](const std::string& why) -> std::optional<PlanTable> {
        problem = "--table needs a size such as 48x96, 4x8ft or 120x240cm, not '" + shown + "'" + why;
        return std::nullopt;
    };
    text = Trim(text);
    PlanTable table;
    // Suffixes match in lower case only, and each is two characters long, as the removal below
    // relies on. Without one the unit stays inches. Blanks left before the unit, as in "4x8 ft",
    // are trimmed by Figure.
    for (const auto& [suffix, unit] : {std::pair{"in", TableUnit::Inches}, std::pair{"ft", TableUnit::Feet},
                                       std::pair{"cm", TableUnit::Centimetres}}) {
        if (text.ends_with(suffix)) {
            table.unit = unit;
            text.remove_suffix(2);
            break;
        }
    }
    // Splits at the first x; a second one, as in "48x96x2", stays in the length and Figure refuses
    // it.
    const std::size_t by = text.find_first_of("xX");
    if (by == std::string_view::npos) return refuse("");
    const std::optional<double> width = Figure(text.substr(0, by));
    const std::optional<double> length = Figure(text.substr(by + 1));
    if (!width || !length) return refuse("");
    table.width_given = *width;
    table.length_given = *length;
    table.width_in = *width * InchesPer(table.unit);
    table.length_in = *length * InchesPer(table.unit);
    if (!(table.width_in > 0) || !(table.length_in > 0)) return refuse(" (both sides above 0)");
    // The limit is on inches, not typed figures: 100000ft is 1200000 in and is refused.
    if (table.width_in > MaxTableSideIn || table.length_in > MaxTableSideIn) {
        return refuse(" (at most 1000000 in a side)");
    }
    return table;
}

std::optional<double> ParseTrackWidth(std::string_view text) {
    double width = 0;
    // from_chars skips no blanks and takes no plus, but does read a minus, "inf" and "nan", which
    // the tests below turn away. "1.75in" fails because end stops at the i.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(width) ||
        width < 0 || width > MaxTrackWidthIn) {
        return std::nullopt;
    }
    return width;
}

double NominalTrackWidthIn(std::string_view gauge) {
    gauge = Trim(gauge);
    struct Width {
        std::string_view gauge;
        double width_in;
    };
    // The ties' nominal width, to a quarter inch (docs/decisions.md).
    constexpr Width Widths[] = {{"S", 2.25},  {"O27", 2.5},      {"O", 2.75}, {"O72", 2.75},
                                {"HO", 1.25}, {"Super O", 2.75}, {"N", 0.75}};
    for (const Width& w : Widths) {
        if (w.gauge == gauge) return w.width_in;
    }
    return 0;
}

std::optional<PlanFit> FitOn(const PlanTable& table, double width_in, double height_in) {
    if (!std::isfinite(width_in) || !std::isfinite(height_in)) return std::nullopt;
    const Orientation straight{false, table.width_in - width_in, table.length_in - height_in};
    const Orientation turned{true, table.length_in - width_in, table.width_in - height_in};
    // The smaller margin of each; a negative one is by how much it misses.
    const auto worst = [](const Orientation& o) { return std::min(o.margin_x, o.margin_y); };
    // On a tie the layout stays unturned. A 90 by 40 footprint on a 48 x 96 table has margins -42
    // and 56 straight, 6 and 8 turned, so it is turned with 6 to spare.
    const Orientation& best = worst(turned) > worst(straight) ? turned : straight;
    PlanFit fit;
    fit.rotated = best.rotated;
    const double margin = worst(best);
    // A margin of exactly 0 still fits.
    fit.fits = margin >= 0;
    if (fit.fits) {
        fit.spare_in = margin;
    } else {
        fit.over_in = -margin;
        // The side that misses: along the table's first figure when the layout's width lies on it.
        const bool along_first = (best.margin_x <= best.margin_y) != best.rotated;
        // A 100 by 50 footprint on 48 x 96 does best turned, with margins -4 and -2. Its width
        // misses and lies on the second figure, so the missed side is 96 and the layout is 4 in
        // too long.
        const double missed_side = along_first ? table.width_in : table.length_in;
        const double other_side = along_first ? table.length_in : table.width_in;
        // On a square table the sides tie, and a miss counts as too long.
        fit.over_in_length = missed_side >= other_side;
    }
    return fit;
}

std::string Short(double value) {
    char text[64];
    // Two decimals are always written, so the zero stripping stops at the point at the latest:
    // 100.00 becomes "100", never "1".
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string TableText(const PlanTable& table) {
    return Short(table.width_given) + " x " + Short(table.length_given) + " " + UnitName(table.unit);
}

std::string FitText(const PlanTable& table, const PlanFit& fit) {
    // Margins on a table given in feet are told in inches.
    const TableUnit unit = table.unit == TableUnit::Centimetres ? TableUnit::Centimetres : TableUnit::Inches;
    const double amount = (fit.fits ? fit.spare_in : fit.over_in) / InchesPer(unit);
    // The small addition keeps a whole margin whole when converting to inches and back leaves it a
    // hair under, which floor would drop by a full unit.
    const double whole = std::floor(amount + 1e-9);
    char number[64];
    std::snprintf(number, sizeof number, "%.0f", whole);
    const std::string margin =
        whole < 1 ? std::string("less than 1 ") + UnitName(unit) : std::string(number) + " " + UnitName(unit);
    const std::string named = "a " + TableText(table) + " table";
    if (fit.fits) return "fits " + named + ", " + margin + " to spare";
    return margin + (fit.over_in_length ? " too long" : " too wide") + " for " + named;
}

}  // namespace traxplot
