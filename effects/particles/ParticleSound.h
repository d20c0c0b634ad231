#pragma once
#include "foundation/Vector3.h"

#include <cstdint>

class SoundBank;

// The passes a particle's loop count asks of the sound: 0 loops for ever,
// counts above 255 play 255 times.
std::uint8_t ParticleSoundLoops(std::uint16_t loopCount);

// Particle sounds, all on the effects bank 0. Each returns or takes a sound's
// serial id; the loop count is given to the sound as ParticleSoundLoops has it.
std::int32_t PlayParticleSound3D(const char* file, const Vector3& position, std::int32_t owner,
                                 std::uint16_t loopCount, std::uint16_t range, std::uint16_t falloff);
std::int32_t PlayParticleSound2D(const char* file, std::int32_t owner, std::uint16_t loopCount, std::int16_t volume,
                                 std::int16_t pan);
void UpdateParticleSound3D(std::int32_t handle, std::int32_t owner, std::uint16_t range, std::uint16_t falloff,
                           const Vector3& position);
void UpdateParticleSound2D(std::int32_t handle, std::int32_t owner, std::int16_t volume, std::int16_t pan);
void StopParticleSound(std::int32_t handle);

// Stopping or modifying a sound on a bank given directly or by its index.
void StopSoundOnBank(SoundBank* bank, std::int32_t handle);
void StopSoundOnBankIndex(int bankIndex, std::int32_t handle);
void ModifySoundOnBank(SoundBank* bank, std::int32_t handle, std::int32_t owner, std::uint16_t minDistance,
                       std::uint16_t maxDistance, std::int32_t volume, std::int32_t pan, const Vector3* position);
void ModifySoundOnBankIndex(int bankIndex, std::int32_t handle, std::int32_t owner, std::uint16_t minDistance,
                            std::uint16_t maxDistance, std::int32_t volume, std::int32_t pan,
                            const Vector3* position);
