#include "editor/app/ProjectionOrder.h"

#include <algorithm>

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

// The sort takes the keys in rising order, and each key fills the segment
// of positions its count gives: key k's step i puts the k-th key's i-th
// smallest position at start[k] + i. What stood there moves to that
// position, so a key not yet reached only trades its smallest position for
// a later one. By the time key k is reached, exactly its positions below
// start[k] have been traded: its list holds those first, out of order, and
// then its untouched positions, still rising; the steps take the two merged.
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
    // at[p]: where in `positions` position p is listed, and the original
    // position of what stands at p (side by side: a step reads and writes both).
    struct Place {
        std::uint32_t entry;
        std::uint32_t origin;
    };
    std::vector<std::uint32_t> positions(n);
    std::vector<Place> at(n);
    std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
    for (std::uint32_t p = 0; p < n; ++p) {
        const std::uint32_t entry = filled[keys[p]]++;
        positions[entry] = p;
        at[p] = {entry, p};
    }
    // Per key, how many of its positions lie below its segment: those the steps of earlier keys trade.
    std::vector<std::uint32_t> tradedCount(keyCount);
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        const std::uint32_t* list = positions.data() + start[k];
        const std::uint32_t* const end = list + (start[k + 1] - start[k]);
        tradedCount[k] = static_cast<std::uint32_t>(std::lower_bound(list, end, start[k]) - list);
    }

    for (std::uint32_t k = 0; k < keyCount; ++k) {
        std::uint32_t* traded = positions.data() + start[k];
        std::uint32_t* const tradedEnd = traded + tradedCount[k];
        std::uint32_t* untouched = tradedEnd;
        std::uint32_t* const untouchedEnd = positions.data() + start[k + 1];
        std::sort(traded, tradedEnd);
        for (std::uint32_t f = start[k]; f < start[k + 1]; ++f) {
            const bool takeTraded = untouched == untouchedEnd || (traded != tradedEnd && *traded < *untouched);
            const std::uint32_t from = takeTraded ? *traded++ : *untouched++;
            if (from == f)
                continue;
            // What stands at f has a later key; it now stands at `from`.
            const Place here = at[f];
            positions[here.entry] = from;
            at[f].origin = at[from].origin;
            at[from] = here;
        }
    }
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t f = 0; f < n; ++f)
        order[f] = at[f].origin;
    return order;
}
