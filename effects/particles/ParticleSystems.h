#pragma once
#include "foundation/Vector3.h"

#include <cstdint>

// Starts the particle system of a .psf file at a position; its id or -1.
std::int32_t CreateParticleSystem(float time, const char* path, const Vector3& position);
// The system's and every emitter's owner id.
void SetParticleSystemOwner(std::int32_t id, std::int32_t owner);
