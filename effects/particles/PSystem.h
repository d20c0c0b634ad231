#pragma once
#include "effects/particles/PEmitter.h"
#include "effects/particles/ParticleFile.h"
#include "foundation/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

// One started particle system: an emitter per record of its file, all at the system's position.
class PSystem {
public:
    // Creates the emitters at `time` and places them.
    PSystem(float time, ParticleFileEntry* entry, const Vector3& position);
    // Restored from a snapshot: no emitters are created or moved.
    PSystem(ParticleFileEntry* entry, std::vector<std::int32_t> emitterIds);
    virtual ~PSystem();
    PSystem(const PSystem&) = delete;
    PSystem& operator=(const PSystem&) = delete;

    void CreateEmitters(float time);
    void SetPosition(const Vector3& position);
    void SetOwner(std::int32_t owner);
    void UpdateEmitters(float time);
    void StopEmitters();
    void UpdateBounds();
    void SetVisibleAll(bool flag);
    void SetTagAll(std::uint32_t value);
    void SetKilled(bool flag);
    bool AnyEmitterAlive() const;
    bool HasEmitter(std::int32_t emitterId) const;
    void SetDirection(const Vector3& direction);
    // The distance to the point, or its square when `root` is false.
    float DistanceTo(const Vector3& point, bool root) const;
    // The 72-byte record of the snapshot, with the index of the system's file.
    void SaveState(std::uint8_t* record, std::int32_t fileIndex) const;
    void RestoreState(const std::uint8_t* record);

    std::int32_t id = -1;
    ParticleFileEntry* entry = nullptr; // the cache's
    std::vector<std::int32_t> emitterIds; // one per record, -1 for none
    Vector3 position{};
    Vector3 boundsMin{};
    Vector3 boundsMax{};
    Vector3 direction{0.0f, 1.0f, 0.0f};
    std::int32_t ownerId = -1;
    std::uint32_t emittersCreated = 0;
    std::uint8_t visible = 1;
    std::uint32_t tag = 0;
    std::uint8_t killed = 0;
    std::uint8_t alwaysActive = 0;
    std::uint8_t lit = 0;
    ParticleSystemData data; // shared with the emitters; nothing fills it
};

// Turns the vectors in place by the rotation that takes `from` to `to`.
void RotateVectorsBetween(const Vector3& from, const Vector3& to, Vector3* vectors, int count);

// Systems by id in 64 buckets (id & 63), each chain in insertion order.
class PSystemMap {
public:
    PSystemMap() = default;
    ~PSystemMap() { Clear(); }
    PSystemMap(const PSystemMap&) = delete;
    PSystemMap& operator=(const PSystemMap&) = delete;

    // Replaces the value of an id present.
    void Insert(std::int32_t id, PSystem* system);
    PSystem* Find(std::int32_t id) const;
    void Remove(std::int32_t id);
    // Iteration from the lowest bucket; false at the end.
    bool First(PSystem** system, std::int32_t* id);
    bool Next(PSystem** system, std::int32_t* id);
    // Frees the nodes; the systems are not deleted.
    void Clear();
    int Count() const { return count_; }

private:
    struct Node {
        PSystem* value;
        std::int32_t key;
        Node* next;
    };
    static int BucketOf(std::int32_t id) { return static_cast<int>(static_cast<std::uint32_t>(id) & 63u); }
    bool Report(PSystem** system, std::int32_t* id);

    std::array<Node*, 64> buckets_{};
    Node* free_ = nullptr;
    Node* cursor_ = nullptr;
    int cursorBucket_ = 0;
    int count_ = 0;
};
PSystemMap& GetPSystemMap();
PSystem* FindParticleSystem(std::int32_t id);
