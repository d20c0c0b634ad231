#pragma once
#include "effects/particles/BeamEffect.h"
#include "foundation/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The beams by id. Slots stay dense (removing one moves the last slot into
// it); bucket id & 63 lists the slots of its ids. Every array grows by 64
// entries when full and shrinks by 64 when 128 or more stand empty.
class BeamList {
public:
    static constexpr int kBucketCount = 64;

    // Appends the beam; its id (from 0, counting up).
    std::int32_t Add(std::unique_ptr<BeamEffect> beam);
    // The slot of the id, or -1.
    int IndexOf(std::int32_t id) const;
    // The beam of the id, or null.
    BeamEffect* GetBeamSlot(std::int32_t id) const;
    // Takes the slot's beam out of the list and hands it back; null for no such slot.
    std::unique_ptr<BeamEffect> Remove(int slot);
    std::unique_ptr<BeamEffect> RemoveById(std::int32_t id);

    int Count() const { return static_cast<int>(beams_.size()); }
    BeamEffect* At(int slot) const { return beams_[static_cast<std::size_t>(slot)].get(); }
    std::int32_t IdAt(int slot) const { return ids_[static_cast<std::size_t>(slot)]; }
    std::size_t Capacity() const { return beams_.capacity(); }

private:
    std::uint32_t nextId_ = 0;
    std::array<std::vector<std::int32_t>, kBucketCount> buckets_;
    std::vector<std::unique_ptr<BeamEffect>> beams_;
    std::vector<std::int32_t> ids_;
};

// The one list of the program.
BeamList& GetBeamList();

// Deletes the beam of that id; an id not in the list is ignored.
void DestroyBeam(std::int32_t id);
// The box of the beam of that id; false when the list does not hold it.
bool GetBeamBounds(std::int32_t id, Vector3* min, Vector3* max);
