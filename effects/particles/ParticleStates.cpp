// The snapshot records of particles, emitters and systems, field by field.
#include "effects/particles/ParticleStates.h"

#include "effects/particles/PEmitter.h"
#include "effects/particles/PSystem.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleBytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Copies fields between an object and its record bytes, in the direction asked.
class RecordFields {
public:
    // The bytes must reach past the highest offset used, as nothing here checks a length.
    RecordFields(std::uint8_t* bytes, bool toBytes) : bytes_(bytes), toBytes_(toBytes) {}

    // T is the member's declared type, so changing that type in the class also changes what the
    // record holds at this offset.
    template <typename T>
    void operator()(std::size_t offset, T& field)
    {
        if (toBytes_)
            StoreField(bytes_, offset, field);
        else
            field = LoadField<T>(bytes_, offset);
    }
    // Chosen over the template for a Vector3, which takes 12 bytes as x, y and z.
    void operator()(std::size_t offset, Vector3& v)
    {
        (*this)(offset, v.x);
        (*this)(offset + 4, v.y);
        (*this)(offset + 8, v.z);
    }
    // A byte stored in a word whose other bytes are zero.
    void Word(std::size_t offset, std::uint8_t& field)
    {
        // Saving widens the byte with zeros. Loading replaces the word and keeps its low byte, so
        // a stored 257 comes back as 1.
        std::uint32_t word = field;
        (*this)(offset, word);
        field = static_cast<std::uint8_t>(word);
    }

private:
    std::uint8_t* bytes_;
    bool toBytes_;
};

// One list serves both directions, so saving and restoring cannot drift apart. The emitter id is
// passed separately because the particle holds a pointer to its emitter, not an id. Fields are
// packed without padding, as with frameIndex at 63, so they cannot be read through a struct laid
// over the bytes.
void ParticleRecordFields(Particle& p, RecordFields f, std::int32_t& emitterId)
{
    f(0, p.life);
    f(4, p.direction);
    f(16, p.stateFlags);
    f(20, p.position);
    f(32, p.speed);
    f(36, p.upDownSpeed);
    f(40, p.gravitySpeed);
    f(44, p.waterImpactWeight);
    f(48, p.windWeight);
    f(52, p.dampening);
    f(56, p.speedFactor);
    f(60, p.lightChanged);
    f(61, p.lightOn);
    f(62, p.specialCollision);
    f(63, p.frameIndex);
    f(67, p.frameTime);
    f(71, p.sound3DChanged);
    f(72, p.sound2DChanged);
    f(73, p.sound3DRange);
    f(75, p.sound3DFalloff);
    f(77, p.sound3DLoopCount);
    f(79, p.sound3DHandle);
    f(83, p.sound2DLoopCount);
    f(85, p.sound2DVolume);
    f(87, p.sound2DPan);
    f(89, p.sound2DHandle);
    f.Word(93, p.effectSuppression);
    f(97, p.birthTime);
    f(101, p.lastUpdateTime);
    f(105, p.damageAccumulator);
    f(109, p.damageRadius);
    f(113, p.sortDepth);
    f(117, emitterId);
}

// No field covers the bytes from the end of lightColour up to 92: they are zero in a saved block
// and ignored on restoring.
void ParticleBlockFields(Particle& p, RecordFields f)
{
    f(0, p.drawPosition);
    f(12, p.colour);
    f(16, p.rotation);
    f(20, p.height);
    f(24, p.width);
    f(28, p.texture);
    f(32, p.drawMethod);
    f(36, p.sourceBlend);
    f(40, p.destinationBlend);
    f(44, p.lightRadius);
    f(48, p.lightFalloff);
    f(52, p.lightColour);
    f.Word(92, p.visible);
    f(96, p.tag);
    f(100, p.spawnValue);
    f.Word(104, p.beamFlag);
    f(108, p.beamId);
    f(112, p.beam.nodeBits);
    f(116, p.beam.timeScale);
    f(120, p.beam.timeExponent);
    f(124, p.beam.waveAmplitude);
    f(128, p.beam.thickness);
    f(132, p.beam.minThicknessCoef);
    f(136, p.beam.amplitudeExponent);
    f(140, p.beam.flickeringExponent);
    f(144, p.beam.jumpPeriod);
    f(148, p.beam.maxJumpPeriodCoef);
    f(152, p.beamStartColour);
    f(156, p.beamEndColour);
}

// Everything here is the emitter's running state; its parameters and keys are not part of the
// record.
void EmitterRecordFields(PEmitter& e, RecordFields f)
{
    f(0, e.id);
    f(4, e.stopped);
    f(8, e.ownerId);
    f(12, e.active);
    f(13, e.visible);
    f(14, e.tag);
    f(18, e.killed);
    f(19, e.initialForward);
    f(31, e.holdCount);
    f(35, e.firstEmissionPending);
    f(39, e.wait);
    f(43, e.rotationAccumulator);
    f(47, e.position);
    f(59, e.targetPoint);
    f(71, e.emittedInCycle);
    f(75, e.cycleStep);
    f(79, e.cycleValue);
    f(83, e.lastEmissionTime);
    f(87, e.cycleStartTime);
    f(91, e.elapsed);
    f(95, e.spawnValue);
    f(99, e.moved);
    f(100, e.moveOffset);
    f(112, e.boundsMin);
    f(124, e.boundsMax);
}

// The file index is not a member of the system, so the caller's variable stands in for it at
// offset 4.
void SystemRecordFields(PSystem& s, RecordFields f, std::int32_t& fileIndex)
{
    f(0, s.id);
    f(4, fileIndex);
    f(8, s.position);
    f(20, s.boundsMin);
    f(32, s.boundsMax);
    f(44, s.direction);
    f(56, s.ownerId);
    f(60, s.emittersCreated);
    f(64, s.visible);
    f(65, s.tag);
    f(69, s.killed);
    f(70, s.alwaysActive);
    f(71, s.lit);
}

} // namespace

void Particle::SaveState(std::uint8_t* record, std::uint8_t* block) const
{
    // The field lists take a mutable object because they also restore. When saving, the object
    // keeps its values: Word merely stores the same byte back.
    Particle& self = const_cast<Particle&>(*this);
    std::int32_t emitterId = emitter->id;
    // Cleared first so that bytes without a field do not carry over old memory contents.
    std::memset(record, 0, kParticleRecordSize);
    std::memset(block, 0, kParticleBlockSize);
    ParticleRecordFields(self, RecordFields(record, true), emitterId);
    ParticleBlockFields(self, RecordFields(block, true));
}

void Particle::RestoreState(const std::uint8_t* record, const std::uint8_t* block)
{
    // Read and dropped: the particle stays with the emitter it already has, so the caller has to
    // pick the right one beforehand.
    std::int32_t emitterId = 0;
    // The texture set before the call is kept, since the block's handle overwrites the member for
    // a moment.
    const TextureHandle given = texture;
    ParticleRecordFields(*this, RecordFields(const_cast<std::uint8_t*>(record), false), emitterId);
    ParticleBlockFields(*this, RecordFields(const_cast<std::uint8_t*>(block), false));
    texture = given;
    // The saved ids name a beam and sounds that this particle does not own now. With -1,
    // discarding it later leaves those of others alone.
    beamId = -1;
    sound3DHandle = sound2DHandle = -1;
}

void PEmitter::SaveState(std::uint8_t* record) const
{
    std::memset(record, 0, kEmitterRecordSize);
    EmitterRecordFields(const_cast<PEmitter&>(*this), RecordFields(record, true));
}

// Takes the fields as the record has them, except that emittedInCycle is bounded: -5 becomes 0 and
// 2147483647 becomes 2147483646.
void PEmitter::RestoreState(const std::uint8_t* record)
{
    EmitterRecordFields(*this, RecordFields(const_cast<std::uint8_t*>(record), false));
    // A count of particles: the emission step subtracts it from the cycle's
    // count and adds one to it, both in int.
    emittedInCycle = std::clamp(emittedInCycle, 0, std::numeric_limits<std::int32_t>::max() - 1);
}

void PSystem::SaveState(std::uint8_t* record, std::int32_t fileIndex) const
{
    std::memset(record, 0, kSystemRecordSize);
    // The index is a by-value parameter, which gives the field list a variable to refer to.
    SystemRecordFields(const_cast<PSystem&>(*this), RecordFields(record, true), fileIndex);
}

void PSystem::RestoreState(const std::uint8_t* record)
{
    // Only receives the word at offset 4; a caller that needs the index has to read it from the
    // record itself.
    std::int32_t fileIndex = 0;
    SystemRecordFields(*this, RecordFields(const_cast<std::uint8_t*>(record), false), fileIndex);
}
