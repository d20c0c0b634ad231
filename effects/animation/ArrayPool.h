#pragma once
#include "effects/animation/PackHashing.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class ChunkFile;
class NameTable;

// Hash of an array over every s-th item, s = 1 + the significant bits of
// n >> 4; for u16 items the hash is cut to 16 bits after every step.
template <typename Item>
std::uint32_t HashArray(std::span<const Item> items, ArrayHashStep step);

// A store of arrays that holds each distinct array once, named by its entry
// index. A building pool deduplicates offered arrays; a reading pool is bound
// to a chunk and loads entry i from element i on first use.
template <typename Item>
class ArrayPool {
public:
    explicit ArrayPool(ArrayHashStep step);
    // The pool stays empty when the chunk is missing. The file is not owned.
    ArrayPool(ArrayHashStep step, ChunkFile& file, const char* chunkName);
    // Offsets of the handle pool's names in the table's last written block.
    ArrayPool(ArrayHashStep step, ArrayPool<std::uint32_t>& handles, const NameTable& names)
        requires std::same_as<Item, std::uint16_t>;

    // The index of an equal entry, else of the new one; -1 for a reading pool.
    int FindOrAdd(std::span<const Item> array);
    // Entry i; empty for an index outside the pool or an unreadable element.
    const std::vector<Item>& GetEntry(int i);
    const std::vector<Item>& GetEntry32(int i)
        requires std::same_as<Item, std::uint32_t>
    {
        return GetEntry(i);
    }
    const std::vector<Item>& GetEntry16(int i)
        requires std::same_as<Item, std::uint16_t>
    {
        return GetEntry(i);
    }
    // An entry of a pool of NameHandle arrays.
    const std::vector<Item>& GetHandleEntry(int i)
        requires std::same_as<Item, std::uint32_t>
    {
        return GetEntry(i);
    }
    int GetEntryCount() const { return file_ ? readCount_ : static_cast<int>(entries_.size()); }
    // One element per entry of a building pool, in index order.
    void WriteChunk(ChunkFile& file, const char* chunkName) const;

private:
    void Load(int i, std::vector<Item>& entry);

    ChunkFile* file_ = nullptr;
    std::string chunkName_;
    // A reading pool's entry count and the entries read so far: a chunk of
    // empty elements can claim any count.
    int readCount_ = 0;
    std::unordered_map<int, std::vector<Item>> read_;
    std::vector<std::uint32_t> hashes_;
    std::vector<std::vector<Item>> entries_;
    ArrayHashStep step_;
};

using ArrayPool32 = ArrayPool<std::uint32_t>;
using ArrayPool16 = ArrayPool<std::uint16_t>;
