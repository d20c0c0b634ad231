#include "effects/particles/ParticleSound.h"

std::int32_t PlayParticleSound3D(const char*, const Vector3&, std::int32_t, std::uint16_t, std::uint16_t,
                                 std::uint16_t)
{
    return -1;
}
std::int32_t PlayParticleSound2D(const char*, std::int32_t, std::uint16_t, std::int16_t, std::int16_t) { return -1; }
void UpdateParticleSound3D(std::int32_t, std::int32_t, std::uint16_t, std::uint16_t, const Vector3&) {}
void UpdateParticleSound2D(std::int32_t, std::int32_t, std::int16_t, std::int16_t) {}
void StopParticleSound(std::int32_t) {}
void StopSoundOnBank(SoundBank*, std::int32_t) {}
void StopSoundOnBankIndex(int, std::int32_t) {}
void ModifySoundOnBank(SoundBank*, std::int32_t, std::int32_t, std::uint16_t, std::uint16_t, std::int32_t, std::int32_t,
                       const Vector3*)
{
}
void ModifySoundOnBankIndex(int, std::int32_t, std::int32_t, std::uint16_t, std::uint16_t, std::int32_t, std::int32_t,
                            const Vector3*)
{
}
