#pragma once
#include "effects/particles/ParticleKeys.h"
#include "effects/particles/ParticleProperties.h"
#include "effects/particles/ParticleSlots.h"
#include "foundation/Vector3.h"
#include "render/TextureTable.h"

#include <cstdint>
#include <span>
#include <vector>

class PEmitter;
struct PropertyProgram;

// Where an emitter places a new particle.
struct ParticleSpawn {
    Vector3 position{};
    Vector3 direction{};
    float rotation = 0.0f;
};

enum ParticleStateFlags : std::uint32_t {
    kParticleDead = 0x1,
    kParticleBounced = 0x2,
};

// Beam shape values a particle hands to its beam.
struct ParticleBeamParams {
    std::int32_t nodeBits = 8;
    float timeScale = 1.0f;
    float timeExponent = 1.0f;
    float waveAmplitude = 64.0f;
    float thickness = 8.0f;
    float minThicknessCoef = 0.25f;
    float amplitudeExponent = 1.0f;
    float flickeringExponent = 0.2f;
    float jumpPeriod = 1.7f;
    float maxJumpPeriodCoef = 1.5f;
};

// One live element of an effect. Every particle sits in one global list,
// newest first; its emitter outlives it through the hold it takes. Emitters
// make their particles in slots of their own, each key copy right after its
// particle.
class Particle {
public:
    // Born at `time` from the spawn data (null: at the origin), holding the
    // emitter. Updated once at its birth time. Made by new, its keys on the heap.
    Particle(float time, const ParticleSpawn* spawn, PEmitter* emitter);
    // The same in a slot of the emitter's slots, its keys in the slot's room.
    Particle(float time, const ParticleSpawn* spawn, PEmitter* emitter, const ParticleSlot& slot);
    virtual ~Particle();
    // Restored in a slot from a snapshot's record, block and keys, linked after
    // `previous` (at the head when null): no hold, no first update.
    Particle(PEmitter* emitter, Particle* previous, const std::uint8_t* record, const std::uint8_t* block,
             std::span<const PropertyKey> keyCopy, const ParticleSlot& slot);
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    // The 121-byte record and the 164-byte block of the snapshot.
    void SaveState(std::uint8_t* record, std::uint8_t* block) const;
    // Keeps the texture the emitter gave; beam and sound handles become -1.
    void RestoreState(const std::uint8_t* record, const std::uint8_t* block);

    void Update(float time);
    void ApplyWind();

    float EvalFloatCurve(const PropertyRecord& record, float t) const;
    // The name in the emitter's structured block, or null for none.
    const char* EvalNameCurve(const PropertyRecord& record, float t) const;
    bool EvalBoolCurve(const PropertyRecord& record, float t) const;
    std::uint32_t EvalColorCurve(const PropertyRecord& record, float t) const;

    Vector3 GetDirection() const { return direction; }
    bool IsLit() const;
    bool IsAlignedToEmitter() const;
    const Vector3* GetEmitterPosition() const;
    const Vector3* GetEmitterTarget() const;
    const char* GetEmitterSpecialText() const;
    bool GetEmitterNoFovChange() const;
    const void* GetEmitterSystemData() const;
    Particle* GetNext() const { return next; }
    PEmitter* GetEmitter() const { return emitter; }
    void SetSortDepth(float value) { sortDepth = value; }
    float GetSortDepth() const { return sortDepth; }
    bool IsDead() const { return (stateFlags & kParticleDead) != 0; }

    // The fields of rarer steps and of the drawing come first, then those that
    // every update reads or writes, which end where the keys start in the
    // particle's slot.
    std::int32_t drawMethod = 0;
    std::int32_t sourceBlend = 0;
    std::int32_t destinationBlend = 0;
    ParticleBeamParams beam;
    float waterImpactWeight = 0.0f;
    float windWeight = 1.0f;
    float dampening = 1.0f;
    std::uint8_t specialCollision = 0;
    std::uint8_t killSystemStarted = 0;
    std::uint8_t effectSuppression = 0; // bit 0 no camera shake, bit 1 no camera flash
    // The passes each playing sound was started with; 0 loops for ever.
    std::uint8_t sound3DLoops = 1;
    std::uint8_t sound2DLoops = 1;
    std::uint8_t inSlot = 0; // made in a slot of its emitter's, else by new
    std::int32_t lastRandomFrame = -1;
    const char* sound3DName = nullptr;
    const char* sound2DName = nullptr;
    std::uint16_t sound3DRange = 0;
    std::uint16_t sound3DFalloff = 0;
    std::uint16_t sound3DLoopCount = 1;
    std::uint16_t sound2DLoopCount = 1;
    std::int16_t sound2DVolume = 100;
    std::int16_t sound2DPan = 64;
    std::int32_t entityHandle = -1;
    float damageRadius = 0.0f;
    float sortDepth = 0.0f;

    Particle* next = nullptr;
    PEmitter* emitter = nullptr; // the emitter that made it
    const PropertyRecord* records = nullptr; // the emitter's, shared
    std::uint32_t recordCount = 0;
    std::uint32_t stateFlags = 0;
    float life = 0.0f;
    float birthTime = 0.0f;
    float lastUpdateTime = 0.0f;
    std::int32_t beamId = -1;
    Vector3 position{};
    Vector3 direction{};
    float speed = 0.0f;
    float upDownSpeed = 0.0f;
    float gravitySpeed = 0.0f;
    float speedFactor = 1.0f;
    Vector3 drawPosition{};
    std::uint32_t colour = 0xFFFFFFFFu;
    float rotation = 0.0f;
    float height = 0.0f;
    float width = 0.0f;
    TextureHandle texture = -1;
    std::uint32_t beamStartColour = 0x00FFFFFFu;
    std::uint32_t beamEndColour = 0x00FFFFFFu;
    std::int32_t frameIndex = 0;
    float frameTime = 0.0f;
    std::uint8_t beamFlag = 0;
    std::uint8_t lightChanged = 0;
    std::uint8_t lightOn = 0;
    std::uint8_t visible = 1;
    std::uint8_t sound3DChanged = 0;
    std::uint8_t sound2DChanged = 0;
    std::uint8_t targetHitStarted = 0;
    std::int32_t sound3DHandle = -1;
    std::int32_t sound2DHandle = -1;
    float damageAccumulator = 0.0f;
    float lightRadius = 0.0f;
    float lightFalloff = 0.0f;
    std::uint32_t lightColour = 0;
    std::uint32_t tag = 0;
    float spawnValue = 0.0f;
    const char* entityName = nullptr;
    const char* targetHitName = nullptr;
    ParticleKeys keys; // own copy

private:
    friend void UpdateListedParticles(float time);
    // Returns the draw position.
    Vector3 UpdateOnce(float time);
    void TakeEmitterValues();
    struct LightWork;
    bool ApplyProperties(float a, float dt);
    void RunProgram(const PropertyProgram& program, float a, float dt, LightWork& light);
    void ApplyRecords(float a, float dt, LightWork& light);
    void ApplyRecord(const PropertyRecord& record, float a, float dt, LightWork& light);
    void SetOpacity(float opacity);
    void Turn(float angle);
    void HoldBoundAge(float t, float& age, float& a);
    void FollowEmitter();
    Vector3 Advance(float dt);
    Vector3 PlaceForDrawing(std::uint32_t flags, const Vector3& at);
    void MoveAndTurn(float t, float dt, std::uint32_t flags, bool bound);
    void Collide(float t, const Vector3& previous, std::uint32_t flags);
    void StartKillSystemAtHit(float t, const Vector3& drawPositionBefore);
    void RotateToMotion(const Vector3& previous);
    void StartTargetHitSystem(float t);
    void UpdateFrame(float age, int count);
    bool WantsHooks(bool lightWanted) const;
    void TakeEmitterState();
    void FinishWithHooks(float t, float age, bool lightWanted);
    void UpdateSounds();
    void DealDamage();
};

// How a particle's update applies a record its emitter has prepared.
enum class PropertyStepKind : std::uint8_t {
    Store,         // a float whose whole effect is to be stored in the step's field
    Opacity,       // the colours' top byte
    RotationSpeed, // the rotation turned by it
    Record,        // by the record's code
};
// A record as a particle's update applies it, prepared once by the emitter.
struct PropertyStep {
    PropertyRecord record;
    float Particle::*field = nullptr;
    PropertyStepKind kind = PropertyStepKind::Record;
    // A float of two keys at the times of the program's segment: its value
    // comes from the point on the segment that every such step shares.
    bool onSegment = false;
};
// A float of two keys on the program's segment whose whole effect is to be
// stored in its field.
struct SegmentStore {
    float Particle::*field = nullptr;
    std::uint32_t firstKey = 0;
};
// An emitter's records as its particles' update applies them: the steps in
// record order, then a tail of steps on the segment taken out of them where
// the order does not matter: an opacity, a rotation speed and the stores.
struct PropertyProgram {
    std::vector<PropertyStep> steps;
    std::int32_t opacityKey = -1; // the first key of the tail's opacity; -1 for none
    std::int32_t turnKey = -1;    // the same of its rotation speed
    std::vector<SegmentStore> segmentStores;
    // The first of the two keys whose times the steps on the segment share; -1 for none.
    std::int32_t segmentKey = -1;
    std::uint32_t recordCount = 0;
    bool lightSteps = false; // a record sets the light's colour, radius, falloff or state
};
// The records' keys lie inside `keys`.
PropertyProgram PreparePropertyProgram(std::span<const PropertyRecord> records, std::span<const PropertyKey> keys);
// The field a record of this code stores its float value in, when that is all it does; else null.
float Particle::*PlainFloatField(std::uint32_t code);

// The global list, newest first.
Particle* GetParticleListHead();
int LiveParticleCount();
// Births beyond this many live particles are skipped.
constexpr int kMaxLiveParticles = 65536;

// Once per frame, every particle in list order: a dead one or one whose emitter
// is killed is removed, the others are updated in steps of at most 0.1 s. Every
// removal comes before anything an update does that others can see.
void UpdateAllParticles(float time);
// Deletes every particle (its beam first) and empties the list.
void DeleteAllParticles();
// Destroys a particle taken out of the list and gives its slot back to its emitter.
void DestroyParticle(Particle* particle);

// The wind; nothing changes it.
struct ParticleWind {
    Vector3 direction{1.0f, 0.0f, 0.0f};
    float speed = 0.0f;
    float constant = 50.0f;
};
ParticleWind& GetParticleWind();

// No caller: adds each moved emitter's offset to its particles; copies every
// emitter's visible flag and tag into its particles.
void MoveMovedEmitterParticles();
void CopyEmitterVisibility();
