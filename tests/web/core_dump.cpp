// Plays key scripts through the program and prints, for each, everything a formula can change:
// the text grid, a hash of the canvas, and the bits of every float of the plotting state; with
// --numbers, the conversions of every line of the given files and the display form of a sweep of
// floats. Built twice, natively and to WebAssembly (run by node), so that core_check.sh can show
// that the page's core, with its own C library and a long double wider than x87's, computes the
// very same bits.
//   core_dump SCRIPT...
//   core_dump --numbers TEXT_FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/key_script.hpp"
#include "app/machine_driver.hpp"
#include "app/scripted_keyboard.hpp"
#include "data/text_to_number.hpp"
#include "flow/machine.hpp"
#include "screen/number_text.hpp"

namespace traxplot {
namespace {

// The same bound on both sides, so that a script that would run forever (the demo with a hold
// longer than it polls) ends at the same point on both.
constexpr std::uint64_t WorkBudget = 4'000'000;

class BoundedRun final : public RunHost {
public:
    explicit BoundedRun(ScriptedKeyboard& keys) : m_keys(keys) {}
    std::optional<Keystroke> WaitKey() override { return m_keys.WaitKey(); }
    std::optional<Keystroke> PollKey() override { return m_keys.PollKey(); }
    bool Stopping() const override { return m_keys.Stopping() || m_work > WorkBudget; }
    std::uint64_t Budget() override { return 256; }
    void Worked(std::uint64_t work_units, std::uint64_t pause_passes) override { m_work += work_units + pause_passes; }

private:
    ScriptedKeyboard& m_keys;
    std::uint64_t m_work = 0;
};

// The whole file, or nothing readable as empty text (the native and the web dump alike).
std::string ReadFile(const char* path) {
    std::string text;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return text;
    char buffer[1 << 14];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    std::fclose(file);
    return text;
}

std::string Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[16] = {};
    std::snprintf(text, sizeof text, "%08x", bits);
    return text;
}

void Dump(const char* path, std::ostream& out) {
    const std::string text = ReadFile(path);
    out << "script " << path << '\n';
    auto parsed = ParseKeyScript(text);
    if (std::holds_alternative<ScriptError>(parsed)) {
        out << "malformed\n";
        return;
    }
    ScriptedKeyboard keyboard(std::get<std::vector<ScriptItem>>(std::move(parsed)));
    Machine program;
    BoundedRun budget(keyboard);
    bool ended = false;
    if (!keyboard.Stopped()) ended = RunMachine(program, budget) == RunEnd::Ended;
    out << "ended " << ended << '\n';

    const DisplaySurface& surface = program.Surface();
    out << "mode " << surface.Mode() << " columns " << surface.Columns() << '\n';
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        for (int column = 1; column <= surface.Columns(); ++column) out << surface.CharAt(row, column);
        out << '\n';
    }
    // FNV-1a over the canvas's colour values.
    std::uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < DisplaySurface::CanvasHeight; ++y) {
        for (int x = 0; x < surface.CanvasWidth(); ++x) {
            hash = (hash ^ surface.Pixel(x, y)) * 1099511628211ull;
        }
    }
    out << "canvas " << std::hex << hash << std::dec << '\n';

    const PlotState& p = program.Plot();
    const std::pair<const char*, float> floats[] = {
        {"ScreenMode", p.ScreenMode},
        {"DrawColor", p.DrawColor},
        {"PlotScale", p.PlotScale},
        {"StraightLength", p.StraightLength},
        {"SectionAngle", p.SectionAngle},
        {"CurveRadius", p.CurveRadius},
        {"Pi", p.Pi},
        {"DegToRad", p.DegToRad},
        {"TwoPi", p.TwoPi},
        {"CenterPoint.x", p.CenterPoint.x},
        {"CenterPoint.y", p.CenterPoint.y},
        {"Heading", p.Heading},
        {"HeadingRad", p.HeadingRad},
        {"DirectionSign", p.DirectionSign},
        {"RadialDistance", p.RadialDistance},
        {"TravelDistance", p.TravelDistance},
        {"TrackPoint.x", p.TrackPoint.x},
        {"TrackPoint.y", p.TrackPoint.y},
        {"StartPoint.x", p.StartPoint.x},
        {"StartPoint.y", p.StartPoint.y},
        {"SectionColor", p.SectionColor},
        {"NewHeading", p.NewHeading},
        {"ArcStart", p.ArcStart},
        {"ArcEnd", p.ArcEnd},
        {"PlacementOrigin.x", p.PlacementOrigin.x},
        {"PlacementOrigin.y", p.PlacementOrigin.y},
        {"RememberedCenter.x", p.RememberedCenter.x},
        {"RememberedCenter.y", p.RememberedCenter.y},
        {"FS", p.Counters.FS},
        {"HS", p.Counters.HS},
        {"FC", p.Counters.FC},
        {"HC", p.Counters.HC},
        {"CommandCode", program.Command().CommandCode},
        {"CommandNumber", program.Command().CommandNumber},
        {"LayMode", program.Command().LayMode},
    };
    for (const auto& [name, value] : floats) out << name << ' ' << Bits(value) << '\n';
    out << "GaugeName " << p.GaugeName << "\nDirection " << p.Direction << "\nBlankField " << p.BlankField << '\n';
}

void DumpConversion(std::string_view text, std::ostream& out) {
    const NumberConversion conversion = ConvertNumber(text);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &conversion.value, sizeof bits);
    char value[24] = {};
    std::snprintf(value, sizeof value, "%016llx", static_cast<unsigned long long>(bits));
    out << value << ' ' << static_cast<int>(conversion.error) << ' ' << conversion.single_overflow << ' '
        << conversion.end << ' ' << NumberText(ToSingle(conversion.value)) << '\n';
}

void DumpNumbers(int count, char** paths, std::ostream& out) {
    // Texts at the edges of double precision and of the conversion's own limits.
    const char* const edges[] = {"1E400",
                                 "-1E400",
                                 "1E-400",
                                 "4.9E-324",
                                 "2.4703282292062327E-324",
                                 "2.4703282292062328E-324",
                                 "1.7976931348623157E308",
                                 "1.7976931348623159E308",
                                 "2.2250738585072011E-308",
                                 "0.1",
                                 "3.4028235E38",
                                 "3.40282357E38",
                                 "1E39",
                                 "123456789012345678901234567890",
                                 ".000000000000000000000000000001E-290",
                                 "&HFFFF",
                                 "&O177777",
                                 "1.5%",
                                 "40000%",
                                 "1D300",
                                 "7.038531E-26"};
    for (const char* text : edges) DumpConversion(text, out);
    for (int i = 0; i < count; ++i) {
        const std::string text = ReadFile(paths[i]);
        out << "numbers " << paths[i] << '\n';
        DumpConversion(text, out);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            DumpConversion(std::string_view(text).substr(start, end - start), out);
            start = end + 1;
        }
    }
    // The display form of one float in every 4096, across all signs, exponents and NaNs.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093) {
        const auto pattern = static_cast<std::uint32_t>(bits);
        float value = 0;
        std::memcpy(&value, &pattern, sizeof value);
        out << NumberText(value) << '\n';
    }
}

}  // namespace
}  // namespace traxplot

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--numbers") == 0) {
        std::ostringstream out;
        traxplot::DumpNumbers(argc - 2, argv + 2, out);
        std::fputs(out.str().c_str(), stdout);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::ostringstream out;
        traxplot::Dump(argv[i], out);
        std::fputs(out.str().c_str(), stdout);
    }
    return 0;
}
