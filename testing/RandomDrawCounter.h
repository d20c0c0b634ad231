#pragma once
#include "foundation/Random.h"

#include <cstdint>

// Counts the draws taken from the global generator since construction (or
// the last Reset), by replaying a copy of the state it saw then.
class RandomDrawCounter {
public:
    RandomDrawCounter() { Reset(); }
    void Reset() { start_ = GlobalRandomState(); }
    // The number of RandomUInt32 calls since; -1 when more than `limit` were made.
    std::int64_t Count(std::int64_t limit = 10'000'000) const;

private:
    RandomState start_;
};
