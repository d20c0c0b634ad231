/*
 * Decides when an emitter gives birth to particles and with what position, rotation and direction.
 * Update picks a path by emitter type: EmitByRate asks ReadyToEmit, then EmissionCount, and
 * spreads the births over the time since the last emission, while EmitBound keeps a single
 * particle alive. Both build a ParticleSpawn from the Spawn methods and hand it to BirthParticle.
 * The timing fields (cycleStartTime, lastEmissionTime, elapsed, wait, emittedInCycle) are shared
 * by these steps, so their order matters. Stop gives up the emitter's own hold, and the table
 * deletes it once no holds remain.
 */
#include "effects/particles/PEmitter.h"

#include "effects/particles/ParticleMath.h"
#include "foundation/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// At most this many particles per emitter and update, none older than the age limit at birth.
constexpr int kMaxBirthsPerUpdate = 400;
constexpr float kBirthAgeLimit = 4.0f;

// trunc(value) held in 0..limit, so that no count overflows the conversion.
int TruncatedCount(float value, int limit)
{
    // Written as a negated test so that NaN gives 0 as well.
    if (!(value > 0.0f))
        return 0;
    return value >= static_cast<float>(limit) ? limit : static_cast<int>(value);
}

// d turned from `from` toward `to` by a degrees, a quarter turn per 90.
Vector3 QuarterTurn(const Vector3& from, const Vector3& to, float a)
{
    // This is a straight blend, not a true rotation, and the result is not of unit length;
    // SpawnDirection normalises it. For a = 30 it gives 2/3 from + 1/3 to, about 26.6 degrees once
    // normalised; for a = 135 it gives half of to minus half of from.
    if (a >= 0.0f && a <= 90.0f)
        return from + (to - from) * (a / 90.0f);
    if (a > 90.0f)
        return to + (-from - to) * ((a - 90.0f) / 90.0f);
    if (a >= -90.0f)
        return from + (-to - from) * (-a / 90.0f);
    return -to + (-from + to) * ((-a - 90.0f) / 90.0f);
}

} // namespace

PEmitter::PEmitter(float time, const EmitterParams& parameters, const PropertyRecord* recordArray,
                   std::uint32_t recordCount, const PropertyKey* keyArray, std::uint32_t keyCount,
                   const std::uint8_t* structuredBlock, std::uint32_t structuredSize, const char* text)
    : params(parameters), keys(keyArray, keyArray + (keyArray ? keyCount : 0)), particleSlots(keys.size())
{
    // Records are filtered against the copied keys before the program and the randomised key list
    // are built, so both see only records that fit.
    for (std::uint32_t i = 0; recordArray && i < recordCount; ++i)
        if (PropertyRecordFits(recordArray[i], keys.size()))
            records.push_back(recordArray[i]);
    program = PreparePropertyProgram(records, keys);
    randomizedKeys = RandomizedKeys(records, keys);
    if (structuredBlock && structuredSize > 0) {
        block.assign(structuredBlock, structuredBlock + structuredSize);
        blockSize = structuredSize;
    }
    // This NUL ends a last name that lacks its own. blockSize leaves it out, so NameAt does not
    // accept its offset.
    block.push_back('\0');
    SetSpecialText(text);
    initialForward = params.forward;
    wait = params.wait > 0.0f ? params.wait : 0.0f;
    position = targetPoint = params.position;
    // One parameter has two uses: the spread step for the cycle generators, and the pause between
    // cycles for the pulse generator in EndCycle.
    cycleStep = params.pulseWaitOrCycleStep;
    lastEmissionTime = cycleStartTime = time;
    ResolveEmitterTextures(params, this);
    // Needs SetSpecialText to have run. It is worked out only here, so a later change of the text
    // does not alter it.
    noFovChange = hasSpecialText && strcasecmp(specialText.c_str(), "NoFovChange") == 0;
}

PEmitter::~PEmitter() = default;

const char* PEmitter::NameAt(std::uint32_t offset) const
{
    if (offset >= blockSize || block[offset] == '\0')
        return nullptr;
    return block.data() + offset;
}

std::string PEmitter::KillSystemName() const
{
    return std::string(params.killSystemName, strnlen(params.killSystemName, sizeof params.killSystemName));
}

void PEmitter::SetSpecialText(const char* text)
{
    // The flag keeps null apart from an empty text, which the string alone could not do.
    hasSpecialText = text != nullptr;
    specialText = text ? text : "";
}

void PEmitter::Update(float time)
{
    if (params.type == kGenericEmitter)
        EmitByRate(time);
    else if (params.type == kBoundParticleEmitter)
        EmitBound(time);
}

void PEmitter::Stop()
{
    // holdCount starts at 1 for the emitter itself. The test comes before the stopped bit is set,
    // so a second Stop does not release that hold again.
    if (!IsStopped())
        Release();
    stopped |= 1u;
    if (boundParticle) {
        boundParticle->stateFlags |= kParticleDead;
        boundParticle = nullptr;
    }
}

void PEmitter::SetPosition(const Vector3& p)
{
    active = 1;
    moved = 0;
    if (params.flags & kEmitterMoveParticles) {
        const Vector3 delta = p - position;
        // A move of at most 0.01 on every axis still changes the emitter's position but does not
        // shift its particles, and such small moves are not added up.
        if (std::fabs(delta.x) > 0.01f || std::fabs(delta.y) > 0.01f || std::fabs(delta.z) > 0.01f) {
            moveOffset = delta;
            for (Particle* particle = GetParticleListHead(); particle; particle = particle->next)
                if (particle->emitter == this)
                    particle->position = particle->position + delta;
        }
    }
    position = targetPoint = p;
}

bool PEmitter::ReadyToEmit(float time)
{
    if (IsStopped())
        return false;
    if (wait <= 0.0f)
        return true;
    if (time - cycleStartTime < wait)
        return false;
    elapsed = 0.0f;
    // The cycle starts when the wait ran out, not at this update: start 10, wait 2 and time 12.5
    // give a cycle start of 12, so lateness does not build up.
    cycleStartTime = lastEmissionTime = cycleStartTime + wait;
    wait = 0.0f;
    firstEmissionPending = 1;
    return true;
}

void PEmitter::EndCycle(float time)
{
    if (params.generator == kGeneratorPulse && params.pulseWaitOrCycleStep > 0.0f) {
        lastEmissionTime = cycleStartTime = time;
        elapsed = 0.0f;
        emittedInCycle = 0;
        // If the sum is not above 0, ReadyToEmit passes at once and does not set
        // firstEmissionPending again.
        wait = params.pulseWaitOrCycleStep + RandomVarianceCoarse(params.pulseWaitVariance);
        return;
    }
    Stop();
}

int PEmitter::EmissionCount(float time)
{
    const float life = params.emitterLife;
    const int perCycle = params.particlesPerCycle;
    if (life > 0.0f && time - cycleStartTime >= life) {
        // When the life runs out, the particles still owed are returned in one go; the cycle ends
        // on the next call, when none is left.
        if (perCycle > 0 && emittedInCycle < perCycle) {
            const int n = perCycle - emittedInCycle;
            emittedInCycle = perCycle;
            return n;
        }
        EndCycle(time);
        return 0;
    }
    if (life > 0.0f && perCycle > 0) {
        if (emittedInCycle >= perCycle) {
            EndCycle(time);
            return 0;
        }
        const int left = perCycle - emittedInCycle;
        // With 9 particles over a life of 5 the rate is 10 / 5 = 2 per second, so an elapsed 0.6
        // gives 1.2, cut to 1.
        const int n = TruncatedCount(static_cast<float>(perCycle + 1) * elapsed / life, left);
        emittedInCycle += n;
        if (n > 0) {
            lastEmissionTime = time;
            return n;
        }
        if (firstEmissionPending) {
            firstEmissionPending = 0;
            ++emittedInCycle;
            return 1;
        }
        return 0;
    }
    int n = 0;
    if (params.frequency > 0.0f) {
        int limit = std::numeric_limits<int>::max() / 2;
        if (perCycle > 0) {
            if (emittedInCycle >= perCycle) {
                EndCycle(time);
                return 0;
            }
            limit = perCycle - emittedInCycle;
        }
        // lastEmissionTime moves only when something is emitted, so short frames add up: at
        // frequency 10, elapsed times of 0.03, 0.06 and 0.09 give 0, and 0.12 gives 1. The
        // fraction left over is dropped.
        n = TruncatedCount(elapsed * params.frequency, limit);
        if (perCycle > 0)
            emittedInCycle += n;
        if (n > 0) {
            lastEmissionTime = time;
            return n;
        }
    }
    // Lets a cycle start with one particle before the rate yields any; with a frequency of 0 it is
    // the only source.
    if (firstEmissionPending) {
        firstEmissionPending = 0;
        ++emittedInCycle;
        return 1;
    }
    return n;
}

float PEmitter::NextSpreadValue(float amplitude)
{
    float v;
    switch (params.generator) {
    case kGeneratorCycle:
        // With amplitude 30 and step 20 the values run 20, -30, -10, 10, 30, -30: passing one end
        // jumps to the other.
        v = cycleValue + cycleStep;
        if (cycleStep >= 0.0f && v > amplitude)
            v = -amplitude;
        else if (cycleStep < 0.0f && v < -amplitude)
            v = amplitude;
        break;
    case kGeneratorWaveCycle:
        v = cycleValue + cycleStep;
        // With amplitude 30 and step 20 the values run 20, 10, -10, -30, -10: passing an end flips
        // the step, which then counts from that end.
        if (cycleStep > 0.0f && v > amplitude) {
            cycleStep = -cycleStep;
            v = amplitude + cycleStep;
        } else if (cycleStep <= 0.0f && v < -amplitude) {
            cycleStep = -cycleStep;
            v = -amplitude + cycleStep;
        }
        break;
    default:
        return RandomVarianceCoarse(amplitude);
    }
    cycleValue = v;
    return v;
}

Vector3 PEmitter::SpawnPosition()
{
    // The overrides replace the size only when the parameters already describe an area. A negative
    // override means none; 0 is a real size.
    if (!(params.width > 0.0f && params.height > 0.0f))
        return position;
    const float w = sizeOverrideWidth >= 0.0f ? sizeOverrideWidth : params.width;
    const float h = sizeOverrideHeight >= 0.0f ? sizeOverrideHeight : params.height;
    const float x = RandomVarianceCoarse(w * 0.5f);
    const float y = RandomVarianceCoarse(h * 0.5f);
    return position + x * params.right + y * params.up;
}

float PEmitter::SpawnRotation()
{
    float angle = rotationAccumulator + params.rotationStep + RandomVarianceCoarse(params.rotationStepVariance);
    if (angle > kParticleTwoPi)
        angle -= kParticleTwoPi;
    // The angle is stored with its random part, so the variance builds up from particle to
    // particle.
    rotationAccumulator = angle;
    return angle;
}

Vector3 PEmitter::SpawnDirection()
{
    Vector3 d = params.forward;
    bool spread = false;
    if (params.spreadX > 0.0f) {
        d = QuarterTurn(d, params.right, NextSpreadValue(params.spreadX));
        spread = true;
    }
    // The second turn starts from the result of the first. Both draw on the same cycleValue and
    // cycleStep, so with both spreads a cycle generator advances twice per particle.
    if (params.spreadY > 0.0f) {
        d = QuarterTurn(d, params.up, NextSpreadValue(params.spreadY));
        spread = true;
    }
    if (spread)
        Vector3Normalize(d, d);
    return d;
}

void PEmitter::BirthParticle(float time, const ParticleSpawn& spawn)
{
    // Tested before a slot is taken. A bound emitter turned away here keeps a null boundParticle
    // and tries again on its next update.
    if (LiveParticleCount() >= kMaxLiveParticles)
        return;
    const ParticleSlot slot = particleSlots.Take();
    Particle* particle = new (slot.particle) Particle(time, &spawn, this, slot);
    if (params.type == kBoundParticleEmitter)
        boundParticle = particle;
}

void PEmitter::EmitByRate(float time)
{
    if (!ReadyToEmit(time))
        return;
    // Must be read after ReadyToEmit, which may move lastEmissionTime, and before EmissionCount,
    // which may set it to the current time.
    float t0 = lastEmissionTime;
    const int n = std::min(EmissionCount(time), kMaxBirthsPerUpdate);
    // killed is tested after the count, so the cycle runs on while births are held back.
    if (n <= 0 || killed)
        return;
    // From 10.0 to 10.4 with n = 4 the births fall at 10.1, 10.2, 10.3 and 10.4.
    const float step = (time - t0) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        t0 += step;
        ParticleSpawn spawn;
        // The spawn values are drawn even for a birth that is too old, so rotation and spread
        // advance as if it had happened.
        spawn.position = SpawnPosition();
        spawn.rotation = SpawnRotation();
        spawn.direction = SpawnDirection();
        if (time - t0 < kBirthAgeLimit)
            BirthParticle(t0, spawn);
    }
}

void PEmitter::EmitBound(float time)
{
    if (!ReadyToEmit(time))
        return;
    // The end of life stops a bound emitter outright; EndCycle is not used, so there is no pulse
    // restart.
    if (params.emitterLife > 0.0f && time - cycleStartTime >= params.emitterLife)
        Stop();
    if (IsStopped())
        return;
    if (killed) {
        if (boundParticle) {
            boundParticle->stateFlags |= kParticleDead;
            boundParticle = nullptr;
        }
        return;
    }
    if (!boundParticle) {
        ParticleSpawn spawn;
        spawn.position = SpawnPosition();
        spawn.rotation = SpawnRotation();
        spawn.direction = SpawnDirection();
        BirthParticle(time, spawn);
    }
}

bool PerpendicularVector(Vector3& out, const Vector3& v)
{
    // Two non-zero components are swapped and one negated, which makes the dot product 0: (3, 4,
    // 0) gives (-4, 3, 0). The result is not normalised.
    const bool x = v.x != 0.0f, y = v.y != 0.0f, z = v.z != 0.0f;
    if (x && y)
        out = {-v.y, v.x, 0.0f};
    else if (x && z)
        out = {-v.z, 0.0f, v.x};
    else if (y && z)
        out = {0.0f, -v.z, v.y};
    else if (x)
        out = {0.0f, 1.0f, 0.0f};
    else if (y || z)
        out = {1.0f, 0.0f, 0.0f};
    else
        return false;
    return true;
}
