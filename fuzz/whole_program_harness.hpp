#pragma once
// The whole-program harness: any bytes as a key script, played through the program as a scripted
// run, then turned into the three outputs, the picture encoded as PNG as a run writes it, and
// the plan. The harness bounds its own work: a budget of work units (drawn pixels, written
// characters) and of the machine's steps, after which it stops stepping, as a host that is done.
// The program itself has no such bound.
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/key_script.hpp"
#include "app/machine_driver.hpp"
#include "app/png_encoder.hpp"
#include "app/scripted_keyboard.hpp"
#include "flow/machine.hpp"
#include "frontends/scripted/screen_output.hpp"
#include "frontends/scripted/state_json.hpp"
#include "plan/plan.hpp"
#include "plan/plan_output.hpp"
#include "screen/display_surface.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot::fuzz {

// About twice what the whole demo needs (some 71,000 units in 62,000 operations), so every plan
// can be reached and then some, while an absurd count ends within a few tens of milliseconds.
inline constexpr std::uint64_t WorkBudgetUnits = 250'000;
inline constexpr std::uint64_t OperationBudget = 150'000;

// Steps of a few units each, so that the bound cuts a long run of sections soon after it is spent.
class WorkBudget final : public RunHost {
public:
    explicit WorkBudget(ScriptedKeyboard& keys) : m_keys(keys) {}
    std::optional<Keystroke> WaitKey() override { return m_keys.WaitKey(); }
    std::optional<Keystroke> PollKey() override { return m_keys.PollKey(); }
    bool Stopping() const override { return m_keys.Stopping() || spent; }
    std::uint64_t Budget() override { return 16; }
    void Worked(std::uint64_t work_units, std::uint64_t) override {
        units += work_units;
        ++operations;
        if (units > WorkBudgetUnits || operations > OperationBudget) spent = true;
    }

    std::uint64_t units = 0;
    std::uint64_t operations = 0;
    bool spent = false;

private:
    ScriptedKeyboard& m_keys;
};

struct WholeProgramOutcome {
    bool parsed = false;
    bool ended = false;
    bool budget_spent = false;
    std::uint64_t work_units = 0;
    std::uint64_t operations = 0;
    std::string screen;  // the three outputs as a scripted run writes them (the image unencoded)
    std::string state;
    std::vector<RgbColour> image;
    std::string png;
    std::string plan;  // the plan's JSON and SVG
    std::optional<std::string> problem;
};

namespace whole_program_detail {

// A float of the state reads back as the very same float (NaN and the infinities as strings).
inline bool SameFloat(const nlohmann::json& member, float value) {
    if (std::isnan(value)) return member == "NaN";
    if (std::isinf(value)) return member == (value > 0 ? "Infinity" : "-Infinity");
    if (!member.is_number()) return false;
    const auto back = static_cast<float>(member.get<double>());
    return std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(value);
}

inline std::optional<std::string> CheckStateFloats(const nlohmann::json& json, const PlotState& plot,
                                                   const CommandContext& command) {
    const std::pair<const char*, float> members[] = {
        {"ScreenMode", plot.ScreenMode},
        {"StraightLength", plot.StraightLength},
        {"SectionAngle", plot.SectionAngle},
        {"CurveRadius", plot.CurveRadius},
        {"Heading", plot.Heading},
        {"FS", plot.Counters.FS},
        {"HS", plot.Counters.HS},
        {"FC", plot.Counters.FC},
        {"HC", plot.Counters.HC},
        {"CommandNumber", command.CommandNumber},
        {"LayMode", command.LayMode},
    };
    for (const auto& [name, value] : members) {
        if (!json.contains(name) || !SameFloat(json[name], value)) {
            return std::string("state member ") + name + " does not read back";
        }
    }
    const std::pair<const char*, Point> points[] = {
        {"CenterPoint", plot.CenterPoint},
        {"RememberedCenter", plot.RememberedCenter},
        {"PlacementOrigin", plot.PlacementOrigin},
    };
    for (const auto& [name, point] : points) {
        if (!json.contains(name) || !json[name].is_object() || !SameFloat(json[name]["x"], point.x) ||
            !SameFloat(json[name]["y"], point.y)) {
            return std::string("state member ") + name + " does not read back";
        }
    }
    return std::nullopt;
}

inline WholeProgramOutcome PlayOnce(std::string_view text) {
    WholeProgramOutcome outcome;
    auto parsed = ParseKeyScript(text);
    if (std::holds_alternative<ScriptError>(parsed)) return outcome;
    outcome.parsed = true;

    ScriptedKeyboard keyboard(std::get<std::vector<ScriptItem>>(std::move(parsed)));
    Machine program;
    WorkBudget budget(keyboard);
    PlanRecorder recorder;
    outcome.ended = keyboard.Stopped() ? false : RunMachine(program, budget, &recorder) == RunEnd::Ended;
    outcome.budget_spent = budget.spent;
    outcome.work_units = budget.units;
    outcome.operations = budget.operations;

    const DisplaySurface& surface = program.Surface();
    if (surface.Mode() < 0 || surface.Mode() > 2) outcome.problem = "display mode out of range";
    outcome.screen = ScreenText(surface);
    const auto width = static_cast<std::size_t>(surface.Columns());
    if (outcome.screen.size() != DisplaySurface::TextRows * (width + 1)) {
        outcome.problem = "screen text of the wrong size";
    }
    const RgbImage image = ScreenPicture(surface);
    if (image.Width() != PictureWidth(surface) || image.Height() != DisplaySurface::CanvasHeight) {
        outcome.problem = "screen image of the wrong size";
    }
    if (std::optional<std::string> png = EncodePng(image)) {
        outcome.png = std::move(*png);
        // The signature, then IHDR with the width and height, big-endian.
        const auto be32 = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(outcome.png[at + i]);
            return value;
        };
        if (outcome.png.size() < 24 || outcome.png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
            outcome.png.compare(12, 4, "IHDR") != 0 || be32(16) != static_cast<std::uint32_t>(image.Width()) ||
            be32(20) != static_cast<std::uint32_t>(image.Height())) {
            outcome.problem = "the PNG does not start with its signature and size";
        }
    } else {
        outcome.problem = "the PNG encoder failed";
    }
    outcome.image = image.Pixels();
    outcome.state = StateJson(surface, program.Plot(), program.Command(), outcome.ended);
    const nlohmann::json json = nlohmann::json::parse(outcome.state, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        outcome.problem = "state is not a JSON object: " + outcome.state;
    } else if (!json.contains("Ended") || json["Ended"] != outcome.ended) {
        outcome.problem = "state does not tell how the run ended";
    } else if (auto problem = CheckStateFloats(json, program.Plot(), program.Command())) {
        outcome.problem = problem;
    }
    const Plan plan = recorder.CurrentPlan();
    const std::string plan_json = PlanJson(plan);
    const nlohmann::json plan_object = nlohmann::json::parse(plan_json, nullptr, false);
    if (plan_object.is_discarded() || !plan_object.is_object() || !plan_object["Sections"].is_array() ||
        plan_object["Sections"].size() != plan.sections.size()) {
        outcome.problem = "the plan is not its JSON object: " + plan_json;
    }
    outcome.plan = plan_json + PlanSvg(plan);
    return outcome;
}

}  // namespace whole_program_detail

// Plays the script twice: the same keys must give the same screen, picture and state, which
// an uninitialised value or a leftover of an earlier run would upset.
inline WholeProgramOutcome PlayWholeProgram(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    WholeProgramOutcome first = whole_program_detail::PlayOnce(text);
    if (!first.parsed || first.problem) return first;
    const WholeProgramOutcome second = whole_program_detail::PlayOnce(text);
    if (second.problem) {
        first.problem = second.problem;
    } else if (second.screen != first.screen || second.state != first.state || second.image != first.image ||
               second.png != first.png || second.plan != first.plan || second.work_units != first.work_units) {
        first.problem = "the same keys gave another result the second time";
    }
    return first;
}

inline std::optional<std::string> RunWholeProgram(std::span<const std::uint8_t> data) {
    return PlayWholeProgram(data).problem;
}

}  // namespace traxplot::fuzz
