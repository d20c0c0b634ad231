#pragma once
#include "effects/particles/ParticleProperties.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

// The room of one particle: the particle and, right after it, room for its
// own copy of its emitter's keys.
struct ParticleSlot {
    void* particle = nullptr;
    std::span<PropertyKey> keys;
};

// The slots of one emitter's particles, in blocks that never move, so that a
// particle keeps its address for life while the slots grow. A freed slot is
// the next one taken. Each block is as large as all before it, from 4 slots
// up to 256 slots or 128 KB (at least one slot); slots start on cache lines.
class ParticleSlots {
public:
    explicit ParticleSlots(std::size_t keyCount);
    ParticleSlots(const ParticleSlots&) = delete;
    ParticleSlots& operator=(const ParticleSlots&) = delete;

    ParticleSlot Take();
    // Takes back the slot of a particle destroyed already.
    void Give(void* particle);

    // Slots in every block, taken or not.
    std::size_t Capacity() const { return capacity_; }

private:
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::byte* first; // its first slot, on a cache line
        std::size_t count;
    };
    struct FreeSlot {
        FreeSlot* next;
    };

    std::size_t keyCount_;
    std::size_t slotSize_;
    std::vector<Block> blocks_;
    std::size_t capacity_ = 0;
    std::size_t unused_ = 0; // slots at the end of the last block never taken
    FreeSlot* free_ = nullptr;
};
