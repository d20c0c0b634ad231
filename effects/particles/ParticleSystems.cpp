#include "effects/particles/ParticleSystems.h"

std::int32_t CreateParticleSystem(float, const char*, const Vector3&) { return -1; }
void SetParticleSystemOwner(std::int32_t, std::int32_t) {}
