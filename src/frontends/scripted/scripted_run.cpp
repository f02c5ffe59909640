// The scripted run: the script is checked whole before the program starts, so a malformed one
// runs nothing; the outputs are made in memory and written only after the program has stopped.
#include "frontends/scripted/scripted_run.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "flow/program.hpp"
#include "frontends/common/png_encoder.hpp"
#include "frontends/scripted/key_script.hpp"
#include "frontends/scripted/output_files.hpp"
#include "frontends/scripted/scripted_keyboard.hpp"
#include "frontends/scripted/screen_output.hpp"
#include "frontends/scripted/state_json.hpp"

namespace traxplot {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string ScriptName(const std::string& path) { return path == "-" ? "standard input" : path; }

}  // namespace

std::optional<std::string> ReadKeyScriptText(const std::string& path, std::string& message) {
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE* file = stdin;
    if (path != "-") {
        opened.reset(std::fopen(path.c_str(), "rb"));
        if (!opened) {
            message = "cannot read key script " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        file = opened.get();
    }
    std::string text;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        text.append(buffer.data(), got);
        if (got < buffer.size()) break;
    }
    if (std::ferror(file) != 0) {
        message = "cannot read key script " + ScriptName(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> RunScripted(const ScriptedRunRequest& request) {
    std::string message;
    const std::optional<std::string> text = ReadKeyScriptText(request.keys_path, message);
    if (!text) return message;
    auto parsed = ParseKeyScript(*text);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        return "malformed key script " + ScriptName(request.keys_path) + ": " + error->Describe();
    }

    ScriptedKeyboard keyboard(std::get<std::vector<ScriptItem>>(std::move(parsed)));
    Program program(keyboard);
    // A script that stops before anything holds it back shows the screen as it is before start-up.
    const bool ended = keyboard.Stopped() ? false : program.Run();

    std::vector<OutputFile> outputs;
    if (!request.screen_text_path.empty()) {
        outputs.push_back({request.screen_text_path, ScreenText(program.Surface())});
    }
    if (!request.screen_image_path.empty()) {
        std::optional<std::string> png = EncodePng(ScreenPicture(program.Surface()));
        if (!png) return "cannot write " + request.screen_image_path + ": the PNG encoder failed";
        outputs.push_back({request.screen_image_path, std::move(*png)});
    }
    if (!request.state_path.empty()) {
        outputs.push_back({request.state_path, StateJson(program.Surface(), program.Plot(), program.Command(), ended)});
    }
    return WriteOutputFiles(outputs);
}

}  // namespace traxplot
