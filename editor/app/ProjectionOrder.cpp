#include "editor/app/ProjectionOrder.h"

#include <algorithm>
#include <numeric>

namespace {

// Min-heaps of positions, one per key, side by side in one array: the
// positions not yet sorted that hold the key. A key keeps its number of
// positions until the sort reaches it, so each heap keeps its segment.
class PositionHeaps {
public:
    explicit PositionHeaps(std::span<const std::uint16_t> keys)
    {
        std::uint32_t keyCount = 0;
        for (std::uint16_t key : keys)
            keyCount = std::max<std::uint32_t>(keyCount, key + 1u);
        start_.assign(keyCount + 1, 0);
        for (std::uint16_t key : keys)
            ++start_[key + 1u];
        for (std::uint32_t k = 0; k < keyCount; ++k)
            start_[k + 1] += start_[k];
        size_.assign(keyCount, 0);
        positions_.resize(keys.size());
        // Positions in rising order: each segment is sorted, so a heap.
        for (std::uint32_t p = 0; p < keys.size(); ++p)
            positions_[start_[keys[p]] + size_[keys[p]]++] = p;
    }

    bool Empty(std::uint32_t key) const { return size_[key] == 0; }
    std::uint32_t Smallest(std::uint32_t key) const { return positions_[start_[key]]; }
    void PopSmallest(std::uint32_t key) { ReplaceSmallest(key, positions_[start_[key] + --size_[key]]); }

    void ReplaceSmallest(std::uint32_t key, std::uint32_t position)
    {
        std::uint32_t* heap = positions_.data() + start_[key];
        const std::uint32_t size = size_[key];
        std::uint32_t node = 0;
        for (std::uint32_t child = 1; child < size; child = 2 * node + 1) {
            if (child + 1 < size && heap[child + 1] < heap[child])
                ++child;
            if (heap[child] >= position)
                break;
            heap[node] = heap[child];
            node = child;
        }
        heap[node] = position;
    }

private:
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> size_;
    std::vector<std::uint32_t> positions_;
};

} // namespace

std::vector<std::uint16_t> AssignProjectionIndices(std::span<const std::uint16_t> faceValues)
{
    std::vector<std::uint16_t> indices(faceValues.size());
    // Every 16-bit value has its slot: the projection it was given, or -1.
    std::vector<std::int32_t> firstSeen(65536, -1);
    std::int32_t next = 0;
    for (std::size_t f = 0; f < faceValues.size(); ++f) {
        std::int32_t& projection = firstSeen[faceValues[f]];
        if (projection < 0)
            projection = next++;
        indices[f] = static_cast<std::uint16_t>(projection);
    }
    return indices;
}

std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    // The key now at each position; positions before f are sorted. Step f
    // takes the first position of the smallest key left and swaps it with f,
    // whose key then stands at that position instead of at f.
    std::vector<std::uint16_t> current(keys.begin(), keys.end());
    PositionHeaps heaps(keys);
    std::uint32_t key = 0;
    for (std::uint32_t f = 0; f < keys.size(); ++f) {
        while (heaps.Empty(key))
            ++key;
        const std::uint32_t smallest = heaps.Smallest(key);
        if (smallest != f) {
            // f is the first unsorted position, so the smallest of its key.
            heaps.ReplaceSmallest(current[f], smallest);
            current[smallest] = current[f];
            std::swap(order[f], order[smallest]);
        }
        heaps.PopSmallest(key);
    }
    return order;
}
