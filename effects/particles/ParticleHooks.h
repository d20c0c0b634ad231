#pragma once
#include "foundation/Vector3.h"

#include <cstdint>

class Particle;

// Integration points of a game; in the editor they have no effect.
void ParticleLightOn(Particle& particle);
void ParticleLightOff(Particle& particle);
void ParticleLightUpdate(Particle& particle);
void CameraShakeHook(std::int32_t amount);
void CameraFlashHook(std::int32_t amount);
// Never reports a hit.
bool ParticleCollisionTest(Particle& particle, const Vector3& previous, const Vector3& position,
                           float waterImpactWeight, Vector3* hitPoint, Vector3* hitNormal);
void ParticleDamageHook(Particle& particle, std::int32_t units, float radius);
// -1: no entity.
std::int32_t BindEntityHook(const char* entityName);
void UpdateBoundEntityHook(std::int32_t entity, const Vector3& emitterPosition, const Vector3& emitterForward,
                           std::int32_t owner);
void ReleaseParticleSound(std::int32_t handle, int flag);
