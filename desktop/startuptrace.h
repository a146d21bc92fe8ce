#pragma once
// A trace of the start-up steps for finding where start-up time goes: with
// GLADWICK_STARTUP_TRACE set in the environment each step prints the
// milliseconds since the program was loaded, and the CPU time and page faults
// of the thread so far, on standard error, and so do the first map (expose)
// and the first paint (requested, done) of a window. Set to "exit", the
// program ends right after its first paint, so that a profiler (callgrind,
// perf) sees the start-up alone. Costs one check otherwise.

namespace gw {

void startupStep(const char *name);

// Reports the first expose and the first paint of any window from now on.
void traceFirstPaint();

} // namespace gw
