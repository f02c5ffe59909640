#pragma once
// A workaround for SDL 2.26 on X11: a wake-up message that SDL sends to its own window over a
// second connection can reach the X server after the window is destroyed, and the BadWindow
// error that follows would end the process with status 1 as it closes. Once the window is being
// taken down, no X error can matter any more.

namespace traxplot {

// From now on X errors are ignored (X11 only; elsewhere it does nothing).
void IgnoreX11ErrorsForTeardown();

}  // namespace traxplot
