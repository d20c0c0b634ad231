#pragma once
#include "foundation/FreshPages.h"
#include "render/MeshFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Consecutive vertices of one skin run that share the bone of one influence slot.
struct InfluenceSpan {
    std::int32_t bone = 0;
    std::int32_t firstEntry = 0;
    std::int32_t firstVertex = 0;
    std::int32_t vertexCount = 0;
    std::uint8_t firstSlot = 0;
};

// The spans of the vertices with k influences, sorted by bone; spans of one
// bone stay in the order of runs, slots and vertices. A span is kept as its
// first entry alone: its bone follows from its place in the list, its first
// vertex and slot from the run that holds the entry, and its length from
// where the next span of its slot begins, which a bit per entry marks.
class InfluenceSpanList {
public:
    class Iterator {
    public:
        using value_type = InfluenceSpan;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const InfluenceSpanList* list, std::size_t index) : list_(list), index_(index) {}
        InfluenceSpan operator*() const { return (*list_)[index_]; }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const InfluenceSpanList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const { return spanCount_; }
    bool empty() const { return spanCount_ == 0; }
    InfluenceSpan operator[](std::size_t i) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, spanCount_}; }

    // The four lists of a skinned object, list k-1 for the runs of k
    // influences, over the runs while they stay below `vertexCount`
    // vertices. Every bone index must be below `nodeCount`.
    friend std::array<InfluenceSpanList, kMaxBonesPerVertex>
    BuildInfluenceSpanLists(std::span<const SkinRun> runs, std::span<const std::uint32_t> boneIndices,
                            std::int32_t vertexCount, std::size_t nodeCount);

private:
    struct RunStart {
        std::int32_t firstEntry;
        std::int32_t firstVertex;
        std::int32_t vertexCount;
    };
    std::int32_t FirstEntry(std::size_t span) const;
    // Whether a span begins at the entry, one of the entries of the list's runs.
    bool StartsSpan(std::int32_t entry) const;

    std::int32_t influenceCount_ = 1;
    std::vector<RunStart> runs_;            // the runs of k influences that hold spans
    std::vector<std::int32_t> boneStarts_;  // first span of each bone; one past the last bone at the end
    std::size_t spanCount_ = 0;
    // Entries are kept less the first run's first entry: the spans' first
    // entries in two bytes each where every entry of the runs fits (no far
    // entries), else in four; bit e marks that a span begins at entry e.
    std::int32_t entryBase_ = 0;
    DefaultInitVector<std::uint16_t> nearFirstEntries_;
    DefaultInitVector<std::uint32_t> farFirstEntries_;
    std::vector<std::uint64_t> spanStarts_;
};

std::array<InfluenceSpanList, kMaxBonesPerVertex> BuildInfluenceSpanLists(std::span<const SkinRun> runs,
                                                                         std::span<const std::uint32_t> boneIndices,
                                                                         std::int32_t vertexCount,
                                                                         std::size_t nodeCount);
