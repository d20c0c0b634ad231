/*
 * Converts the emitter parameter block to and from its 280 byte file form. One table of offsets,
 * CopyFields, serves both directions, and FieldCopier's flag picks which way the bytes move, so
 * reading and writing cannot drift apart.
 */
#include "effects/particles/EmitterParams.h"

#include <cstring>

namespace {

// Copies one field between the block and its bytes, in the direction asked.
class FieldCopier {
public:
    FieldCopier(std::uint8_t* bytes, bool toBytes) : bytes_(bytes), toBytes_(toBytes) {}

    template <typename T>
    void operator()(std::size_t offset, T& field)
    {
        // For an array field T is the whole array, so all of its bytes are copied and no
        // terminating NUL is added. memcpy also lets bytes have any alignment.
        if (toBytes_)
            std::memcpy(bytes_ + offset, &field, sizeof field);
        else
            std::memcpy(&field, bytes_ + offset, sizeof field);
    }
    void operator()(std::size_t offset, Vector3& v)
    {
        (*this)(offset, v.x);
        (*this)(offset + 4, v.y);
        (*this)(offset + 8, v.z);
    }

private:
    std::uint8_t* bytes_;
    bool toBytes_;
};

// Offsets follow one another without gaps, from 0 to 268 + 12 = 280. The unused fields are copied
// too, so they survive a read and a write.
void CopyFields(EmitterParams& p, FieldCopier copy)
{
    copy(0, p.flags);
    copy(4, p.type);
    copy(8, p.generator);
    copy(12, p.pulseWaitOrCycleStep);
    copy(16, p.emitterLife);
    copy(20, p.wait);
    copy(24, p.frequency);
    copy(28, p.particlesPerCycle);
    copy(32, p.forward);
    copy(44, p.right);
    copy(56, p.up);
    copy(68, p.position);
    copy(80, p.width);
    copy(84, p.height);
    copy(88, p.spreadX);
    copy(92, p.spreadY);
    copy(96, p.rotationStep);
    copy(100, p.rotationStepVariance);
    copy(104, p.textureName);
    copy(120, p.textureDirectory);
    copy(184, p.frameCount);
    copy(188, p.frameLength);
    copy(192, p.particleLife);
    copy(196, p.particleLifeVariance);
    copy(200, p.sourceBlend);
    copy(204, p.destinationBlend);
    copy(208, p.unused208);
    copy(212, p.drawMethod);
    copy(216, p.killSystemName);
    copy(264, p.pulseWaitVariance);
    copy(268, p.unused268);
}

} // namespace

EmitterParams ReadEmitterParams(const std::uint8_t* bytes)
{
    EmitterParams params;
    // The const_cast is only for the shared signature; with false the bytes are read and not
    // written.
    CopyFields(params, FieldCopier(const_cast<std::uint8_t*>(bytes), false));
    return params;
}

void WriteEmitterParams(const EmitterParams& params, std::uint8_t* bytes)
{
    // CopyFields needs a block it could modify, hence the local copy. The caller must provide room
    // for 280 bytes.
    EmitterParams copy = params;
    CopyFields(copy, FieldCopier(bytes, true));
}
