// The X error filter of the window front-end. Xlib is loaded here, and stays loaded, so that the
// handler lives in the same Xlib that SDL loads next; the front-end links nothing of X itself.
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

}  // namespace traxplot
