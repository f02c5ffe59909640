#pragma once
// A scripted run from start to end: read and parse the key script, play it through the program
// with the scripted keyboard, then write the requested outputs all at once.
#include <optional>
#include <string>

namespace traxplot {

struct ScriptedRunRequest {
    std::string keys_path;           // "-" reads the script from standard input
    std::string screen_text_path;    // an empty path: that output is not written
    std::string screen_image_path;
    std::string state_path;
    std::string plan_svg_path;
    std::string plan_json_path;
};

// The key script's text, or nothing with `message` naming the problem.
std::optional<std::string> ReadKeyScriptText(const std::string& path, std::string& message);

// Returns the one-line message of what went wrong, or nothing when the run and its outputs
// succeeded. Failures other than those of the script and the outputs propagate as exceptions.
std::optional<std::string> RunScripted(const ScriptedRunRequest& request);

}  // namespace traxplot
