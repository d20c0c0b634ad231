#include "foundation/FreshPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Below this a call costs more than the faults it saves.
constexpr std::size_t kMinimumPages = 4;

} // namespace

void PrefaultPages(void* start, std::size_t bytes)
{
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (begin + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t last = (begin + bytes) & ~(pageSize - 1);
    if (last <= first || last - first < kMinimumPages * pageSize)
        return;
    // Storage that the heap hands out again is in place already; walking it
    // would cost more than it saves.
    unsigned char resident = 0;
    if (mincore(reinterpret_cast<void*>(last - pageSize), pageSize, &resident) == 0 && (resident & 1))
        return;
    // Linux 5.14 and later; older systems answer EINVAL and fault as before.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}
