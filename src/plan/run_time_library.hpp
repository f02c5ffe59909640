#pragma once
// The one way traxplot loads a shared library while it runs (libpng for a PNG, cairo for a PDF):
// by its soname, found as the dynamic loader finds a linked one, and kept loaded. The lean
// scripted program, which is linked statically and cannot load one, links a variant of these
// that finds nothing (src/lean/).
namespace traxplot {

// The library, or null when it is not installed or cannot be loaded.
void* OpenRunTimeLibrary(const char* soname);
// A function of an open library, or null.
void* RunTimeSymbol(void* library, const char* name);

}  // namespace traxplot
