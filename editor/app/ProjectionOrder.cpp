#include "editor/app/ProjectionOrder.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

FaceProjections AssignProjectionIndices(std::span<const std::uint16_t> faceValues)
{
    FaceProjections projections;
    projections.indices.resize(faceValues.size());
    std::uint32_t valueCount = 0;
    for (std::uint16_t value : faceValues)
        valueCount = std::max<std::uint32_t>(valueCount, value + 1u);
    // Per value its projection + 1, or 0 while it has none. There are never
    // more projections than values, so their counts need no growing.
    std::vector<std::uint32_t> projectionOf(valueCount, 0);
    std::vector<std::uint32_t> sizes(valueCount, 0);
    std::uint32_t projectionCount = 0;
    std::uint16_t* indices = projections.indices.data();
    for (std::size_t f = 0; f < faceValues.size(); ++f) {
        std::uint32_t& slot = projectionOf[faceValues[f]];
        if (slot == 0)
            slot = ++projectionCount;
        const std::uint32_t projection = slot - 1;
        indices[f] = static_cast<std::uint16_t>(projection);
        ++sizes[projection];
    }
    sizes.resize(projectionCount);
    projections.sizes = std::move(sizes);
    return projections;
}

namespace {

// Positions below a bound, given back in rising order: a bit per position
// and, per 64 positions, a bit that says whether any of them is in the set.
class PositionSet {
public:
    explicit PositionSet(std::size_t bound) : words_((bound + 63) / 64), groups_((words_.size() + 63) / 64) {}

    void Insert(std::uint32_t position)
    {
        words_[position >> 6] |= std::uint64_t{1} << (position & 63);
        groups_[position >> 12] |= std::uint64_t{1} << (position >> 6 & 63);
    }

    // Writes the set's positions, which are out.size() and all at `from` or
    // later, to `out` in rising order, and empties the set.
    template <class Index>
    void TakeAll(std::uint32_t from, std::span<Index> out)
    {
        std::size_t taken = 0;
        for (std::size_t group = from >> 12; taken < out.size(); ++group) {
            for (std::uint64_t words = std::exchange(groups_[group], 0); words; words &= words - 1) {
                const std::size_t word = group * 64 + static_cast<std::size_t>(std::countr_zero(words));
                for (std::uint64_t bits = std::exchange(words_[word], 0); bits; bits &= bits - 1)
                    out[taken++] = static_cast<Index>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
            }
        }
    }

private:
    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> groups_;
};

} // namespace

std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys)
{
    std::uint32_t keyCount = 0;
    for (std::uint16_t key : keys)
        keyCount = std::max<std::uint32_t>(keyCount, key + 1u);
    std::vector<std::uint32_t> counts(keyCount, 0);
    for (std::uint16_t key : keys)
        ++counts[key];
    return SelectionSortOrder(keys, counts);
}

// The sort takes the keys in rising order, and key k fills the segment of
// positions from start[k] that its count gives: its i-th step takes the i-th
// smallest position that holds k and swaps what stands there with what
// stands at start[k] + i. That has a later key (earlier ones are placed), so
// k's positions do not change during its own steps; and before them, steps
// only move its elements to later positions, those that stood before
// start[k] to start[k] or later. So the steps take k's elements in the order
// in which they stand when k is reached.
namespace {
template <class Index>
void SortOrder(std::span<const std::uint16_t> keys, std::span<const std::uint32_t> counts, std::vector<std::uint32_t>& result)
{
    const auto n = static_cast<std::uint32_t>(keys.size());
    std::vector<std::uint32_t> start(counts.size() + 1, 0);
    for (std::size_t k = 0; k < counts.size(); ++k)
        start[k + 1] = start[k] + counts[k];

    // Per key, in its segment: the original positions that hold it, rising;
    // when the key is reached, the positions where they stand, rising.
    const auto members = std::make_unique_for_overwrite<Index[]>(n);
    std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
    for (std::uint32_t p = 0; p < n; ++p)
        members[filled[keys[p]]++] = static_cast<Index>(p);

    // order[p]: the original position of what stands at p. at[e]: where the
    // element from original position e stands, set when it moves.
    const auto order = std::make_unique_for_overwrite<Index[]>(n);
    for (std::uint32_t p = 0; p < n; ++p)
        order[p] = static_cast<Index>(p);
    const auto at = std::make_unique_for_overwrite<Index[]>(n);
    PositionSet standing(n);
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::uint32_t first = start[k];
        const std::span<Index> positions(members.get() + first, counts[k]);
        // Every element from before the segment has moved; the others stand where they were.
        for (std::uint32_t e : positions)
            standing.Insert(e < first ? at[e] : e);
        standing.TakeAll(first, positions);
        for (std::uint32_t i = 0; i < positions.size(); ++i) {
            const std::uint32_t f = first + i;
            const std::uint32_t from = positions[i];
            const Index moved = order[f];
            order[f] = order[from];
            order[from] = moved;
            at[moved] = static_cast<Index>(from);
        }
    }
    result.assign(order.get(), order.get() + n);
}

} // namespace

std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys,
                                              std::span<const std::uint32_t> counts)
{
    std::vector<std::uint32_t> order;
    if (keys.size() <= 65536)
        SortOrder<std::uint16_t>(keys, counts, order);
    else
        SortOrder<std::uint32_t>(keys, counts, order);
    return order;
}
