#include "render/InfluenceSpan.h"

#include "foundation/FreshPages.h"

#include <algorithm>
#include <numeric>

namespace {

// Calls emit(list, bone, firstEntry, vertexCount) for every span, in the
// order of runs, then influence slots, then vertices; list k-1 holds the
// spans of the runs of k influences.
template <typename Emit>
void ForEachSpan(std::span<const SkinRun> runs, std::span<const std::uint32_t> boneIndices, std::int32_t vertexCount,
                 Emit&& emit)
{
    std::int32_t entryBase = 0;
    std::int32_t vertexBase = 0;
    for (const SkinRun& run : runs) {
        if (vertexBase >= vertexCount)
            break;
        // Copies: emit's stores could alias the run.
        const int k = run.influenceCount;
        const int count = run.vertexCount;
        for (int j = 0; j < k; ++j) {
            const std::uint32_t* bones = boneIndices.data() + entryBase + j;
            int t = 0;
            while (t < count) {
                const std::uint32_t bone = bones[t * k];
                const int first = t;
                for (++t; t < count && bones[t * k] == bone; ++t) {
                }
                emit(k - 1, bone, entryBase + j + first * k, t - first);
            }
        }
        vertexBase += count;
        entryBase += k * count;
    }
}

} // namespace

InfluenceSpan InfluenceSpanList::operator[](std::size_t i) const
{
    const Span& span = spans_[i];
    const auto bone = std::upper_bound(boneStarts_.begin(), boneStarts_.end(), static_cast<std::int32_t>(i)) -
                      boneStarts_.begin() - 1;
    const auto run = std::upper_bound(runs_.begin(), runs_.end(), span.firstEntry,
                                      [](std::int32_t entry, const RunStart& r) { return entry < r.firstEntry; }) -
                     1;
    const std::int32_t offset = span.firstEntry - run->firstEntry;
    return {static_cast<std::int32_t>(bone), span.firstEntry, run->firstVertex + offset / influenceCount_,
            span.vertexCount, static_cast<std::uint8_t>(offset % influenceCount_ == 0)};
}

std::array<InfluenceSpanList, kMaxBonesPerVertex> BuildInfluenceSpanLists(std::span<const SkinRun> runs,
                                                                         std::span<const std::uint32_t> boneIndices,
                                                                         std::int32_t vertexCount,
                                                                         std::size_t nodeCount)
{
    std::array<InfluenceSpanList, kMaxBonesPerVertex> lists;
    std::int32_t entryBase = 0;
    std::int32_t vertexBase = 0;
    for (const SkinRun& run : runs) {
        if (vertexBase >= vertexCount)
            break;
        InfluenceSpanList& list = lists[run.influenceCount - 1];
        if (run.vertexCount > 0)
            list.runs_.push_back({entryBase, vertexBase});
        vertexBase += run.vertexCount;
        entryBase += run.influenceCount * run.vertexCount;
    }
    // A stable counting sort by bone: bone b's spans are counted at b + 2,
    // so that after the prefix sum b + 1 holds its first place; placing
    // moves it on to the next bone's first place, leaving every bone's
    // start at b.
    for (int k = 1; k <= kMaxBonesPerVertex; ++k) {
        lists[k - 1].influenceCount_ = k;
        lists[k - 1].boneStarts_.assign(nodeCount + 2, 0);
    }
    ForEachSpan(runs, boneIndices, vertexCount,
                [&](int list, std::uint32_t bone, std::int32_t, std::int32_t) { ++lists[list].boneStarts_[bone + 2]; });
    for (InfluenceSpanList& list : lists) {
        std::partial_sum(list.boneStarts_.begin(), list.boneStarts_.end(), list.boneStarts_.begin());
        SizeFreshArray(list.spans_, static_cast<std::size_t>(list.boneStarts_.back()));
    }
    ForEachSpan(runs, boneIndices, vertexCount,
                [&](int list, std::uint32_t bone, std::int32_t firstEntry, std::int32_t count) {
                    InfluenceSpanList& target = lists[list];
                    target.spans_[target.boneStarts_[bone + 1]++] = {firstEntry, count};
                });
    for (InfluenceSpanList& list : lists)
        list.boneStarts_.pop_back();
    return lists;
}
