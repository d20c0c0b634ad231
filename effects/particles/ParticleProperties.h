#pragma once
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

// The time-keyed particle properties and the two records that carry them.

enum ParticlePropertyKind : std::uint32_t {
    kPropColor = 0,
    kPropOpacity = 1,
    kPropRotation = 2,
    kPropRotationSpeed = 3,
    kPropSizeWidth = 4,
    kPropSizeHeight = 5,
    kPropSpeed = 6,
    kPropUpDownSpeed = 7,
    kPropLightColor = 8,
    kPropLightRadius = 9,
    kPropLightFalloff = 10,
    kPropLightState = 11,
    kPropWindWeight = 12,
    kPropSizeSquare = 13,
    kPropCameraShake = 14,
    kPropCameraFlash = 15,
    kPropPlay3DSound = 16,
    kPropPlay2DSound = 17,
    kPropDampening = 18,
    kPropGravityWeight = 19,
    kPropWaterImpactWeight = 20,
    kProp3DSoundRange = 21,
    kProp3DSoundFalloff = 22,
    kProp3DSoundLoopCount = 23,
    kProp2DSoundVolume = 24,
    kProp2DSoundPanning = 25,
    kProp2DSoundLoopCount = 26,
    kPropBeamNodeBits = 27,
    kPropBeamTimeScale = 28,
    kPropBeamTimeExponent = 29,
    kPropBeamWaveAmplitude = 30,
    kPropBeamThickness = 31,
    kPropBeamMinThicknessCoef = 32,
    kPropBeamAmplitudeExponent = 33,
    kPropBeamFlickeringExponent = 34,
    kPropBeamJumpPeriod = 35,
    kPropBeamMaxJumpPeriodCoef = 36,
    kPropBeamStartColor = 37,
    kPropBeamEndColor = 38,
    kPropDamagePerSecond = 39,
    kPropDamageRadius = 40,
    kPropBeamTargetHitParticle = 41,
    kPropBindedEntityName = 42,
    kPropBindedMesh = 43,
};
constexpr int kParticlePropertyKindCount = 44;

enum class PropertyValueKind : std::uint8_t { Float, Colour, Bool, Name };
// How a key is randomised when a particle is born.
enum class PropertyRandomClass : std::uint8_t { Blend, None, Offset };

struct ParticlePropertyInfo {
    const char* name;
    PropertyValueKind valueKind;
    PropertyRandomClass randomClass;
};

// The row of a code 0 to 43; codes above 43 read as floats randomised by offset.
const ParticlePropertyInfo& GetParticlePropertyInfo(std::uint32_t code);

// One element of "ParticleProperties", 8 bytes on disk.
struct PropertyRecord {
    std::uint32_t code = 0;
    std::uint8_t firstKey = 0;
    std::uint8_t keyCount = 0;
    std::uint8_t reserved = 0;
    std::uint8_t editorFlags = 0; // bit 0: expanded in the editor's property tree
};
static_assert(sizeof(PropertyRecord) == 8);

// One element of "ParticleValues", 12 bytes on disk. Value and variance hold
// a float, a colour 0x00RRGGBB, a bool or a name offset, by the record's kind.
struct PropertyKey {
    float time = 0.0f;
    std::uint32_t value = 0;
    std::uint32_t variance = 0;
};
static_assert(sizeof(PropertyKey) == 12);

inline float KeyFloat(std::uint32_t word) { return std::bit_cast<float>(word); }
inline std::uint32_t FloatKeyWord(float value) { return std::bit_cast<std::uint32_t>(value); }

// a + round((b - a) x f) per channel of red, green and blue, halves to even;
// the top byte of the result is 0.
std::uint32_t BlendColourChannels(std::uint32_t a, std::uint32_t b, float f);

// The birth randomisation of a particle's key copy, record by record and key
// by key. Every record must lie inside the keys.
void RandomizePropertyKeys(std::span<const PropertyRecord> records, std::span<PropertyKey> keys);
// A key the birth randomisation changes, and how.
struct RandomizedKey {
    std::uint32_t index = 0;
    PropertyRandomClass randomClass = PropertyRandomClass::None;
};
// The keys the randomisation changes, in its order: those whose variance
// counts in their record's class, a key once for each record holding it.
std::vector<RandomizedKey> RandomizedKeys(std::span<const PropertyRecord> records, std::span<const PropertyKey> keys);
// The randomisation of a copy of the keys the list was made from.
void RandomizeKeys(std::span<const RandomizedKey> list, std::span<PropertyKey> keys);

// True when the record names at least one key and all of them lie inside a
// key array of keyCount entries.
bool PropertyRecordFits(const PropertyRecord& record, std::size_t keyCount);
