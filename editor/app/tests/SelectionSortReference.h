#pragma once
#include <cstdint>
#include <numeric>
#include <vector>

// The plain O(n^2) swapping selection sort: result[f] is the original
// position of what ends at f.
inline std::vector<std::uint32_t> ReferenceSelectionSortOrder(std::vector<std::uint16_t> keys)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    for (std::size_t f = 0; f < keys.size(); ++f) {
        std::size_t smallest = f;
        for (std::size_t g = f + 1; g < keys.size(); ++g)
            if (keys[g] < keys[smallest])
                smallest = g;
        std::swap(keys[f], keys[smallest]);
        std::swap(order[f], order[smallest]);
    }
    return order;
}
