// The X error filter of the window front-end, the window's size as the X server has it, and the
// bounded first connection to the display.
// Xlib is loaded here, and stays loaded, so that the handler lives in the same Xlib that SDL loads
// next; the front-end links nothing of X itself.
#include "frontends/window/window_x11.hpp"

#if defined(__linux__) && __has_include(<X11/Xlib.h>) && __has_include(<X11/Xproto.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#define TRAXPLOT_X11_FILTER 1
#endif

namespace traxplot {

void FilterStaleWindowErrors() {
#if defined(TRAXPLOT_X11_FILTER)
    void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (xlib == nullptr) return;
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    const auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (set == nullptr) return;
    set([](Display*, XErrorEvent* error) {
        if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
        std::fprintf(stderr, "traxplot: X error %d on request %d\n", error->error_code, error->request_code);
        std::exit(1);
    });
#endif
}

std::optional<std::pair<int, int>> X11WindowSize([[maybe_unused]] void* display,
                                                 [[maybe_unused]] unsigned long window) {
#if defined(TRAXPLOT_X11_FILTER)
    // Loaded already by FilterStaleWindowErrors and by SDL: this only finds it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr || display == nullptr) return std::nullopt;
    using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
    const auto get = reinterpret_cast<GetAttributes>(dlsym(xlib, "XGetWindowAttributes"));
    dlclose(xlib);
    if (get == nullptr) return std::nullopt;
    XWindowAttributes attributes{};
    if (get(static_cast<Display*>(display), static_cast<Window>(window), &attributes) == 0) return std::nullopt;
    return std::pair<int, int>{attributes.width, attributes.height};
#else
    return std::nullopt;
#endif
}

#if defined(TRAXPLOT_X11_FILTER)
// One try at the display, made by a thread of its own: Xlib waits for the server's answer without
// a bound, so a server that stays silent holds that thread, never the start-up. A thread left
// waiting closes what it opens once it is given up.
struct X11DisplayHold::Attempt {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool given_up = false;
    Display* display = nullptr;
    using Close = int (*)(Display*);
    Close close = nullptr;
};

namespace {

using OpenDisplay = Display* (*)(const char*);

X11DisplayHold::Outcome TryDisplay(OpenDisplay open, X11DisplayHold::Attempt::Close close,
                                   std::chrono::milliseconds timeout,
                                   std::shared_ptr<X11DisplayHold::Attempt>& attempt) {
    attempt = std::make_shared<X11DisplayHold::Attempt>();
    attempt->close = close;
    std::thread([open, shared = attempt] {
        Display* display = open(nullptr);
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->done = true;
        if (shared->given_up) {
            if (display != nullptr) shared->close(display);
        } else {
            shared->display = display;
        }
        shared->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(attempt->lock);
    if (!attempt->finished.wait_for(guard, timeout, [&] { return attempt->done; })) {
        attempt->given_up = true;
        attempt.reset();
        return X11DisplayHold::Outcome::Silent;
    }
    if (attempt->display == nullptr) {
        guard.unlock();
        attempt.reset();
        return X11DisplayHold::Outcome::Refused;
    }
    return X11DisplayHold::Outcome::Answered;
}

}  // namespace
#else
struct X11DisplayHold::Attempt {};
#endif

X11DisplayHold X11DisplayHold::Open([[maybe_unused]] std::chrono::milliseconds timeout,
                                    [[maybe_unused]] std::chrono::milliseconds retry_pause) {
#if defined(TRAXPLOT_X11_FILTER)
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return X11DisplayHold(Outcome::NotX11);
    void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (xlib == nullptr) return X11DisplayHold(Outcome::NotX11);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    const auto close = reinterpret_cast<Attempt::Close>(dlsym(xlib, "XCloseDisplay"));
    if (open == nullptr || close == nullptr) return X11DisplayHold(Outcome::NotX11);
    std::shared_ptr<Attempt> attempt;
    Outcome outcome = TryDisplay(open, close, timeout, attempt);
    if (outcome == Outcome::Refused) {
        // A server resetting after its last client left (an earlier window that was killed)
        // refuses a connection for a moment.
        std::this_thread::sleep_for(retry_pause);
        outcome = TryDisplay(open, close, timeout, attempt);
        if (outcome == Outcome::Answered) {
            std::fprintf(stderr,
                         "traxplot: the display %s refused the first connection (an X server resets when its last "
                         "client leaves); the second try reached it\n",
                         name);
        }
    }
    X11DisplayHold hold(outcome);
    hold.m_attempt = std::move(attempt);
    return hold;
#else
    return X11DisplayHold(Outcome::NotX11);
#endif
}

X11DisplayHold::~X11DisplayHold() {
#if defined(TRAXPLOT_X11_FILTER)
    if (m_attempt && m_attempt->display != nullptr) m_attempt->close(m_attempt->display);
#endif
}

}  // namespace traxplot
