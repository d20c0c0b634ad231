#include "render/InfluenceSpan.h"

#include "foundation/FreshPages.h"

#include <algorithm>
#include <numeric>

namespace {

// Calls emit(bone, firstEntry) for every span of one influence slot of a
// run, in the order of vertices: `count` entries from `bones` on, `k`
// apart, the first of them entry `firstEntry`.
template <typename Emit>
[[gnu::always_inline]] inline void ForEachSpanOfSlot(const std::uint32_t* bones, int k, int count,
                                                     std::int32_t firstEntry, Emit& emit)
{
    if (count <= 0)
        return;
    const std::uint32_t* const end = bones + static_cast<std::ptrdiff_t>(count) * k;
    std::uint32_t bone = *bones;
    std::int32_t entry = firstEntry;
    emit(bone, entry);
    for (const std::uint32_t* next = bones + k; next != end; next += k) {
        entry += k;
        if (*next != bone) {
            bone = *next;
            emit(bone, entry);
        }
    }
}

// Calls emitFor(list) once per run and slot, in the order of runs, then
// influence slots, and the emitter it returns for every span of that slot;
// list k-1 holds the spans of the runs of k influences.
template <typename EmitFor>
void ForEachSpan(std::span<const SkinRun> runs, std::span<const std::uint32_t> boneIndices, std::int32_t vertexCount,
                 EmitFor&& emitFor)
{
    std::int32_t entryBase = 0;
    std::int32_t vertexBase = 0;
    for (const SkinRun& run : runs) {
        if (vertexBase >= vertexCount)
            break;
        // Copies: the emitters' stores could alias the run.
        const int k = run.influenceCount;
        const int count = run.vertexCount;
        for (int j = 0; j < k; ++j) {
            auto emit = emitFor(k - 1);
            ForEachSpanOfSlot(boneIndices.data() + entryBase + j, k, count, entryBase + j, emit);
        }
        vertexBase += count;
        entryBase += k * count;
    }
}

constexpr int kWordBits = 64;

} // namespace

std::int32_t InfluenceSpanList::FirstEntry(std::size_t span) const
{
    return entryBase_ + static_cast<std::int32_t>(farFirstEntries_.empty() ? nearFirstEntries_[span]
                                                                            : farFirstEntries_[span]);
}

bool InfluenceSpanList::StartsSpan(std::int32_t entry) const
{
    const auto bit = static_cast<std::uint32_t>(entry - entryBase_);
    return (spanStarts_[bit / kWordBits] >> (bit % kWordBits)) & 1;
}

InfluenceSpan InfluenceSpanList::operator[](std::size_t i) const
{
    const std::int32_t entry = FirstEntry(i);
    const auto bone = std::upper_bound(boneStarts_.begin(), boneStarts_.end(), static_cast<std::int32_t>(i)) -
                      boneStarts_.begin() - 1;
    const auto run = std::upper_bound(runs_.begin(), runs_.end(), entry,
                                      [](std::int32_t e, const RunStart& r) { return e < r.firstEntry; }) -
                     1;
    const int k = influenceCount_;
    const std::int32_t offset = entry - run->firstEntry;
    const std::int32_t vertex = offset / k;
    // The span lasts until its slot's next span or the end of its run.
    std::int32_t count = 1;
    while (vertex + count < run->vertexCount && !StartsSpan(entry + count * k))
        ++count;
    return {static_cast<std::int32_t>(bone), entry, run->firstVertex + vertex, count,
            static_cast<std::uint8_t>(offset % k == 0)};
}

std::array<InfluenceSpanList, kMaxBonesPerVertex> BuildInfluenceSpanLists(std::span<const SkinRun> runs,
                                                                         std::span<const std::uint32_t> boneIndices,
                                                                         std::int32_t vertexCount,
                                                                         std::size_t nodeCount)
{
    std::array<InfluenceSpanList, kMaxBonesPerVertex> lists;
    std::array<std::int32_t, kMaxBonesPerVertex> entryReach{};
    std::int32_t entryBase = 0;
    std::int32_t vertexBase = 0;
    for (const SkinRun& run : runs) {
        if (vertexBase >= vertexCount)
            break;
        InfluenceSpanList& list = lists[run.influenceCount - 1];
        if (run.vertexCount > 0)
            list.runs_.push_back({entryBase, vertexBase, run.vertexCount});
        vertexBase += run.vertexCount;
        entryBase += run.influenceCount * run.vertexCount;
    }
    // A stable counting sort by bone: bone b's spans are counted at b + 2,
    // so that after the prefix sum b + 1 holds its first place; placing
    // moves it on to the next bone's first place, leaving every bone's
    // start at b.
    for (int k = 1; k <= kMaxBonesPerVertex; ++k) {
        InfluenceSpanList& list = lists[k - 1];
        list.influenceCount_ = k;
        list.boneStarts_.assign(nodeCount + 2, 0);
        if (!list.runs_.empty()) {
            const InfluenceSpanList::RunStart& last = list.runs_.back();
            list.entryBase_ = list.runs_.front().firstEntry;
            entryReach[k - 1] = last.firstEntry + k * last.vertexCount - list.entryBase_;
            list.spanStarts_.assign(static_cast<std::size_t>(entryReach[k - 1] + kWordBits - 1) / kWordBits, 0);
        }
    }
    ForEachSpan(runs, boneIndices, vertexCount, [&](int list) {
        std::int32_t* const counts = lists[list].boneStarts_.data() + 2;
        std::uint64_t* const starts = lists[list].spanStarts_.data();
        const std::int32_t base = lists[list].entryBase_;
        return [counts, starts, base](std::uint32_t bone, std::int32_t entry) {
            ++counts[bone];
            const auto bit = static_cast<std::uint32_t>(entry - base);
            starts[bit / kWordBits] |= std::uint64_t{1} << (bit % kWordBits);
        };
    });
    for (int k = 1; k <= kMaxBonesPerVertex; ++k) {
        InfluenceSpanList& list = lists[k - 1];
        std::partial_sum(list.boneStarts_.begin(), list.boneStarts_.end(), list.boneStarts_.begin());
        list.spanCount_ = static_cast<std::size_t>(list.boneStarts_.back());
        if (entryReach[k - 1] <= 0x10000)
            SizeFreshArray(list.nearFirstEntries_, list.spanCount_);
        else
            SizeFreshArray(list.farFirstEntries_, list.spanCount_);
    }
    ForEachSpan(runs, boneIndices, vertexCount, [&](int list) {
        std::int32_t* const next = lists[list].boneStarts_.data() + 1;
        std::uint16_t* const nearFirst = lists[list].nearFirstEntries_.data();
        std::uint32_t* const farFirst = lists[list].farFirstEntries_.data();
        const bool near = lists[list].farFirstEntries_.empty();
        const std::int32_t base = lists[list].entryBase_;
        return [next, nearFirst, farFirst, near, base](std::uint32_t bone, std::int32_t entry) {
            const auto offset = static_cast<std::uint32_t>(entry - base);
            const std::int32_t span = next[bone]++;
            if (near)
                nearFirst[span] = static_cast<std::uint16_t>(offset);
            else
                farFirst[span] = offset;
        };
    });
    for (InfluenceSpanList& list : lists)
        list.boneStarts_.pop_back();
    return lists;
}
