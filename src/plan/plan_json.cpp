// The plan as one JSON object, members in a fixed order; lengths to a ten-thousandth of an inch.
#include <cmath>
#include <nlohmann/json.hpp>

#include "plan/plan_output.hpp"

namespace traxplot {

namespace {

using Json = nlohmann::ordered_json;

// Rounded to 1e-4, with no negative zero; a value that is not finite is null.
Json Number(double value) {
    if (!std::isfinite(value)) return nullptr;
    const double rounded = std::round(value * 1e4) / 1e4;
    if (!std::isfinite(rounded)) return value;
    return rounded + 0.0;
}

Json PointJson(const PlanPoint& p) { return Json::array({Number(p.x), Number(p.y)}); }

Json EndJson(const std::optional<PlanEnd>& end) {
    if (!end) return nullptr;
    return Json{{"Point", PointJson(end->point)}, {"Heading", Number(end->heading_deg)}};
}

}  // namespace

std::string PlanJson(const Plan& plan) {
    Json sections = Json::array();
    for (const PlanSection& s : plan.sections) {
        Json section{{"Kind", SectionKindName(s.kind)}, {"From", PointJson(s.from)}, {"To", PointJson(s.to)}};
        if (s.kind == SectionKind::FullCurve || s.kind == SectionKind::HalfCurve) {
            section["Center"] = PointJson(s.center);
            section["Radius"] = Number(s.radius);
            section["Turn"] = Number(s.turn_deg);
        }
        sections.push_back(std::move(section));
    }
    Json parts = Json::object();
    for (std::size_t kind = 0; kind < SectionKinds; ++kind) {
        parts[SectionKindName(static_cast<SectionKind>(kind))] = plan.parts[kind];
    }
    Json closure = nullptr;
    if (plan.closure) {
        closure = Json{{"Gap", Number(plan.closure->gap_in)},
                       {"Angle", Number(plan.closure->angle_deg)},
                       {"Closed", plan.closure->closed}};
    }
    const Json document{
        {"Gauge", plan.started ? Json(plan.gauge) : Json(nullptr)},
        {"Unit", "in"},
        {"Sections", std::move(sections)},
        {"Parts", std::move(parts)},
        {"Extent", Json{{"Left", Number(plan.extent.left)},
                        {"Top", Number(plan.extent.top)},
                        {"Width", Number(plan.extent.width)},
                        {"Height", Number(plan.extent.height)}}},
        {"Start", EndJson(plan.start)},
        {"End", EndJson(plan.end)},
        {"Closure", std::move(closure)},
    };
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace traxplot
