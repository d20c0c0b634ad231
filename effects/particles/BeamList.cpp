/*
 * Keeps beams in dense slots with stable ids. The beam and id arrays run in parallel, and the
 * buckets map an id back to its slot, so Add and Remove must change all three together. Ids are
 * for callers to keep; a slot number can change with any removal.
 */
#include "effects/particles/BeamList.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr std::size_t kGrowth = 64;

template <class T> void Append(std::vector<T>& array, T value)
{
    if (array.size() == array.capacity())
        array.reserve(array.capacity() + kGrowth);
    array.push_back(std::move(value));
}

template <class T> void DropLast(std::vector<T>& array)
{
    array.pop_back();
    // The capacity test comes first so that the unsigned subtraction cannot wrap. Capacity 192
    // with 64 entries left shrinks to 128, and the 64 still free keep alternating adds and removes
    // from reallocating each time.
    if (array.capacity() < 2 * kGrowth || array.size() > array.capacity() - 2 * kGrowth)
        return;
    std::vector<T> smaller;
    smaller.reserve(array.capacity() - kGrowth);
    std::move(array.begin(), array.end(), std::back_inserter(smaller));
    array.swap(smaller);
}

std::size_t BucketOf(std::int32_t id) { return static_cast<std::uint32_t>(id) & (BeamList::kBucketCount - 1); }

} // namespace

std::int32_t BeamList::Add(std::unique_ptr<BeamEffect> beam)
{
    const auto id = static_cast<std::int32_t>(nextId_++);
    // Count() is the slot the beam is about to get, so this must come before the beam is appended.
    Append(buckets_[BucketOf(id)], Count());
    Append(beams_, std::move(beam));
    Append(ids_, id);
    return id;
}

int BeamList::IndexOf(std::int32_t id) const
{
    // Ids 64 apart share a bucket, such as 6 and 70, so the id of each slot is checked.
    for (std::int32_t slot : buckets_[BucketOf(id)])
        if (IdAt(slot) == id)
            return slot;
    return -1;
}

BeamEffect* BeamList::GetBeamSlot(std::int32_t id) const
{
    const int slot = IndexOf(id);
    return slot < 0 ? nullptr : At(slot);
}

std::unique_ptr<BeamEffect> BeamList::Remove(int slot)
{
    if (slot < 0 || slot >= Count())
        return nullptr;
    std::vector<std::int32_t>& bucket = buckets_[BucketOf(IdAt(slot))];
    *std::find(bucket.begin(), bucket.end(), slot) = bucket.back();
    DropLast(bucket);
    const int last = Count() - 1;
    if (slot != last) {
        // The last beam is about to move into the gap, so its bucket entry is renamed while ids_
        // still holds the old order. Removing slot 0 of three turns the entry 2 into 0.
        std::vector<std::int32_t>& moved = buckets_[BucketOf(IdAt(last))];
        *std::find(moved.begin(), moved.end(), last) = slot;
    }
    const auto at = static_cast<std::size_t>(slot);
    std::unique_ptr<BeamEffect> beam = std::move(beams_[at]);
    beams_[at] = std::move(beams_.back());
    ids_[at] = ids_.back();
    DropLast(beams_);
    DropLast(ids_);
    return beam;
}

std::unique_ptr<BeamEffect> BeamList::RemoveById(std::int32_t id) { return Remove(IndexOf(id)); }

BeamList& GetBeamList()
{
    static BeamList list;
    return list;
}

// The returned owner is dropped at once, which deletes the beam.
void DestroyBeam(std::int32_t id) { GetBeamList().RemoveById(id); }

bool GetBeamBounds(std::int32_t id, Vector3* min, Vector3* max)
{
    const BeamEffect* beam = GetBeamList().GetBeamSlot(id);
    if (!beam)
        return false;
    *min = *beam->GetBoundsMin();
    *max = *beam->GetBoundsMax();
    return true;
}
