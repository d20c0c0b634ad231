#include "editor/app/ProjectionOrder.h"

#include <algorithm>
#include <numeric>

std::vector<std::uint16_t> AssignProjectionIndices(std::span<const std::uint16_t> faceValues)
{
    std::vector<std::uint16_t> indices(faceValues.size());
    std::uint32_t valueCount = 0;
    for (std::uint16_t value : faceValues)
        valueCount = std::max<std::uint32_t>(valueCount, value + 1u);
    // Every value up to the largest has its slot: the projection it was given, or -1.
    std::vector<std::int32_t> firstSeen(valueCount, -1);
    std::int32_t next = 0;
    for (std::size_t f = 0; f < faceValues.size(); ++f) {
        std::int32_t& projection = firstSeen[faceValues[f]];
        if (projection < 0)
            projection = next++;
        indices[f] = static_cast<std::uint16_t>(projection);
    }
    return indices;
}

namespace {

// Insertion sort while the positions are nearly in order, as they mostly
// are; past a bound on the moves std::sort keeps the worst case O(m log m).
void SortPositions(std::uint32_t* first, std::uint32_t* last)
{
    auto budget = static_cast<std::size_t>(8 * (last - first));
    for (std::uint32_t* next = first + 1; next < last; ++next) {
        const std::uint32_t position = *next;
        std::uint32_t* place = next;
        for (; place > first && place[-1] > position; --place)
            *place = place[-1];
        *place = position;
        const auto moves = static_cast<std::size_t>(next - place);
        if (moves > budget) {
            std::sort(first, last);
            return;
        }
        budget -= moves;
    }
}

} // namespace

// The sort takes the keys in rising order, and each key fills the segment
// of positions its count gives: key k's step i puts the k-th key's i-th
// smallest position at start[k] + i. What stood there moves to that
// position, so a key not yet reached only trades a position for a later one.
std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys)
{
    const auto n = static_cast<std::uint32_t>(keys.size());
    std::uint32_t keyCount = 0;
    for (std::uint16_t key : keys)
        keyCount = std::max<std::uint32_t>(keyCount, key + 1u);
    std::vector<std::uint32_t> start(keyCount + 1, 0);
    for (std::uint16_t key : keys)
        ++start[key + 1u];
    for (std::uint32_t k = 0; k < keyCount; ++k)
        start[k + 1] += start[k];

    // positions: per key, the positions that hold it, in the key's segment;
    // entryOf[p]: where in `positions` position p is listed.
    std::vector<std::uint32_t> positions(n);
    std::vector<std::uint32_t> entryOf(n);
    std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
    for (std::uint32_t p = 0; p < n; ++p) {
        const std::uint32_t entry = filled[keys[p]]++;
        positions[entry] = p;
        entryOf[p] = entry;
    }

    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        std::uint32_t* smallest = positions.data() + start[k];
        std::uint32_t* const end = positions.data() + start[k + 1];
        SortPositions(smallest, end);
        for (std::uint32_t f = start[k]; smallest != end; ++smallest, ++f) {
            const std::uint32_t from = *smallest;
            if (from == f)
                continue;
            // What stands at f has a later key; it now stands at `from`.
            const std::uint32_t entry = entryOf[f];
            positions[entry] = from;
            entryOf[from] = entry;
            std::swap(order[f], order[from]);
        }
    }
    return order;
}
