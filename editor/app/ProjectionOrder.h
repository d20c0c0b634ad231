#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Per triangle, the projection of its per-face value: equal values share one,
// numbered 0, 1, 2, ... in order of first appearance.
std::vector<std::uint16_t> AssignProjectionIndices(std::span<const std::uint16_t> faceValues);

// The order a swapping selection sort by key leaves: position f takes the
// smallest key among positions f.. (the first such position) and swaps it to
// f. result[f] is the original position of what ends at f. O(n log n).
std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys);
