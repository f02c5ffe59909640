#pragma once
// Running out of memory ends a run with a message and exit status 1, never with an abort: a
// reserve taken at the start is let go when an allocation first fails, so that the unwinding that
// follows (whose destructors may allocate: a JSON tree frees its nodes through a list of its own)
// has room to reach the one place that reports the failure.

namespace traxplot {

// Takes the reserve and installs the handler that lets it go; a reserve that cannot be had is
// done without. Once it is spent, an allocation that fails throws at once. Every thread allocates
// from the one heap the reserve is in.
void KeepMemoryReserve();

}  // namespace traxplot
