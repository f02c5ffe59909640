// The window front-end on SDL2: the program's keyboard and screen observer. The picture is scaled
// on the CPU and copied one to one, presented only when it changed or the cursor blinks; waits
// block in SDL, drawing is paced like the original machine, and closing the window ends the run.
#include "frontends/window/window_frontend.hpp"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow/program.hpp"
#include "frontends/terminal/drawing_pace.hpp"
#include "frontends/window/window_keys.hpp"
#include "frontends/window/window_layout.hpp"
#include "frontends/window/window_picture.hpp"
#include "frontends/window/window_png.hpp"
#include "frontends/window/window_x11.hpp"

namespace traxplot {
namespace {

using Clock = DrawingPace::Clock;
using std::chrono::milliseconds;

// The CGA cursor blinked at a sixteenth of the 60 Hz frame rate per phase.
constexpr milliseconds BlinkPhase{267};
// While the program works, frames are presented and events looked at at most this often.
constexpr milliseconds FrameInterval{16};
constexpr milliseconds EventInterval{8};
// The beep: a square wave, as a PC speaker sounds it.
constexpr int BeepFrequencyHz = 800;
constexpr int BeepDurationMs = 200;
constexpr int BeepSampleRate = 22050;
constexpr Sint16 BeepAmplitude = 2500;

WindowKey WindowKeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE: return WindowKey::Backspace;
        case SDLK_RETURN: return WindowKey::Enter;
        case SDLK_RETURN2: return WindowKey::Enter;
        case SDLK_KP_ENTER: return WindowKey::KeypadEnter;
        case SDLK_TAB: return WindowKey::Tab;
        case SDLK_ESCAPE: return WindowKey::Escape;
        case SDLK_INSERT: return WindowKey::Insert;
        case SDLK_DELETE: return WindowKey::Delete;
        case SDLK_HOME: return WindowKey::Home;
        case SDLK_END: return WindowKey::End;
        case SDLK_LEFT: return WindowKey::Left;
        case SDLK_RIGHT: return WindowKey::Right;
        case SDLK_UP: return WindowKey::Up;
        case SDLK_DOWN: return WindowKey::Down;
        case SDLK_PAUSE: return WindowKey::Pause;
        case SDLK_CANCEL: return WindowKey::Cancel;
        case SDLK_c: return WindowKey::LetterC;
        case SDLK_F1: return WindowKey::F1;
        case SDLK_F2: return WindowKey::F2;
        case SDLK_F3: return WindowKey::F3;
        case SDLK_F4: return WindowKey::F4;
        case SDLK_F5: return WindowKey::F5;
        case SDLK_F6: return WindowKey::F6;
        case SDLK_F7: return WindowKey::F7;
        case SDLK_F8: return WindowKey::F8;
        case SDLK_F9: return WindowKey::F9;
        case SDLK_F10: return WindowKey::F10;
        case SDLK_F11: return WindowKey::F11;
        case SDLK_F12: return WindowKey::F12;
        case SDLK_KP_0: return WindowKey::Keypad0;
        case SDLK_KP_1: return WindowKey::Keypad1;
        case SDLK_KP_2: return WindowKey::Keypad2;
        case SDLK_KP_4: return WindowKey::Keypad4;
        case SDLK_KP_6: return WindowKey::Keypad6;
        case SDLK_KP_7: return WindowKey::Keypad7;
        case SDLK_KP_8: return WindowKey::Keypad8;
        case SDLK_KP_PERIOD: return WindowKey::KeypadPeriod;
        default: return WindowKey::Other;
    }
}

int CeilMs(Clock::duration duration) {
    const auto ms = std::chrono::ceil<milliseconds>(duration).count();
    return static_cast<int>(std::clamp<long long>(ms, 1, 60'000));
}

class WindowHost final : public Keyboard, public DisplayObserver {
public:
    WindowHost() = default;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    ~WindowHost() override {
        if (m_audio != 0) SDL_CloseAudioDevice(m_audio);
        if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
        if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
        if (m_window != nullptr) SDL_DestroyWindow(m_window);
    }

    bool Open(std::string& error) {
        SDL_Rect usable{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        const int height = FirstPictureHeight(usable.w, usable.h);
        const int width = (height * 4 + 1) / 3;
        m_window = SDL_CreateWindow("traxplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (m_window == nullptr) {
            error = SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(m_window, 400, 300);
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        if (m_renderer == nullptr) {
            error = SDL_GetError();
            return false;
        }
        SDL_StartTextInput();
        m_blink_epoch = Clock::now();
        return true;
    }

    void Attach(Program& program) { m_program = &program; }

    Keystroke WaitKey() override {
        for (;;) {
            if (!m_keys.empty()) {
                m_pace.Reset(Clock::now());
                return Take();
            }
            Present();
            std::optional<Clock::duration> timeout;
            const Clock::time_point now = Clock::now();
            if (CursorShown()) timeout = NextBlink(now) - now;
            if (m_audio_playing) timeout = std::min<Clock::duration>(timeout.value_or(milliseconds(50)), milliseconds(50));
            WaitForEvents(timeout);
        }
    }

    std::optional<Keystroke> PollKey() override {
        PumpEvents();
        if (m_keys.empty()) return std::nullopt;
        return Take();
    }

    void Beep() override {
        // The sound device is opened at the first beep, so a machine without one hears nothing
        // and is told nothing until a key is refused.
        if (!m_audio_tried) OpenAudio();
        if (m_audio == 0) return;
        // One beep at a time: beeps asked for while one still sounds are not stacked up.
        if (SDL_GetQueuedAudioSize(m_audio) > 0) return;
        const int samples = m_audio_rate * BeepDurationMs / 1000;
        std::vector<Sint16> wave(static_cast<std::size_t>(samples));
        for (int i = 0; i < samples; ++i) {
            // The half-period that sample i falls in, counted exactly at any sample rate.
            const long long half_periods = static_cast<long long>(i) * 2 * BeepFrequencyHz / m_audio_rate;
            wave[static_cast<std::size_t>(i)] = half_periods % 2 == 0 ? BeepAmplitude : static_cast<Sint16>(-BeepAmplitude);
        }
        SDL_QueueAudio(m_audio, wave.data(), static_cast<Uint32>(wave.size() * sizeof(Sint16)));
        SDL_PauseAudioDevice(m_audio, 0);
        m_audio_playing = true;
    }

    void Worked(int work_units) override {
        const Clock::time_point now = Clock::now();
        if (now - m_last_pump >= EventInterval) PumpEvents();
        if (now - m_last_frame >= FrameInterval) Present();
        WaitUntil(m_pace.AddWork(work_units, now));
    }

    void Paused(int passes) override { WaitUntil(m_pace.AddPause(passes, Clock::now())); }

private:
    void OpenAudio() {
        m_audio_tried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        // No output device at all: skip the beep quietly rather than let the sound library
        // report on standard error why the default device cannot be opened.
        if (SDL_GetNumAudioDevices(0) == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = BeepSampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 512;
        SDL_AudioSpec obtained{};
        m_audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (m_audio != 0) m_audio_rate = obtained.freq;
    }

    Keystroke Take() {
        const Keystroke key = m_keys.front();
        m_keys.pop_front();
        // Typing shows the cursor at once; the blink starts again from there.
        m_blink_epoch = Clock::now();
        return key;
    }

    bool CursorShown() const { return m_program->Surface().GetEditCursor() != EditCursor::Hidden; }

    CursorPhase PhaseAt(Clock::time_point now) const {
        const auto phases = (now - m_blink_epoch) / BlinkPhase;
        return phases % 2 == 0 ? CursorPhase::On : CursorPhase::Off;
    }

    Clock::time_point NextBlink(Clock::time_point now) const {
        const auto phases = (now - m_blink_epoch) / BlinkPhase;
        return m_blink_epoch + BlinkPhase * (phases + 1);
    }

    // Blocks until an event comes or the timeout passes (forever without one), then handles
    // every event that waits.
    void WaitForEvents(std::optional<Clock::duration> timeout) {
        SDL_Event event;
        const int got = timeout ? SDL_WaitEventTimeout(&event, CeilMs(*timeout)) : SDL_WaitEvent(&event);
        if (got != 0) Handle(event);
        PumpEvents();
        if (m_audio_playing && SDL_GetQueuedAudioSize(m_audio) == 0) {
            // The beep has played: the device rests, so it costs nothing while the program waits.
            SDL_PauseAudioDevice(m_audio, 1);
            m_audio_playing = false;
        }
    }

    void PumpEvents() {
        m_last_pump = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) Handle(event);
    }

    // Waits for the pace, showing the screen meanwhile; returns at once when nothing is owed,
    // so that unpaced work is not slowed by a frame after every character.
    void WaitUntil(Clock::time_point due) {
        for (;;) {
            if (due <= Clock::now()) return;
            Present();
            const Clock::time_point now = Clock::now();
            if (due <= now) return;
            Clock::duration timeout = due - now;
            if (CursorShown()) timeout = std::min(timeout, NextBlink(now) - now);
            WaitForEvents(timeout);
        }
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                throw ProgramEnd{true};
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramEnd{true};
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
                    m_layout_dirty = true;
                }
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) m_expose = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                m_layout_dirty = true;
                break;
            case SDL_TEXTINPUT:
                for (const Keystroke& key : KeystrokesOfText(event.text.text)) m_keys.push_back(key);
                break;
            case SDL_KEYDOWN: {
                const Uint16 mod = event.key.keysym.mod;
                const KeyMeaning meaning =
                    MeaningOf(WindowKeyOf(event.key.keysym.sym),
                              KeyModifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_NUM) != 0});
                if (meaning.keystroke) m_keys.push_back(*meaning.keystroke);
                if (meaning.command && event.key.repeat == 0) Run(*meaning.command);
                break;
            }
            default:
                break;
        }
    }

    void Run(FrontendCommand command) {
        switch (command) {
            case FrontendCommand::ToggleFullscreen: {
                const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                m_layout_dirty = true;
                break;
            }
            case FrontendCommand::TogglePacing:
                m_pace.SetEnabled(!m_pace.Enabled());
                m_pace.Reset(Clock::now());
                break;
            case FrontendCommand::SaveScreenshot:
                SaveScreenshot();
                break;
        }
    }

    void SaveScreenshot() {
        RgbImage picture;
        ComposePicture(m_program->Surface(), CursorPhase::Off, picture);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::string name;
        for (int counter = 1; counter < 100; ++counter) {
            name = ScreenshotName(local, counter);
            std::error_code ignored;
            if (!std::filesystem::exists(name, ignored)) break;
        }
        if (WritePng(picture, name)) {
            std::fprintf(stderr, "traxplot: screenshot saved as %s\n", name.c_str());
        } else {
            std::fprintf(stderr, "traxplot: cannot save the screenshot %s\n", name.c_str());
        }
    }

    std::string Title() const {
        std::string title = "traxplot";
        const std::string& gauge = m_program->Plot().GaugeName;
        if (m_program->Surface().Mode() != 0 && !gauge.empty()) title += " - " + gauge;
        if (!m_pace.Enabled()) title += " (fast-forward)";
        return title;
    }

    // Presents a frame when the screen, the cursor's blink phase or the window changed.
    void Present() {
        const DisplaySurface& surface = m_program->Surface();
        const Clock::time_point now = Clock::now();
        const CursorPhase phase = CursorShown() ? PhaseAt(now) : CursorPhase::Off;
        const std::string title = Title();
        if (title != m_title) {
            m_title = title;
            SDL_SetWindowTitle(m_window, m_title.c_str());
        }
        if (!m_layout_dirty && !m_expose && surface.Generation() == m_shown_generation && phase == m_shown_phase) return;
        m_last_frame = now;
        m_shown_generation = surface.Generation();
        m_shown_phase = phase;
        m_expose = false;

        ComposePicture(surface, phase, m_next);
        bool full = m_layout_dirty || m_next.width != m_source.width || m_texture == nullptr;
        if (full) Relayout();
        int first_row = full ? 0 : PictureLines;
        int last_row = full ? PictureLines - 1 : -1;
        if (!full) {
            for (int y = 0; y < PictureLines; ++y) {
                const auto offset = static_cast<std::ptrdiff_t>(y * m_next.width);
                if (!std::equal(m_next.pixels.begin() + offset, m_next.pixels.begin() + offset + m_next.width,
                                m_source.pixels.begin() + offset)) {
                    first_row = std::min(first_row, y);
                    last_row = y;
                }
            }
        }
        std::swap(m_source, m_next);
        if (m_texture != nullptr && first_row <= last_row) {
            ScaleRows(m_source, m_across, m_down, first_row, last_row, m_scaled);
            // The texture rows that the changed source rows reach.
            int top = m_scaled.height;
            int bottom = -1;
            for (int y = 0; y < m_down.OutputLength(); ++y) {
                for (int t = m_down.first[static_cast<std::size_t>(y)]; t < m_down.first[static_cast<std::size_t>(y) + 1]; ++t) {
                    const int source = m_down.taps[static_cast<std::size_t>(t)].source;
                    if (source >= first_row && source <= last_row) {
                        top = std::min(top, y);
                        bottom = y;
                    }
                }
            }
            if (top <= bottom) {
                const SDL_Rect rows{0, top, m_scaled.width, bottom - top + 1};
                SDL_UpdateTexture(m_texture, &rows, &m_scaled.pixels[static_cast<std::size_t>(top * m_scaled.width)],
                                  m_scaled.width * static_cast<int>(sizeof(std::uint32_t)));
            }
        }
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        if (m_texture != nullptr) {
            const SDL_Rect place{m_rect.x, m_rect.y, m_rect.width, m_rect.height};
            SDL_RenderCopy(m_renderer, m_texture, nullptr, &place);
        }
        SDL_RenderPresent(m_renderer);
    }

    // Places the picture anew for the window's size in pixels (HiDPI included) and the
    // picture's width.
    void Relayout() {
        m_layout_dirty = false;
        int output_width = 0;
        int output_height = 0;
        SDL_GetRendererOutputSize(m_renderer, &output_width, &output_height);
        m_rect = FitPicture(output_width, output_height);
        m_across = MapAxis(m_next.width, m_rect.width);
        m_down = MapAxis(PictureLines, m_rect.height);
        m_scaled.width = m_rect.width;
        m_scaled.height = m_rect.height;
        m_scaled.pixels.assign(static_cast<std::size_t>(m_rect.width * m_rect.height), 0);
        if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
        if (m_rect.width > 0 && m_rect.height > 0) {
            m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, m_rect.width,
                                          m_rect.height);
            if (m_texture != nullptr) SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
        }
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_AudioDeviceID m_audio = 0;
    int m_audio_rate = BeepSampleRate;
    bool m_audio_tried = false;
    bool m_audio_playing = false;
    Program* m_program = nullptr;
    std::deque<Keystroke> m_keys;
    DrawingPace m_pace;
    RgbImage m_source;
    RgbImage m_next;
    RgbImage m_scaled;
    AxisMap m_across;
    AxisMap m_down;
    PictureRect m_rect;
    std::string m_title;
    std::uint64_t m_shown_generation = ~std::uint64_t{0};
    CursorPhase m_shown_phase = CursorPhase::Off;
    bool m_layout_dirty = true;
    bool m_expose = true;
    Clock::time_point m_blink_epoch{};
    Clock::time_point m_last_frame{};
    Clock::time_point m_last_pump{};
};

void PrepareSdl() {
    FilterStaleWindowErrors();
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
#if !defined(__APPLE__)
    // The picture is scaled on the CPU already and the renderer only copies it one to one: the
    // software renderer does that without waking a GPU driver, or a software GL rasterizer and
    // its threads, at every blink of the cursor. SDL_RENDER_DRIVER in the environment still wins.
    // (On macOS the framebuffer would be in points and blurred on a Retina screen.)
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
#endif
#if defined(_WIN32)
    // Real pixels on a scaled display, so the picture is never stretched by the system.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // No screen saver suppression: the planner mostly waits for the user.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

}  // namespace

bool WindowDisplayAvailable() {
#if defined(__unix__) && !defined(__APPLE__)
    // Without a display there is nothing to try, and trying can be slow.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
#endif
    PrepareSdl();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

int RunWindowFrontend() {
    PrepareSdl();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "traxplot: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        WindowHost host;
        std::string error;
        if (host.Open(error)) {
            Program program(host);
            host.Attach(program);
            program.Surface().SetObserver(&host);
            try {
                program.Run();
            } catch (const ProgramEnd&) {
                // The window was closed: the program ends here, whatever it was doing.
            }
            program.Surface().SetObserver(nullptr);
        } else {
            std::fprintf(stderr, "traxplot: cannot open a window: %s\n", error.c_str());
            status = 1;
        }
    }
    SDL_Quit();
    return status;
}

}  // namespace traxplot
