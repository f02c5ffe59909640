// The web front-end: the program's keyboard and screen observer in the page. The picture is the
// window's, composed at one pixel per canvas pixel and handed to the page's canvas, which the
// browser scales (crisp, 4:3). The page's script (page/traxplot-page.js) queues key events and
// button presses; this side takes them, paces the drawing like the window and waits through the
// browser's event loop.
#include "frontends/web/web_frontend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/program.hpp"
#include "frontends/terminal/drawing_pace.hpp"
#include "frontends/web/web_keys.hpp"
#include "frontends/window/window_layout.hpp"
#include "frontends/window/window_picture.hpp"

// The page's side (extern "C", so at file scope). Each call goes to the page object that
// traxplot-page.js sets up.
EM_JS(int, PageTakeEvent, (char* buffer, int size), { return TraxplotPage.takeEvent(buffer, size); });
EM_ASYNC_JS(void, PageWait, (double timeout_ms), { await TraxplotPage.wait(timeout_ms); });
EM_JS(void, PagePresent, (const std::uint8_t* rgba, int width, int height),
      { TraxplotPage.present(rgba, width, height); });
EM_JS(void, PagePlaceCanvas, (int width, int height), { TraxplotPage.placeCanvas(width, height); });
EM_JS(void, PageSetTitle, (const char* title, int fast_forward),
      { TraxplotPage.setTitle(UTF8ToString(title), fast_forward != 0); });
EM_JS(void, PageBeep, (), { TraxplotPage.beep(); });
EM_JS(void, PageToggleFullscreen, (), { TraxplotPage.toggleFullscreen(); });
EM_JS(void, PageDownloadPng, (const std::uint8_t* rgba, int width, int height, const char* name),
      { TraxplotPage.downloadPng(rgba, width, height, UTF8ToString(name)); });
EM_JS(void, PageShowEnded, (int state), { TraxplotPage.showEnded(state); });

namespace traxplot {
namespace {

// The kinds of event the page queues; the text after the kind is tab-separated.
enum class PageEvent { None = 0, Key = 1, Command = 2, Resize = 3 };

using Clock = DrawingPace::Clock;
using std::chrono::milliseconds;

// The window's blink and frame timing (kept with the window front-end, which is tied to SDL).
constexpr milliseconds BlinkPhase{267};
constexpr milliseconds FrameInterval{16};
constexpr milliseconds EventInterval{8};

std::vector<std::string_view> SplitTabs(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = text.find('\t');
        fields.push_back(text.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        text.remove_prefix(tab + 1);
    }
}

int ToInt(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = std::min(value * 10 + (c - '0'), 1 << 20);
    }
    return value;
}

class WebHost final : public Keyboard, public DisplayObserver {
public:
    void Attach(Program* program) {
        m_program = program;
        m_shown_generation = ~std::uint64_t{0};
        m_keys.clear();
        m_blink_epoch = Clock::now();
    }

    Keystroke WaitKey() override {
        for (;;) {
            if (!m_keys.empty()) {
                m_pace.Reset(Clock::now());
                return Take();
            }
            Present();
            const Clock::time_point now = Clock::now();
            double timeout_ms = -1;
            if (CursorShown()) timeout_ms = MsUntil(NextBlink(now), now);
            Wait(timeout_ms);
        }
    }

    std::optional<Keystroke> PollKey() override {
        PumpEvents();
        if (m_keys.empty()) return std::nullopt;
        return Take();
    }

    void Beep() override { PageBeep(); }

    void Worked(int work_units) override {
        const Clock::time_point now = Clock::now();
        if (now - m_last_pump >= EventInterval) PumpEvents();
        // The browser shows nothing and takes no keys until the page's script returns to it: at
        // full speed the program yields once a frame.
        if (now - m_last_yield >= FrameInterval) {
            Present();
            Wait(0);
        }
        WaitUntil(m_pace.AddWork(work_units, Clock::now()));
    }

    void Paused(int passes) override { WaitUntil(m_pace.AddPause(passes, Clock::now())); }

    // After the program ended: its last screen stays, without the cursor; the page says so, and
    // any key starts it again.
    void AwaitRestart(bool ended) {
        Present(CursorPhase::Off);
        m_program = nullptr;
        PageShowEnded(ended ? 1 : 0);
        m_keys.clear();
        while (m_keys.empty()) Wait(-1);
        m_keys.clear();
        PageShowEnded(-1);
    }

private:
    static double MsUntil(Clock::time_point due, Clock::time_point now) {
        return std::chrono::duration<double, std::milli>(due - now).count();
    }

    void Wait(double timeout_ms) {
        PageWait(timeout_ms);
        m_last_yield = Clock::now();
        PumpEvents();
    }

    Keystroke Take() {
        const Keystroke key = m_keys.front();
        m_keys.pop_front();
        // Typing shows the cursor at once; the blink starts again from there.
        m_blink_epoch = Clock::now();
        return key;
    }

    bool CursorShown() const {
        return m_program != nullptr && m_program->Surface().GetEditCursor() != EditCursor::Hidden;
    }

    CursorPhase PhaseAt(Clock::time_point now) const {
        return (now - m_blink_epoch) / BlinkPhase % 2 == 0 ? CursorPhase::On : CursorPhase::Off;
    }

    Clock::time_point NextBlink(Clock::time_point now) const {
        return m_blink_epoch + BlinkPhase * ((now - m_blink_epoch) / BlinkPhase + 1);
    }

    // Waits for the pace, showing the screen meanwhile; returns at once when nothing is owed.
    void WaitUntil(Clock::time_point due) {
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (due <= now) return;
            Present();
            Clock::time_point until = due;
            if (CursorShown()) until = std::min(until, NextBlink(now));
            Wait(MsUntil(until, Clock::now()));
        }
    }

    void PumpEvents() {
        m_last_pump = Clock::now();
        std::vector<char> buffer(256);
        for (;;) {
            const auto kind = static_cast<PageEvent>(PageTakeEvent(buffer.data(), static_cast<int>(buffer.size())));
            if (kind == PageEvent::None) return;
            const std::vector<std::string_view> fields = SplitTabs(std::string_view(buffer.data()));
            Handle(kind, fields);
        }
    }

    void Handle(PageEvent kind, const std::vector<std::string_view>& fields) {
        switch (kind) {
            case PageEvent::Key: {
                if (fields.size() < 3) return;
                const std::string_view mods = fields[2];
                const BrowserKeyMeaning meaning = MeaningOfBrowserKey(BrowserKeyEvent{
                    fields[0], fields[1], mods.find('c') != std::string_view::npos,
                    mods.find('a') != std::string_view::npos, mods.find('m') != std::string_view::npos});
                m_keys.insert(m_keys.end(), meaning.keystrokes.begin(), meaning.keystrokes.end());
                // A held key repeats its keystroke, never the front-end's command.
                if (meaning.command && mods.find('r') == std::string_view::npos) Run(*meaning.command);
                break;
            }
            case PageEvent::Command:
                if (fields.empty()) return;
                if (fields[0] == "fast-forward") Run(FrontendCommand::TogglePacing);
                if (fields[0] == "screenshot") Run(FrontendCommand::SaveScreenshot);
                break;
            case PageEvent::Resize:
                if (fields.size() < 2) return;
                Place(ToInt(fields[0]), ToInt(fields[1]));
                break;
            case PageEvent::None:
                break;
        }
    }

    // The canvas's size on the page, in device pixels, for the room the page gives it.
    static void Place(int room_width, int room_height) {
        const PictureRect rect = FitPicture(room_width, room_height);
        PagePlaceCanvas(rect.width, rect.height);
    }

    void Run(FrontendCommand command) {
        switch (command) {
            case FrontendCommand::ToggleFullscreen:
                PageToggleFullscreen();
                break;
            case FrontendCommand::TogglePacing:
                m_pace.SetEnabled(!m_pace.Enabled());
                m_pace.Reset(Clock::now());
                m_title.clear();
                break;
            case FrontendCommand::SaveScreenshot:
                SaveScreenshot();
                break;
        }
    }

    void SaveScreenshot() {
        if (m_program == nullptr) return;
        RgbImage picture;
        ComposePicture(m_program->Surface(), CursorPhase::Off, picture);
        ToRgba(picture, m_shot_rgba);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[64] = {};
        std::strftime(name, sizeof name, "traxplot-%Y%m%d-%H%M%S.png", &local);
        PageDownloadPng(m_shot_rgba.data(), picture.width, picture.height, name);
    }

    static void ToRgba(const RgbImage& picture, std::vector<std::uint8_t>& rgba) {
        rgba.resize(picture.pixels.size() * 4);
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            const std::uint32_t pixel = picture.pixels[i];
            rgba[i * 4] = static_cast<std::uint8_t>(pixel >> 16);
            rgba[i * 4 + 1] = static_cast<std::uint8_t>(pixel >> 8);
            rgba[i * 4 + 2] = static_cast<std::uint8_t>(pixel);
            rgba[i * 4 + 3] = 0xff;
        }
    }

    std::string Title() const {
        std::string title = "traxplot";
        const std::string& gauge = m_program->Plot().GaugeName;
        if (m_program->Surface().Mode() != 0 && !gauge.empty()) title += " - " + gauge;
        return title;
    }

    // Hands the canvas a new picture when the screen or the cursor's blink phase changed.
    void Present() { Present(CursorShown() ? PhaseAt(Clock::now()) : CursorPhase::Off); }

    void Present(CursorPhase phase) {
        if (m_program == nullptr) return;
        const DisplaySurface& surface = m_program->Surface();
        const std::string title = Title();
        if (title != m_title) {
            m_title = title;
            PageSetTitle(m_title.c_str(), m_pace.Enabled() ? 0 : 1);
        }
        if (surface.Generation() == m_shown_generation && phase == m_shown_phase) return;
        m_shown_generation = surface.Generation();
        m_shown_phase = phase;
        ComposePicture(surface, phase, m_picture);
        ToRgba(m_picture, m_rgba);
        PagePresent(m_rgba.data(), m_picture.width, m_picture.height);
    }

    Program* m_program = nullptr;
    std::deque<Keystroke> m_keys;
    DrawingPace m_pace;
    RgbImage m_picture;
    std::vector<std::uint8_t> m_rgba;
    std::vector<std::uint8_t> m_shot_rgba;
    std::string m_title;
    std::uint64_t m_shown_generation = ~std::uint64_t{0};
    CursorPhase m_shown_phase = CursorPhase::Off;
    Clock::time_point m_blink_epoch{};
    Clock::time_point m_last_pump{};
    Clock::time_point m_last_yield{};
};

}  // namespace

int RunWebFrontend() {
    WebHost host;
    for (;;) {
        bool ended = true;
        {
            Program program(host);
            host.Attach(&program);
            program.Surface().SetObserver(&host);
            ended = program.Run();
            program.Surface().SetObserver(nullptr);
            host.AwaitRestart(ended);
        }
    }
}

}  // namespace traxplot
