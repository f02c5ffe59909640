// The X error filter of the window front-end, and the window's size as the X server has it.
// Xlib is loaded here, and stays loaded, so that the handler lives in the same Xlib that SDL loads
// next; the front-end links nothing of X itself.
#include "frontends/window/window_x11.hpp"

#if defined(__linux__) && __has_include(<X11/Xlib.h>) && __has_include(<X11/Xproto.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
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

}  // namespace traxplot
