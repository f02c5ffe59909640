#pragma once
// A workaround for SDL 2.26 on X11: its wake-up message to its own window, sent over a second
// connection, can reach the server after the window is gone; the BadWindow error read back while
// SDL closes that connection would end the process with status 1 through Xlib's default handler.

#include <optional>
#include <utility>

namespace traxplot {

// Installs an X error handler that ignores BadWindow from SendEvent and treats every other error
// as Xlib's default handler does (a message, exit status 1). Must run before SDL's video starts,
// so that SDL, which restores the handler it found when it shuts down, restores this one. Does
// nothing where there is no Xlib.
void FilterStaleWindowErrors();

// The size of an X window as the server has it (from SDL's window information: the Display* and
// the Window), or nothing where there is no Xlib or the server does not answer.
std::optional<std::pair<int, int>> X11WindowSize(void* display, unsigned long window);

}  // namespace traxplot
