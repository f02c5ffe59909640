// The scripted run: the script is checked whole before the program starts, so a malformed one
// runs nothing, and the output paths are checked then too; the outputs are made in memory and
// written only after the program has stopped. A time limit is watched through the display's
// observer, which sees every drawing and text operation, so even one long run of sections is cut.
#include "frontends/scripted/scripted_run.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/key_script.hpp"
#include "app/output_files.hpp"
#include "app/png_encoder.hpp"
#include "app/scripted_keyboard.hpp"
#include "flow/program.hpp"
#include "frontends/scripted/screen_output.hpp"
#include "frontends/scripted/state_json.hpp"
#include "plan/plan.hpp"
#include "plan/plan_output.hpp"

namespace traxplot {

namespace {

using Clock = std::chrono::steady_clock;

std::string ScriptName(const std::string& path) { return path == "-" ? "standard input" : path; }

// Ends the run by ProgramEnd{false} once the deadline has passed; the clock is read at every
// 16th operation, some tens of microseconds apart.
class TimeLimit final : public DisplayObserver {
public:
    explicit TimeLimit(Clock::time_point deadline) : m_deadline(deadline) {}
    void Worked(int) override { Check(); }
    void Paused(int) override { Check(); }
    bool Reached() const { return m_reached; }

private:
    void Check() {
        if ((++m_operations & 15u) != 0 || Clock::now() < m_deadline) return;
        m_reached = true;
        throw ProgramEnd{false};
    }
    Clock::time_point m_deadline;
    unsigned m_operations = 0;
    bool m_reached = false;
};

std::string SecondsText(double seconds) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

ScriptedRunOutcome RunScripted(const ScriptedRunRequest& request) {
    auto refused = [](std::string message) { return ScriptedRunOutcome{ScriptedRunEnd::Refused, std::move(message)}; };
    std::string message;
    std::optional<PackedScript> script;
    // The time limit covers the whole run, reading the script included: a silent pipe or a FIFO
    // nobody writes to is given up at the deadline, and the outputs then show the screen before
    // start-up.
    std::optional<Clock::time_point> deadline;
    if (request.max_seconds) {
        deadline = Clock::now() +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*request.max_seconds));
    }
    bool read_cut_short = false;
    {
        std::optional<std::string> text =
            deadline ? ReadKeyScriptTextBy(request.keys_path, *deadline, message, read_cut_short)
                     : ReadKeyScriptText(request.keys_path, message);
        if (read_cut_short) text = "{Stop}";
        if (!text) return refused(message);
        auto parsed = ParsePackedKeyScript(*text);
        if (const auto* error = std::get_if<ScriptError>(&parsed)) {
            return refused("malformed key script " + ScriptName(request.keys_path) + ": " + error->Describe());
        }
        script = std::get<PackedScript>(std::move(parsed));
    }
    const std::vector<OutputInput> inputs = {{request.keys_path, "the key script"}};
    std::vector<std::string> paths;
    for (const std::string* path : {&request.screen_text_path, &request.screen_image_path, &request.state_path,
                                    &request.plan_svg_path, &request.plan_json_path, &request.plan_pdf_path}) {
        if (!path->empty()) paths.push_back(*path);
    }
    if (std::optional<std::string> problem = CheckOutputPaths(paths, inputs)) return refused(*problem);

    ScriptedKeyboard keyboard(std::move(*script));
    Program program(keyboard);
    // The plan is recorded only for a run that writes it: keeping every section costs more than
    // laying it.
    PlanRecorder recorder;
    recorder.SetOptions(request.plan_options);
    const bool plan_asked =
        !request.plan_svg_path.empty() || !request.plan_json_path.empty() || !request.plan_pdf_path.empty();
    if (plan_asked) program.SetLayoutObserver(&recorder);
    std::optional<TimeLimit> limit;
    if (deadline) {
        limit.emplace(*deadline);
        program.Surface().SetObserver(&*limit);
    }
    // A script that stops before anything holds it back shows the screen as it is before start-up.
    const bool ended = keyboard.Stopped() ? false : program.Run();
    program.Surface().SetObserver(nullptr);
    const bool cut_short = read_cut_short || (limit && limit->Reached());

    std::vector<OutputFile> outputs;
    if (!request.screen_text_path.empty()) {
        outputs.push_back({request.screen_text_path, ScreenText(program.Surface())});
    }
    if (!request.screen_image_path.empty()) {
        std::optional<std::string> png = EncodePng(ScreenPicture(program.Surface()));
        if (!png) return refused("cannot write " + request.screen_image_path + ": the PNG encoder failed");
        outputs.push_back({request.screen_image_path, std::move(*png)});
    }
    if (!request.state_path.empty()) {
        outputs.push_back({request.state_path, StateJson(program.Surface(), program.Plot(), program.Command(), ended,
                                                         cut_short ? RunCut::ByTimeLimit : RunCut::No)});
    }
    if (plan_asked) {
        const Plan plan = recorder.TakePlan();
        if (!request.plan_svg_path.empty()) outputs.push_back({request.plan_svg_path, PlanSvg(plan)});
        if (!request.plan_json_path.empty()) outputs.push_back({request.plan_json_path, PlanJson(plan)});
        if (!request.plan_pdf_path.empty()) {
            PlanPdf pdf = MakePlanPdf(plan, request.paper);
            if (!pdf.bytes) return refused("cannot write " + request.plan_pdf_path + ": " + pdf.problem);
            outputs.push_back({request.plan_pdf_path, std::move(*pdf.bytes)});
        }
    }
    OutputWriteOptions options;
    options.inputs = inputs;
    if (std::optional<std::string> problem = WriteOutputFiles(outputs, options)) return refused(*problem);
    if (cut_short) {
        return {ScriptedRunEnd::CutShort, "cut short after " + SecondsText(*request.max_seconds) +
                                              " s (--max-seconds); the outputs show that moment"};
    }
    return {};
}

}  // namespace traxplot
