// Stand-ins for window modules that do not fit, built into small shared objects of their own for
// window_module_test: one of another program version, one that needs a library the loader cannot
// find (as a module whose SDL2 is not installed), and that library.
#include "frontends/window_module/window_module.h"

#if defined(TRAXPLOT_STUB_GONE_LIBRARY)
extern "C" __attribute__((visibility("default"))) int traxplot_stub_gone_library() { return 0; }
#else
#if defined(TRAXPLOT_STUB_NEEDS_GONE_LIBRARY)
extern "C" int traxplot_stub_gone_library();
#endif

extern "C" __attribute__((visibility("default"))) int traxplot_window_run_5(const char*, const char*, int, const char*,
                                                                            int, const char*, double) {
#if defined(TRAXPLOT_STUB_NEEDS_GONE_LIBRARY)
    return traxplot_stub_gone_library();
#else
    return TRAXPLOT_WINDOW_OTHER_VERSION;
#endif
}
#endif
