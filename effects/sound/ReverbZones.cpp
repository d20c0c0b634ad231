/*
 * Keeps a global list of reverb zones and answers which one applies to a point or to an object. A
 * zone's number is its index in that list, and the object map and the default zone store such
 * numbers. Box zones are found by position and object zones through the map. New zones start
 * disabled, and the search by position skips them until EnableReverbZone is called.
 */
#include "effects/sound/ReverbZones.h"

#include <memory>
#include <strings.h>

namespace {

// The index of a name is the number RoomIdFromName returns, so the order must not change.
constexpr const char* kRoomNames[] = {"GENERIC", "PADDEDCELL", "ROOM", "BATHROOM", "LIVINGROOM", "STONEROOM",
    "AUDITORIUM", "CONCERTHALL", "CAVE", "ARENA", "HANGAR", "CARPETEDHALLWAY", "HALLWAY", "STONECORRIDOR", "ALLEY",
    "FOREST", "CITY", "MOUNTAINS", "QUARRY", "PLAIN", "PARKINGLOT", "SEWERPIPE", "UNDERWATER", "DRUGGED", "DIZZY",
    "PSYCHOTIC"};

struct ReverbZones {
    std::vector<std::unique_ptr<ReverbZone>> zones;
    ReverbZoneMap objects;
    int defaultZone = -1;
};

ReverbZones& Zones()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static ReverbZones zones;
    return zones;
}

ReverbZone& AppendZone(const char* roomName, float wetLevel, float dryLevel, int cutOff)
{
    // Each zone has its own allocation, so references and pointers to it stay valid as the list
    // grows, until ClearReverbZones.
    auto zone = std::make_unique<ReverbZone>();
    zone->params = {RoomIdFromName(roomName), cutOff, wetLevel, dryLevel};
    Zones().zones.push_back(std::move(zone));
    return *Zones().zones.back();
}

bool Inside(float value, float minimum, float maximum)
{
    return value >= minimum && value <= maximum;
}

} // namespace

int RoomIdFromName(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(kRoomNames)); ++i)
        if (strcasecmp(name, kRoomNames[i]) == 0)
            return i;
    return -1;
}

float ReverbZone::DistanceIfInside(const Vector3& point) const
{
    // Other shapes have no box to test, so a search by position never finds them.
    if (shape != kReverbZoneBox)
        return -1.0f;
    if (!Inside(point.x, boxMinimum.x, boxMaximum.x) || !Inside(point.y, boxMinimum.y, boxMaximum.y)
        || !Inside(point.z, boxMinimum.z, boxMaximum.z))
        return -1.0f;
    // With the centre at the origin and size.x 10, the point (3, 4, 0) gives 5 and (11, 0, 0) has
    // already given -1.
    return Vec3Length(point - centre);
}

ReverbZoneMap::ReverbZoneMap()
{
    buckets_.fill(-1);
}

void ReverbZoneMap::Set(int objectId, int zone)
{
    // The unsigned cast keeps the index within 0 to 63 for negative ids too. Ids 5 and 69 share
    // bucket 5, hence the comparison of full ids along the chain.
    int& head = buckets_[static_cast<unsigned>(objectId) & (kBuckets - 1)];
    for (int i = head; i != -1; i = nodes_[static_cast<std::size_t>(i)].next)
        if (nodes_[static_cast<std::size_t>(i)].objectId == objectId) {
            nodes_[static_cast<std::size_t>(i)].zone = zone;
            return;
        }
    // The new node takes the old head as its next and then becomes the head. The reference points
    // into buckets_, so growth of nodes_ does not disturb it.
    nodes_.push_back({zone, objectId, head});
    head = static_cast<int>(nodes_.size()) - 1;
}

// Leaves zone untouched when the id has no mapping.
bool ReverbZoneMap::Find(int objectId, int& zone) const
{
    for (int i = buckets_[static_cast<unsigned>(objectId) & (kBuckets - 1)]; i != -1;
         i = nodes_[static_cast<std::size_t>(i)].next)
        if (nodes_[static_cast<std::size_t>(i)].objectId == objectId) {
            zone = nodes_[static_cast<std::size_t>(i)].zone;
            return true;
        }
    return false;
}

void ReverbZoneMap::Clear()
{
    buckets_.fill(-1);
    nodes_.clear();
}

void AddReverbZone(const char* roomName, float wetLevel, float dryLevel, int cutOff, const Vector3& centre, int shape,
    const Vector3& size)
{
    ReverbZone& zone = AppendZone(roomName, wetLevel, dryLevel, cutOff);
    zone.shape = shape;
    zone.centre = centre;
    zone.size = size;
    if (shape == kReverbZoneBox) {
        const Vector3 half = {size.x, size.x, size.x};
        zone.boxMinimum = centre - half;
        zone.boxMaximum = centre + half;
    }
}

int AddObjectReverbZone(const char* roomName, float wetLevel, float dryLevel, int cutOff, int objectId)
{
    ReverbZone& zone = AppendZone(roomName, wetLevel, dryLevel, cutOff);
    zone.shape = kReverbZoneObject;
    zone.objectId = objectId;
    // The zone was just appended, so its number is the last index. A second zone for the same
    // object takes over the mapping, while the first stays in the list.
    const int number = GetReverbZoneCount() - 1;
    Zones().objects.Set(objectId, number);
    return number;
}

// Gives null for a number out of range, including the -1 that the searches return for no zone; the
// functions below rely on this.
ReverbZone* GetReverbZone(int zone)
{
    if (zone < 0 || zone >= GetReverbZoneCount())
        return nullptr;
    return Zones().zones[static_cast<std::size_t>(zone)].get();
}

const ReverbZoneParams* GetReverbZoneParams(int zone)
{
    const ReverbZone* found = GetReverbZone(zone);
    return found ? &found->params : nullptr;
}

void EnableReverbZone(int zone, bool enabled)
{
    if (ReverbZone* found = GetReverbZone(zone))
        found->enabled = enabled;
}

bool IsReverbZoneEnabled(int zone)
{
    const ReverbZone* found = GetReverbZone(zone);
    return found && found->enabled;
}

int SetReverbZone(const char*, float, float, int, float, float, float, int, bool enabled)
{
    EnableReverbZone(0, enabled);
    return 0;
}

int SetObjectReverbZone(int, int, bool enabled)
{
    EnableReverbZone(0, enabled);
    return 0;
}

int FindReverbZoneForObject(int objectId)
{
    int zone = -1;
    // The mapped zone is returned whether or not it is enabled.
    if (objectId >= 0 && Zones().objects.Find(objectId, zone))
        return zone;
    return Zones().defaultZone;
}

void SetDefaultReverbZone(int zone)
{
    // Stored without a range check; a number with no zone simply yields null from
    // GetReverbZoneParams.
    Zones().defaultZone = zone;
}

int FindReverbZoneAt(const Vector3& point)
{
    int nearest = -1;
    float nearestDistance = 0.0f;
    for (int i = 0; i < GetReverbZoneCount(); ++i) {
        const ReverbZone& zone = *Zones().zones[static_cast<std::size_t>(i)];
        if (!zone.enabled)
            continue;
        const float distance = zone.DistanceIfInside(point);
        // Zero is a valid distance, for a point exactly at the centre, so only negative results
        // mean outside.
        if (distance >= 0.0f && (nearest == -1 || distance < nearestDistance)) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int GetReverbZoneCount()
{
    return static_cast<int>(Zones().zones.size());
}

void ClearReverbZones()
{
    // All three are reset together because the map and the default hold indices into the list; old
    // numbers would otherwise point at whichever zones are added next.
    Zones().zones.clear();
    Zones().objects.Clear();
    Zones().defaultZone = -1;
}
