// The X error handler for the window's teardown. Xlib is the one SDL already loaded; it is looked
// up at run time, so the front-end links nothing of X itself.
#include "frontends/window/window_x11.hpp"

#if defined(__linux__) && __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#define TRAXPLOT_X11_TEARDOWN 1
#endif

namespace traxplot {

void IgnoreX11ErrorsForTeardown() {
#if defined(TRAXPLOT_X11_TEARDOWN)
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) {
        set([](Display*, XErrorEvent*) { return 0; });
    }
    dlclose(xlib);
#endif
}

}  // namespace traxplot
