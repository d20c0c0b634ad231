/*
 * Picks a thread count for the software rasteriser and puts it in the environment, leaving a value
 * the user has set alone.
 */
#include "platform/d3d8/gl/RasteriserThreads.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
constexpr const char* kVariable = "LP_NUM_THREADS";
constexpr int kThreads = 2;

// The CPUs this process may run on.
int UsableCpus()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}
}

std::optional<int> RasteriserThreadsFor(const char* userValue, int cpus)
{
    if (userValue)
        return std::nullopt;
    // 8 CPUs give 2 threads, 1 gives 1, and 0 is raised to 1.
    return std::clamp(cpus, 1, kThreads);
}

void ChooseRasteriserThreads()
{
    if (std::optional<int> threads = RasteriserThreadsFor(std::getenv(kVariable), UsableCpus()))
        setenv(kVariable, std::to_string(*threads).c_str(), 0);
}
