/*
 * Checks how a particle's fields change over time, from birth through its property curves, motion
 * and animation frames to its death. A test fills an EmitterSetup, lets BornAt start an emitter
 * and produce one particle, then calls UpdateAllEmitters with later times and compares fields with
 * values worked out by hand. Emitters and particles live in global lists, so tests that run
 * several cases delete the emitters between them. The setup must be complete before the birth,
 * because the birth already applies the properties at age 0.
 */
#include "effects/particles/Particle.h"

#include "effects/particles/tests/ParticleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// One particle of an emitter that emits only its first.
class ParticleUpdateTest : public ParticleTest {
protected:
    // Frequency 0 keeps later updates from adding particles. Tests that replace the setup have to
    // set it again.
    ParticleUpdateTest() { setup.params.frequency = 0.0f; }
    Particle& BornAt(float time)
    {
        // Starting and updating at the same time gives birth to the particle and applies its
        // properties with a step of zero length. The returned reference holds until the particle
        // is removed, so tests read it after the death but not after the removal.
        emitter = &Start(setup, time);
        UpdateAllEmitters(time);
        EXPECT_EQ(CountOf(*emitter), 1);
        return *ParticlesOf(*emitter)[0];
    }
    EmitterSetup setup;
    // Null until BornAt or a test starts an emitter. It dangles once the emitter is deleted, so
    // each case sets it anew.
    PEmitter* emitter = nullptr;
};

TEST_F(ParticleUpdateTest, LifeZeroDiesAtTheNextUpdateWithAgeZeroMeanwhile)
{
    // Age divided by a life of 0 has no usable value. The particle must read the key at age 0,
    // which is width 3, and not the 9 at the end.
    setup.params.particleLife = 0.0f;
    setup.Floats(kPropSizeWidth, {{0, 3}, {1, 9}});
    Particle& p = BornAt(1.0f);
    EXPECT_FALSE(p.IsDead());
    EXPECT_FLOAT_EQ(p.width, 3.0f);
    // Death and removal take a frame each: at 1.01 the particle is dead but still readable, at
    // 1.02 it is gone.
    UpdateAllEmitters(1.01f);
    EXPECT_TRUE(p.IsDead());
    UpdateAllEmitters(1.02f);
    EXPECT_EQ(CountOf(*emitter), 0);
}

TEST_F(ParticleUpdateTest, LateFramesUpdateInTenthsOfASecond)
{
    // Gravity 1 per second: each step falls by its dt times the speed gathered so far.
    setup.params.particleLife = 100.0f;
    setup.Floats(kPropGravityWeight, {{0, 1}});
    Particle& p = BornAt(0.0f);
    UpdateAllEmitters(0.35f);
    // The last step is the 0.05 s that remain after three whole tenths. The speeds after the steps
    // are 0.1, 0.2, 0.3 and 0.35, which makes the fall 0.01 + 0.02 + 0.03 + 0.0175 = 0.0775.
    EXPECT_FLOAT_EQ(p.lastUpdateTime, 0.35f);
    EXPECT_NEAR(p.gravitySpeed, 0.35f, 1e-6f);
    // Steps at 0.1, 0.2, 0.3 and 0.35 (one step of 0.35 would give 0.1225).
    EXPECT_NEAR(p.position.y, -(0.1f * 0.1f + 0.1f * 0.2f + 0.1f * 0.3f + 0.05f * 0.35f), 1e-5f);
}

TEST_F(ParticleUpdateTest, StepsEndAtLongRunTimesAndTimeNeverRunsBack)
{
    // A bound particle does not die of age, so it can be read after ten seconds.
    setup.params.type = kBoundParticleEmitter;
    // Near 3000000 neighbouring floats lie 0.25 apart, so adding 0.1 rounds back to the same
    // number. A loop that only added tenths to the time would never reach the frame's time.
    Particle& p = BornAt(3000000.0f);
    UpdateAllEmitters(3000010.0f);
    EXPECT_EQ(p.lastUpdateTime, 3000010.0f);
    // An earlier time must leave the particle as it is; a negative step would undo motion and age.
    UpdateAllEmitters(3000000.0f);
    EXPECT_EQ(p.lastUpdateTime, 3000010.0f);
    EXPECT_EQ(p.birthTime, 3000000.0f);
}

TEST_F(ParticleUpdateTest, RotationSpeedWrapsIntoOneTurn)
{
    // The step value is the rotation at birth. After 0.5 s at speed -1 it is 0.2 - 0.5 = -0.3, and
    // adding one turn of 6.283 gives 5.983.
    setup.params.rotationStep = 0.2f;
    setup.Floats(kPropRotationSpeed, {{0, -1}});
    Particle& p = BornAt(0.0f);
    EXPECT_FLOAT_EQ(p.rotation, 0.2f);
    UpdateAllEmitters(0.5f);
    EXPECT_NEAR(p.rotation, 5.983f, 1e-3f);
}

TEST_F(ParticleUpdateTest, RotationSpeedCurvesTurnByTheirValueTimesTheStep)
{
    // Both curves run from 1 at age 0 to 3 at age 1.
    const std::vector<std::vector<std::pair<float, float>>> curves = {{{0, 1}, {1, 3}}, {{0, 1}, {0.5f, 2}, {1, 3}}};
    // Both key lists describe the same straight line, so two keys and three must give equal turns
    // even if they are evaluated in different ways.
    for (const auto& keys : curves) {
        EmitterSetup curveSetup = setup;
        curveSetup.params.particleLife = 1.0f;
        curveSetup.Floats(kPropRotationSpeed, keys);
        // Started without BornAt, because the setup here is a local copy that gets new keys on
        // every pass.
        emitter = &Start(curveSetup, 0.0f);
        UpdateAllEmitters(0.0f);
        Particle& p = *ParticlesOf(*emitter)[0];
        // The birth has a step of zero, so even a speed of 1 does not turn the particle.
        EXPECT_FLOAT_EQ(p.rotation, 0.0f) << keys.size() << " keys";
        UpdateAllEmitters(0.1f);
        // The speed is read at the end of the step: at age 0.1 the curve gives 1 + 2 * 0.1 = 1.2,
        // and not the 1 it had at the start.
        EXPECT_FLOAT_EQ(p.rotation, 1.2f * 0.1f) << keys.size() << " keys";
        UpdateAllEmitters(0.6f); // in steps of 0.1
        // Six steps at ages 0.1 to 0.6 add up to 10.2, times 0.1 is 1.02. One step of 0.5 s at the
        // final speed would give another sum.
        EXPECT_FLOAT_EQ(p.rotation, (1.2f + 1.4f + 1.6f + 1.8f + 2.0f + 2.2f) * 0.1f) << keys.size() << " keys";
        DeleteAllEmitters();
    }
}

TEST_F(ParticleUpdateTest, OpacitySetsTheAlphaOfTheColourAndBothBeamColours)
{
    // Half of 255 is 127.5, which rounds up to 128, or 0x80. The opacity record comes before the
    // colour record, so writing the colour must not replace the alpha with its own 00.
    setup.Floats(kPropOpacity, {{0, 0.5f}});
    setup.Keys(kPropColor, {{0, 0x00123456u, 0}});
    Particle& p = BornAt(0.0f);
    EXPECT_EQ(p.colour, 0x80123456u);
    EXPECT_EQ(p.beamStartColour, 0x80FFFFFFu);
    EXPECT_EQ(p.beamEndColour, 0x80FFFFFFu);
    // Opacity reaches the beam colours but does not by itself turn the particle into a beam.
    EXPECT_EQ(p.beamFlag, 0);
}

TEST_F(ParticleUpdateTest, PropertiesDriveTheirFields)
{
    struct Case {
        ParticlePropertyKind code;
        float value;
        // A pointer to member, so one loop can check a different field for every row. The square
        // size has two rows because it must set both width and height.
        float Particle::*field;
        float expected;
    };
    const Case cases[] = {
        {kPropSizeWidth, 2.5f, &Particle::width, 2.5f},
        {kPropSizeHeight, 3.5f, &Particle::height, 3.5f},
        {kPropSizeSquare, 4.5f, &Particle::height, 4.5f},
        {kPropSizeSquare, 4.5f, &Particle::width, 4.5f},
        {kPropSpeed, 6.0f, &Particle::speed, 6.0f},
        {kPropDampening, 0.3f, &Particle::dampening, 0.3f},
        {kPropWindWeight, 0.7f, &Particle::windWeight, 0.7f},
        {kPropLightRadius, 9.0f, &Particle::lightRadius, 9.0f},
        {kPropDamageRadius, 2.0f, &Particle::damageRadius, 2.0f},
        {kPropRotation, 1.25f, &Particle::rotation, 1.25f},
        {kPropUpDownSpeed, -2.0f, &Particle::upDownSpeed, -2.0f},
        {kPropWaterImpactWeight, 0.6f, &Particle::waterImpactWeight, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetParticlePropertyInfo(c.code).name);
        // A fresh setup drops the record of the case before, and with it the frequency of 0, which
        // has to be set again.
        setup = EmitterSetup();
        setup.params.frequency = 0.0f;
        setup.Floats(c.code, {{0, c.value}});
        Particle& p = BornAt(0.0f);
        EXPECT_FLOAT_EQ(p.*(c.field), c.expected);
        DeleteAllEmitters();
    }
}

TEST_F(ParticleUpdateTest, RecordsApplyInTheirOrder)
{
    // Fields one record writes and another reads or overwrites, 0.1 s after the birth.
    struct Case {
        const char* name;
        std::vector<std::pair<ParticlePropertyKind, float>> records;
        float rotation, width, height;
    };
    // A rotation of 1 followed by speed 2 gives 1 + 2 * 0.1 = 1.2. The other way round, the
    // rotation overwrites the turn and leaves 1. For sizes the later record wins in the fields it
    // writes: a width of 2 after a square of 5 leaves the height at 5.
    const Case cases[] = {
        {"rotation, then its speed", {{kPropRotation, 1}, {kPropRotationSpeed, 2}}, 1.2f, 0, 0},
        {"speed, then the rotation", {{kPropRotationSpeed, 2}, {kPropRotation, 1}}, 1, 0, 0},
        {"width, then the square", {{kPropSizeWidth, 2}, {kPropSizeSquare, 5}}, 0, 5, 5},
        {"square, then the width", {{kPropSizeSquare, 5}, {kPropSizeWidth, 2}}, 0, 2, 5},
        {"two widths", {{kPropSizeWidth, 2}, {kPropSizeWidth, 3}}, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup = EmitterSetup();
        setup.params.frequency = 0.0f;
        for (auto [code, value] : c.records)
            setup.Floats(code, {{0, value}});
        Particle& p = BornAt(0.0f);
        UpdateAllEmitters(0.1f);
        EXPECT_FLOAT_EQ(p.rotation, c.rotation);
        EXPECT_FLOAT_EQ(p.width, c.width);
        EXPECT_FLOAT_EQ(p.height, c.height);
        DeleteAllEmitters();
    }
}

TEST_F(ParticleUpdateTest, RecordsOfKeysAtTheSameTimesApplyInTheirOrder)
{
    // Curves that hold one value from age 0 to 1 in two keys, or in three;
    // the fields 0.1 s after the birth.
    struct Record {
        ParticlePropertyKind code;
        float value;
        // Either count holds the same value throughout, so it changes how the keys are found but
        // not the result.
        int keys = 2;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        float rotation, width, height;
        std::uint32_t alpha;
    };
    // Records whose keys share their times can be evaluated together, and that must not change the
    // order in which they take effect. In the last case a width stands between two rotation
    // speeds, and both still add up: (2 + 3) * 0.1 = 0.5.
    const Case cases[] = {
        {"rotation, then its speed", {{kPropRotation, 1}, {kPropRotationSpeed, 2}}, 1.2f, 0, 0, 255},
        {"speed, then the rotation", {{kPropRotationSpeed, 2}, {kPropRotation, 1}}, 1, 0, 0, 255},
        {"width, then the square", {{kPropSizeWidth, 2}, {kPropSizeSquare, 5}}, 0, 5, 5, 255},
        {"square, then the width", {{kPropSizeSquare, 5}, {kPropSizeWidth, 2}}, 0, 2, 5, 255},
        {"two widths", {{kPropSizeWidth, 2}, {kPropSizeWidth, 3}, {kPropSizeHeight, 4}}, 0, 3, 4, 255},
        {"two widths the other way", {{kPropSizeWidth, 3}, {kPropSizeWidth, 2}, {kPropSizeHeight, 4}}, 0, 2, 4, 255},
        {"three keys, then two", {{kPropSizeWidth, 2, 3}, {kPropSizeWidth, 3}}, 0, 3, 0, 255},
        {"two keys, then three", {{kPropSizeWidth, 3}, {kPropSizeWidth, 2, 3}}, 0, 2, 0, 255},
        {"two opacities", {{kPropOpacity, 0.5f}, {kPropOpacity, 1}}, 0, 0, 0, 255},
        {"two opacities the other way", {{kPropOpacity, 1}, {kPropOpacity, 0.5f}}, 0, 0, 0, 128},
        {"two rotation speeds and a width", {{kPropRotationSpeed, 2}, {kPropSizeWidth, 2}, {kPropRotationSpeed, 3}},
         0.5f, 2, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup = EmitterSetup();
        setup.params.frequency = 0.0f;
        // Key times are fractions of the life. At 0.1 s of 100 the particle is at 0.001, inside
        // the first segment of either curve.
        setup.params.particleLife = 100.0f;
        for (const Record& r : c.records) {
            if (r.keys == 2)
                setup.Floats(r.code, {{0, r.value}, {1, r.value}});
            else
                setup.Floats(r.code, {{0, r.value}, {0.5f, r.value}, {1, r.value}});
        }
        Particle& p = BornAt(0.0f);
        UpdateAllEmitters(0.1f);
        EXPECT_FLOAT_EQ(p.rotation, c.rotation);
        EXPECT_FLOAT_EQ(p.width, c.width);
        EXPECT_FLOAT_EQ(p.height, c.height);
        EXPECT_EQ(p.colour >> 24, c.alpha);
        DeleteAllEmitters();
    }
}

TEST_F(ParticleUpdateTest, CurvesOfKeysAtTheSameTimesExtrapolateHoldAndStepOverAZeroLengthSegment)
{
    struct Case {
        float first, last; // the key times of every curve
        float age;
        float width, height, rotation;
        std::uint32_t alpha;
    };
    // Width 2 to 4, height 6 to 2, opacity 0.75 to 0.25 and a rotation speed
    // of 1 to 3 whose turn over the last 0.05 s is read from the rotation.
    const Case cases[] = {
        {0.25f, 0.75f, 0.05f, 1.2f, 7.6f, 0.05f * 0.2f, 242},
        {0.25f, 0.75f, 0.5f, 3.0f, 4.0f, 0.05f * 2.0f, 128},
        {0.25f, 0.75f, 0.9f, 4.0f, 2.0f, 0.05f * 3.0f, 64},
        {0.5f, 0.5f, 0.25f, 2.0f, 6.0f, 0.05f * 1.0f, 191},
        {0.5f, 0.5f, 0.5f, 4.0f, 2.0f, 0.05f * 3.0f, 64},
    };
    // In the first case the position between the keys is (0.05 - 0.25) / 0.5 = -0.4, so the width
    // is 2 - 0.8 = 1.2 and the opacity 0.95, an alpha of 242. Past the last key its value holds:
    // 0.25 gives 64. With both keys at 0.5 the first counts before that age and the last from it
    // on, without dividing by the zero length.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.last << " at " << c.age);
        setup = EmitterSetup();
        setup.params.frequency = 0.0f;
        setup.params.particleLife = 1.0f;
        setup.Floats(kPropSizeWidth, {{c.first, 2}, {c.last, 4}});
        setup.Floats(kPropSizeHeight, {{c.first, 6}, {c.last, 2}});
        setup.Floats(kPropOpacity, {{c.first, 0.75f}, {c.last, 0.25f}});
        setup.Floats(kPropRotationSpeed, {{c.first, 1}, {c.last, 3}});
        Particle& p = BornAt(0.0f);
        // The first update stops 0.05 s short, so the difference in rotation covers one step with
        // a single speed. Comparing the whole rotation would mix in the turns of the earlier
        // steps.
        UpdateAllEmitters(c.age - 0.05f);
        const float rotation = p.rotation;
        UpdateAllEmitters(c.age);
        EXPECT_NEAR(p.width, c.width, 1e-5f);
        EXPECT_NEAR(p.height, c.height, 1e-5f);
        EXPECT_NEAR(p.rotation - rotation, c.rotation, 1e-5f);
        EXPECT_EQ(p.colour >> 24, c.alpha);
        DeleteAllEmitters();
    }
}

TEST_F(ParticleUpdateTest, KeysAtOtherTimesThanTheEmittersAreReadAtTheirOwn)
{
    setup.params.particleLife = 1.0f;
    setup.Floats(kPropSizeWidth, {{0, 0}, {1, 10}});
    setup.Floats(kPropSizeHeight, {{0, 0}, {1, 10}});
    Particle& p = BornAt(0.0f);
    EmitterSetup other;
    other.Floats(kPropSizeWidth, {{0, 0}, {0.5f, 10}}).Floats(kPropSizeHeight, {{0.5f, 0}, {1, 10}});
    // The particle now has keys at other times than its emitter. At age 0.25 the width is halfway
    // to 0.5, so 5, and the height lies as far before its first key: -5. Times taken from the
    // emitter's keys would give 2.5 for both.
    p.keys = other.keys;
    UpdateAllEmitters(0.25f);
    EXPECT_FLOAT_EQ(p.width, 5.0f);
    EXPECT_FLOAT_EQ(p.height, -5.0f);
}

TEST_F(ParticleUpdateTest, CurvesReadTheirOwnKeysBeforeBetweenAndAfterThem)
{
    setup.params.particleLife = 1.0f;
    setup.Floats(kPropOpacity, {{0, 0}, {1, 1}});
    setup.Floats(kPropSizeWidth, {{0.25f, 2}, {0.75f, 4}});
    setup.Floats(kPropSizeHeight, {{0, 1}, {0.5f, 3}, {1, 1}});
    // One particle passes through the ages in rising order, since time does not run back. At 0.2
    // the width is 2 - 0.05 / 0.5 * 2 = 1.8; at 0.8 the height is on its way down, 3 - 0.6 * 2 =
    // 1.8.
    Particle& p = BornAt(0.0f);
    struct Case {
        float age;
        std::uint32_t alpha;
        float width, height;
    };
    // Width extrapolated before its first key and held after its last.
    for (Case c : {Case{0.2f, 51, 1.8f, 1.8f}, Case{0.4f, 102, 2.6f, 2.6f}, Case{0.8f, 204, 4.0f, 1.8f}}) {
        UpdateAllEmitters(c.age);
        EXPECT_EQ(p.colour >> 24, c.alpha) << c.age;
        EXPECT_NEAR(p.width, c.width, 1e-5f) << c.age;
        EXPECT_NEAR(p.height, c.height, 1e-5f) << c.age;
    }
}

TEST_F(ParticleUpdateTest, AParticleReadingOtherRecordsThanItsEmittersAppliesThose)
{
    setup.Floats(kPropSizeWidth, {{0, 1}});
    Particle& p = BornAt(0.0f);
    EmitterSetup other;
    other.Floats(kPropSizeHeight, {{0, 4}}).Floats(kPropOpacity, {{0, 0.5f}}).Floats(kPropSizeWidth, {{0, 6}});
    // The particle holds a bare pointer and a count, so the other setup must outlive the updates
    // that read it. Anything prepared from the emitter's own records must not be applied here.
    p.records = other.records.data();
    p.recordCount = static_cast<std::uint32_t>(other.records.size());
    p.keys = other.keys;
    UpdateAllEmitters(0.1f);
    EXPECT_FLOAT_EQ(p.height, 4.0f);
    EXPECT_FLOAT_EQ(p.width, 6.0f);
    EXPECT_EQ(p.colour >> 24, 128u);

    // The emitter's records again, first none of them, then all.
    p.records = emitter->records.data();
    // The pointer is the emitter's again but the count is 0. Nothing may be applied, so the width
    // keeps the 6 from before; comparing the pointer alone would not notice.
    p.recordCount = 0;
    p.keys = emitter->keys;
    UpdateAllEmitters(0.2f);
    EXPECT_FLOAT_EQ(p.width, 6.0f);
    // With the count restored, the emitter's width of 1 applies again.
    p.recordCount = 1;
    UpdateAllEmitters(0.3f);
    EXPECT_FLOAT_EQ(p.width, 1.0f);
}

TEST_F(ParticleUpdateTest, SoundAndBeamValuesAreTruncatedOrRounded)
{
    setup.Floats(kProp3DSoundRange, {{0, 70000.9f}});
    setup.Floats(kProp2DSoundVolume, {{0, -3.9f}});
    setup.Floats(kPropBeamNodeBits, {{0, 4.5f}});
    setup.Floats(kPropBeamMaxJumpPeriodCoef, {{0, 2.25f}});
    Particle& p = BornAt(0.0f);
    // The range loses its fraction and then wraps to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(p.sound3DRange, static_cast<std::uint16_t>(70000));
    // Cut toward zero; rounding down would give -4.
    EXPECT_EQ(p.sound2DVolume, -3);
    // 4.5 becomes 4, not 5.
    EXPECT_EQ(p.beam.nodeBits, 4);
    EXPECT_FLOAT_EQ(p.beam.maxJumpPeriodCoef, 2.25f);
    // The coefficient must not spill into the jump period, which no record here sets.
    EXPECT_FLOAT_EQ(p.beam.jumpPeriod, 1.7f);
    // Beam records raise this flag, unlike the opacity in the test further up.
    EXPECT_EQ(p.beamFlag, 1);
}

TEST_F(ParticleUpdateTest, MotionAlongTheDirectionDownwardAndWithWind)
{
    // The wind's turn is applied per update and not per second: it already shows after the birth,
    // whose step is zero.
    setup.params.flags = kEmitterApplyWind;
    setup.Floats(kPropSpeed, {{0, 2}});
    setup.Floats(kPropUpDownSpeed, {{0, 1}});
    Particle& p = BornAt(0.0f);
    // Wind of speed 0 turns the direction toward (1, 0, 0) by 0.01 per update.
    EXPECT_FLOAT_EQ(p.direction.x, 0.01f);
    // The direction is blended from (0, 1, 0) and not brought back to length 1, so y is exactly
    // what x leaves over.
    EXPECT_FLOAT_EQ(p.direction.y, 0.99f);
    UpdateAllEmitters(0.1f);
    EXPECT_FLOAT_EQ(p.direction.x, 0.02f);
    // The direction turns before the particle moves, so the step uses 0.02 and 0.98. A positive
    // up-down speed of 1 takes 0.1 off y: 0.196 - 0.1 = 0.096.
    EXPECT_NEAR(p.position.x, 0.02f * 2 * 0.1f, 1e-6f);
    EXPECT_NEAR(p.position.y, 0.98f * 2 * 0.1f - 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(p.speed, 2.0f);
}

TEST_F(ParticleUpdateTest, FramesFollowTheAgeAndHoldTheLastWithoutAFrameLength)
{
    setup.params.frameCount = 4;
    setup.params.particleLife = 2.0f;
    Particle& p = BornAt(0.0f);
    // Without a frame length the life is shared among the frames: 2 s / 4 = 0.5.
    EXPECT_FLOAT_EQ(p.frameTime, 0.5f);
    // The handles are set after the birth because the emitter exists only then. Counting from 10
    // keeps a texture from being mistaken for an index.
    emitter->textures = {10, 11, 12, 13};
    struct Step {
        float time;
        int index;
    };
    // The index is the age over the frame time, rounded: 0.4 gives 0 and 0.6 gives 1. At 1.9 the
    // quotient 3.8 rounds to 4, past the last frame, and is held at 3.
    for (Step s : {Step{0.2f, 0}, Step{0.3f, 1}, Step{1.0f, 2}, Step{1.9f, 3}}) {
        UpdateAllEmitters(s.time);
        EXPECT_EQ(p.frameIndex, s.index) << s.time;
        EXPECT_EQ(p.texture, 10 + s.index);
    }
}

TEST_F(ParticleUpdateTest, FramesWrapWithAFrameLengthAndABadFrameTimeGivesFrameZero)
{
    setup.params.frameCount = 3;
    setup.params.frameLength = 0.5f;
    setup.params.particleLife = 10.0f;
    Particle& p = BornAt(0.0f);
    UpdateAllEmitters(1.6f); // round(3.2) = 3 -> frame 0
    EXPECT_EQ(p.frameIndex, 0);
    // 2.0 / 0.5 = 4, and 4 modulo 3 frames is 1.
    UpdateAllEmitters(2.0f);
    EXPECT_EQ(p.frameIndex, 1);
    // The frame time is a divisor, and a zero, negative or non-finite one would give no valid
    // index into the textures.
    for (float bad : {0.0f, -1.0f, INFINITY, NAN}) {
        p.frameTime = bad;
        // Time moves on a little each pass, so a real update runs with the bad value.
        UpdateAllEmitters(p.lastUpdateTime + 0.05f);
        EXPECT_EQ(p.frameIndex, 0) << bad;
    }
}

TEST_F(ParticleUpdateTest, RandomFramesChangeOnlyWithTheIndex)
{
    setup.params.flags = kEmitterRandomFrame;
    setup.params.frameCount = 4;
    setup.params.particleLife = 100.0f;
    setup.params.frameLength = 1.0f;
    Particle& p = BornAt(0.0f);
    emitter->textures = {10, 11, 12, 13};
    for (int second = 1; second < 30; ++second) {
        UpdateAllEmitters(static_cast<float>(second));
        // The index still follows the age, one per second and wrapping at 4. The texture is drawn
        // at random, so just its range can be checked.
        EXPECT_EQ(p.lastRandomFrame, second % 4);
        EXPECT_GE(p.texture, 10);
        EXPECT_LE(p.texture, 13);
        // A value that no draw can give. At 0.2 s later the age rounds to the same index, so it
        // must survive, and the next second's draw must replace it.
        p.texture = -5;
        UpdateAllEmitters(static_cast<float>(second) + 0.2f);
        EXPECT_EQ(p.texture, -5) << "no new draw while the index holds";
    }
}

TEST_F(ParticleUpdateTest, BoundParticleRepeatsItsPropertiesOrHoldsTheEnd)
{
    setup.params.type = kBoundParticleEmitter;
    setup.params.flags = kEmitterRepeatBound;
    setup.params.particleLife = 2.0f;
    setup.Floats(kPropSizeWidth, {{0, 0}, {1, 10}});
    Particle& p = BornAt(0.0f);
    // Two whole lives of 2 s have passed, so the birth moves on to 4. The age is then 1 s, half
    // the life, and the width halfway to 10.
    UpdateAllEmitters(5.0f);
    EXPECT_FALSE(p.IsDead());
    EXPECT_FLOAT_EQ(p.width, 5.0f);
    EXPECT_FLOAT_EQ(p.birthTime, 4.0f);
    DeleteAllEmitters();

    // Without the repeat flag the birth stays at 0 and the width holds its last key.
    setup.params.flags = 0;
    Particle& held = BornAt(0.0f);
    UpdateAllEmitters(5.0f);
    EXPECT_FALSE(held.IsDead());
    EXPECT_FLOAT_EQ(held.width, 10.0f);
    EXPECT_FLOAT_EQ(held.birthTime, 0.0f);
}

TEST_F(ParticleUpdateTest, BoundParticleFollowsItsEmitterFromItsBottom)
{
    setup.params.type = kBoundParticleEmitter;
    setup.params.flags = kEmitterDrawFromBottom;
    setup.Floats(kPropSizeHeight, {{0, 4}});
    Particle& p = BornAt(0.0f);
    // Moving the emitter does not touch the particle; the next update copies the position.
    emitter->SetPosition({5, 0, 0});
    UpdateAllEmitters(0.1f);
    EXPECT_TRUE(Vec3Equal(p.position, {5, 0, 0}));
    // Drawing from the bottom raises the draw position by half the height of 4, while the position
    // itself stays at the emitter.
    EXPECT_TRUE(Vec3Equal(p.drawPosition, {5, 2, 0}));
    EXPECT_EQ(p.lightChanged, 1);
    EXPECT_EQ(GetEmitterBoundParticle(emitter->id), &p);
    // A bound particle dies with the stop itself, without waiting for an update. The dead particle
    // is still in memory, so it can be asked, but the emitter no longer reports it.
    StopEmitter(emitter->id);
    EXPECT_TRUE(p.IsDead());
    EXPECT_EQ(GetEmitterBoundParticle(emitter->id), nullptr);
}

TEST_F(ParticleUpdateTest, KilledEmittersLoseTheirParticlesAndStoppedOnesGoWithTheLast)
{
    setup.params.particleLife = 1.0f;
    Particle& p = BornAt(0.0f);
    EXPECT_EQ(p.visible, 1);
    // Kept because the emitter object is gone by the last check, where its id is still needed.
    const std::int32_t id = emitter->id;
    SetEmitterVisible(id, false);
    // Visibility is passed to the particles in the update, not when it is set.
    UpdateAllEmitters(0.1f);
    EXPECT_EQ(p.visible, 0);
    SetEmitterKilled(id, true);
    // A kill does not wait for the life of 1 s: this one update empties the list, and the particle
    // reference must not be used from here on.
    UpdateAllEmitters(0.2f);
    EXPECT_EQ(CountOf(*emitter), 0);
    UpdateAllEmitters(0.3f);
    EXPECT_EQ(CountOf(*emitter), 0) << "no emission while killed";
    SetEmitterKilled(id, false);
    // The emitter has no particles left when it is stopped, so a single update deletes it.
    StopEmitter(id);
    UpdateAllEmitters(0.4f);
    EXPECT_FALSE(EmitterExists(id));
}

TEST_F(ParticleUpdateTest, LiveParticlesAreCapped)
{
    setup.params.frequency = 40000.0f;
    // A life far beyond the test means that no place is freed by a death, so the count can only
    // grow up to the limit.
    setup.params.particleLife = 1000.0f;
    // Started directly, because BornAt expects exactly one particle.
    PEmitter& e = Start(setup);
    // Up to 1.7 s at 40000 per second asks for 68000 particles, about 400 per frame. The limit is
    // thus met in the middle of a run of ordinary frames and not by one huge burst.
    for (int frame = 0; frame <= 170; ++frame)
        UpdateAllEmitters(static_cast<float>(frame) * 0.01f);
    // The count must stop exactly at the limit. The emitter's own count has to agree, or it would
    // believe in particles that were refused.
    EXPECT_EQ(LiveParticleCount(), kMaxLiveParticles);
    EXPECT_EQ(CountOf(e), kMaxLiveParticles);
}

} // namespace
