#pragma once
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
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

// The same sort for inputs too long for the quadratic one: per key the
// positions not yet sorted that hold it, so that each step finds the
// smallest key's first position at once.
inline std::vector<std::uint32_t> ReferenceSelectionSortOrderBySets(std::vector<std::uint16_t> keys)
{
    std::vector<std::set<std::uint32_t>> holding;
    for (std::uint32_t p = 0; p < keys.size(); ++p) {
        if (keys[p] >= holding.size())
            holding.resize(keys[p] + 1u);
        holding[keys[p]].insert(p);
    }
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::size_t key = 0;
    for (std::uint32_t f = 0; f < keys.size(); ++f) {
        while (holding[key].empty())
            ++key;
        const std::uint32_t smallest = *holding[key].begin();
        holding[key].erase(holding[key].begin());
        if (smallest != f) {
            holding[keys[f]].erase(f);
            holding[keys[f]].insert(smallest);
        }
        std::swap(keys[f], keys[smallest]);
        std::swap(order[f], order[smallest]);
    }
    return order;
}

// Per face value its projection: values numbered by first appearance.
inline std::vector<std::uint16_t> FirstAppearanceKeys(const std::vector<std::uint16_t>& values)
{
    std::map<std::uint16_t, std::uint16_t> first;
    std::vector<std::uint16_t> keys;
    for (std::uint16_t value : values)
        keys.push_back(first.try_emplace(value, static_cast<std::uint16_t>(first.size())).first->second);
    return keys;
}
