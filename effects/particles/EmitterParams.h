#pragma once
#include "foundation/Vector3.h"

#include <cstddef>
#include <cstdint>

// Check boxes of the emitter dialog.
enum EmitterFlags : std::uint32_t {
    kEmitterObjectAligned = 0x4,
    kEmitterAlignParticles = 0x8,
    kEmitterApplyWind = 0x10,
    kEmitterRepeatBound = 0x20,
    kEmitterLit = 0x40,
    kEmitterRotateToMotion = 0x80,
    kEmitterMoveParticles = 0x100,
    kEmitterDrawFromBottom = 0x200,
    kEmitterCollide = 0x400,
    kEmitterKillOnCollision = 0x800,
    kEmitterKillOnSpecialCollision = 0x1000,
    kEmitterKillSystemAtHit = 0x2000,
    kEmitterRandomFrame = 0x4000,
};

enum EmitterType : std::int32_t {
    kGenericEmitter = 0,
    kBoundParticleEmitter = 1,
};

enum EmitterGenerator : std::int32_t {
    kGeneratorRandom = 0,
    kGeneratorPulse = 1,
    kGeneratorCycle = 2,
    kGeneratorWaveCycle = 3,
};

// The emitter parameter block that begins every emitter record of a .psf file.
// The fields sit at their file offsets; files are read and written field by
// field with ReadEmitterParams and WriteEmitterParams.
struct EmitterParams {
    std::uint32_t flags = 0;
    std::int32_t type = kGenericEmitter;
    std::int32_t generator = kGeneratorRandom;
    float pulseWaitOrCycleStep = 0.0f; // seconds ("Pulse") or degrees ("Cycle", "Wave Cycle")
    float emitterLife = 0.0f;          // 0 or less: no limit
    float wait = 0.0f;
    float frequency = 0.0f;
    std::int32_t particlesPerCycle = 0; // 0 or less: no limit
    Vector3 forward{};
    Vector3 right{};
    Vector3 up{};
    Vector3 position{};
    float width = 0.0f;
    float height = 0.0f;
    float spreadX = 0.0f; // degrees
    float spreadY = 0.0f;
    float rotationStep = 0.0f; // radians per new particle
    float rotationStepVariance = 0.0f;
    char textureName[16] = {};
    char textureDirectory[64] = {};
    std::int32_t frameCount = 0;
    float frameLength = 0.0f; // 0: particle life / frame count
    float particleLife = 0.0f;
    float particleLifeVariance = 0.0f;
    std::int32_t sourceBlend = 0;
    std::int32_t destinationBlend = 0;
    std::uint32_t unused208 = 0;
    std::int32_t drawMethod = 0;
    char killSystemName[48] = {};
    float pulseWaitVariance = 0.0f;
    std::uint8_t unused268[12] = {};
};
constexpr std::size_t kEmitterParamsSize = 280;
static_assert(sizeof(EmitterParams) == kEmitterParamsSize);
static_assert(offsetof(EmitterParams, forward) == 32 && offsetof(EmitterParams, position) == 68);
static_assert(offsetof(EmitterParams, textureName) == 104 && offsetof(EmitterParams, frameCount) == 184);
static_assert(offsetof(EmitterParams, drawMethod) == 212 && offsetof(EmitterParams, pulseWaitVariance) == 264);

// 280 bytes, little-endian.
EmitterParams ReadEmitterParams(const std::uint8_t* bytes);
void WriteEmitterParams(const EmitterParams& params, std::uint8_t* bytes);
