#pragma once
#include "effects/particles/PEmitter.h"

#include <cstdint>

// Every emitter by id, in 128 buckets (id & 127), each chain in insertion order.
constexpr int kEmitterBuckets = 128;

// -1 when the records or the keys are null; else the new emitter's id.
std::int32_t CreateEmitter(float time, const EmitterParams& params, const PropertyRecord* records,
                           std::uint32_t recordCount, const PropertyKey* keys, std::uint32_t keyCount,
                           const std::uint8_t* block, std::uint32_t blockSize, const char* specialText);
// Fresh ids run 1, 3, 5, ...; ids in use are stepped over.
std::int32_t NextEmitterId();
PEmitter* FindEmitter(std::int32_t id);
bool EmitterExists(std::int32_t id);
void InsertEmitter(std::int32_t id, PEmitter* emitter);
void DeleteEmitter(std::int32_t id);
// The head of a bucket's chain, for walks over every emitter.
PEmitter* GetEmitterBucket(int bucket);
// The id counter, for the snapshot.
std::int32_t GetEmitterIdCounter();
void SetEmitterIdCounter(std::int32_t counter);

// Operations by id; an id that names no emitter does nothing and returns the default.
void StopEmitter(std::int32_t id);
void SetEmitterPosition(std::int32_t id, const Vector3& position);
void SetEmitterDirection(std::int32_t id, const Vector3& direction);
void SetEmitterAxes(std::int32_t id, const Vector3& forward, const Vector3& right, const Vector3& up);
void SetEmitterTarget(std::int32_t id, const Vector3& point);
void SetEmitterVisible(std::int32_t id, bool flag);
bool IsEmitterVisible(std::int32_t id);     // 0
void SetEmitterTag(std::int32_t id, std::uint32_t value);
void SetEmitterKilled(std::int32_t id, bool flag);
bool IsEmitterKilled(std::int32_t id);      // 1
void SetEmitterSize(std::int32_t id, float width, float height);
void SetEmitterOwner(std::int32_t id, std::int32_t owner);
void SetEmitterSpawnValue(std::int32_t id, float value);
void SetEmitterSystemData(std::int32_t id, ParticleSystemData* data);
void SetEmitterSpecialText(std::int32_t id, const char* text);
const char* GetEmitterSpecialText(std::int32_t id);          // null
const Vector3* GetEmitterForward(std::int32_t id);           // null
const Vector3* GetEmitterParamPosition(std::int32_t id);     // null
bool GetEmitterBounds(std::int32_t id, const Vector3** min, const Vector3** max); // false
Particle* GetEmitterBoundParticle(std::int32_t id);          // null
bool IsEmitterObjectAligned(std::int32_t id);                // 0
void UpdateEmitter(std::int32_t id, float time);

// Once per frame: released emitters deleted, the particles updated, then emission.
void UpdateAllEmitters(float time);
// Every particle, then every emitter.
void DeleteAllEmitters();
