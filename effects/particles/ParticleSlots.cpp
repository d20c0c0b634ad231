/*
 * Hands out equal-sized pieces of memory for one emitter's particles and their keys. Take prefers
 * the free list, then the untouched end of the last block, and allocates a block only when both
 * are used up. Give links a slot into the free list through the slot's own first bytes, which is
 * why the particle must be destroyed beforehand.
 */
#include "effects/particles/ParticleSlots.h"

#include "effects/particles/Particle.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kFirstBlockSlots = 4;
constexpr std::size_t kLargestBlockSlots = 256;
constexpr std::size_t kLargestBlockBytes = 128 << 10;

} // namespace

// Rounds the slot up to whole lines: 200 bytes become 256.
ParticleSlots::ParticleSlots(std::size_t keyCount)
    : keyCount_(keyCount), slotSize_((sizeof(Particle) + keyCount * sizeof(PropertyKey) + kLine - 1) / kLine * kLine)
{
}

ParticleSlot ParticleSlots::Take()
{
    std::byte* slot = nullptr;
    if (free_) {
        slot = reinterpret_cast<std::byte*>(free_);
        free_ = free_->next;
    } else {
        if (unused_ == 0) {
            // Slots of 1024 bytes allow 128 to a block, so blocks hold 4, 4, 8, 16, 32, 64, then
            // 128 each.
            const std::size_t largest = std::clamp<std::size_t>(kLargestBlockBytes / slotSize_, 1, kLargestBlockSlots);
            const std::size_t count = std::min(largest, blocks_.empty() ? kFirstBlockSlots : capacity_);
            // The spare kLine - 1 bytes leave room to move the first slot up to a line boundary.
            Block block{std::make_unique_for_overwrite<std::byte[]>(count * slotSize_ + kLine - 1), nullptr, count};
            const auto address = reinterpret_cast<std::uintptr_t>(block.bytes.get());
            block.first = block.bytes.get() + ((kLine - address % kLine) % kLine);
            blocks_.push_back(std::move(block));
            capacity_ += count;
            unused_ = count;
        }
        const Block& block = blocks_.back();
        slot = block.first + (block.count - unused_) * slotSize_;
        --unused_;
    }
    return {slot, {reinterpret_cast<PropertyKey*>(slot + sizeof(Particle)), keyCount_}};
}

void ParticleSlots::Give(void* particle)
{
    auto* slot = static_cast<FreeSlot*>(particle);
    slot->next = free_;
    free_ = slot;
}
