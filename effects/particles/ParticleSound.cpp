/*
 * Passes particle sounds to the effects bank of the sound manager. The play functions start a
 * sound through PlaySound2D and return its handle, which the update and stop functions take later.
 * Those go through the bank-index helpers, which look up the bank and do nothing when there is
 * none.
 */
#include "effects/particles/ParticleSound.h"

#include "effects/sound/SoundManager.h"

#include <algorithm>

namespace {

constexpr int kEffectsBank = 0;

SoundBank* BankAt(int index) { return GetSoundManager().EffectsBank(index); }

} // namespace

std::uint8_t ParticleSoundLoops(std::uint16_t loopCount)
{
    return static_cast<std::uint8_t>(std::min<std::uint16_t>(loopCount, 255));
}

// Starts with owner 0, pan 64 and volume -1; owner, position, range and falloff reach the sound
// through UpdateParticleSound3D.
std::int32_t PlayParticleSound3D(const char* file, const Vector3&, std::int32_t, std::uint16_t loopCount,
                                 std::uint16_t, std::uint16_t)
{
    return PlaySound2D(kEffectsBank, file, 0, 64, -1, ParticleSoundLoops(loopCount), 0, 0);
}

std::int32_t PlayParticleSound2D(const char* file, std::int32_t owner, std::uint16_t loopCount, std::int16_t volume,
                                 std::int16_t pan)
{
    // PlaySound2D takes pan before volume, the reverse of this function's own parameters and of
    // ModifySound.
    return PlaySound2D(kEffectsBank, file, owner, pan, volume, ParticleSoundLoops(loopCount), 0, 0);
}

void UpdateParticleSound3D(std::int32_t handle, std::int32_t owner, std::uint16_t range, std::uint16_t falloff,
                           const Vector3& position)
{
    // Range and falloff go in as the minimum and maximum distance; volume and pan are both passed
    // as -1.
    ModifySoundOnBankIndex(kEffectsBank, handle, owner, range, falloff, -1, -1, &position);
}

void UpdateParticleSound2D(std::int32_t handle, std::int32_t owner, std::int16_t volume, std::int16_t pan)
{
    // A 2D sound has no place, hence the zero distances and the null position.
    ModifySoundOnBankIndex(kEffectsBank, handle, owner, 0, 0, volume, pan, nullptr);
}

void StopParticleSound(std::int32_t handle) { StopSoundOnBankIndex(kEffectsBank, handle); }

void StopSoundOnBank(SoundBank* bank, std::int32_t handle)
{
    // The null check lives here and in ModifySoundOnBank, so the index versions can pass on
    // whatever BankAt returns.
    if (bank)
        bank->StopSound(handle);
}

void StopSoundOnBankIndex(int bankIndex, std::int32_t handle) { StopSoundOnBank(BankAt(bankIndex), handle); }

void ModifySoundOnBank(SoundBank* bank, std::int32_t handle, std::int32_t owner, std::uint16_t minDistance,
                       std::uint16_t maxDistance, std::int32_t volume, std::int32_t pan, const Vector3* position)
{
    if (bank)
        bank->ModifySound(handle, owner, minDistance, maxDistance, volume, pan, position);
}

void ModifySoundOnBankIndex(int bankIndex, std::int32_t handle, std::int32_t owner, std::uint16_t minDistance,
                            std::uint16_t maxDistance, std::int32_t volume, std::int32_t pan,
                            const Vector3* position)
{
    ModifySoundOnBank(BankAt(bankIndex), handle, owner, minDistance, maxDistance, volume, pan, position);
}
