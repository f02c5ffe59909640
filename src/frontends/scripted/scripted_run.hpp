#pragma once
// A scripted run from start to end: read and parse the key script, check where the outputs will
// land, play the script through the program with the scripted keyboard, then write the requested
// outputs all at once.
#include <optional>
#include <string>

#include "app/key_script.hpp"
#include "plan/plan.hpp"
#include "plan/plan_pdf.hpp"

namespace traxplot {

struct ScriptedRunRequest {
    std::string keys_path;         // "-" reads the script from standard input
    std::string screen_text_path;  // an empty path: that output is not written; "-": standard output
    std::string screen_image_path;
    std::string state_path;
    std::string plan_svg_path;
    std::string plan_json_path;
    std::string plan_pdf_path;
    Paper paper = Paper::Letter;
    PlanOptions plan_options;           // the table the plan is to fit, the track's width
    std::optional<double> max_seconds;  // the run is cut short after this long (finite, above 0)
};

enum class ScriptedRunEnd {
    Done,      // the run came to its end and its outputs are written
    CutShort,  // the time limit was reached; the outputs of that moment are written
    Refused,   // the script or an output could not be read or written; `message` says which
};

struct ScriptedRunOutcome {
    ScriptedRunEnd end = ScriptedRunEnd::Done;
    std::string message;  // one line, for Refused and CutShort
};

// Failures other than those of the script and the outputs propagate as exceptions.
ScriptedRunOutcome RunScripted(const ScriptedRunRequest& request);

}  // namespace traxplot
