#pragma once
#include <optional>

// The software GL driver rasterises on one thread per CPU by default, and
// wakes every one of them for each frame; for the 3D view's small frames two
// threads cost less CPU time while keeping the rasterising off the thread
// that draws. The driver reads the count (LP_NUM_THREADS) once, when it loads.

// The count to ask for on `cpus` CPUs; none when the user's environment
// already gives one (`userValue`, null when unset).
std::optional<int> RasteriserThreadsFor(const char* userValue, int cpus);

// Sets the count in the environment. Call before the GL driver loads and
// before any other thread starts.
void ChooseRasteriserThreads();
