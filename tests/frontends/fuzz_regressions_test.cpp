// Every input kept under fuzz/regressions/<target>/ is played again through its fuzz harness,
// built here with the normal compiler (and with the sanitizers in the sanitize build): each was
// once a crash, a hang or a sanitizer report, and must now run clean. Also checks the bound the
// whole-program harness puts on its own work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/line_input_harness.hpp"
#include "../../fuzz/numbers_harness.hpp"
#include "../../fuzz/whole_program_harness.hpp"
#if defined(TRAXPLOT_HAVE_TERMINAL)
#include "../../fuzz/terminal_keys_harness.hpp"
#endif

namespace traxplot {
namespace {

namespace fs = std::filesystem;

const fs::path RegressionRoot = fs::path(TRAXPLOT_SOURCE_DIR) / "fuzz" / "regressions";
const std::vector<std::string> Harnesses = {"numbers", "line_input", "whole_program", "terminal_keys"};

struct RegressionInput {
    std::string harness;
    fs::path path;
};

void PrintTo(const RegressionInput& input, std::ostream* os) { *os << input.harness << "/" << input.path.filename(); }

std::vector<RegressionInput> RegressionInputs() {
    std::vector<RegressionInput> inputs;
    for (const std::string& harness : Harnesses) {
        const fs::path folder = RegressionRoot / harness;
        if (!fs::is_directory(folder)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) inputs.push_back({harness, file});
    }
    return inputs;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<std::string> Replay(const RegressionInput& input) {
    const std::string bytes = Bytes(input.path);
    if (input.harness == "numbers") return fuzz::RunNumbersInput(AsBytes(bytes));
    if (input.harness == "line_input") return fuzz::RunLineInput(AsBytes(bytes));
#if defined(TRAXPLOT_HAVE_TERMINAL)
    if (input.harness == "terminal_keys") return fuzz::RunTerminalKeys(AsBytes(bytes));
#else
    if (input.harness == "terminal_keys") return std::nullopt;
#endif
    return fuzz::RunWholeProgram(AsBytes(bytes));
}

class FuzzRegression : public ::testing::TestWithParam<RegressionInput> {};

TEST_P(FuzzRegression, RunsClean) { EXPECT_EQ(Replay(GetParam()), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(RegressionInputs()),
                         [](const ::testing::TestParamInfo<RegressionInput>& case_info) {
                             std::string name =
                                 case_info.param.harness + "_" + case_info.param.path.filename().string();
                             for (char& ch : name) {
                                 if (std::isalnum(static_cast<unsigned char>(ch)) == 0) ch = '_';
                             }
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

// A folder with a misspelt harness name would be skipped without a word.
TEST(FuzzRegressionFolders, EachNamesAHarness) {
    ASSERT_TRUE(fs::is_directory(RegressionRoot)) << RegressionRoot;
    // The command line's inputs run the program's main, which only the fuzz build has under
    // another name: fuzz/ci-fuzz.sh replays them.
    const std::vector<std::string> fuzz_build_only = {"command_line"};
    for (const auto& entry : fs::directory_iterator(RegressionRoot)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::find(Harnesses.begin(), Harnesses.end(), name) != Harnesses.end() ||
                    std::find(fuzz_build_only.begin(), fuzz_build_only.end(), name) != fuzz_build_only.end())
            << name;
    }
}

fuzz::WholeProgramOutcome Play(const std::string& script) { return fuzz::PlayWholeProgram(AsBytes(script)); }

TEST(WholeProgramBudget, TheWholeDemoFitsInIt) {
    // Two demos back to back, each to its restart at "-2", then the empty answer that ends.
    const fuzz::WholeProgramOutcome outcome = Play("9\n{Hold 2147483647}9\n{Hold 2147483647}\n");
    EXPECT_TRUE(outcome.parsed);
    EXPECT_FALSE(outcome.budget_spent) << outcome.work_units << " units in " << outcome.operations << " operations";
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.problem, std::nullopt);
}

TEST(WholeProgramBudget, EndsAnAbsurdCount) {
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"straights", "1\n1\n0\n0\n0\ncw\n1\n1E30\n"},
        {"curves", "2\n3\n0\n0\n0\nccw\n3\n1E30\n"},
        {"removals", "1\n7\n0\n0\n0\ncw\n-3\n1E30\n"},
        {"demo never interrupted", "9\n{Hold 2147483647}9\n{Hold 2147483647}9\n{Hold 2147483647}9\n{Hold 2147483647}"},
    };
    for (const auto& c : cases) {
        const fuzz::WholeProgramOutcome outcome = Play(c.script);
        EXPECT_TRUE(outcome.budget_spent) << c.name;
        EXPECT_FALSE(outcome.ended) << c.name;
        EXPECT_EQ(outcome.problem, std::nullopt) << c.name;
    }
}

TEST(WholeProgramBudget, AMalformedScriptRunsNothing) {
    const fuzz::WholeProgramOutcome outcome = Play("1\n{Hold x}\n");
    EXPECT_FALSE(outcome.parsed);
    EXPECT_EQ(outcome.work_units, 0u);
}

}  // namespace
}  // namespace traxplot
