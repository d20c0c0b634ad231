/*
 * Builds two emitter records in memory, writes both as one particle system, then saves the second
 * again as an emitter template. Each record starts from shared defaults, gets its blend modes and
 * sprite, and then its property records. A property does not hold its own keys: it names a run in
 * the emitter's single key list, so a property and its keys are appended together. The first
 * failure sets the error text and ends the run.
 */
#include "tools/sample-game/SampleParticles.h"

#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterTemplate.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/particles/ParticleTextures.h"

#include <string>
#include <vector>

namespace {

constexpr char kFireFile[] = "Models\\Particles\\fire.psf";

// D3DBLEND values of the block's blend fields.
constexpr std::int32_t kBlendOne = 2, kBlendSourceAlpha = 5, kBlendInverseSourceAlpha = 6;

struct Key {
    float time;
    float value;
};

// Appends a record of float keys; records must come in ascending code.
void AddFloatProperty(EmitterRecord& emitter, std::uint32_t code, const std::vector<Key>& keys)
{
    PropertyRecord record;
    record.code = code;
    // The run starts where the key list ends now, so this is read before the keys are appended. In
    // Flames the opacity keys take 0 to 2, so speed starts at 3 and size at 5. The index is cut to
    // a byte, so a run has to start at 255 or lower.
    record.firstKey = static_cast<std::uint8_t>(emitter.keys.size());
    record.keyCount = static_cast<std::uint8_t>(keys.size());
    emitter.properties.push_back(record);
    for (const Key& key : keys)
        emitter.keys.push_back({key.time, FloatKeyWord(key.value), 0});
}

// Stores a name as a single key at time 0; its value word is what AddPoolString returns for the
// emitter's pool, not the text.
void AddNameProperty(EmitterRecord& emitter, std::uint32_t code, const std::string& name)
{
    PropertyRecord record;
    record.code = code;
    record.firstKey = static_cast<std::uint8_t>(emitter.keys.size());
    record.keyCount = 1;
    emitter.properties.push_back(record);
    emitter.keys.push_back({0.0f, AddPoolString(emitter.stringPool, name), 0});
}

// A generic emitter sending particles up the z axis.
EmitterRecord MakeEmitter(const std::string& name, float frequency, float life, float spread)
{
    EmitterRecord emitter;
    emitter.name = name;
    emitter.params.frequency = frequency;
    emitter.params.particleLife = life;
    // A quarter of the life: 0.25 for the flames, 0.75 for the smoke.
    emitter.params.particleLifeVariance = life / 4;
    emitter.params.spreadX = spread;
    emitter.params.spreadY = spread;
    emitter.params.forward = {0, 0, 1};
    emitter.params.right = {1, 0, 0};
    emitter.params.up = {0, 1, 0};
    return emitter;
}

bool Flames(EmitterRecord& flames)
{
    flames = MakeEmitter("flames", 24, 1.0f, 15);
    flames.params.sourceBlend = kBlendSourceAlpha;
    // A destination factor of one adds the sprite to what is behind it, so overlapping flames
    // brighten; the smoke's inverse source alpha covers the background instead.
    flames.params.destinationBlend = kBlendOne;
    if (!ApplyPickedTexture(flames.params, "Textures\\particles\\fire\\flame00.tga", nullptr))
        return false;
    AddFloatProperty(flames, kPropOpacity, {{0, 1}, {0.7f, 0.8f}, {1, 0}});
    AddFloatProperty(flames, kPropSpeed, {{0, 40}, {1, 20}});
    AddFloatProperty(flames, kPropSizeSquare, {{0, 10}, {1, 4}});
    AddNameProperty(flames, kPropPlay3DSound, "fire_loop");
    AddFloatProperty(flames, kProp3DSoundRange, {{0, 512}});
    AddFloatProperty(flames, kProp3DSoundFalloff, {{0, 1024}});
    AddFloatProperty(flames, kProp3DSoundLoopCount, {{0, 0}}); // 0: loops until the particle dies
    return true;
}

bool Smoke(EmitterRecord& smoke)
{
    smoke = MakeEmitter("smoke", 6, 3.0f, 25);
    smoke.params.sourceBlend = kBlendSourceAlpha;
    smoke.params.destinationBlend = kBlendInverseSourceAlpha;
    if (!ApplyPickedTexture(smoke.params, "Textures\\particles\\smoke\\smoke00.tga", nullptr))
        return false;
    AddFloatProperty(smoke, kPropOpacity, {{0, 0}, {0.2f, 0.5f}, {1, 0}});
    AddFloatProperty(smoke, kPropSpeed, {{0, 25}, {1, 10}});
    AddFloatProperty(smoke, kPropSizeSquare, {{0, 12}, {1, 40}});
    return true;
}

} // namespace

bool WriteSampleParticles(std::string& error)
{
    EmitterRecord flames, smoke;
    if (!Flames(flames) || !Smoke(smoke)) {
        error = "the particle sprites are missing";
        return false;
    }
    ParticleAttachment fire;
    fire.particleSystemName = "fire";
    // The attachment holds pointers to the two local records, so they must live until the file is
    // written.
    fire.emitters[0] = &flames;
    fire.emitters[1] = &smoke;
    fire.emitterCount = 2;
    if (!WriteParticleSystemFile(kFireFile, fire)) {
        error = std::string("cannot write ") + kFireFile;
        return false;
    }
    if (!SaveEmitterTemplate(".", "smoke", smoke)) {
        error = "cannot write Templates\\smoke";
        return false;
    }
    return true;
}
