#include "foundation/LargestValue.h"

#include <algorithm>
#include <cstring>

namespace {

// 32 bytes of lanes: two vector registers where they hold 16 bytes, so two
// chains of compares run side by side.
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));
using Lanes32 = std::uint32_t __attribute__((vector_size(32)));

template <typename Lanes, typename T> T LargestOf(std::span<const T> values)
{
    constexpr std::size_t kLaneCount = sizeof(Lanes) / sizeof(T);
    Lanes largest = {};
    std::size_t i = 0;
    for (; i + kLaneCount <= values.size(); i += kLaneCount) {
        Lanes next;
        std::memcpy(&next, values.data() + i, sizeof next);
        largest = next > largest ? next : largest;
    }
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
