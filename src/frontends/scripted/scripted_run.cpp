// The scripted run: the script is checked whole before the program starts, so a malformed one
// runs nothing, and the output paths are checked then too; the outputs are made in memory and
// written only after the program has stopped. A time limit is watched between the machine's steps,
// each a bounded budget of work, so even one long run of sections is cut.
#include "frontends/scripted/scripted_run.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "app/key_script.hpp"
#include "app/layout_worker.hpp"
#include "app/machine_driver.hpp"
#include "app/output_files.hpp"
#include "app/plan_files.hpp"
#include "app/png_encoder.hpp"
#include "app/scripted_keyboard.hpp"
#include "flow/machine.hpp"
#include "frontends/scripted/screen_output.hpp"
#include "frontends/scripted/state_json.hpp"
#include "plan/plan.hpp"
#include "plan/plan_output.hpp"

namespace traxplot {

namespace {

using Clock = std::chrono::steady_clock;

std::string ScriptName(const std::string& path) { return path == "-" ? "standard input" : path; }

// Stops the run once the deadline has passed, looked at after every step of the machine.
class TimeLimited final : public RunHost {
public:
    // A step's work: some tens of microseconds.
    static constexpr std::uint64_t StepUnits = 4096;

    TimeLimited(ScriptedKeyboard& keys, Clock::time_point deadline) : m_keys(keys), m_deadline(deadline) {}
    std::optional<Keystroke> WaitKey() override { return m_keys.WaitKey(); }
    std::optional<Keystroke> PollKey() override { return m_keys.PollKey(); }
    bool Stopping() const override { return m_keys.Stopping() || m_reached; }
    std::uint64_t Budget() override { return StepUnits; }
    void Worked(std::uint64_t, std::uint64_t) override {
        if (Clock::now() >= m_deadline) m_reached = true;
    }
    bool Reached() const { return m_reached; }

private:
    ScriptedKeyboard& m_keys;
    Clock::time_point m_deadline;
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
    Machine program;
    // The plan is recorded only for a run that writes it: keeping every section costs more than
    // laying it.
    PlanRecorder recorder;
    recorder.SetOptions(request.plan_options);
    const bool plan_asked =
        !request.plan_svg_path.empty() || !request.plan_json_path.empty() || !request.plan_pdf_path.empty();
    // The sections are recorded beside the run, in a thread of their own.
    std::optional<LayoutWorker> worker;
    if (plan_asked) worker.emplace(recorder);
    LayoutObserver* const layout = plan_asked ? &*worker : nullptr;
    std::optional<TimeLimited> limit;
    if (deadline) limit.emplace(keyboard, *deadline);
    // A script that stops before anything holds it back shows the screen as it is before start-up.
    bool ended = false;
    if (!keyboard.Stopped()) {
        ended = RunMachine(program, limit ? static_cast<RunHost&>(*limit) : keyboard, layout) == RunEnd::Ended;
    }
    if (worker) worker->Finish();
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
        outputs.push_back(
            {request.state_path, StateJson(program, ended, cut_short ? RunCut::ByTimeLimit : RunCut::No)});
    }
    // The plan's drawing and JSON are made while they are written, piece by piece: a plan of
    // 100,000 sections is never held as text.
    // Its joints are found meanwhile: the texts wait for them after the sections.
    Plan plan = plan_asked ? recorder.TakePlanWithoutJoints() : Plan{};
    std::optional<PlanJointsBeside> joints;
    if (plan_asked) {
        joints.emplace(plan);
        if (!request.plan_svg_path.empty()) {
            outputs.push_back({request.plan_svg_path, PlanSvgOutput(plan, joints->Waiter())});
        }
        if (!request.plan_json_path.empty()) {
            outputs.push_back({request.plan_json_path, PlanJsonOutput(plan, joints->Waiter())});
        }
        if (!request.plan_pdf_path.empty()) {
            joints->Await();
            PlanPdf pdf = MakePlanPdf(plan, request.paper);
            if (!pdf.bytes) return refused("cannot write " + request.plan_pdf_path + ": " + pdf.problem);
            outputs.push_back({request.plan_pdf_path, std::move(*pdf.bytes)});
        }
    }
    OutputWriteOptions options;
    options.inputs = inputs;
    // The time limit bounds the writing too: what was not in place by then stays as it was.
    bool writing_cut_short = false;
    options.deadline = deadline;
    options.deadline_passed = &writing_cut_short;
    bool out_of_memory = false;
    options.out_of_memory = &out_of_memory;
    if (std::optional<std::string> problem = WriteOutputFiles(outputs, options)) {
        // Every output is as it was: the run's out of memory, as anywhere else.
        if (out_of_memory) throw std::bad_alloc();
        if (writing_cut_short) {
            return {ScriptedRunEnd::CutShort, "cut short after " + SecondsText(*request.max_seconds) +
                                                  " s (--max-seconds) while writing the outputs: " + *problem};
        }
        return refused(*problem);
    }
    if (cut_short) {
        return {ScriptedRunEnd::CutShort, "cut short after " + SecondsText(*request.max_seconds) +
                                              " s (--max-seconds); the outputs show that moment"};
    }
    return {};
}

}  // namespace traxplot
