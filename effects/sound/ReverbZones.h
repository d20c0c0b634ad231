#pragma once
#include "foundation/Vector3.h"

#include <array>
#include <vector>

// The environment number of a room name (the 26 presets, any case), -1 for none.
int RoomIdFromName(const char* name);

enum ReverbZoneShape : int {
    kReverbZoneBox = 0,
    kReverbZoneObject = 2,
};

// What a sound in a zone gets; the voices read it when their effects change.
struct ReverbZoneParams {
    int room = -1;    // environment number, -1 for none
    int cutOff = -1;  // low-pass cut-off in Hz, -1 for none
    float wetLevel = 0.0f;
    float dryLevel = 1.0f;
};

struct ReverbZone {
    int shape = kReverbZoneBox;
    Vector3 centre{};
    Vector3 size{};
    Vector3 boxMinimum{}; // centre minus and plus size.x on every axis
    Vector3 boxMaximum{};
    int objectId = -1;
    bool enabled = false;
    ReverbZoneParams params;

    // The distance from the point to the centre when a box zone holds the
    // point (its faces count as inside), else -1.
    float DistanceIfInside(const Vector3& point) const;
};

// Object ids to zone numbers: 64 buckets by id AND 63, each a chain.
class ReverbZoneMap {
public:
    ReverbZoneMap();
    // Maps the id to the zone, replacing an earlier mapping of that id.
    void Set(int objectId, int zone);
    bool Find(int objectId, int& zone) const;
    void Clear();

private:
    struct Node {
        int zone;
        int objectId;
        int next; // index into nodes_, -1 at the end of a chain
    };
    static constexpr int kBuckets = 64;
    std::array<int, kBuckets> buckets_;
    std::vector<Node> nodes_;
};

void AddReverbZone(const char* roomName, float wetLevel, float dryLevel, int cutOff, const Vector3& centre, int shape,
    const Vector3& size);
// Returns the new zone's number.
int AddObjectReverbZone(const char* roomName, float wetLevel, float dryLevel, int cutOff, int objectId);
ReverbZone* GetReverbZone(int zone);
const ReverbZoneParams* GetReverbZoneParams(int zone);
void EnableReverbZone(int zone, bool enabled);
bool IsReverbZoneEnabled(int zone);
// These two only set zone 0's flag from their last argument and return 0.
int SetReverbZone(const char* roomName, float wetLevel, float dryLevel, int cutOff, float x, float y, float z,
    int shape, bool enabled);
int SetObjectReverbZone(int objectId, int zone, bool enabled);
// The mapped zone, or the default zone for an unmapped or negative id.
int FindReverbZoneForObject(int objectId);
void SetDefaultReverbZone(int zone);
// The enabled zone holding the point with the nearest centre (the earlier on a tie), -1 for none.
int FindReverbZoneAt(const Vector3& point);
int GetReverbZoneCount();
void ClearReverbZones();
