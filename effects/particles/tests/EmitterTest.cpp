/*
 * Drives emitters through the functions that create, place, update and delete them by id, and
 * checks when and where particles are born and how they and their emitter go away. The emission
 * tests fill an EmitterSetup, start an emitter and call UpdateAllEmitters with rising absolute
 * times, not steps; births follow from the time gathered between frames. Emitters and particles
 * sit in shared tables and lists, so counts are filtered by emitter. An emitter can be deleted
 * during an update, so a test that runs that far keeps its id instead of its reference.
 */
#include "effects/particles/EmitterTable.h"

#include "effects/particles/tests/ParticleFixture.h"
#include "testing/RandomDrawCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using EmitterTest = ParticleTest;

// Particles alive after each frame of `times`.
std::vector<int> CountsOver(const PEmitter& emitter, std::initializer_list<float> times)
{
    std::vector<int> counts;
    for (float t : times) {
        UpdateAllEmitters(t);
        int n = 0;
        // The list holds the particles of all emitters, and a dead one stays linked until a later
        // frame removes it, so both kinds are filtered out.
        for (Particle* p = GetParticleListHead(); p; p = p->next)
            n += p->emitter == &emitter && !p->IsDead();
        counts.push_back(n);
    }
    return counts;
}

TEST_F(EmitterTest, FrequencyEmitsTheFirstAtOnceThenByTheRate)
{
    EmitterSetup setup;
    setup.params.particleLife = 100.0f;
    PEmitter& e = Start(setup);
    // At 2 per second one is due every 0.5 s: the frames at 0.2 and 0.45 add none, 0.5 adds the
    // second and 1.0 the third.
    EXPECT_EQ(CountsOver(e, {0.0f, 0.2f, 0.45f, 0.5f, 0.9f, 1.0f, 1.5f}), (std::vector<int>{1, 1, 1, 2, 2, 3, 4}));
}

TEST_F(EmitterTest, AnInactiveEmitterEmitsNothing)
{
    EmitterSetup setup;
    // The added record and key are there to give non-null pointers; the record count stays 0. The
    // emitter exists but does not emit until it is placed.
    const std::int32_t id = CreateEmitter(0.0f, setup.params, &setup.records.emplace_back(), 0,
                                          &setup.keys.emplace_back(), 1, nullptr, 0, nullptr);
    UpdateAllEmitters(1.0f);
    EXPECT_EQ(LiveParticleCount(), 0);
    // Placing the emitter switches it on. The time before that counts too, as the last 0.5 s alone
    // could give no more than two particles.
    SetEmitterPosition(id, {0, 0, 0});
    UpdateAllEmitters(1.5f);
    EXPECT_EQ(LiveParticleCount(), 3) << "the first, then 1.5 s at 2 per second";
}

TEST_F(EmitterTest, CountWithinALifeIsSpreadOverItAndTheRestComesAtItsEnd)
{
    EmitterSetup setup;
    setup.params.particlesPerCycle = 10;
    setup.params.emitterLife = 1.0f;
    setup.params.particleLife = 100.0f;
    PEmitter& e = Start(setup);
    // The 0.05 s gathered at first is less than 1 / 11, so nothing comes; at 0.1, trunc(1.1) gives
    // 1. After that 0.2 s gives 2, 0.3 s gives 3 and 0.35 s gives trunc(3.85) = 3, which makes 10.
    std::vector<int> counts = CountsOver(e, {0.0f, 0.05f, 0.1f, 0.3f, 0.6f, 0.95f, 1.0f, 1.5f});
    // trunc(11 x elapsed) per frame once elapsed gathers to 1 / 11 s.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 4, 7, 10, 10, 10}));
    EXPECT_TRUE(e.IsStopped());

    // e is gone after this, and the second run starts again from time 0. It jumps from 0.05 to the
    // end of the life at 1.0, so the nine still owed arrive in one frame.
    DeleteAllEmitters();
    PEmitter& late = Start(setup);
    EXPECT_EQ(CountsOver(late, {0.0f, 0.05f, 1.0f}), (std::vector<int>{1, 1, 10}));
}

TEST_F(EmitterTest, PulsesRestartTheCycleAfterTheirWait)
{
    EmitterSetup setup;
    setup.params.particlesPerCycle = 10;
    setup.params.frequency = 100.0f;
    setup.params.generator = kGeneratorPulse;
    // For the pulse generator this field is the wait between pulses; the cycle generators read it
    // as their step in degrees.
    setup.params.pulseWaitOrCycleStep = 2.0f;
    setup.params.particleLife = 100.0f;
    PEmitter& e = Start(setup);
    // The cycle ends at 0.2 with its 10; the next begins at 2.2 with its first at once.
    std::vector<int> counts = CountsOver(e, {0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 2.1f, 2.25f, 2.3f, 2.35f});
    // At 0.05, 100 per second adds 5; at 0.1 another 5 would make 11, but the cycle's 10 caps it.
    // The second pulse shows its first particle at 2.25 and the other nine at 2.3.
    EXPECT_EQ(counts, (std::vector<int>{1, 6, 10, 10, 10, 10, 11, 20, 20}));
    EXPECT_FALSE(e.IsStopped());
}

TEST_F(EmitterTest, ACycleWithoutPulsesStopsTheEmitter)
{
    EmitterSetup setup;
    setup.params.particlesPerCycle = 3;
    setup.params.frequency = 100.0f;
    setup.params.particleLife = 0.5f;
    PEmitter& e = Start(setup);
    const std::int32_t id = e.id;
    EXPECT_EQ(CountsOver(e, {0.0f, 0.05f, 0.1f}), (std::vector<int>{1, 3, 3}));
    EXPECT_TRUE(e.IsStopped());
    UpdateAllEmitters(1.0f); // the particles die
    UpdateAllEmitters(1.1f); // and are removed
    // Death, removal and the deletion of the emitter fall in successive updates, so the emitter
    // outlives its last particle by one frame.
    EXPECT_TRUE(EmitterExists(id));
    UpdateAllEmitters(1.2f);
    EXPECT_FALSE(EmitterExists(id)) << "deleted once its last particle is gone";
}

TEST_F(EmitterTest, AnEmitterEmptiedAndRefilledBearsNewbornParticlesInTheSlotsItHad)
{
    // Pulses of 10 particles that fall and live 0.5 s, 2 s apart.
    EmitterSetup setup;
    setup.params.particlesPerCycle = 10;
    setup.params.frequency = 100.0f;
    setup.params.generator = kGeneratorPulse;
    setup.params.pulseWaitOrCycleStep = 2.0f;
    setup.params.particleLife = 0.5f;
    setup.Floats(kPropGravityWeight, {{0, 1}});
    PEmitter& e = Start(setup);
    EXPECT_EQ(CountsOver(e, {0.0f, 0.05f, 0.1f, 0.2f}), (std::vector<int>{1, 6, 10, 10}));
    const std::size_t capacity = e.particleSlots.Capacity();
    // At 0.65 even the latest birth, at 0.1, is 0.55 s old, so all ten are dead; the frame at 0.7
    // removes them and frees their slots.
    EXPECT_EQ(CountsOver(e, {0.65f, 0.7f}), (std::vector<int>{0, 0}));
    EXPECT_EQ(CountOf(e), 0) << "every one removed";
    EXPECT_EQ(CountsOver(e, {2.1f, 2.25f, 2.3f, 2.35f}), (std::vector<int>{0, 1, 10, 10}));
    EXPECT_EQ(e.particleSlots.Capacity(), capacity) << "the new ones took the slots of the old";
    for (const Particle* p : ParticlesOf(e)) {
        EXPECT_GE(p->birthTime, 2.2f) << "born in the second pulse";
        EXPECT_FALSE(p->IsDead());
        // With weight 1 the fall speed gains 1 per second of age, at most 0.15 here. Speed left
        // over from the slot's former particle would come on top.
        EXPECT_NEAR(p->gravitySpeed, 2.35f - p->birthTime, 1e-5f) << "fallen since its own birth only";
        // Keys left from the slot's former use would make this more than one.
        EXPECT_EQ(p->keys.size(), 1u);
    }
}

TEST_F(EmitterTest, ParticlesKeepTheirPlaceAndKeysWhileTheirEmitterGrows)
{
    // Each particle's width is its own key, randomised at birth.
    EmitterSetup setup;
    setup.params.frequency = 1000.0f;
    setup.params.particleLife = 100.0f;
    // Value 5 with variance 1: each birth writes its own random result into the particle's key, so
    // mixed-up keys would show as a wrong width.
    setup.Keys(kPropSizeWidth, {{0.0f, FloatKeyWord(5.0f), FloatKeyWord(1.0f)}});
    PEmitter& e = Start(setup);
    UpdateAllEmitters(0.0f);
    // Held across the growth below. Slots must be added without moving live particles, or this
    // reference would dangle.
    Particle& first = *ParticlesOf(e)[0];
    const std::uint32_t key = first.keys[0].value;
    for (float t : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f})
        UpdateAllEmitters(t);
    // Each 0.1 s frame at 1000 per second adds about 100, well under the cap of 400 per update, so
    // about 500 are alive.
    EXPECT_GT(CountOf(e), 450);
    EXPECT_GT(e.particleSlots.Capacity(), 256u) << "grown past a block of the largest size";
    EXPECT_EQ(ParticlesOf(e)[0], &first) << "the oldest where it was born";
    EXPECT_EQ(first.keys[0].value, key);
    EXPECT_FLOAT_EQ(first.lastUpdateTime, 0.5f);
    for (const Particle* p : ParticlesOf(e))
        ASSERT_EQ(p->width, KeyFloat(p->keys[0].value));
}

TEST_F(EmitterTest, WaitDelaysTheFirstEmission)
{
    EmitterSetup setup;
    setup.params.wait = 1.0f;
    setup.params.particleLife = 100.0f;
    PEmitter& e = Start(setup);
    // The wait ends at 1.0 with the first particle, and the rate runs from there, which puts the
    // second at 1.5.
    EXPECT_EQ(CountsOver(e, {0.0f, 0.9f, 1.0f, 1.4f, 1.5f}), (std::vector<int>{0, 0, 1, 1, 2}));
}

TEST_F(EmitterTest, SpreadGeneratorsGiveTheirSequences)
{
    struct Case {
        EmitterGenerator generator;
        std::vector<float> values;
    };
    // Step 30, limit 90. The cycle jumps from 90 to -90 and climbs again, while the wave turns
    // round at either limit without repeating it.
    const Case cases[] = {
        {kGeneratorCycle, {30, 60, 90, -90, -60, -30, 0, 30}},
        {kGeneratorWaveCycle, {30, 60, 90, 60, 30, 0, -30, -60, -90, -60}},
    };
    for (const Case& c : cases) {
        EmitterSetup setup;
        setup.params.generator = c.generator;
        setup.params.pulseWaitOrCycleStep = 30.0f;
        PEmitter& e = Start(setup);
        std::vector<float> got;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            got.push_back(e.NextSpreadValue(90.0f));
        EXPECT_EQ(got, c.values) << c.generator;
    }
}

TEST_F(EmitterTest, SpreadTurnsTheDirectionByQuarterTurns)
{
    struct Case {
        float spread, step;
        Vector3 expected;
    };
    // A cycle's first value is its step, so step is the angle turned from F (0, 1, 0) towards R
    // (1, 0, 0), with spread as the limit. For 45 that gives cos 45 along F and sin 45 along R.
    const Case cases[] = {
        {180, 180, {0, -1, 0}}, // -F
        {90, 90, {1, 0, 0}},    // R
        {90, -90, {-1, 0, 0}},  // -R
        {45, 45, {0.70710677f, 0.70710677f, 0}},
        {0, 90, {0, 1, 0}},     // no spread: F
    };
    for (const Case& c : cases) {
        EmitterSetup setup;
        setup.params.generator = kGeneratorCycle;
        setup.params.pulseWaitOrCycleStep = c.step;
        setup.params.spreadX = c.spread;
        PEmitter& e = Start(setup);
        const Vector3 d = e.SpawnDirection();
        EXPECT_NEAR(d.x, c.expected.x, 1e-6f) << c.spread << " " << c.step;
        EXPECT_NEAR(d.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(d.z, c.expected.z, 1e-6f);
    }
}

TEST_F(EmitterTest, ALongGapEmitsAtMost400OfWhichOnlyTheLast4SecondsAreBorn)
{
    EmitterSetup setup;
    setup.params.frequency = 100.0f;
    setup.params.particleLife = 100.0f;
    PEmitter& e = Start(setup);
    // Lets the first particle out before the spread is set and the counter exists, so the draws
    // counted below belong to the gap alone.
    UpdateAllEmitters(0.0f);
    RandomDrawCounter counter;
    setup.params.spreadX = 10.0f;
    e.params.spreadX = 10.0f; // one draw per particle, born or not
    UpdateAllEmitters(10.0f);
    // 10 s at 100 per second would be 1000; the cap makes it 400, placed 10 / 400 = 0.025 s apart.
    // Those too old to be made still draw, so the random sequence advances the same.
    EXPECT_EQ(counter.Count(), 400);
    std::vector<Particle*> particles = ParticlesOf(e);
    // Births 0.025 s apart over the 10 s; those after 6 s are made, with the first of all.
    ASSERT_NEAR(static_cast<double>(particles.size()), 161.0, 1.0);
    // Index 0 is the particle born at 0, so index 1 is the oldest from the gap. 4 s / 0.025 s =
    // 160 of these, 161 in all.
    EXPECT_NEAR(particles[1]->birthTime, 6.0f, 0.03f);
    EXPECT_NEAR(particles[2]->birthTime - particles[1]->birthTime, 0.025f, 1e-4f);
    EXPECT_NEAR(particles.back()->birthTime, 10.0f, 1e-4f);
}

TEST_F(EmitterTest, RandomDrawsPerBirthFollowTheVariances)
{
    struct Case {
        const char* what;
        void (*setUp)(EmitterSetup&);
        std::int64_t draws;
    };
    // The table pins how far one birth advances the random sequence. An area draws for both axes
    // or not at all, so width alone costs nothing, and cycle spreads step on from their last value
    // without a draw.
    const Case cases[] = {
        {"no variance", [](EmitterSetup&) {}, 0},
        {"life variance", [](EmitterSetup& s) { s.params.particleLifeVariance = 0.5f; }, 1},
        {"area", [](EmitterSetup& s) { s.params.width = s.params.height = 2.0f; }, 2},
        {"area of width only", [](EmitterSetup& s) { s.params.width = 2.0f; }, 0},
        {"rotation variance", [](EmitterSetup& s) { s.params.rotationStepVariance = 1.0f; }, 1},
        {"random spreads", [](EmitterSetup& s) { s.params.spreadX = s.params.spreadY = 30.0f; }, 2},
        {"cycle spreads", [](EmitterSetup& s) { s.params.spreadX = 30.0f; s.params.generator = kGeneratorCycle; }, 0},
        {"two keys with variance",
         [](EmitterSetup& s) {
             // Keys are time, value, variance; a variance on both costs one draw per key.
             s.Keys(kPropSpeed, {{0, FloatKeyWord(1), FloatKeyWord(1)}, {1, FloatKeyWord(1), FloatKeyWord(1)}});
         },
         2},
        {"random frame", [](EmitterSetup& s) { s.params.flags = kEmitterRandomFrame; s.params.frameCount = 2; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmitterSetup setup;
        setup.params.frequency = 0.0f;
        c.setUp(setup);
        PEmitter& e = Start(setup);
        // Created after Start, so only the draws of the update below are counted.
        RandomDrawCounter counter;
        UpdateAllEmitters(0.0f);
        EXPECT_EQ(CountOf(e), 1);
        EXPECT_EQ(counter.Count(), c.draws);
        // Otherwise emitters of earlier cases would be updated while the next case counts.
        DeleteAllEmitters();
    }
}

TEST_F(EmitterTest, AreaSpawnsUseTheSizeOverride)
{
    EmitterSetup setup;
    setup.params.width = 2.0f;
    setup.params.height = 2.0f;
    PEmitter& e = Start(setup);
    // Zero is a real override and does not fall back to the parameters: the 2 x 2 area shrinks to
    // the emitter's own point.
    SetEmitterSize(e.id, 0.0f, 0.0f);
    const Vector3 p = e.SpawnPosition();
    EXPECT_TRUE(Vec3Equal(p, {0, 0, 0}));
    SetEmitterSize(e.id, 100.0f, 0.0f);
    float largest = 0;
    // Width 2 reaches only 1 to each side and width 100 reaches 50, so 200 tries that all stay
    // within 1 are next to impossible.
    for (int i = 0; i < 200; ++i) {
        const Vector3 q = e.SpawnPosition();
        EXPECT_EQ(q.z, 0.0f);
        largest = std::max(largest, std::fabs(q.x));
    }
    EXPECT_GT(largest, 1.0f) << "the override width, not the parameter's";
}

TEST_F(EmitterTest, RotationAccumulatesByItsStep)
{
    EmitterSetup setup;
    setup.params.rotationStep = 2.0f;
    PEmitter& e = Start(setup);
    // The step is added before the value is returned, so the first is 2 and not 0. Angles are
    // radians kept within one turn: the fourth is 8 - 2 pi, about 1.717.
    EXPECT_FLOAT_EQ(e.SpawnRotation(), 2.0f);
    EXPECT_FLOAT_EQ(e.SpawnRotation(), 4.0f);
    EXPECT_FLOAT_EQ(e.SpawnRotation(), 6.0f);
    EXPECT_NEAR(e.SpawnRotation(), 8.0f - 6.2831854f, 1e-6f);
}

TEST_F(EmitterTest, MovingAnEmitterMovesItsParticlesOnlyBeyondOneHundredth)
{
    EmitterSetup setup;
    setup.params.flags = kEmitterMoveParticles;
    setup.params.frequency = 0.0f;
    PEmitter& e = Start(setup);
    UpdateAllEmitters(0.0f);
    Particle& p = *ParticlesOf(e)[0];
    // This move is about 0.0087 long, so the particle stays, yet the emitter's own position
    // advances. The next move therefore counts from 0.005 and shifts the particle by 0.02, not
    // 0.025.
    SetEmitterPosition(e.id, {0.005f, 0.005f, 0.005f});
    EXPECT_TRUE(Vec3Equal(p.position, {0, 0, 0}));
    SetEmitterPosition(e.id, {0.025f, 0.005f, 0.005f});
    EXPECT_TRUE(Vec3Equal(p.position, {0.02f, 0, 0}));
    EXPECT_TRUE(Vec3Equal(e.targetPoint, {0.025f, 0.005f, 0.005f}));

    setup.params.flags = 0;
    PEmitter& fixed = Start(setup);
    UpdateAllEmitters(0.1f);
    Particle& q = *ParticlesOf(fixed)[0];
    SetEmitterPosition(fixed.id, {5, 0, 0});
    EXPECT_TRUE(Vec3Equal(q.position, {0, 0, 0}));
}

TEST_F(EmitterTest, IdsRunOddAndStepOverIdsInUse)
{
    EmitterSetup setup;
    const std::int32_t first = Start(setup).id;
    EXPECT_EQ(first % 2, 1);
    EXPECT_EQ(Start(setup).id, first + 2);
    // Built by hand to occupy the next id in line. The table takes it over, so the test does not
    // delete it.
    auto* manual = new PEmitter(0.0f, setup.params, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    InsertEmitter(first + 4, manual);
    // first + 4 is taken, so the search goes one further to first + 5. The step of two then
    // resumes from there, and the ids run even.
    EXPECT_EQ(Start(setup).id, first + 5);
    EXPECT_EQ(Start(setup).id, first + 7);
    EXPECT_EQ(FindEmitter(first + 4), manual);
    DeleteEmitter(first + 4);
    EXPECT_FALSE(EmitterExists(first + 4));
    EXPECT_TRUE(EmitterExists(first + 5));
}

TEST_F(EmitterTest, BucketsKeepInsertionOrderAcrossIdsOfOneBucket)
{
    EmitterSetup setup;
    PEmitter* a = new PEmitter(0.0f, setup.params, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    PEmitter* b = new PEmitter(0.0f, setup.params, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    // 129 and 1 are 128 apart and share a bucket. A new emitter goes to the end of the chain, so
    // the bucket starts with a, and finding id 1 has to walk past it.
    InsertEmitter(129, a);
    InsertEmitter(1, b);
    EXPECT_EQ(GetEmitterBucket(1), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(FindEmitter(1), b);
}

TEST_F(EmitterTest, CreationNeedsRecordsAndKeys)
{
    EmitterSetup setup;
    PropertyRecord record{};
    PropertyKey key{};
    // The pointers decide, not the counts: with both set, a record count of 0 is accepted. The
    // refusal is CreateEmitter's own, as other tests here pass nulls to the PEmitter constructor.
    EXPECT_EQ(CreateEmitter(0, setup.params, nullptr, 0, &key, 1, nullptr, 0, nullptr), -1);
    EXPECT_EQ(CreateEmitter(0, setup.params, &record, 0, nullptr, 0, nullptr, 0, nullptr), -1);
    EXPECT_NE(CreateEmitter(0, setup.params, &record, 0, &key, 1, nullptr, 0, nullptr), -1);
}

TEST_F(EmitterTest, OperationsOnAMissingIdGiveTheirDefaults)
{
    const Vector3* low = nullptr;
    const Vector3* high = nullptr;
    // Emitters can be deleted during an update while a caller still holds the id, so setters must
    // do nothing for a missing one. It reads as killed, which lets a caller waiting on
    // IsEmitterKilled finish.
    for (std::int32_t id : {-1, 0, 77}) {
        StopEmitter(id);
        SetEmitterPosition(id, {1, 2, 3});
        SetEmitterDirection(id, {1, 0, 0});
        SetEmitterSpecialText(id, "x");
        UpdateEmitter(id, 1.0f);
        EXPECT_FALSE(IsEmitterVisible(id));
        EXPECT_TRUE(IsEmitterKilled(id));
        EXPECT_EQ(GetEmitterSpecialText(id), nullptr);
        EXPECT_EQ(GetEmitterForward(id), nullptr);
        EXPECT_EQ(GetEmitterParamPosition(id), nullptr);
        EXPECT_FALSE(GetEmitterBounds(id, &low, &high));
        EXPECT_EQ(GetEmitterBoundParticle(id), nullptr);
        EXPECT_FALSE(IsEmitterObjectAligned(id));
    }
}

TEST_F(EmitterTest, SettersReachTheEmitter)
{
    EmitterSetup setup;
    setup.params.flags = kEmitterObjectAligned;
    setup.params.position = {1, 2, 3};
    // Read once at creation, where this word sets noFovChange.
    setup.specialText = "nofovchange";
    PEmitter& e = Start(setup);
    const std::int32_t id = e.id;
    EXPECT_EQ(e.noFovChange, 1);
    EXPECT_TRUE(IsEmitterObjectAligned(id));
    EXPECT_TRUE(IsEmitterVisible(id));
    EXPECT_FALSE(IsEmitterKilled(id));
    SetEmitterSpecialText(id, "other");
    EXPECT_STREQ(GetEmitterSpecialText(id), "other");
    EXPECT_EQ(e.noFovChange, 1) << "not evaluated again";
    SetEmitterPosition(id, {7, 7, 7});
    // This getter gives the position the emitter was created with; SetEmitterPosition does not
    // write it back.
    EXPECT_TRUE(Vec3Equal(*GetEmitterParamPosition(id), {1, 2, 3}));
    SetEmitterOwner(id, 12);
    SetEmitterTag(id, 5);
    SetEmitterSpawnValue(id, 0.5f);
    EXPECT_EQ(e.ownerId, 12);
    EXPECT_EQ(e.tag, 5u);
    EXPECT_EQ(e.spawnValue, 0.5f);
    SetEmitterAxes(id, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    EXPECT_TRUE(Vec3Equal(*GetEmitterForward(id), {0, 0, 1}));
}

TEST_F(EmitterTest, DirectionBuildsAxesAndKeepsThemForATinyOne)
{
    struct Case {
        Vector3 direction;
        Vector3 forward, right, up;
    };
    // up is forward x right: (0, 1, 0) x (1, 0, 0) = (0, 0, -1), the opposite of the starting up
    // in the last row. Near-zero components count as zero; otherwise 1e-6 in the third row would
    // turn right to (0, 0, 1).
    const Case cases[] = {
        {{0, 0, 2}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{3, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 5, 1e-6f}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1e-6f, -1e-6f, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, // kept
    };
    for (const Case& c : cases) {
        EmitterSetup setup;
        PEmitter& e = Start(setup);
        SetEmitterDirection(e.id, c.direction);
        EXPECT_TRUE(Vec3NearlyEqual(e.params.forward, c.forward)) << c.direction.x << " " << c.direction.y;
        EXPECT_TRUE(Vec3NearlyEqual(e.params.right, c.right));
        EXPECT_TRUE(Vec3NearlyEqual(e.params.up, c.up));
    }
}

TEST(PerpendicularVectorTest, ChoosesByTheNonZeroComponents)
{
    struct Case {
        Vector3 v;
        bool found;
        Vector3 expected;
    };
    // Results are not normalised. The first two non-zero components are swapped and one negated,
    // so the dot product is 0: (1, 2, 3) gives (-2, 1, 0), and -2 + 2 = 0. A zero vector must
    // leave the 9s in out untouched.
    const Case cases[] = {
        {{2, 0, 0}, true, {0, 1, 0}},  {{0, 2, 0}, true, {1, 0, 0}},   {{0, 0, 2}, true, {1, 0, 0}},
        {{1, 2, 0}, true, {-2, 1, 0}}, {{1, 2, 3}, true, {-2, 1, 0}},  {{1, 0, 3}, true, {-3, 0, 1}},
        {{0, 2, 3}, true, {0, -3, 2}}, {{0, 0, 0}, false, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        Vector3 out = {9, 9, 9};
        EXPECT_EQ(PerpendicularVector(out, c.v), c.found);
        EXPECT_TRUE(Vec3Equal(out, c.expected)) << c.v.x << c.v.y << c.v.z;
    }
}

TEST_F(EmitterTest, TargetsLetParticlesStartTheirTargetHitSystemAgain)
{
    EmitterSetup setup;
    setup.params.frequency = 0.0f;
    setup.Name(kPropBeamTargetHitParticle, "spark");
    PEmitter& e = Start(setup);
    UpdateAllEmitters(0.0f);
    Particle& p = *ParticlesOf(e)[0];
    EXPECT_STREQ(p.targetHitName, "spark");
    EXPECT_EQ(p.targetHitStarted, 1);
    // A new target clears the particle's started flag, so the next update starts the hit system
    // again and sets it.
    SetEmitterTarget(e.id, {4, 5, 6});
    EXPECT_EQ(p.targetHitStarted, 0);
    EXPECT_TRUE(Vec3Equal(*p.GetEmitterTarget(), {4, 5, 6}));
    UpdateAllEmitters(0.05f);
    EXPECT_EQ(p.targetHitStarted, 1);
}

TEST_F(EmitterTest, BoundsHoldTheParticlesAndTheirSizes)
{
    EmitterSetup setup;
    setup.params.frequency = 0.0f;
    setup.params.position = {1, 1, 1};
    setup.Floats(kPropSizeWidth, {{0, 0.5f}});
    setup.Floats(kPropSizeHeight, {{0, 2.0f}});
    setup.Floats(kPropSpeed, {{0, 10.0f}});
    PEmitter& e = Start(setup);
    UpdateAllEmitters(0.0f);
    UpdateAllEmitters(0.1f); // the particle moves to (1, 2, 1)
    const Vector3* low = nullptr;
    const Vector3* high = nullptr;
    ASSERT_TRUE(GetEmitterBounds(e.id, &low, &high));
    // The larger size, 2, pads every axis around (1, 2, 1). The bounds are rebuilt each frame: had
    // the birth position (1, 1, 1) been kept, low y would be -1.
    EXPECT_TRUE(Vec3NearlyEqual(*low, {-1, 0, -1}));
    EXPECT_TRUE(Vec3NearlyEqual(*high, {3, 4, 3}));
}

TEST(ParticleTextureDirectoryTest, OneTrailingBackslashIsRemoved)
{
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"Textures\\Particles\\", "Textures\\Particles"},
        {"Textures\\\\", "Textures\\"},
        {"Textures", "Textures"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SetParticleTextureDirectory(c.given);
        EXPECT_STREQ(GetParticleTextureDirectory(), c.kept);
    }
    // An overlong path is cut to 259 characters, not refused.
    SetParticleTextureDirectory(std::string(400, 'a').c_str());
    EXPECT_EQ(std::string(GetParticleTextureDirectory()).size(), 259u);
    // The directory is global and outlasts the test, so it is reset for those that follow.
    SetParticleTextureDirectory("");
}

} // namespace
