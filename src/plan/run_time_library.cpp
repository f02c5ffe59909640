// Shared libraries loaded with dlopen when first needed.
#include "plan/run_time_library.hpp"

#include <dlfcn.h>

namespace traxplot {

void* OpenRunTimeLibrary(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

void* RunTimeSymbol(void* library, const char* name) { return ::dlsym(library, name); }

}  // namespace traxplot
