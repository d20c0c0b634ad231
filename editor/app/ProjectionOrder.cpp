#include "editor/app/ProjectionOrder.h"

#include "foundation/LargestValue.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Eight 16-bit lanes, handled as one value by the vector unit.
using Lanes16 = std::uint16_t __attribute__((vector_size(16)));
using SignedLanes16 = std::int16_t __attribute__((vector_size(16)));
constexpr std::size_t kLaneCount = 8;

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

// Up to this many 16-bit positions are sorted by counting; more go through
// a PositionSet, whose cost grows with the count and not with its square.
constexpr std::size_t kRankedAtMost = 128;

// Sorts up to kRankedAtMost distinct values in place, of which those from
// `unsortedCount` on are already rising. Each value's place is the number of
// smaller ones, counted for eight values at a time, so that no branch depends
// on the values; a value of the rising part only counts the unsorted ones.
void SortByRank(std::span<std::uint16_t> values, std::size_t unsortedCount)
{
    const std::size_t count = values.size();
    // Offset by 0x8000, so that signed lanes compare them as unsigned values.
    alignas(16) std::int16_t offset[kRankedAtMost + 2 * kLaneCount];
    SignedLanes16 each[kRankedAtMost];
    for (std::size_t j = 0; j < count; ++j) {
        offset[j] = static_cast<std::int16_t>(values[j] ^ 0x8000);
        each[j] = SignedLanes16{} + offset[j];
    }
    std::fill_n(offset + count, 2 * kLaneCount, std::int16_t{0});
    // Per value minus its count: a true comparison is -1. Two blocks of
    // eight values at a time share the loads of the others.
    alignas(16) std::int16_t ranks[kRankedAtMost + 2 * kLaneCount];
    std::size_t block = 0;
    for (; block < unsortedCount; block += 2 * kLaneCount) {
        SignedLanes16 mine[2];
        std::memcpy(mine, offset + block, sizeof mine);
        SignedLanes16 rank[2] = {};
        for (std::size_t j = 0; j < count; ++j) {
            rank[0] += each[j] < mine[0];
            rank[1] += each[j] < mine[1];
        }
        std::memcpy(ranks + block, rank, sizeof rank);
    }
    // The rising part: its own smaller values stand before it.
    const SignedLanes16 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    for (; block < count; block += 2 * kLaneCount) {
        SignedLanes16 mine[2];
        std::memcpy(mine, offset + block, sizeof mine);
        const auto before = static_cast<std::int16_t>(block - unsortedCount);
        SignedLanes16 rank[2] = {-(lane + before), -(lane + static_cast<std::int16_t>(before + 8))};
        for (std::size_t j = 0; j < unsortedCount; ++j) {
            rank[0] += each[j] < mine[0];
            rank[1] += each[j] < mine[1];
        }
        std::memcpy(ranks + block, rank, sizeof rank);
    }
    for (std::size_t j = 0; j < count; ++j)
        values[static_cast<std::size_t>(-ranks[j])] = static_cast<std::uint16_t>(offset[j] ^ 0x8000);
}

// Sixteen 16-bit lanes, one 256-bit register.
using WideLanes16 = std::int16_t __attribute__((vector_size(32)));
constexpr std::size_t kWideLaneCount = 16;

// `rank` less the number of others[0, count) below each lane of `mine`, two
// others a step.
__attribute__((target("avx2"), always_inline)) inline WideLanes16 LessCountOfSmaller(WideLanes16 rank, WideLanes16 mine,
                                                                                    const std::int16_t* others,
                                                                                    std::size_t count)
{
    std::size_t other = 0;
    for (; other + 2 <= count; other += 2) {
        rank -= (WideLanes16{} + others[other]) < mine;
        rank -= (WideLanes16{} + others[other + 1]) < mine;
    }
    if (other < count)
        rank -= (WideLanes16{} + others[other]) < mine;
    return rank;
}

// As SortByRank, sixteen values at a time, on a processor with 256-bit
// vectors: there each other value is spread over the lanes as it is read.
__attribute__((target("avx2"))) void SortByRankWide(std::span<std::uint16_t> values, std::size_t unsortedCount)
{
    const std::size_t count = values.size();
    // Offset by 0x8000, so that signed lanes compare them as unsigned values;
    // zeros after them fill the last block.
    alignas(32) std::int16_t offset[kRankedAtMost + kWideLaneCount];
    std::size_t j = 0;
    for (; j + kWideLaneCount <= count; j += kWideLaneCount) {
        WideLanes16 next;
        std::memcpy(&next, values.data() + j, sizeof next);
        next ^= static_cast<std::int16_t>(0x8000);
        std::memcpy(offset + j, &next, sizeof next);
    }
    for (; j < count; ++j)
        offset[j] = static_cast<std::int16_t>(values[j] ^ 0x8000);
    std::fill_n(offset + count, kWideLaneCount, std::int16_t{0});
    // Per value its count: a true comparison is -1, taken away.
    alignas(32) std::int16_t ranks[kRankedAtMost + kWideLaneCount];
    std::size_t block = 0;
    for (; block < unsortedCount; block += kWideLaneCount) {
        WideLanes16 mine;
        std::memcpy(&mine, offset + block, sizeof mine);
        const WideLanes16 rank = LessCountOfSmaller(WideLanes16{}, mine, offset, count);
        std::memcpy(ranks + block, &rank, sizeof rank);
    }
    const WideLanes16 lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (; block < count; block += kWideLaneCount) {
        WideLanes16 mine;
        std::memcpy(&mine, offset + block, sizeof mine);
        const WideLanes16 rank = LessCountOfSmaller(lane + static_cast<std::int16_t>(block - unsortedCount), mine,
                                                    offset, unsortedCount);
        std::memcpy(ranks + block, &rank, sizeof rank);
    }
    for (j = 0; j < count; ++j)
        values[static_cast<std::uint16_t>(ranks[j])] = static_cast<std::uint16_t>(offset[j] ^ 0x8000);
}

// Sorts a key's positions in place when they are few and 16-bit, of which
// those from `unsortedCount` on are rising; false when they are left for a
// PositionSet.
bool SortFew(std::span<std::uint16_t> positions, std::size_t unsortedCount)
{
    if (positions.size() > kRankedAtMost)
        return false;
    // the one of the two that this processor runs best, chosen at the first call
    static const auto sortByRank = __builtin_cpu_supports("avx2") ? SortByRankWide : SortByRank;
    if (unsortedCount > 0)
        sortByRank(positions, unsortedCount);
    return true;
}

bool SortFew(std::span<std::uint32_t>, std::size_t)
{
    return false;
}

// out[p] = p, eight at a time where they are 16-bit.
void FillRising(std::span<std::uint16_t> out)
{
    Lanes16 next = {0, 1, 2, 3, 4, 5, 6, 7};
    std::size_t p = 0;
    for (; p + kLaneCount <= out.size(); p += kLaneCount, next += kLaneCount)
        std::memcpy(out.data() + p, &next, sizeof next);
    for (; p < out.size(); ++p)
        out[p] = static_cast<std::uint16_t>(p);
}

void FillRising(std::span<std::uint32_t> out)
{
    for (std::size_t p = 0; p < out.size(); ++p)
        out[p] = static_cast<std::uint32_t>(p);
}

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

// Per key, in its segment of `members` (from start[k] to start[k + 1]): the
// original positions that hold it, rising. The segments are used up.
template <class Index>
void OrderOfMembers(Index* members, std::span<const std::uint32_t> start, std::vector<std::uint32_t>& result)
{
    const std::uint32_t n = start.back();
    // order[p]: the original position of what stands at p, until p is placed
    // and its element goes to result[p]. at[e]: where the element from
    // original position e stands, set when it moves.
    result.resize(n);
    std::uint32_t* const placed = result.data();
    const auto order = std::make_unique_for_overwrite<Index[]>(n);
    FillRising(std::span<Index>(order.get(), n));
    const auto at = std::make_unique_for_overwrite<Index[]>(n);
    PositionSet standing(n);
    for (std::size_t k = 0; k + 1 < start.size(); ++k) {
        const std::uint32_t first = start[k];
        // When the key is reached: the positions where its elements stand, rising.
        const std::span<Index> positions(members + first, start[k + 1] - first);
        // Every element from before the segment has moved and comes first;
        // the others stand where they were, rising.
        std::size_t moved = 0;
        for (; moved < positions.size() && positions[moved] < first; ++moved)
            positions[moved] = at[positions[moved]];
        if (!SortFew(positions, moved)) {
            for (std::uint32_t e : positions)
                standing.Insert(e);
            standing.TakeAll(first, positions);
        }
        for (std::uint32_t i = 0; i < positions.size(); ++i) {
            const std::uint32_t f = first + i;
            const std::uint32_t from = positions[i];
            const Index moved = order[f];
            placed[f] = order[from];
            order[from] = moved;
            at[moved] = static_cast<Index>(from);
        }
    }
}

template <class Index>
void SortOrder(std::span<const std::uint16_t> keys, std::span<const std::uint32_t> counts, std::vector<std::uint32_t>& result)
{
    std::vector<std::uint32_t> start(counts.size() + 1, 0);
    for (std::size_t k = 0; k < counts.size(); ++k)
        start[k + 1] = start[k] + counts[k];
    const auto n = static_cast<std::uint32_t>(keys.size());
    const auto members = std::make_unique_for_overwrite<Index[]>(n);
    std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
    for (std::uint32_t p = 0; p < n; ++p)
        members[filled[keys[p]]++] = static_cast<Index>(p);
    OrderOfMembers(members.get(), start, result);
}

// The values' projections are numbered by first appearance, so their
// segments are laid out in the order in which the values first appear: a
// value's segment starts where the earlier values' ones end, and one walk
// fills them.
template <class Index>
void OrderByProjectionAs(std::span<const std::uint16_t> values, FaceProjections& projections)
{
    const std::uint32_t valueCount = values.empty() ? 0 : LargestValue(values) + 1u;
    // Per value its count, and the values in order of first appearance.
    std::vector<std::uint32_t> countOf(valueCount, 0);
    projections.values.resize(valueCount);
    std::uint16_t* const firstSeen = projections.values.data();
    std::size_t seen = 0;
    for (const std::uint16_t value : values)
        if (countOf[value]++ == 0)
            firstSeen[seen++] = value;
    projections.values.resize(seen);
    // Per value the next free place of its segment.
    std::vector<std::uint32_t> next(valueCount);
    std::vector<std::uint32_t> start(seen + 1, 0);
    projections.sizes.resize(seen);
    for (std::size_t j = 0; j < seen; ++j) {
        const std::uint32_t size = countOf[firstSeen[j]];
        next[firstSeen[j]] = start[j];
        start[j + 1] = start[j] + size;
        projections.sizes[j] = size;
    }
    const auto n = static_cast<std::uint32_t>(values.size());
    const auto members = std::make_unique_for_overwrite<Index[]>(n);
    std::uint32_t* const place = next.data();
    for (std::uint32_t p = 0; p < n; ++p)
        members[place[values[p]]++] = static_cast<Index>(p);
    OrderOfMembers(members.get(), start, projections.order);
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

FaceProjections OrderByProjection(std::span<const std::uint16_t> faceValues)
{
    FaceProjections projections;
    if (faceValues.size() <= 65536)
        OrderByProjectionAs<std::uint16_t>(faceValues, projections);
    else
        OrderByProjectionAs<std::uint32_t>(faceValues, projections);
    return projections;
}
