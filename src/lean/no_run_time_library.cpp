// The lean scripted program is linked statically and loads no shared library: it hands every
// run that needs one (a PNG, a PDF, a window, the terminal) to the full program before it starts,
// so these are never asked for anything it has. Linked as an object, they stand in for the
// loading ones of the plan library.
#include "plan/run_time_library.hpp"

namespace traxplot {

void* OpenRunTimeLibrary(const char* /*soname*/) { return nullptr; }

void* RunTimeSymbol(void* /*library*/, const char* /*name*/) { return nullptr; }

}  // namespace traxplot
