#pragma once
#include "effects/particles/PSystem.h"
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"

#include <cstdint>

// At most this many systems run at once.
constexpr int kMaxParticleSystems = 4096;

// A system a dying or hitting particle starts sits one kill deeper than the
// particle's own; a kill deeper than this starts nothing, so that a file
// that kills into itself cannot fill every system slot.
constexpr int kMaxKillChainDepth = 3;

// Starts the particle system of a .psf file at a position; its id or -1.
// A start refused because every slot is taken is logged once until a start
// succeeds again.
std::int32_t CreateParticleSystem(float time, const char* path, const Vector3& position);
// Starts the kill system of a particle of `starter`; -1 past the deepest kill chain.
std::int32_t CreateKillSystem(float time, const char* path, const Vector3& position, const PEmitter& starter);
// Switches on the filter that refuses paths containing "_bullet".
void SetBulletFilter(bool on);

// The frame step: culling, emission and particle update, removal of finished systems.
void UpdateParticleWorld(float time, const Vector3* viewer);
// Every particle, emitter, system and cached file.
void DestroyAllParticleSystems();
// Non-zero when the system was there; it stays while any of its emitters lives.
int DestroyParticleSystem(std::int32_t id);
int GetLiveSystemCount();
std::int32_t GetLiveSystemId(int index); // -1 outside the array
// Culling is on above 0; compared with the squared distance to the viewer.
void SetParticleCullingDistance(float distance);

// Operations by id; an id that names no system does nothing and returns the default.
void SetParticleSystemPosition(std::int32_t id, const Vector3& position);
void SetParticleSystemTransform(std::int32_t id, const Matrix4& matrix);
void SetParticleSystemDirection(std::int32_t id, const Vector3& direction);
void SetParticleSystemOwner(std::int32_t id, std::int32_t owner);
std::int32_t GetParticleSystemOwner(std::int32_t id); // -1
void SetParticleSystemSpawnValue(std::int32_t id, float value);
void SetParticleSystemVisible(std::int32_t id, bool flag);
void SetParticleSystemKilled(std::int32_t id, bool flag);
void SetParticleSystemAlwaysActive(std::int32_t id, bool flag);
void SetParticleSystemTag(std::int32_t id, std::uint32_t value);
void SetParticleSystemTarget(std::int32_t id, const Vector3& point);
void SetParticleSystemEmitterSize(std::int32_t id, float width, float height);
void UpdateParticleSystemNow(std::int32_t id, float time);
ParticleSystemData* GetParticleSystemData(std::int32_t id); // an empty block
bool IsParticleSystemLit(std::int32_t id);                  // 0

// The snapshot's counter.
std::int32_t GetNextSystemId();
void SetNextSystemId(std::int32_t id);
