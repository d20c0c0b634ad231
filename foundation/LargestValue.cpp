#include "foundation/LargestValue.h"

#include <algorithm>
#include <cstring>

namespace {

// 16 bytes of lanes, a vector register, and two of them side by side so
// that two chains of compares run at once. Each stays in a register: a
// wider vector type lives in memory where registers hold 16 bytes, and
// every compare then waits on the store of the one before it.
using Lanes16 = std::uint16_t __attribute__((vector_size(16)));
using Lanes32 = std::uint32_t __attribute__((vector_size(16)));

template <typename Lanes, typename T> T LargestOf(std::span<const T> values)
{
    constexpr std::size_t kLaneCount = sizeof(Lanes) / sizeof(T);
    Lanes first = {};
    Lanes second = {};
    std::size_t i = 0;
    for (; i + 2 * kLaneCount <= values.size(); i += 2 * kLaneCount) {
        Lanes a, b;
        std::memcpy(&a, values.data() + i, sizeof a);
        std::memcpy(&b, values.data() + i + kLaneCount, sizeof b);
        first = a > first ? a : first;
        second = b > second ? b : second;
    }
    const Lanes largest = first > second ? first : second;
    T result = 0;
    for (std::size_t lane = 0; lane < kLaneCount; ++lane)
        result = std::max(result, largest[lane]);
    for (; i < values.size(); ++i)
        result = std::max(result, values[i]);
    return result;
}

} // namespace

std::uint16_t LargestValue(std::span<const std::uint16_t> values) { return LargestOf<Lanes16>(values); }

std::uint32_t LargestValue(std::span<const std::uint32_t> values) { return LargestOf<Lanes32>(values); }
