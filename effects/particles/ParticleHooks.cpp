/*
 * Gives every hook an empty body or a fixed result, so calls to them change nothing.
 */
#include "effects/particles/ParticleHooks.h"

void ParticleLightOn(Particle&) {}
void ParticleLightOff(Particle&) {}
void ParticleLightUpdate(Particle&) {}
void CameraShakeHook(std::int32_t) {}
void CameraFlashHook(std::int32_t) {}

// Leaves hitPoint and hitNormal unwritten, so they hold nothing to read after this result.
bool ParticleCollisionTest(Particle&, const Vector3&, const Vector3&, float, Vector3*, Vector3*) { return false; }

void ParticleDamageHook(Particle&, std::int32_t, float) {}
std::int32_t BindEntityHook(const char*) { return -1; }
void UpdateBoundEntityHook(std::int32_t, const Vector3&, const Vector3&, std::int32_t) {}
void ReleaseParticleSound(std::int32_t, int) {}
