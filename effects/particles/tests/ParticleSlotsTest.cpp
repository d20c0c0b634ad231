/*
 * Checks the pool that hands out memory for particles together with room for their keys. Take
 * gives a slot, growing the pool by a block when none is free, and Give returns one for reuse.
 * Slots must never move while taken, so the tests fill them with marks and compare after later
 * growth.
 */
#include "effects/particles/ParticleSlots.h"

#include "effects/particles/Particle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Each taken slot marked through its particle bytes and its key room.
void Mark(const ParticleSlot& slot, int mark)
{
    // Slots are raw memory, so the bytes can be overwritten without a constructed Particle. The
    // byte mark repeats every 256 slots; the key values hold the full number.
    std::memset(slot.particle, mark & 0xFF, sizeof(Particle));
    for (PropertyKey& key : slot.keys)
        key = {static_cast<float>(mark), static_cast<std::uint32_t>(mark), 0};
}

bool Marked(const ParticleSlot& slot, int mark)
{
    const auto* bytes = static_cast<const unsigned char*>(slot.particle);
    for (std::size_t i = 0; i < sizeof(Particle); ++i)
        if (bytes[i] != (mark & 0xFF))
            return false;
    for (const PropertyKey& key : slot.keys)
        if (key.value != static_cast<std::uint32_t>(mark))
            return false;
    return true;
}

TEST(ParticleSlotsTest, TakenSlotsKeepTheirPlaceAndContentsWhileTheBlocksGrow)
{
    ParticleSlots slots(3);
    std::vector<ParticleSlot> taken;
    std::vector<std::size_t> capacities;
    for (int i = 0; i < 600; ++i) {
        taken.push_back(slots.Take());
        Mark(taken.back(), i);
        if (capacities.empty() || capacities.back() != slots.Capacity())
            capacities.push_back(slots.Capacity());
    }
    // Each block as large as all before it, from 4 slots up to 256.
    EXPECT_EQ(capacities, (std::vector<std::size_t>{4, 8, 16, 32, 64, 128, 256, 512, 768}));
    std::set<void*> places;
    for (int i = 0; i < 600; ++i) {
        const ParticleSlot& slot = taken[static_cast<std::size_t>(i)];
        ASSERT_TRUE(Marked(slot, i)) << "slot " << i << " kept its bytes";
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot.particle) % 64, 0u) << "on a cache line";
        // The keys follow the particle directly in the same slot.
        EXPECT_EQ(static_cast<void*>(slot.keys.data()), static_cast<char*>(slot.particle) + sizeof(Particle));
        EXPECT_EQ(slot.keys.size(), 3u);
        places.insert(slot.particle);
    }
    EXPECT_EQ(places.size(), 600u) << "no slot taken twice";
}

TEST(ParticleSlotsTest, GivenSlotsAreTakenAgainBeforeTheBlocksGrow)
{
    ParticleSlots slots(0);
    std::set<void*> first;
    std::vector<void*> order;
    for (int i = 0; i < 20; ++i) {
        order.push_back(slots.Take().particle);
        first.insert(order.back());
    }
    // With 20 slots taken, growth by 4, 4, 8 and 16 has reached 32, so some slots are still
    // unused.
    const std::size_t capacity = slots.Capacity();
    for (void* particle : order)
        slots.Give(particle);
    EXPECT_EQ(slots.Take().particle, order.back()) << "the last given is the first taken";
    std::set<void*> again{order.back()};
    for (int i = 1; i < 20; ++i)
        again.insert(slots.Take().particle);
    EXPECT_EQ(again, first);
    EXPECT_EQ(slots.Capacity(), capacity);
    // All 20 returned slots are out again, so this one must be new.
    EXPECT_NE(first.count(slots.Take().particle), 1u) << "one more than ever given comes from the blocks";
}

TEST(ParticleSlotsTest, SlotsOfManyKeysComeInBlocksOfAtMost128KilobytesAndAtLeastOne)
{
    ParticleSlots large(2000); // about 24 KB a slot: 5 to a block
    for (int i = 0; i < 12; ++i)
        large.Take();
    // The first two blocks hold 4 slots each. Doubling would ask for 8 next, but the size limit
    // allows 5, giving 13 for the 12 taken.
    EXPECT_EQ(large.Capacity(), 4u + 4u + 5u);
    ParticleSlots huge(20000); // about 240 KB a slot: one to a block
    for (std::size_t i = 1; i <= 3; ++i) {
        const ParticleSlot slot = huge.Take();
        // Writing the last key touches the far end of the slot's room.
        slot.keys.back() = {1.0f, 7, 0};
        EXPECT_EQ(huge.Capacity(), i);
        EXPECT_EQ(slot.keys.size(), 20000u);
    }
}

} // namespace
