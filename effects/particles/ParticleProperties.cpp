/*
 * Holds the table that says how each property code is valued and randomised, and applies that
 * randomisation to a particle's keys. RandomizedKeys looks up the class of each record and lists
 * the keys whose variance has an effect; RandomizeKeys walks the list and changes the values in
 * place. Variances are left as they were, so one list serves every copy of the same keys. Records
 * have to lie inside the keys, which PropertyRecordFits tests, because the keys are indexed
 * without a check.
 */
#include "effects/particles/ParticleProperties.h"

#include "foundation/Random.h"

#include <array>
#include <cmath>

namespace {

using V = PropertyValueKind;
using R = PropertyRandomClass;

// The row number is the code, so the order must match ParticlePropertyKind: row 13 is
// kPropSizeSquare. A missing row would still compile and leave a null name at the end.
constexpr std::array<ParticlePropertyInfo, kParticlePropertyKindCount> kProperties = {{
    {"Color", V::Colour, R::Blend},
    {"Opacity", V::Float, R::Offset},
    {"Rotation", V::Float, R::Offset},
    {"Rotation Speed", V::Float, R::Offset},
    {"Size - Width", V::Float, R::Offset},
    {"Size - Height", V::Float, R::Offset},
    {"Speed", V::Float, R::Offset},
    {"Up/Down Speed", V::Float, R::Offset},
    {"Light - color", V::Colour, R::Blend},
    {"Light - radius", V::Float, R::Offset},
    {"Light - falloff", V::Float, R::Offset},
    {"Light - state", V::Bool, R::Blend},
    {"Wind - weight", V::Float, R::Offset},
    {"Size - square", V::Float, R::Offset},
    {"Camera - shake", V::Float, R::Offset},
    {"Camera - flash", V::Float, R::Offset},
    {"Play 3D Sound", V::Name, R::None},
    {"Play 2D Sound", V::Name, R::None},
    {"Dampening", V::Float, R::Offset},
    {"Grav - weight", V::Float, R::Offset},
    {"Water impact weight", V::Float, R::Offset},
    {"3D Sound - Range", V::Float, R::Offset},
    {"3D Sound - Falloff", V::Float, R::Offset},
    {"3D Sound - Loopcount", V::Float, R::Offset},
    {"2D Sound - Volume", V::Float, R::Offset},
    {"2D Sound - Panning", V::Float, R::Offset},
    {"2D Sound - Loopcount", V::Float, R::Offset},
    {"Beam - Node Bits", V::Float, R::Offset},
    {"Beam - Time Scale", V::Float, R::Offset},
    {"Beam - Time Exponent", V::Float, R::Offset},
    {"Beam - Wave Amplitude", V::Float, R::Offset},
    {"Beam - Thickness", V::Float, R::Offset},
    {"Beam - Min. Thickness Coef", V::Float, R::Offset},
    {"Beam - Amplitude Exponent", V::Float, R::Offset},
    {"Beam - Flickering Exponent", V::Float, R::Offset},
    {"Beam - Jump Period", V::Float, R::Offset},
    {"Beam - Max. Jump Period Coef", V::Float, R::Offset},
    {"Beam - Start Color", V::Colour, R::Blend},
    {"Beam - End Color", V::Colour, R::Blend},
    {"Damage - Per Second", V::Float, R::Offset},
    {"Damage - Radius", V::Float, R::Offset},
    {"Beam - Target Hit Particle", V::Name, R::None},
    {"Binded entity name", V::Name, R::None},
    {"Binded mesh", V::Name, R::Offset},
}};

constexpr ParticlePropertyInfo kUnknownProperty = {"", V::Float, R::Offset};

// 2^-32 as the blend draw scales a random word.
constexpr float kUnitScale = 2.3283064e-10f;

// Whether the randomisation of its class changes the key: a blend with a
// variance word, an offset with a variance other than 0.0.
bool ChangesKey(PropertyRandomClass randomClass, const PropertyKey& key)
{
    // The two classes read the same word differently: 0x80000000 is -0.0 and changes nothing as an
    // offset, but counts as a variance for a blend.
    switch (randomClass) {
    case R::Blend:
        return key.variance != 0;
    case R::Offset:
        return KeyFloat(key.variance) != 0.0f;
    case R::None:
        break;
    }
    return false;
}

void RandomizeKey(PropertyRandomClass randomClass, PropertyKey& key)
{
    // Returns before a random number is drawn, so unchanged keys do not shift the random sequence.
    if (!ChangesKey(randomClass, key))
        return;
    // One factor from 0 to 1 serves all three channels, so the result lies between the two
    // colours. For a bool with value 0 and variance 1, a factor above 0.5 gives 1.
    if (randomClass == R::Blend)
        key.value = BlendColourChannels(key.value, key.variance, static_cast<float>(RandomUInt32()) * kUnitScale);
    else
        key.value = FloatKeyWord(KeyFloat(key.value) + RandomVariance(KeyFloat(key.variance)));
}

} // namespace

const ParticlePropertyInfo& GetParticlePropertyInfo(std::uint32_t code)
{
    // The code may come straight from a record, so it is checked against the table's size before
    // indexing.
    return code < kProperties.size() ? kProperties[code] : kUnknownProperty;
}

std::uint32_t BlendColourChannels(std::uint32_t a, std::uint32_t b, float f)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int from = static_cast<int>((a >> shift) & 0xFFu);
        const int to = static_cast<int>((b >> shift) & 0xFFu);
        float step = static_cast<float>(to - from) * f;
        if (!(std::fabs(step) < 1073741824.0f)) // NaN, or past what an int holds
            step = 0.0f;
        // From 200 to 100 with f 0.125 the step is -12.5, which rounds to -12 and gives 188.
        const auto channel = static_cast<std::uint32_t>(from + static_cast<int>(std::nearbyint(step)));
        // An f outside 0 to 1 wraps instead of saturating: from 200 to 250 with f 2 makes 300,
        // stored as 44.
        result |= (channel & 0xFFu) << shift;
    }
    return result;
}

bool PropertyRecordFits(const PropertyRecord& record, std::size_t keyCount)
{
    // A record with firstKey 3 and keyCount 2 needs an array of at least 5 keys.
    return record.keyCount > 0 && std::size_t{record.firstKey} + record.keyCount <= keyCount;
}

std::vector<RandomizedKey> RandomizedKeys(std::span<const PropertyRecord> records, std::span<const PropertyKey> keys)
{
    std::vector<RandomizedKey> list;
    for (const PropertyRecord& record : records) {
        const PropertyRandomClass randomClass = GetParticlePropertyInfo(record.code).randomClass;
        // A key shared by two records is listed twice, and RandomizeKeys then applies the second
        // change to the result of the first.
        for (std::uint32_t k = record.firstKey; k < std::uint32_t{record.firstKey} + record.keyCount; ++k)
            if (ChangesKey(randomClass, keys[k]))
                list.push_back({k, randomClass});
    }
    return list;
}

void RandomizeKeys(std::span<const RandomizedKey> list, std::span<PropertyKey> keys)
{
    // List order fixes which random number each key gets.
    for (const RandomizedKey& entry : list)
        RandomizeKey(entry.randomClass, keys[entry.index]);
}

void RandomizePropertyKeys(std::span<const PropertyRecord> records, std::span<PropertyKey> keys)
{
    RandomizeKeys(RandomizedKeys(records, keys), keys);
}
