/*
 * Stores arrays by index in one of two modes, told apart by whether a chunk file is bound. A
 * building pool compares each offered array with its entries and appends only new ones, then
 * writes them in index order. A reading pool takes its count from the chunk and fetches an entry
 * on first request, so the file must outlive it.
 */
#include "effects/animation/ArrayPool.h"

#include "foundation/ChunkFile.h"
#include "foundation/NameTable.h"

#include <algorithm>
#include <bit>

// Up to 15 items are all hashed; 16 items give a stride of 2 and 8 steps, 100 items a stride of 4
// and 25 steps. Arrays differing only in skipped items collide, so a hash match still needs a full
// comparison.
template <typename Item>
std::uint32_t HashArray(std::span<const Item> items, ArrayHashStep step)
{
    const std::size_t n = items.size();
    const std::size_t stride = 1 + std::bit_width(n >> 4);
    std::uint32_t h = 0;
    for (std::size_t k = 0; k < n; k += stride) {
        h = step(h, items[k]);
        if constexpr (sizeof(Item) == 2)
            h &= 0xFFFFu;
    }
    return h;
}

template <typename Item>
ArrayPool<Item>::ArrayPool(ArrayHashStep step) : step_(step)
{
}

template <typename Item>
ArrayPool<Item>::ArrayPool(ArrayHashStep step, ChunkFile& file, const char* chunkName) : step_(step)
{
    // A missing chunk leaves file_ null, so the pool then acts as an empty building pool.
    if (!file.FindChunk(chunkName, -1, kIterateNone))
        return;
    file_ = &file;
    chunkName_ = chunkName;
    readCount_ = file.GetElementCount();
    file.EndChunk();
}

template <typename Item>
ArrayPool<Item>::ArrayPool(ArrayHashStep step, ArrayPool<std::uint32_t>& handles, const NameTable& names)
    requires std::same_as<Item, std::uint16_t>
    : step_(step)
{
    // Entry i comes from handle entry i without deduplication, which keeps indexes already handed
    // out valid.
    for (int i = 0; i < handles.GetEntryCount(); ++i) {
        std::vector<Item> offsets;
        for (std::uint32_t handle : handles.GetHandleEntry(i))
            offsets.push_back(static_cast<Item>(names.GetStringOffset(handle)));
        hashes_.push_back(HashArray<Item>(offsets, step_));
        entries_.push_back(std::move(offsets));
    }
}

// Offering {1,2}, {3}, {1,2} to an empty pool returns 0, 1, 0.
template <typename Item>
int ArrayPool<Item>::FindOrAdd(std::span<const Item> array)
{
    if (file_)
        return -1;
    const std::uint32_t h = HashArray(array, step_);
    for (std::size_t e = 0; e < entries_.size(); ++e)
        if (hashes_[e] == h && std::ranges::equal(entries_[e], array))
            return static_cast<int>(e);
    hashes_.push_back(h);
    entries_.emplace_back(array.begin(), array.end());
    return static_cast<int>(entries_.size() - 1);
}

// In a building pool a later FindOrAdd can move the entries and invalidate the returned reference;
// the map of a reading pool keeps its references valid.
template <typename Item>
const std::vector<Item>& ArrayPool<Item>::GetEntry(int i)
{
    static const std::vector<Item> none;
    if (i < 0 || i >= GetEntryCount())
        return none;
    if (!file_)
        return entries_[i];
    // The entry is inserted before loading, so a failed read stays cached as empty and is not
    // tried again.
    auto [entry, added] = read_.try_emplace(i);
    if (added)
        Load(i, entry->second);
    return entry->second;
}

template <typename Item>
void ArrayPool<Item>::Load(int i, std::vector<Item>& entry)
{
    if (!file_->FindChunk(chunkName_.c_str(), -1, kIterateNone))
        return;
    entry.resize(file_->GetElementSize(i) / sizeof(Item));
    if (!file_->ReadElement(i, entry.data(), entry.size() * sizeof(Item)))
        entry.clear();
    file_->EndChunk();
}

template <typename Item>
void ArrayPool<Item>::WriteChunk(ChunkFile& file, const char* chunkName) const
{
    file.BeginChunk(chunkName, -1);
    // An empty entry still writes an element, or later indexes would shift.
    for (const std::vector<Item>& entry : entries_)
        file.AddElement(entry.data(), static_cast<std::uint32_t>(entry.size() * sizeof(Item)));
    file.EndChunk();
}

template std::uint32_t HashArray<std::uint32_t>(std::span<const std::uint32_t>, ArrayHashStep);
template std::uint32_t HashArray<std::uint16_t>(std::span<const std::uint16_t>, ArrayHashStep);
template class ArrayPool<std::uint32_t>;
template class ArrayPool<std::uint16_t>;
