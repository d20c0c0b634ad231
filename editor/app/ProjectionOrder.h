#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Per triangle, the projection of its per-face value: equal values share one,
// numbered 0, 1, 2, ... in order of first appearance; and per projection the
// number of triangles that have it.
struct FaceProjections {
    std::vector<std::uint16_t> indices;
    std::vector<std::uint32_t> sizes;
};
FaceProjections AssignProjectionIndices(std::span<const std::uint16_t> faceValues);

// The order a swapping selection sort by key leaves: position f takes the
// smallest key among positions f.. (the first such position) and swaps it to
// f. result[f] is the original position of what ends at f. O(n + keys).
std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys);
// The same with counts[k], the number of keys equal to k, given (every key
// below counts.size()).
std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys,
                                              std::span<const std::uint32_t> counts);
