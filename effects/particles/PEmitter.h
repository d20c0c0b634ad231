#pragma once
#include "effects/particles/EmitterParams.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleProperties.h"
#include "effects/particles/ParticleSlots.h"
#include "render/TextureTable.h"

#include <cstdint>
#include <string>
#include <vector>

// A particle system's shared data block; nothing fills it.
using ParticleSystemData = std::vector<std::uint32_t>;

// One running emitter: its own copies of an emitter's parameters, property
// records, keys, structured-values block and special text.
class PEmitter {
public:
    // Records whose keys do not lie inside the key array are dropped.
    PEmitter(float time, const EmitterParams& params, const PropertyRecord* records, std::uint32_t recordCount,
             const PropertyKey* keys, std::uint32_t keyCount, const std::uint8_t* block, std::uint32_t blockSize,
             const char* specialText);
    virtual ~PEmitter();
    PEmitter(const PEmitter&) = delete;
    PEmitter& operator=(const PEmitter&) = delete;

    void Update(float time);
    void Stop();
    // The 136-byte record of the snapshot.
    void SaveState(std::uint8_t* record) const;
    void RestoreState(const std::uint8_t* record);
    void SetPosition(const Vector3& position);

    bool ReadyToEmit(float time);
    int EmissionCount(float time);
    float NextSpreadValue(float amplitude);
    Vector3 SpawnPosition();
    float SpawnRotation();
    Vector3 SpawnDirection();
    void EmitByRate(float time);
    void EmitBound(float time);

    // The name at a byte offset of the structured block; null outside it or for an empty name.
    const char* NameAt(std::uint32_t offset) const;
    // The kill-system name, at most its 47 characters.
    std::string KillSystemName() const;
    int FrameCount() const { return static_cast<int>(textures.size()); }
    bool IsStopped() const { return (stopped & 1u) != 0; }
    void SetSpecialText(const char* text);
    const char* GetSpecialText() const { return hasSpecialText ? specialText.c_str() : nullptr; }

    // A particle's hold; the emitter is deleted once stopped with no holds left.
    void Hold() { ++holdCount; }
    void Release() { --holdCount; }

    std::vector<TextureHandle> textures; // one per frame
    EmitterParams params;
    std::vector<PropertyRecord> records;
    PropertyProgram program; // the records as the particles' update applies them
    std::vector<RandomizedKey> randomizedKeys; // those each particle's birth randomises
    std::vector<PropertyKey> keys;
    ParticleSlots particleSlots; // its particles, each with room for a copy of the keys
    std::vector<char> block; // the structured-values block and a closing NUL
    std::uint32_t blockSize = 0;
    std::string specialText;
    bool hasSpecialText = false;
    std::int32_t id = -1;
    PEmitter* next = nullptr; // hash chain
    std::uint32_t stopped = 0;
    Particle* boundParticle = nullptr;
    std::int32_t ownerId = 0;
    std::uint8_t killChainDepth = 0; // the kills that led to its system's start
    std::uint8_t active = 0;
    float sizeOverrideWidth = -1.0f;
    float sizeOverrideHeight = -1.0f;
    std::uint8_t visible = 1;
    std::uint32_t tag = 0;
    std::uint8_t killed = 0;
    Vector3 initialForward{};
    std::int32_t holdCount = 1;
    std::uint32_t firstEmissionPending = 1;
    float wait = 0.0f;
    float rotationAccumulator = 0.0f;
    Vector3 position{};
    Vector3 targetPoint{};
    std::int32_t emittedInCycle = 0;
    float cycleStep = 0.0f;
    float cycleValue = 0.0f;
    float lastEmissionTime = 0.0f;
    float cycleStartTime = 0.0f;
    float elapsed = 0.0f;
    float spawnValue = 0.0f;
    std::uint8_t noFovChange = 0;
    std::uint8_t moved = 0;
    Vector3 moveOffset{};
    ParticleSystemData* systemData = nullptr;
    Vector3 boundsMin{};
    Vector3 boundsMax{};

private:
    void EndCycle(float time);
    void BirthParticle(float time, const ParticleSpawn& spawn);
};

// (0, 1, 0), (1, 0, 0) or a vector across v by which components are
// non-zero; false (out untouched) when none is.
bool PerpendicularVector(Vector3& out, const Vector3& v);

// Loads the frame textures of a parameter block into the emitter's handle
// array, or only loads them without an emitter.
void ResolveEmitterTextures(const EmitterParams& params, PEmitter* emitter);
// The particle texture folder, one trailing backslash removed.
void SetParticleTextureDirectory(const char* directory);
const char* GetParticleTextureDirectory();
void SetTextureBuildMipmaps(bool flag);
