/*
 * Checks how particle properties are described, randomised and evaluated over a particle's life.
 * The table gives each code a value kind and a random class; the random class decides how a key's
 * variance word changes its value when a particle gets its copy of the emitter's keys. The curve
 * functions then read that copy at a given age. The blend and randomisation tests call free
 * functions directly, while CurveTest goes through a real emitter and its first particle, because
 * evaluation needs the particle's records, keys and name block.
 */
#include "effects/particles/ParticleProperties.h"

#include "effects/particles/tests/ParticleFixture.h"
#include "testing/RandomDrawCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using V = PropertyValueKind;
using R = PropertyRandomClass;

TEST(ParticlePropertyTable, EveryCodeHasItsNameValueKindAndRandomClass)
{
    struct Row {
        std::uint32_t code;
        const char* name;
        V kind;
        R random;
    };
    // Codes past 43 share one fallback: an empty name, a float value and an offset variance. Code
    // 43 is the exception among the names, since its random class is Offset and not None, which
    // the randomisation test below depends on.
    const Row rows[] = {
        {0, "Color", V::Colour, R::Blend},
        {1, "Opacity", V::Float, R::Offset},
        {2, "Rotation", V::Float, R::Offset},
        {3, "Rotation Speed", V::Float, R::Offset},
        {4, "Size - Width", V::Float, R::Offset},
        {5, "Size - Height", V::Float, R::Offset},
        {6, "Speed", V::Float, R::Offset},
        {7, "Up/Down Speed", V::Float, R::Offset},
        {8, "Light - color", V::Colour, R::Blend},
        {9, "Light - radius", V::Float, R::Offset},
        {10, "Light - falloff", V::Float, R::Offset},
        {11, "Light - state", V::Bool, R::Blend},
        {12, "Wind - weight", V::Float, R::Offset},
        {13, "Size - square", V::Float, R::Offset},
        {14, "Camera - shake", V::Float, R::Offset},
        {15, "Camera - flash", V::Float, R::Offset},
        {16, "Play 3D Sound", V::Name, R::None},
        {17, "Play 2D Sound", V::Name, R::None},
        {18, "Dampening", V::Float, R::Offset},
        {19, "Grav - weight", V::Float, R::Offset},
        {20, "Water impact weight", V::Float, R::Offset},
        {21, "3D Sound - Range", V::Float, R::Offset},
        {22, "3D Sound - Falloff", V::Float, R::Offset},
        {23, "3D Sound - Loopcount", V::Float, R::Offset},
        {24, "2D Sound - Volume", V::Float, R::Offset},
        {25, "2D Sound - Panning", V::Float, R::Offset},
        {26, "2D Sound - Loopcount", V::Float, R::Offset},
        {27, "Beam - Node Bits", V::Float, R::Offset},
        {28, "Beam - Time Scale", V::Float, R::Offset},
        {29, "Beam - Time Exponent", V::Float, R::Offset},
        {30, "Beam - Wave Amplitude", V::Float, R::Offset},
        {31, "Beam - Thickness", V::Float, R::Offset},
        {32, "Beam - Min. Thickness Coef", V::Float, R::Offset},
        {33, "Beam - Amplitude Exponent", V::Float, R::Offset},
        {34, "Beam - Flickering Exponent", V::Float, R::Offset},
        {35, "Beam - Jump Period", V::Float, R::Offset},
        {36, "Beam - Max. Jump Period Coef", V::Float, R::Offset},
        {37, "Beam - Start Color", V::Colour, R::Blend},
        {38, "Beam - End Color", V::Colour, R::Blend},
        {39, "Damage - Per Second", V::Float, R::Offset},
        {40, "Damage - Radius", V::Float, R::Offset},
        {41, "Beam - Target Hit Particle", V::Name, R::None},
        {42, "Binded entity name", V::Name, R::None},
        {43, "Binded mesh", V::Name, R::Offset},
        {44, "", V::Float, R::Offset},
        {1000, "", V::Float, R::Offset},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const ParticlePropertyInfo& info = GetParticlePropertyInfo(row.code);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(info.valueKind, row.kind);
        EXPECT_EQ(info.randomClass, row.random);
    }
}

TEST(ParticleColourBlend, ChannelsRoundHalvesToEvenAndDropTheTopByte)
{
    struct Case {
        std::uint32_t a, b;
        float f;
        std::uint32_t expected;
    };
    // The step from a to b is rounded, not the finished channel. In the last case the step of 1.5
    // rounds to 2 and leaves 1, whereas rounding the finished 1.5 would give 2.
    const Case cases[] = {
        {0x00FF0000u, 0x000000FFu, 0.5f, 0x007F0080u}, // 255 - 127.5 -> 127; 127.5 -> 128
        {0xFF102030u, 0x00102030u, 0.7f, 0x00102030u},
        {0x00000000u, 0x00FFFFFFu, 1.0f, 0x00FFFFFFu},
        {0x00030303u, 0x00000000u, 0.5f, 0x00010101u}, // 3 - 1.5 -> 3 - 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColourChannels(c.a, c.b, c.f), c.expected) << std::hex << c.a << " " << c.b;
}

TEST(ParticleColourBlend, AFractionPastTheIntRangeKeepsTheFirstColour)
{
    // No usable integer step comes from these fractions, so the first colour is returned, still
    // without its top byte.
    for (const float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f})
        EXPECT_EQ(BlendColourChannels(0xFF102030u, 0x00405060u, f), 0x00102030u) << f;
    // Fractions are not clamped to 1: 0x10 plus twice the step of 0x10 is 0x30.
    EXPECT_EQ(BlendColourChannels(0x00000010u, 0x00000020u, 2.0f), 0x00000030u) << "extrapolation stays";
}

class CurveTest : public ParticleTest {
protected:
    // The first particle of an emitter with one record of these keys.
    Particle& Born(ParticlePropertyKind code, std::vector<PropertyKey> keys)
    {
        EmitterSetup setup;
        setup.Keys(code, std::move(keys));
        // Names start at offsets 1 ("ab") and 4 ("cd"). The length is given because the text
        // begins with a NUL, where a plain C string would end.
        setup.block = std::string("\0ab\0cd\0", 7);
        PEmitter& e = Start(setup);
        // The emitter starts at time 0, and this update at the same time gives birth to the one
        // particle the helper returns. The reference is good only until DeleteAllEmitters.
        UpdateAllEmitters(0.0f);
        EXPECT_EQ(CountOf(e), 1);
        return *ParticlesOf(e)[0];
    }
    static PropertyKey F(float time, float value) { return {time, FloatKeyWord(value), 0}; }
};

TEST_F(CurveTest, FloatCurveHoldsExtrapolatesAndInterpolates)
{
    struct Case {
        const char* what;
        std::vector<PropertyKey> keys;
        float age;
        float expected;
    };
    // A lone key ignores its time. Before the first of several keys the first segment is extended
    // backwards: keys 10 at 0.5 and 20 at 1 fall by 20 per unit, so age 0 gives 0. A first segment
    // without length has no slope and holds its first value instead. Where keys share a time, the
    // last of them wins once that time is reached.
    const Case cases[] = {
        {"one key before 0", {F(0.3f, 7)}, -1.0f, 7},
        {"one key at 0.5", {F(0.3f, 7)}, 0.5f, 7},
        {"one key after 1", {F(0.3f, 7)}, 3.0f, 7},
        {"middle", {F(0, 10), F(1, 20)}, 0.5f, 15},
        {"past the end", {F(0, 10), F(1, 20)}, 2.0f, 20},
        {"at 0", {F(0, 10), F(1, 20)}, 0.0f, 10},
        {"before a first key at 0.5", {F(0.5f, 10), F(1, 20)}, 0.0f, 0},
        {"before a zero-length first segment", {F(0.5f, 10), F(0.5f, 30), F(1, 20)}, 0.0f, 10},
        {"before two keys at one time", {F(0.5f, 10), F(0.5f, 30)}, 0.2f, 10},
        {"at two keys at one time", {F(0.5f, 10), F(0.5f, 30)}, 0.5f, 30},
        {"equal times are stepped over", {F(0, 10), F(0.5f, 30), F(0.5f, 50), F(1, 70)}, 0.5f, 50},
        {"three keys", {F(0, 0), F(0.5f, 10), F(1, 30)}, 0.75f, 20},
        {"not a number holds the last", {F(0, 10), F(1, 20)}, std::nanf(""), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Particle& p = Born(kPropSpeed, c.keys);
        EXPECT_FLOAT_EQ(p.EvalFloatCurve(p.records[0], c.age), c.expected);
        DeleteAllEmitters();
    }
}

TEST_F(CurveTest, NameAndBoolCurvesStepAndGiveTheFirstKeyBeforeIt)
{
    // The switch happens exactly at a key's time, so 1.0 already gives the second name. Unlike
    // float curves, nothing is extended before the first key; its value simply applies from birth.
    Particle& name = Born(kPropPlay3DSound, {{0.5f, 1, 0}, {1.0f, 4, 0}});
    const PropertyRecord& r = name.records[0];
    EXPECT_STREQ(name.EvalNameCurve(r, 0.0f), "ab");
    EXPECT_STREQ(name.EvalNameCurve(r, 0.9f), "ab");
    EXPECT_STREQ(name.EvalNameCurve(r, 1.0f), "cd");
    // Both the particle and the record reference taken from it end here.
    DeleteAllEmitters();

    Particle& flag = Born(kPropLightState, {{0.5f, 1, 0}, {0.8f, 0, 0}});
    EXPECT_TRUE(flag.EvalBoolCurve(flag.records[0], 0.0f));
    EXPECT_TRUE(flag.EvalBoolCurve(flag.records[0], 0.7f));
    EXPECT_FALSE(flag.EvalBoolCurve(flag.records[0], 0.8f));
}

TEST_F(CurveTest, NamesOutsideTheBlockOrEmptyAreNoName)
{
    // Offsets 0 (the editor's "no name"), 3 (the NUL after "ab"), 7 (the end) and far beyond.
    for (std::uint32_t offset : {0u, 3u, 7u, 0xFFFFFFF0u}) {
        // A bad offset does not stop the emitter or its particle from being created; it shows only
        // on evaluation, as a null pointer and not as an empty string.
        Particle& p = Born(kPropPlay2DSound, {{0.0f, offset, 0}});
        EXPECT_EQ(p.EvalNameCurve(p.records[0], 0.5f), nullptr) << offset;
        DeleteAllEmitters();
    }
}

TEST_F(CurveTest, ColourCurveBlendsChannelsAndHoldsWholeWords)
{
    // Between two keys the result matches BlendColourChannels, top byte cleared. With one key, or
    // past the last, the stored word comes back untouched, so its top byte survives.
    Particle& p = Born(kPropColor, {{0.0f, 0x00FF0000u, 0}, {1.0f, 0x000000FFu, 0}});
    EXPECT_EQ(p.EvalColorCurve(p.records[0], 0.5f), 0x007F0080u);
    DeleteAllEmitters();
    Particle& held = Born(kPropColor, {{0.0f, 0xAB123456u, 0}});
    EXPECT_EQ(held.EvalColorCurve(held.records[0], 0.5f), 0xAB123456u);
    DeleteAllEmitters();
    Particle& last = Born(kPropColor, {{0.0f, 0x00000000u, 0}, {0.5f, 0xCD654321u, 0}});
    EXPECT_EQ(last.EvalColorCurve(last.records[0], 0.9f), 0xCD654321u);
}

TEST_F(CurveTest, RecordsOutsideTheKeysAreDropped)
{
    EmitterSetup setup;
    setup.Floats(kPropSpeed, {{0, 1}, {1, 2}});
    // A record is kept only if it has keys and its first key plus its key count stays within the
    // key array. Here 1 + 2 = 3 exceeds the 2 keys.
    setup.records.push_back({kPropSizeWidth, 1, 2, 0}); // keys 1 and 2 of 2
    setup.records.push_back({kPropSizeHeight, 0, 0, 0}); // no keys
    // Key 1 alone fits, since 1 + 1 = 2. It is also the second key of the speed record, so records
    // may overlap.
    setup.records.push_back({kPropRotation, 1, 1, 0});
    PEmitter& e = Start(setup);
    ASSERT_EQ(e.records.size(), 2u);
    EXPECT_EQ(e.records[0].code, kPropSpeed);
    EXPECT_EQ(e.records[1].code, kPropRotation);
}

TEST(ParticleRandomisation, DrawsOnlyForNonZeroVariancesInRecordAndKeyOrder)
{
    struct Case {
        const char* what;
        PropertyRecord record;
        PropertyKey key;
        std::int64_t draws;
        bool changes;
    };
    // For colours the variance word is a second colour to blend towards, and the word 0 means
    // none. For floats the test is on the number and not on its bits, so -0.0 draws nothing
    // although its word is not 0. Names ignore even a full variance word, except code 43, whose
    // value is shifted like a float.
    const Case cases[] = {
        {"colour, variance 0", {kPropColor, 0, 1, 0}, {0, 0x00FF00FFu, 0}, 0, false},
        {"colour, second colour", {kPropColor, 0, 1, 0}, {0, 0x00000000u, 0x00FFFFFFu}, 1, true},
        {"float, variance 0.0", {kPropSpeed, 0, 1, 0}, {0, FloatKeyWord(3), FloatKeyWord(0.0f)}, 0, false},
        {"float, variance -0.0", {kPropSpeed, 0, 1, 0}, {0, FloatKeyWord(3), FloatKeyWord(-0.0f)}, 0, false},
        {"float, variance 2", {kPropSpeed, 0, 1, 0}, {0, FloatKeyWord(3), FloatKeyWord(2.0f)}, 1, true},
        {"name", {kPropPlay3DSound, 0, 1, 0}, {0, 5, 0xFFFFFFFFu}, 0, false},
        {"binded mesh by offset", {kPropBindedMesh, 0, 1, 0}, {0, FloatKeyWord(3), FloatKeyWord(2.0f)}, 1, true},
        {"code above 43", {77, 0, 1, 0}, {0, FloatKeyWord(3), FloatKeyWord(2.0f)}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PropertyKey> keys = {c.key};
        RandomDrawCounter counter;
        RandomizePropertyKeys(std::span(&c.record, 1), keys);
        EXPECT_EQ(counter.Count(), c.draws);
        // The variance stays in the key; only the value is replaced.
        EXPECT_EQ(keys[0].variance, c.key.variance);
        // Draw again until the result differs, so a change of 0 by chance does not hide one.
        bool changed = keys[0].value != c.key.value;
        // Each attempt starts from the original key, so changes do not add up. Cases that expect
        // no change run through all eight attempts and must stay equal in every one.
        for (int attempt = 0; attempt < 8 && !changed; ++attempt) {
            keys = {c.key};
            RandomizePropertyKeys(std::span(&c.record, 1), keys);
            changed = keys[0].value != c.key.value;
        }
        EXPECT_EQ(changed, c.changes);
    }
}

TEST(ParticleRandomisation, OneDrawPerKeyWithinTheVariance)
{
    const PropertyRecord record = {kPropSpeed, 0, 3, 0};
    const PropertyKey key = {0, FloatKeyWord(10.0f), FloatKeyWord(0.5f)};
    for (int round = 0; round < 50; ++round) {
        // Three equal keys under one record must each get a draw of their own, and each result
        // must lie strictly inside 10 - 0.5 and 10 + 0.5. The rounds repeat because the draws are
        // random.
        std::vector<PropertyKey> keys(3, key);
        RandomDrawCounter counter;
        RandomizePropertyKeys(std::span(&record, 1), keys);
        EXPECT_EQ(counter.Count(), 3);
        for (const PropertyKey& k : keys) {
            EXPECT_GT(KeyFloat(k.value), 9.5f);
            EXPECT_LT(KeyFloat(k.value), 10.5f);
        }
    }
}

TEST_F(ParticleTest, ParticlesOfOneEmitterGetTheirOwnKeysAndTheEmitterKeepsItsOwn)
{
    EmitterSetup setup;
    setup.Keys(kPropSpeed, {{0, FloatKeyWord(10.0f), FloatKeyWord(5.0f)}});
    // A high frequency makes sure that at least two particles are born by 0.1.
    setup.params.frequency = 100.0f;
    PEmitter& e = Start(setup);
    UpdateAllEmitters(0.0f);
    UpdateAllEmitters(0.1f);
    std::vector<Particle*> particles = ParticlesOf(e);
    ASSERT_GE(particles.size(), 2u);
    EXPECT_NE(particles[0]->keys[0].value, particles[1]->keys[0].value);
    // The emitter's keys are the pattern for every birth. If randomising wrote back to them, each
    // new particle would drift further from the set value.
    EXPECT_EQ(e.keys[0].value, FloatKeyWord(10.0f));
}

} // namespace
