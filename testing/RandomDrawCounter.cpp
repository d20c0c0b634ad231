/*
 * Counts by rewinding the global generator to the saved state and drawing until it equals the
 * present state, which is then put back, so counting leaves the generator as it was.
 */
#include "testing/RandomDrawCounter.h"

namespace {

bool SameState(const RandomState& a, const RandomState& b)
{
    return a.left == b.left && a.next == b.next && a.words == b.words;
}

} // namespace

std::int64_t RandomDrawCounter::Count(std::int64_t limit) const
{
    RandomState& global = GlobalRandomState();
    const RandomState now = global;
    global = start_;
    std::int64_t draws = 0;
    while (!SameState(global, now) && draws <= limit) {
        RandomUInt32();
        ++draws;
    }
    global = now;
    return draws > limit ? -1 : draws;
}
