#pragma once
// The whole-run key scripts kept as files under tests/scenarios/ (NAME.keys): typed text, a line
// feed is Enter. They are valid key scripts of a scripted run too, and the fuzz seeds copy them.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace traxplot::test {

inline std::string ScenarioKeys(std::string_view name) {
    const std::filesystem::path path =
        std::filesystem::path(TRAXPLOT_SOURCE_DIR) / "tests" / "scenarios" / (std::string(name) + ".keys");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("no scenario " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace traxplot::test
