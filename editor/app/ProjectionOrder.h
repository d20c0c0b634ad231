#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The order a swapping selection sort by key leaves: position f takes the
// smallest key among positions f.. (the first such position) and swaps it to
// f. result[f] is the original position of what ends at f. O(n + keys).
std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys);
// The same with counts[k], the number of keys equal to k, given (every key
// below counts.size()).
std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys,
                                              std::span<const std::uint32_t> counts);

// Per triangle, the projection of its per-face value: equal values share one,
// numbered 0, 1, 2, ... in order of first appearance. Gives per projection
// its value and the number of triangles that have it, and the order
// SelectionSortOrder gives for the triangles' projections.
struct FaceProjections {
    std::vector<std::uint16_t> values;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> order;
};
FaceProjections OrderByProjection(std::span<const std::uint16_t> faceValues);
