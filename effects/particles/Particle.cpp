#include "effects/particles/Particle.h"

#include "effects/particles/BeamList.h"
#include "effects/particles/PEmitter.h"
#include "effects/particles/ParticleCurves.h"
#include "effects/particles/ParticleHooks.h"
#include "effects/particles/ParticleListState.h"
#include "effects/particles/ParticleMath.h"
#include "effects/particles/ParticleSound.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/Random.h"
#include "render/ViewFrustum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

std::string SoundPath(const char* name) { return std::string("Sounds\\") + name + ".wav"; }

std::string SystemPath(const char* name) { return std::string("Models\\Particles\\") + name + ".psf"; }

std::uint32_t WithTopByte(std::uint32_t colour, std::uint32_t topByte)
{
    return (colour & 0x00FFFFFFu) | (topByte << 24);
}

// v kept in [0, 2 pi): fmod(v, 2 pi), or fmod(v + 2 pi, 2 pi) below 0.
float WrapRotation(float v)
{
    if (v >= 0.0f && v < kParticleTwoPi) [[likely]]
        return v;
    return v < 0.0f ? std::fmod(v + kParticleTwoPi, kParticleTwoPi) : std::fmod(v, kParticleTwoPi);
}

// Moves value toward target by step without passing it.
float Approach(float value, float target, float step)
{
    if (value < target)
        return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

// The frame of a rounded age q outside 0..count-1: the last with a frame
// length of 0, else q reduced into the frames (0 when q is not finite).
int FrameBeyond(float q, int count, float frameLength)
{
    if (frameLength == 0.0f && q >= static_cast<float>(count))
        return count - 1;
    if (!std::isfinite(q))
        return 0;
    const int index = static_cast<int>(std::fmod(q, static_cast<float>(count)));
    return index < 0 ? index + count : index;
}

// The frame of an age of x frame times below 0 or from 2^23 up (or not a number).
int FrameOfFarAge(float x, int count, float frameLength)
{
    const float q = RoundHalfEven(x);
    return q >= 0.0f && q < static_cast<float>(count) ? static_cast<int>(q) : FrameBeyond(q, count, frameLength);
}

// The frame of an age of x frame times: x rounded, halves to even.
[[gnu::always_inline]] inline int FrameOfAge(float x, int count, float frameLength)
{
    constexpr float kTwo23 = 8388608.0f;
    if (!(x >= 0.0f && x < kTwo23)) [[unlikely]]
        return FrameOfFarAge(x, count, frameLength);
    const float q = (x + kTwo23) - kTwo23;
    return q < static_cast<float>(count) ? static_cast<int>(q) : FrameBeyond(q, count, frameLength);
}

// Whether both arrays hold as many keys at the same times, bit for bit.
bool SameKeyTimes(std::span<const PropertyKey> a, std::span<const PropertyKey> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PropertyKey& x, const PropertyKey& y) {
        return std::bit_cast<std::uint32_t>(x.time) == std::bit_cast<std::uint32_t>(y.time);
    });
}

} // namespace

// The light values as the properties set them in one update.
struct Particle::LightWork {
    std::uint32_t colour;
    float radius;
    float falloff;
    bool on;
};

Particle::Particle(float time, const ParticleSpawn* spawn, PEmitter* owner) : Particle(time, spawn, owner, {}) {}

Particle::Particle(float time, const ParticleSpawn* spawn, PEmitter* owner, const ParticleSlot& slot)
    : inSlot(slot.particle == this), emitter(owner), keys(slot.keys)
{
    ParticleListState& list = GetParticleListState();
    next = list.head;
    list.head = this;
    list.order.push_back(this);
    if (spawn) {
        position = drawPosition = spawn->position;
        direction = spawn->direction;
        rotation = spawn->rotation;
    }
    TakeEmitterValues();

    keys.Assign(emitter->keys, true);
    RandomizeKeys(emitter->randomizedKeys, keys);
    emitter->Hold();

    life = emitter->params.particleLife + RandomVariance(emitter->params.particleLifeVariance);
    const int frames = emitter->FrameCount();
    texture = frames > 0 ? emitter->textures[0] : -1;
    if (frames > 1)
        frameTime = emitter->params.frameLength > 0.0f ? emitter->params.frameLength : life / static_cast<float>(frames);

    birthTime = lastUpdateTime = time;
    spawnValue = emitter->spawnValue;
    Update(time);
    killSystemStarted = 0;
    ++list.liveCount;
}

Particle::Particle(PEmitter* owner, Particle* previous, const std::uint8_t* record, const std::uint8_t* block,
                   std::span<const PropertyKey> keyCopy, const ParticleSlot& slot)
    : inSlot(slot.particle == this), emitter(owner), keys(slot.keys)
{
    keys.Assign(keyCopy, SameKeyTimes(keyCopy, emitter->keys));
    ParticleListState& list = GetParticleListState();
    Particle** link = previous ? &previous->next : &list.head;
    next = *link;
    *link = this;
    TakeEmitterValues();
    texture = emitter->FrameCount() > 0 ? emitter->textures[0] : -1;
    RestoreState(record, block);
    ++list.liveCount;
}

void Particle::TakeEmitterValues()
{
    records = emitter->records.data();
    recordCount = static_cast<std::uint32_t>(emitter->records.size());
    drawMethod = emitter->params.drawMethod;
    sourceBlend = emitter->params.sourceBlend;
    destinationBlend = emitter->params.destinationBlend;
}

Particle::~Particle()
{
    if (lightOn)
        ParticleLightOff(*this);
    --GetParticleListState().liveCount;
    if (emitter->boundParticle == this)
        emitter->boundParticle = nullptr;
    emitter->Release();
}

bool Particle::IsLit() const { return (emitter->params.flags & kEmitterLit) != 0; }
bool Particle::IsAlignedToEmitter() const { return (emitter->params.flags & kEmitterAlignParticles) != 0; }
const Vector3* Particle::GetEmitterPosition() const { return &emitter->position; }
const Vector3* Particle::GetEmitterTarget() const { return &emitter->targetPoint; }
const char* Particle::GetEmitterSpecialText() const { return emitter->GetSpecialText(); }
bool Particle::GetEmitterNoFovChange() const { return emitter->noFovChange != 0; }
const void* Particle::GetEmitterSystemData() const { return emitter->systemData; }

float Particle::*PlainFloatField(std::uint32_t code)
{
    switch (code) {
    case kPropRotation:
        return &Particle::rotation;
    case kPropSizeWidth:
        return &Particle::width;
    case kPropSizeHeight:
        return &Particle::height;
    case kPropSpeed:
        return &Particle::speed;
    case kPropUpDownSpeed:
        return &Particle::upDownSpeed;
    case kPropWindWeight:
        return &Particle::windWeight;
    case kPropDampening:
        return &Particle::dampening;
    case kPropWaterImpactWeight:
        return &Particle::waterImpactWeight;
    case kPropDamageRadius:
        return &Particle::damageRadius;
    default:
        return nullptr;
    }
}

namespace {

PropertyStep PreparePropertyStep(const PropertyRecord& record)
{
    if (float Particle::*const field = PlainFloatField(record.code))
        return {record, field, PropertyStepKind::Store};
    if (record.code == kPropOpacity)
        return {record, nullptr, PropertyStepKind::Opacity};
    if (record.code == kPropRotationSpeed)
        return {record, nullptr, PropertyStepKind::RotationSpeed};
    return {record, nullptr, PropertyStepKind::Record};
}

bool IsSegmentStore(const PropertyStep& step) { return step.kind == PropertyStepKind::Store && step.onSegment; }

// The first key of the one step of the kind when it lies on the segment, and
// the step taken out of the steps; else -1.
std::int32_t TakeOutOnlyStep(std::vector<PropertyStep>& steps, PropertyStepKind kind)
{
    const auto ofKind = [kind](const PropertyStep& step) { return step.kind == kind; };
    const auto step = std::find_if(steps.begin(), steps.end(), ofKind);
    if (std::count_if(steps.begin(), steps.end(), ofKind) != 1 || !step->onSegment)
        return -1;
    const std::int32_t firstKey = step->record.firstKey;
    steps.erase(step);
    return firstKey;
}

// Steps on the segment whose order among the others does not matter go to
// the program's tail, which applies them without a choice of kind: the one
// opacity (nothing else sets the colours' top bytes), the one rotation speed
// where no record sets the rotation, and the stores whose fields no other
// step touches.
void TakeOutUnorderedSteps(PropertyProgram& program)
{
    std::vector<PropertyStep>& steps = program.steps;
    program.opacityKey = TakeOutOnlyStep(steps, PropertyStepKind::Opacity);
    const bool setsRotation = std::any_of(steps.begin(), steps.end(), [](const PropertyStep& step) {
        return step.kind == PropertyStepKind::Store && step.field == &Particle::rotation;
    });
    if (!setsRotation)
        program.turnKey = TakeOutOnlyStep(steps, PropertyStepKind::RotationSpeed);
    // The fields the other steps touch: those they store, the rotation turned, the sizes set together.
    std::vector<float Particle::*> touched;
    for (const PropertyStep& step : steps) {
        if (step.kind == PropertyStepKind::Store && !step.onSegment)
            touched.push_back(step.field);
        else if (step.kind == PropertyStepKind::RotationSpeed)
            touched.push_back(&Particle::rotation);
        else if (step.kind == PropertyStepKind::Record && step.record.code == kPropSizeSquare)
            touched.insert(touched.end(), {&Particle::width, &Particle::height});
    }
    for (const PropertyStep& step : steps)
        if (IsSegmentStore(step) && std::find(touched.begin(), touched.end(), step.field) != touched.end())
            return;
    for (const PropertyStep& step : steps)
        if (IsSegmentStore(step))
            program.segmentStores.push_back({step.field, step.record.firstKey});
    std::erase_if(steps, IsSegmentStore);
}

} // namespace

PropertyProgram PreparePropertyProgram(std::span<const PropertyRecord> records, std::span<const PropertyKey> keys)
{
    PropertyProgram program;
    program.recordCount = static_cast<std::uint32_t>(records.size());
    for (const PropertyRecord& record : records) {
        PropertyStep step = PreparePropertyStep(record);
        program.lightSteps |= record.code >= kPropLightColor && record.code <= kPropLightState;
        if (step.kind != PropertyStepKind::Record && record.keyCount == 2) {
            if (program.segmentKey < 0)
                program.segmentKey = record.firstKey;
            const auto segment = static_cast<std::size_t>(program.segmentKey);
            step.onSegment = SameKeyTimes(keys.subspan(segment, 2), keys.subspan(record.firstKey, 2));
        }
        program.steps.push_back(step);
    }
    TakeOutUnorderedSteps(program);
    return program;
}

inline void Particle::SetOpacity(float opacity)
{
    const auto o = static_cast<std::uint32_t>(RoundToInt32(opacity * 255.0f));
    colour = WithTopByte(colour, o);
    beamStartColour = WithTopByte(beamStartColour, o);
    beamEndColour = WithTopByte(beamEndColour, o);
}

inline void Particle::Turn(float angle) { rotation = WrapRotation(angle + rotation); }

// Inline: the update runs it for every record of every particle.
[[gnu::always_inline]] inline void Particle::ApplyRecord(const PropertyRecord& record, float a, float dt,
                                                          LightWork& light)
{
    const PropertyKey* k = keys.data();
    switch (record.code) {
    case kPropColor:
        colour = (colour & 0xFF000000u) | (EvalColorKeys(k, record, a) & 0x00FFFFFFu);
        break;
    case kPropOpacity:
        SetOpacity(EvalFloatKeys(k, record, a));
        break;
    case kPropRotationSpeed:
        Turn(EvalFloatKeys(k, record, a) * dt);
        break;
    case kPropLightColor:
        light.colour = (light.colour & 0xFF000000u) | (EvalColorKeys(k, record, a) & 0x00FFFFFFu);
        lightChanged |= light.colour != lightColour;
        break;
    case kPropLightRadius:
        light.radius = EvalFloatKeys(k, record, a);
        lightChanged |= light.radius != lightRadius;
        break;
    case kPropLightFalloff:
        light.falloff = EvalFloatKeys(k, record, a);
        lightChanged |= light.falloff != lightFalloff;
        break;
    case kPropLightState:
        light.on = (StepKeyValue(k, record, a) != 0);
        lightChanged |= light.on != (lightOn != 0);
        break;
    case kPropSizeSquare:
        width = height = EvalFloatKeys(k, record, a);
        break;
    case kPropCameraShake:
        if (!(effectSuppression & 1))
            CameraShakeHook(RoundToInt32(EvalFloatKeys(k, record, a)));
        break;
    case kPropCameraFlash:
        if (!(effectSuppression & 2))
            CameraFlashHook(RoundToInt32(EvalFloatKeys(k, record, a)));
        break;
    case kPropPlay3DSound:
        if (const char* n = EvalNameCurve(record, a); n != sound3DName) {
            sound3DName = n;
            sound3DChanged = 1;
        }
        break;
    case kPropPlay2DSound:
        if (const char* n = EvalNameCurve(record, a); n != sound2DName) {
            sound2DName = n;
            sound2DChanged = 1;
        }
        break;
    case kPropGravityWeight:
        gravitySpeed += EvalFloatKeys(k, record, a) * dt;
        break;
    case kProp3DSoundRange:
        sound3DRange = TruncateToU16(EvalFloatKeys(k, record, a));
        break;
    case kProp3DSoundFalloff:
        sound3DFalloff = TruncateToU16(EvalFloatKeys(k, record, a));
        break;
    case kProp3DSoundLoopCount:
        sound3DLoopCount = TruncateToU16(EvalFloatKeys(k, record, a));
        break;
    case kProp2DSoundVolume:
        sound2DVolume = static_cast<std::int16_t>(TruncateToU16(EvalFloatKeys(k, record, a)));
        break;
    case kProp2DSoundPanning:
        sound2DPan = static_cast<std::int16_t>(TruncateToU16(EvalFloatKeys(k, record, a)));
        break;
    case kProp2DSoundLoopCount:
        sound2DLoopCount = TruncateToU16(EvalFloatKeys(k, record, a));
        break;
    case kPropBeamNodeBits:
        beamFlag = 1;
        beam.nodeBits = RoundToInt32(EvalFloatKeys(k, record, a));
        break;
    case kPropBeamTimeScale:
    case kPropBeamTimeExponent:
    case kPropBeamWaveAmplitude:
    case kPropBeamThickness:
    case kPropBeamMinThicknessCoef:
    case kPropBeamAmplitudeExponent:
    case kPropBeamFlickeringExponent:
    case kPropBeamJumpPeriod:
    case kPropBeamMaxJumpPeriodCoef: {
        beamFlag = 1;
        float* fields[] = {&beam.timeScale,         &beam.timeExponent,       &beam.waveAmplitude,
                           &beam.thickness,         &beam.minThicknessCoef,   &beam.amplitudeExponent,
                           &beam.flickeringExponent, &beam.jumpPeriod,        &beam.maxJumpPeriodCoef};
        *fields[record.code - kPropBeamTimeScale] = EvalFloatKeys(k, record, a);
        break;
    }
    case kPropBeamStartColor:
        beamFlag = 1;
        beamStartColour = (beamStartColour & 0xFF000000u) | (EvalColorKeys(k, record, a) & 0x00FFFFFFu);
        break;
    case kPropBeamEndColor:
        beamFlag = 1;
        beamEndColour = (beamEndColour & 0xFF000000u) | (EvalColorKeys(k, record, a) & 0x00FFFFFFu);
        break;
    case kPropDamagePerSecond:
        damageAccumulator += EvalFloatKeys(k, record, a) * dt;
        break;
    case kPropBeamTargetHitParticle:
        if (!targetHitStarted)
            targetHitName = EvalNameCurve(record, a);
        break;
    case kPropBindedEntityName:
        if (!entityName) {
            entityName = EvalNameCurve(record, a);
            if (entityName)
                entityHandle = BindEntityHook(entityName);
        }
        break;
    default: // plain float fields go through their field; codes from 43 up do nothing
        break;
    }
}

// Records other than the emitter's, which has prepared steps only for its own.
void Particle::ApplyRecords(float a, float dt, LightWork& light)
{
    for (std::uint32_t r = 0; r < recordCount; ++r) {
        const PropertyRecord& record = records[r];
        if (float Particle::*const field = PlainFloatField(record.code))
            this->*field = EvalFloatKeys(keys.data(), record, a);
        else
            ApplyRecord(record, a, dt, light);
    }
}

// Returns whether the properties want the light on.
[[gnu::always_inline]] inline bool Particle::ApplyProperties(float a, float dt)
{
    const PropertyProgram& program = emitter->program;
    const bool ownProgram =
        records == emitter->records.data() && recordCount == program.recordCount && keys.EmitterTimes();
    LightWork light = {lightColour, lightRadius, lightFalloff, lightOn != 0};
    if (ownProgram) [[likely]]
        RunProgram(program, a, dt, light);
    else
        ApplyRecords(a, dt, light);
    // Without light records the work values are the particle's and the light has not changed.
    if (ownProgram && !program.lightSteps) [[likely]]
        return light.on;
    if (lightOn && (lightChanged || !light.on)) [[unlikely]] {
        ParticleLightOff(*this);
        lightOn = 0;
    }
    lightColour = light.colour;
    lightRadius = light.radius;
    lightFalloff = light.falloff;
    return light.on;
}

[[gnu::always_inline]] inline void Particle::RunProgram(const PropertyProgram& program, float a, float dt,
                                                         LightWork& light)
{
    const PropertyKey* const k = keys.data();
    const SegmentPoint point = program.segmentKey >= 0 ? PointOnSegment(k + program.segmentKey, a) : SegmentPoint{};
    for (const PropertyStep& step : program.steps) {
        if (step.kind == PropertyStepKind::Record) {
            ApplyRecord(step.record, a, dt, light);
            continue;
        }
        const float value = step.onSegment ? point.Value(k + step.record.firstKey) : EvalFloatKeys(k, step.record, a);
        if (step.kind == PropertyStepKind::Store)
            this->*step.field = value;
        else if (step.kind == PropertyStepKind::Opacity)
            SetOpacity(value);
        else
            Turn(value * dt);
    }
    if (program.opacityKey >= 0)
        SetOpacity(point.Value(k + program.opacityKey));
    if (program.turnKey >= 0)
        Turn(point.Value(k + program.turnKey) * dt);
    // Inside the segment apart, so that the loop asks nothing of the point.
    if (point.where == SegmentPoint::Inside) [[likely]] {
        for (const SegmentStore& store : program.segmentStores)
            this->*store.field = point.ValueInside(k + store.firstKey);
    } else {
        for (const SegmentStore& store : program.segmentStores)
            this->*store.field = point.Value(k + store.firstKey);
    }
}

// Inline: the update runs it for every particle.
// The new position, also returned so that the caller need not load it back.
inline Vector3 Particle::Advance(float dt)
{
    // Moved in a local and stored once, so no load waits on a partial store.
    Vector3 moved = position;
    if (speed != 0.0f) {
        moved = moved + direction * (speedFactor * speed * dt);
        lightChanged = 1;
    }
    if (upDownSpeed != 0.0f) {
        moved.y -= dt * upDownSpeed;
        lightChanged = 1;
    }
    if (gravitySpeed > 0.0f) {
        moved.y -= dt * gravitySpeed;
        lightChanged = 1;
    }
    position = moved;
    return moved;
}

// From the particle's position `at`; returns the draw position.
inline Vector3 Particle::PlaceForDrawing(std::uint32_t flags, const Vector3& at)
{
    if (flags & kEmitterDrawFromBottom) [[unlikely]]
        drawPosition = at + direction * (height * 0.5f);
    else
        drawPosition = at;
    return drawPosition;
}

// Bound, colliding or turned to its motion: the steps that need the position before the move.
void Particle::MoveAndTurn(float t, float dt, std::uint32_t flags, bool bound)
{
    const Vector3 previous = position;
    if (bound) {
        FollowEmitter();
    } else {
        Advance(dt);
        if (flags & kEmitterCollide)
            Collide(t, previous, flags);
        PlaceForDrawing(flags, position);
    }
    if ((flags & kEmitterRotateToMotion) && dt > 0.0f)
        RotateToMotion(previous);
}

// An infinite frame time gives frame 0 through the division (the age over it is 0
// or not a number).
[[gnu::always_inline]] inline void Particle::UpdateFrame(float age, int count)
{
    const int index = frameTime > 0.0f ? FrameOfAge(age / frameTime, count, emitter->params.frameLength) : 0;
    frameIndex = index;
    if (!(emitter->params.flags & kEmitterRandomFrame)) [[likely]] {
        texture = emitter->textures[index];
    } else if (index != lastRandomFrame) {
        RemoveFinishedAhead();
        texture = emitter->textures[RandomIntRange(0, count)];
        lastRandomFrame = index;
    }
}

// Inline: the update pass runs it for every particle.
[[gnu::always_inline]] inline Vector3 Particle::UpdateOnce(float t)
{
    if (t < lastUpdateTime) [[unlikely]]
        t = lastUpdateTime;
    float age = t - birthTime;
    const float dt = t - lastUpdateTime;
    lastUpdateTime = t;
    float a = life > 0.0f ? age / life : 0.0f;
    const PEmitter& owner = *emitter;
    const bool bound = owner.params.type == kBoundParticleEmitter;
    if (bound && a > 1.0f) [[unlikely]]
        HoldBoundAge(t, age, a);
    if (IsDead()) [[unlikely]]
        return drawPosition;
    lightChanged = 0;
    if (age > life && !bound) [[unlikely]] {
        stateFlags |= kParticleDead;
        return drawPosition;
    }

    beamFlag = 0;
    const bool lightWanted = ApplyProperties(a, dt);

    const std::uint32_t flags = owner.params.flags;
    if (flags & kEmitterApplyWind) [[unlikely]]
        ApplyWind();
    Vector3 drawn;
    if (bound || (flags & (kEmitterCollide | kEmitterRotateToMotion))) [[unlikely]] {
        MoveAndTurn(t, dt, flags, bound);
        drawn = drawPosition;
    } else {
        drawn = PlaceForDrawing(flags, Advance(dt));
    }
    if (WantsHooks(lightWanted)) [[unlikely]] {
        FinishWithHooks(t, age, lightWanted);
        return drawPosition;
    }
    // Neither step changes the draw position.
    if (const int frames = owner.FrameCount(); frames > 1)
        UpdateFrame(age, frames);
    TakeEmitterState();
    return drawn;
}

// Whether the rest of the update starts a system, switches or updates a
// light, handles a sound, deals damage or moves a bound entity.
inline bool Particle::WantsHooks(bool lightWanted) const
{
    return (!targetHitStarted && targetHitName) || lightOn || (lightWanted && lightChanged) || sound3DChanged ||
           sound2DChanged || sound3DHandle != -1 || sound2DHandle != -1 || damageAccumulator != 0.0f || entityName;
}

inline void Particle::TakeEmitterState()
{
    const PEmitter& owner = *emitter;
    visible = owner.killed ? 0 : owner.visible;
    tag = owner.tag;
    spawnValue = owner.spawnValue;
}

// The rest of the update with its hooks, in their order.
void Particle::FinishWithHooks(float t, float age, bool lightWanted)
{
    RemoveFinishedAhead();
    const PEmitter& owner = *emitter;
    if (!targetHitStarted && targetHitName)
        StartTargetHitSystem(t);
    if (const int frames = owner.FrameCount(); frames > 1)
        UpdateFrame(age, frames);
    if (!lightOn && lightWanted && lightChanged) {
        lightOn = 1;
        ParticleLightOn(*this);
    }
    if (lightOn)
        ParticleLightUpdate(*this);
    visible = owner.killed ? 0 : owner.visible;
    tag = owner.tag;
    if (sound3DChanged || sound2DChanged || sound3DHandle != -1 || sound2DHandle != -1)
        UpdateSounds();
    if (damageAccumulator != 0.0f)
        DealDamage();
    spawnValue = owner.spawnValue;
    if (entityName)
        UpdateBoundEntityHook(entityHandle, owner.position, owner.params.forward, owner.ownerId);
}

void Particle::Update(float t) { UpdateOnce(t); }

// A bound particle past its life repeats it with the repeat flag, else holds at its end.
void Particle::HoldBoundAge(float t, float& age, float& a)
{
    if ((emitter->params.flags & kEmitterRepeatBound) && life > 0.0f) {
        age = std::fmod(age, life);
        birthTime = t - age;
        a = age / life;
    } else {
        a = 1.0f;
        age = 0.0f;
    }
}

void Particle::RotateToMotion(const Vector3& previous)
{
    Vector3 up, right, forward;
    rdGetViewAxes(&up, &right, &forward);
    const Vector3 d = drawPosition - previous;
    rotation = std::atan2(Vec3Dot(d, right), Vec3Dot(d, up));
}

void Particle::StartTargetHitSystem(float t)
{
    targetHitStarted = 1;
    SetParticleSystemOwner(CreateParticleSystem(t, SystemPath(targetHitName).c_str(), emitter->targetPoint),
                           emitter->ownerId);
}

void Particle::DealDamage()
{
    const std::int32_t units = RoundToInt32(damageAccumulator);
    ParticleDamageHook(*this, units, damageRadius);
    damageAccumulator -= static_cast<float>(units);
}

void Particle::ApplyWind()
{
    const ParticleWind& wind = GetParticleWind();
    float step = 1.0f;
    float target = speed;
    if (windWeight > 0.0f) {
        step = std::min(1.0f, wind.speed / (wind.constant * windWeight) + 0.01f);
        target = windWeight > 1.0f ? speed + wind.speed / windWeight : speed + wind.speed;
    }
    direction.x = Approach(direction.x, wind.direction.x, step);
    direction.y = Approach(direction.y, wind.direction.y, step);
    direction.z = Approach(direction.z, wind.direction.z, step);
    speed = Approach(speed, target, step);
}

void Particle::FollowEmitter()
{
    if (Vec3Equal(position, emitter->position))
        return;
    lightChanged = 1;
    position = drawPosition = emitter->position;
    if (emitter->params.flags & kEmitterDrawFromBottom)
        drawPosition = drawPosition + direction * (height * 0.5f);
}

void Particle::Collide(float t, const Vector3& previous, std::uint32_t flags)
{
    Vector3 hitPoint{}, hitNormal{};
    if (!ParticleCollisionTest(*this, previous, position, waterImpactWeight, &hitPoint, &hitNormal))
        return;
    const Vector3 toHit = hitPoint - previous;
    position = Vec3Dot(toHit, toHit) <= 1.0f ? previous : hitPoint;
    gravitySpeed = 0.0f;
    if (flags & kEmitterKillOnCollision) {
        stateFlags |= kParticleDead;
    } else {
        direction = hitNormal;
        stateFlags |= kParticleBounced;
        speedFactor *= dampening;
    }
    if ((flags & kEmitterKillSystemAtHit) && !killSystemStarted) {
        const Vector3 drawBefore = drawPosition; // not yet moved in this update
        StartKillSystemAtHit(t, drawBefore);
    }
}

void Particle::StartKillSystemAtHit(float t, const Vector3& drawPositionBefore)
{
    RemoveFinishedAhead();
    killSystemStarted = 1;
    const std::string name = emitter->KillSystemName();
    SetParticleSystemOwner(CreateKillSystem(t, SystemPath(name.c_str()).c_str(), drawPositionBefore, *emitter),
                           emitter->ownerId);
}

void Particle::UpdateSounds()
{
    const std::int32_t owner = emitter->ownerId;
    if (sound3DChanged) {
        sound3DChanged = 0;
        if (sound3DHandle != -1)
            StopParticleSound(sound3DHandle);
        sound3DLoops = ParticleSoundLoops(sound3DLoopCount);
        sound3DHandle = sound3DName ? PlayParticleSound3D(SoundPath(sound3DName).c_str(), drawPosition, owner,
                                                          sound3DLoopCount, sound3DRange, sound3DFalloff)
                                    : -1;
    } else if (sound3DHandle != -1) {
        UpdateParticleSound3D(sound3DHandle, owner, sound3DRange, sound3DFalloff, drawPosition);
    }
    if (sound2DChanged) {
        sound2DChanged = 0;
        if (sound2DHandle != -1)
            StopParticleSound(sound2DHandle);
        sound2DLoops = ParticleSoundLoops(sound2DLoopCount);
        sound2DHandle = sound2DName ? PlayParticleSound2D(SoundPath(sound2DName).c_str(), owner, sound2DLoopCount,
                                                          sound2DVolume, sound2DPan)
                                    : -1;
    } else if (sound2DHandle != -1) {
        UpdateParticleSound2D(sound2DHandle, owner, sound2DVolume, sound2DPan);
    }
}

// The update pass, here beside the update so that the update runs inline for
// each particle.
namespace {

// The step as the f32 0.1, so that a frame exactly 0.1 s late is one update.
constexpr double kSubStep = 0.1f;
// Sub-steps of one frame: those of the last 4 s, the oldest age emission creates.
constexpr long kMaxSubSteps = 40;

// A frame more than 0.1 s after the last update: the 0.1 s steps before
// `time`, at last + 0.1 k for every k with 0.1 k < time - last, then `time`.
void UpdateInSteps(Particle& particle, float time)
{
    const double last = particle.lastUpdateTime;
    const double difference = static_cast<double>(time) - last;
    if (difference > kSubStep) {
        const long steps = static_cast<long>(std::ceil(std::min(difference, 1e9) / kSubStep)) - 1;
        for (long k = std::max(1L, steps - kMaxSubSteps + 1); k <= steps; ++k)
            particle.Update(static_cast<float>(last + kSubStep * static_cast<double>(k)));
    }
    particle.Update(time);
}

void GrowBox(PEmitter& emitter, const Vector3& low, const Vector3& high)
{
    Vector3& min = emitter.boundsMin;
    Vector3& max = emitter.boundsMax;
    min = {std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z)};
    max = {std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z)};
}

void GrowByBeam(PEmitter& emitter, std::int32_t beamId)
{
    Vector3 low, high;
    if (GetBeamBounds(beamId, &low, &high))
        GrowBox(emitter, low, high);
}

// The emitter's bounds grown to hold the particle: its draw position with the
// larger of its width and height on every axis, or its beam's box.
inline void GrowBounds(PEmitter& emitter, const Particle& particle, const Vector3& at)
{
    if (particle.beamId != -1) [[unlikely]] {
        GrowByBeam(emitter, particle.beamId);
        return;
    }
    // Axis by axis: the vector forms go through shuffles.
    const float r = std::max(particle.width, particle.height);
    Vector3& min = emitter.boundsMin;
    Vector3& max = emitter.boundsMax;
    min.x = std::min(min.x, at.x - r);
    min.y = std::min(min.y, at.y - r);
    min.z = std::min(min.z, at.z - r);
    max.x = std::max(max.x, at.x + r);
    max.y = std::max(max.y, at.y + r);
    max.z = std::max(max.z, at.z + r);
}

// The order entries ahead of the walk whose lines are fetched: far enough for
// their fields to arrive before their update.
constexpr std::size_t kPrefetchAhead = 4;

// The cache lines an update reads: the particle's fields from its link on and
// the first keys in the room after it. Always inline: a call of it would be
// dropped as one without effect.
[[gnu::always_inline]] inline void PrefetchForUpdate(const Particle* particle)
{
    // Addresses as integers: the lines past a particle made by new lie
    // outside any object, where a pointer must not go; a prefetch of any
    // address is harmless.
    const auto fields = reinterpret_cast<std::uintptr_t>(&particle->next);
    const auto end = reinterpret_cast<std::uintptr_t>(particle) + sizeof(Particle) + 3 * 64;
#pragma GCC unroll 8
    for (std::uintptr_t line = fields; line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

} // namespace

bool IsFinished(const Particle& particle) { return particle.IsDead() || particle.emitter->killed; }

void UpdateListedParticles(float time)
{
    ParticleListState& list = GetParticleListState();
    std::vector<Particle*>& order = ParticleOrder();
    const std::size_t first = list.first;
    std::size_t read = order.size();
    std::size_t kept = read; // the walked particles that stay, closed up at the end of the order
    Particle** link = &list.head;
    list.removing = true;
    list.time = time;
    while (read > first) {
        Particle* const particle = order[--read];
        if (read >= first + kPrefetchAhead)
            if (const Particle* ahead = order[read - kPrefetchAhead])
                PrefetchForUpdate(ahead);
        if (!particle) // removed ahead of the walk
            continue;
        if (list.removing && IsFinished(*particle)) [[unlikely]] {
            RemoveParticle(link, time);
            continue;
        }
        order[--kept] = particle;
        link = &particle->next;
        list.ahead = read;
        list.link = link;
        if (time - particle->lastUpdateTime <= 0.1f) [[likely]] {
            const Vector3 at = particle->UpdateOnce(time);
            GrowBounds(*particle->emitter, *particle, at);
        } else {
            UpdateInSteps(*particle, time);
            GrowBounds(*particle->emitter, *particle, particle->drawPosition);
        }
    }
    list.removing = false;
    // The entries before `kept` are gone; they are let go of once they are half the order.
    list.first = kept;
    if (kept > order.size() / 2) {
        order.erase(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept));
        list.first = 0;
    }
}
