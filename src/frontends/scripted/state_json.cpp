// The state JSON. A float goes in as the double parsed from its shortest round-trip text, so the
// number written is short and reads back as the same float, whether it is read as a float or as a
// double then rounded; NaN and the infinities, which JSON cannot hold as numbers, become the
// strings "NaN", "Infinity" and "-Infinity".
#include "frontends/scripted/state_json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "data/numbers.hpp"
#include "plot/geometry.hpp"

namespace traxplot {

namespace {

nlohmann::ordered_json FloatJson(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    double shortest = 0;
    std::from_chars(text.data(), written.ptr, shortest);
    // Rounding that double to float again can miss (7.038531e-26 does: the double lies just past
    // the float's midpoint); the float's exact value is then written instead.
    if (static_cast<float>(shortest) != value) return static_cast<double>(value);
    return shortest;
}

nlohmann::ordered_json PointJson(const Point& point) { return {{"x", FloatJson(point.x)}, {"y", FloatJson(point.y)}}; }

}  // namespace

std::string StateJson(const Machine& machine, bool ended, RunCut cut) {
    return StateJson(machine.Surface(), machine.Plot(), machine.Command(), ended, cut);
}

std::string StateJson(const DisplaySurface& surface, const PlotState& plot, const CommandContext& command, bool ended,
                      RunCut cut) {
    nlohmann::ordered_json state;
    state["DisplayMode"] = surface.Mode();
    state["CursorRow"] = surface.CursorRow();
    state["CursorColumn"] = surface.CursorColumn();
    state["ScreenMode"] = FloatJson(plot.ScreenMode);
    state["CommandSource"] = command.CommandSource == CommandSourceKind::Demo ? "demo" : "keyboard";
    state["Ended"] = ended;
    if (cut == RunCut::ByTimeLimit) state["CutShort"] = true;
    state["GaugeName"] = plot.GaugeName;
    state["StraightLength"] = FloatJson(plot.StraightLength);
    state["SectionAngle"] = FloatJson(plot.SectionAngle);
    state["CurveRadius"] = FloatJson(plot.CurveRadius);
    state["CenterPoint"] = PointJson(plot.CenterPoint);
    state["RememberedCenter"] = PointJson(plot.RememberedCenter);
    state["PlacementOrigin"] = PointJson(plot.PlacementOrigin);
    state["Heading"] = FloatJson(plot.Heading);
    state["Direction"] = plot.Direction;
    state["FS"] = FloatJson(plot.Counters.FS);
    state["HS"] = FloatJson(plot.Counters.HS);
    state["FC"] = FloatJson(plot.Counters.FC);
    state["HC"] = FloatJson(plot.Counters.HC);
    state["CommandNumber"] = FloatJson(command.CommandNumber);
    state["LayMode"] = FloatJson(command.LayMode);
    state["TrackEnd"] = PointJson(TrackEndOnScreen(plot));
    // Texts typed by the user may hold bytes that are no UTF-8; they are written replaced, not refused.
    return state.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace traxplot
