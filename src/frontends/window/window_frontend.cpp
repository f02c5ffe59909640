// The window front-end on SDL2, the one file that talks to SDL: it turns SDL's events into the
// application's calls and shows its frames. The picture is scaled on the CPU and copied one to
// one, presented only when it changed or the cursor blinks; waits block in SDL, and closing the
// window ends the run.
#include "frontends/window/window_frontend.hpp"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/application.hpp"
#include "app/beep_wave.hpp"
#include "app/plan_picture.hpp"
#include "flow/machine.hpp"
#include "frontends/common/cursor_blink.hpp"
#include "frontends/common/frame_presenter.hpp"
#include "frontends/common/host_keys.hpp"
#include "frontends/common/picture_fit.hpp"
#include "frontends/common/typed_text.hpp"
#include "frontends/window/window_rows.hpp"
#include "frontends/window/window_x11.hpp"

namespace traxplot {
namespace {

using Clock = HostPlatform::Clock;
using std::chrono::milliseconds;

// While the program works, frames are presented and events looked at at most this often.
constexpr milliseconds FrameInterval{16};
constexpr milliseconds EventInterval{8};
// While a beep sounds, the wait is cut short so that the device rests soon after it.
constexpr milliseconds BeepCheck{50};
// While the plan is shown and track is laid, it is drawn anew at most this often: a large plan
// costs a good part of that to work out.
constexpr milliseconds PlanRedrawInterval{250};
// Tries at reaching the display before the window is given up, and the pause between them.
constexpr int DisplayAttempts = 3;
constexpr Uint32 DisplayRetryMs = 150;

WindowKey WindowKeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE: return WindowKey::Backspace;
        case SDLK_RETURN:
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
        case SDLK_y: return WindowKey::LetterY;
        case SDLK_z: return WindowKey::LetterZ;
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

// The texture for a picture of `width` x `height` pixels: that size, or, beyond the display's,
// the largest of its shape within it.
std::pair<int, int> TextureSize(int width, int height, const std::optional<std::pair<int, int>>& display) {
    if (!display || (width <= display->first && height <= display->second)) return {width, height};
    const long double scale =
        std::min(static_cast<long double>(display->first) / width, static_cast<long double>(display->second) / height);
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

// The window, its renderer and texture, and the sound device once a beep asked for it.
class WindowHost final : public HostPlatform {
public:
    // Opens the window; Opened() tells whether it worked, and why not. The session goes on from
    // `start` (what its file held) and is kept in its file; F2 and F12 save in `saves`.
    WindowHost(const SessionStart& start, const SaveFolder& saves, const PlanOptions& plan_options)
        : m_app(*this, ApplicationSetup{HostTiming{FrameInterval, EventInterval}, start.file.get(), start.text,
                                        start.items, saves, NoticeEcho::AlsoToStandardError, plan_options}) {
        Open();
    }
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    ~WindowHost() override {
        if (m_audio != 0) SDL_CloseAudioDevice(m_audio);
        if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
        if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
        if (m_window != nullptr) SDL_DestroyWindow(m_window);
    }

    bool Opened() const { return m_renderer != nullptr; }
    const std::string& OpenError() const { return m_open_error; }
    Application& App() { return m_app; }

    void Present() override {
        const DisplaySurface& surface = m_app.Planner().Surface();
        const Clock::time_point now = Clock::now();
        const CursorPhase phase = CursorShown() ? m_blink.PhaseAt(now) : CursorPhase::Off;
        const std::string title = m_app.Title(TitleClosure::Shown, now);
        if (title != m_title) {
            m_title = title;
            SDL_SetWindowTitle(m_window, m_title.c_str());
        }
        // The size the window really has, every frame: a fullscreen that no window manager
        // granted leaves the window as it was while SDL takes it for the whole screen.
        if (const std::pair<int, int> size = DrawableSize(); size != m_drawable) {
            m_drawable = size;
            m_layout_dirty = true;
        }
        if (m_plan_view) {
            PresentPlan(now);
            return;
        }
        const std::optional<ChangedRows> changed = m_frames.Compose(surface, phase, m_layout_dirty || m_expose);
        if (!changed) return;
        m_app.Loop().NoteFrame(now);
        m_expose = false;
        const RgbImage& picture = m_frames.Picture();
        ChangedRows rows = *changed;
        if (m_layout_dirty || rows.resized || m_texture == nullptr) {
            Relayout(picture.Width());
            rows = ChangedRows{0, PictureLines - 1, true};
        }
        if (m_texture != nullptr && rows.first <= rows.last) {
            ScaleRows(picture, m_across, m_down, rows.first, rows.last, m_scaled);
            const OutputRows reached = RowsReached(m_down, rows.first, rows.last);
            if (reached.top <= reached.bottom) {
                const SDL_Rect area{0, reached.top, m_scaled.Width(), reached.bottom - reached.top + 1};
                SDL_UpdateTexture(m_texture, &area, m_scaled.Row(reached.top).data(),
                                  m_scaled.Width() * static_cast<int>(sizeof(RgbColour)));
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

    void WaitForEvents(std::optional<Clock::duration> timeout) override {
        if (timeout && *timeout <= Clock::duration::zero()) {
            PumpEvents();
            return;
        }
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

    std::optional<Clock::duration> WakeWithin(Clock::time_point now) const override {
        std::optional<Clock::duration> wake;
        if (CursorShown() && !m_plan_view) wake = m_blink.NextChange(now) - now;
        // A change to the plan held back by its interval is drawn once that is over.
        if (m_plan_view && m_app.Plan().Changes() != m_plan_drawn_changes) {
            const Clock::duration due =
                std::max<Clock::duration>(m_plan_drawn_at + PlanRedrawInterval - now, milliseconds(1));
            wake = std::min<Clock::duration>(wake.value_or(due), due);
        }
        // The title's notice goes when its time is up, also while the program waits.
        if (const std::optional<Clock::duration> notice = m_app.WakeWithin(now))
            wake = std::min<Clock::duration>(wake.value_or(*notice), *notice);
        if (m_audio_playing) wake = std::min<Clock::duration>(wake.value_or(BeepCheck), BeepCheck);
        return wake;
    }

    void Beep() override {
        // The sound device is opened at the first beep, so a machine without one hears nothing
        // and is told nothing until a key is refused.
        if (!m_audio_tried) OpenAudio();
        if (m_audio == 0) return;
        // One beep at a time: beeps asked for while one still sounds are not stacked up.
        if (SDL_GetQueuedAudioSize(m_audio) > 0) return;
        const std::vector<std::int16_t> wave = BeepWave(m_audio_rate);
        SDL_QueueAudio(m_audio, wave.data(), static_cast<Uint32>(wave.size() * sizeof(std::int16_t)));
        SDL_PauseAudioDevice(m_audio, 0);
        m_audio_playing = true;
    }

    // Typing shows the cursor at once; the blink starts again from there.
    void KeyTaken() override { m_blink.Restart(Clock::now()); }
    bool Closed() const override { return m_closed; }

private:
    void Open() {
        SDL_Rect usable{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        const WindowSize size = FirstWindowSize(usable.w, usable.h);
        m_window = SDL_CreateWindow("traxplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (m_window == nullptr) {
            m_open_error = SDL_GetError();
            return;
        }
        SDL_SetWindowMinimumSize(m_window, 400, 300);
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        if (m_renderer == nullptr) {
            m_open_error = SDL_GetError();
            return;
        }
        SDL_StartTextInput();
        m_blink.Restart(Clock::now());
    }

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

    bool CursorShown() const { return m_app.Planner().Surface().GetEditCursor() != EditCursor::Hidden; }

    // Takes every event that waits, then acts on the front-end's own requests: a close first,
    // however many keys are queued before it; the fullscreen toggles as one (a hundred presses of
    // F11 are one slow round trip to the window manager or none, not a hundred).
    void PumpEvents() {
        m_app.Loop().NoteEvents(Clock::now());
        SDL_Event event;
        // After an undo or redo that goes ahead, the events that follow are the next run's.
        while (!m_app.Loop().Stopping() && SDL_PollEvent(&event) != 0) Handle(event);
        const WindowRequests::Actions actions = m_requests.Take();
        if (actions.close) {
            m_closed = true;
            return;
        }
        if (actions.toggle_fullscreen) ToggleFullscreen();
        if (actions.toggle_plan_view) {
            m_plan_view = !m_plan_view;
            // Back on the screen, the picture is laid out and scaled anew from the canvas, as at
            // the start: exactly what was shown before.
            m_layout_dirty = true;
            m_plan_drawn_changes = ~std::uint64_t{0};
        }
        for (int i = 0; i < actions.pace_steps; ++i) m_app.NextPace(Clock::now());
        for (int i = 0; i < actions.screenshots; ++i) SaveScreenshot();
        for (int i = 0; i < actions.plans; ++i) m_app.SavePlan(Clock::now());
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: m_requests.NoteClose(); break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) m_requests.NoteClose();
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_RESIZED) {
                    m_layout_dirty = true;
                }
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) m_expose = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: m_layout_dirty = true; break;
            case SDL_TEXTINPUT:
                for (const Keystroke& key : KeystrokesOfText(event.text.text)) m_app.Keys().Push(key);
                break;
            case SDL_KEYDOWN: {
                const Uint16 mod = event.key.keysym.mod;
                const KeyMeaning meaning =
                    MeaningOf(WindowKeyOf(event.key.keysym.sym),
                              KeyModifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_NUM) != 0});
                if (meaning.keystroke) m_app.Keys().Push(*meaning.keystroke);
                if (meaning.command && event.key.repeat == 0) {
                    if (*meaning.command == FrontendCommand::Undo || *meaning.command == FrontendCommand::Redo) {
                        StepSession(*meaning.command);
                    } else {
                        m_requests.Note(*meaning.command);
                    }
                }
                break;
            }
            default: break;
        }
    }

    void ToggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        m_layout_dirty = true;
    }

    // Undo and redo act at once, in order with the keys around them: when they go ahead they stop
    // the run, and the events after them are the next run's. A close asked for before them wins.
    void StepSession(FrontendCommand command) {
        if (m_requests.CloseNoted()) return;
        if (command == FrontendCommand::Undo) {
            m_app.Undo();
        } else {
            m_app.Redo();
        }
    }

    // F3: the plan to scale in the picture's place, fitted to it. The canvas is not drawn on.
    void PresentPlan(Clock::time_point now) {
        const PlanWatch& watch = m_app.Plan();
        const bool changed = watch.Changes() != m_plan_drawn_changes;
        const bool due = changed && now - m_plan_drawn_at >= PlanRedrawInterval;
        if (!m_layout_dirty && !m_expose && m_texture != nullptr && !due) return;
        m_app.Loop().NoteFrame(now);
        m_expose = false;
        if (m_layout_dirty || m_texture == nullptr) Relayout(m_frames.Picture().Width());
        const bool resized = m_plan.Width() != m_scaled.Width() || m_plan.Height() != m_scaled.Height();
        if (due || resized || m_plan_drawn_changes == ~std::uint64_t{0}) {
            m_plan = PlanPicture(watch.Recorder().CurrentPlan(), m_scaled.Width(), m_scaled.Height());
            m_plan_drawn_changes = watch.Changes();
            m_plan_drawn_at = now;
        }
        if (m_texture != nullptr && !m_plan.Empty()) {
            SDL_UpdateTexture(m_texture, nullptr, m_plan.Row(0).data(),
                              m_plan.Width() * static_cast<int>(sizeof(RgbColour)));
        }
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        if (m_texture != nullptr) {
            const SDL_Rect place{m_rect.x, m_rect.y, m_rect.width, m_rect.height};
            SDL_RenderCopy(m_renderer, m_texture, nullptr, &place);
        }
        SDL_RenderPresent(m_renderer);
    }

    // The picture as the window shows it now, 4:3 in the window's own rows and columns.
    void SaveScreenshot() {
        const RgbImage picture = ScreenPicture(m_app.Planner().Surface());
        m_app.SaveScreenshot(PictureAsShown(picture, m_rect), Clock::now());
    }

    // The window's drawable size in pixels as it really is: on X asked of the server, since SDL
    // keeps the screen's size for a fullscreen that was asked for and never granted.
    std::pair<int, int> DrawableSize() const {
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(m_renderer, &width, &height);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(m_window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
            if (const std::optional<std::pair<int, int>> real =
                    X11WindowSize(info.info.x11.display, info.info.x11.window)) {
                // The framebuffer is shown from its top left corner: what lies beyond the window is lost.
                width = std::min(width, real->first);
                height = std::min(height, real->second);
            }
        }
        return {width, height};
    }

    // The size of the display the window is on, in pixels; nothing when SDL does not tell.
    std::optional<std::pair<int, int>> DisplaySize() const {
        SDL_DisplayMode mode{};
        const int index = SDL_GetWindowDisplayIndex(m_window);
        if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            return std::nullopt;
        return std::pair<int, int>{mode.w, mode.h};
    }

    // Places the picture anew for the window's size in pixels (HiDPI included) and the
    // picture's width. The texture follows the window, with the display's size as a ceiling: a
    // window made larger than any screen shows no more than one, and costs no more memory; the
    // renderer stretches such a texture over the window.
    void Relayout(int picture_width) {
        m_layout_dirty = false;
        m_drawable = DrawableSize();
        m_rect = FitPicture(m_drawable.first, m_drawable.second);
        const std::pair<int, int> texture = TextureSize(m_rect.width, m_rect.height, DisplaySize());
        m_across = MapAxis(picture_width, texture.first);
        m_down = MapAxis(PictureLines, texture.second);
        // A new image rather than a resized one, so that the memory of a larger one goes back.
        m_scaled = RgbImage(texture.first, texture.second);
        if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
        if (texture.first > 0 && texture.second > 0) {
            m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          texture.first, texture.second);
            if (m_texture != nullptr) SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
        }
    }

    Application m_app;
    std::string m_open_error;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_AudioDeviceID m_audio = 0;
    int m_audio_rate = BeepSampleRate;
    bool m_audio_tried = false;
    bool m_audio_playing = false;
    CursorBlink m_blink;
    FramePresenter m_frames;
    RgbImage m_scaled;
    AxisMap m_across;
    AxisMap m_down;
    PictureRect m_rect;
    std::string m_title;
    std::pair<int, int> m_drawable{0, 0};
    WindowRequests m_requests;
    // F3: the plan shown in the picture's place, the picture of it, and the plan's change it shows.
    bool m_plan_view = false;
    RgbImage m_plan;
    std::uint64_t m_plan_drawn_changes = ~std::uint64_t{0};
    Clock::time_point m_plan_drawn_at{};
    bool m_layout_dirty = true;
    bool m_expose = true;
    bool m_closed = false;
};

// SDL falls back to these when no display can be reached: they run without error and show
// nothing, so the program would wait unseen for keys that never come.
bool ShowsAWindow(const char* driver) {
    if (driver == nullptr) return false;
    const std::string_view name = driver;
    return name != "offscreen" && name != "dummy" && name != "evdev";
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the window by the signal (status 128 + n), as they would
// without a handler. Installed where no handler is set yet, so SDL puts in none of its own (which
// would turn them into a close, status 0).
extern "C" void EndBySignal(int signal_number) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void EndBySignals() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction ending {};
        ending.sa_handler = EndBySignal;
        sigemptyset(&ending.sa_mask);
        ::sigaction(signal_number, &ending, nullptr);
    }
}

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
#if defined(__unix__) && !defined(__APPLE__)
    // Only an X display named: SDL need not try Wayland (whose library would complain on
    // standard error) before it gives up. SDL_VIDEODRIVER in the environment still wins.
    if (std::getenv("WAYLAND_DISPLAY") == nullptr)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
#endif
    // A live display server refuses a connection now and then: a few tries, a moment apart.
    for (int attempt = 0; attempt < DisplayAttempts; ++attempt) {
        if (attempt > 0) SDL_Delay(DisplayRetryMs);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool shows = ShowsAWindow(driver);
        // The driver that worked is the one the window opens with, so that a display lost in
        // between fails the start instead of falling to a driver that shows nothing.
        const std::string name = driver != nullptr ? driver : "";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (shows) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
            return true;
        }
    }
    return false;
}

std::string DisplayName() {
#if defined(__unix__) && !defined(__APPLE__)
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') return display;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland != nullptr && *wayland != '\0') {
        return wayland;
    }
#endif
    return "";
}

int RunWindowFrontend(const SessionStart& session, const SaveFolder& saves, const PlanOptions& plan_options) {
    EndBySignals();
    PrepareSdl();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "traxplot: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    if (!ShowsAWindow(SDL_GetCurrentVideoDriver())) {
        std::fprintf(stderr, "traxplot: cannot reach the display %s for the window\n", DisplayName().c_str());
        SDL_Quit();
        return 2;
    }
    int status = 0;
    {
        WindowHost host(session, saves, plan_options);
        if (host.Opened()) {
            // Closing the window ends the run from wherever the program was.
            host.App().Run();
        } else {
            std::fprintf(stderr, "traxplot: cannot open a window: %s\n", host.OpenError().c_str());
            status = 1;
        }
    }
    SDL_Quit();
    return status;
}

}  // namespace traxplot
