/*
 * Tests the list that owns beam effects and the frame step that ties beams to particles. The list
 * is first checked alone: adding, removal by swap, lookup by id, growing and shrinking. The driver
 * tests then start an emitter, call UpdateParticleWorld with rising absolute times and follow a
 * particle's beamId into the list from GetBeamList(). That list lives outside the fixture, and a
 * beam pointer taken from it is good only until its beam is removed.
 */
#include "effects/particles/BeamList.h"

#include "effects/particles/ParticleSystems.h"
#include "effects/particles/tests/ParticleFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<BeamEffect> NewBeam() { return std::make_unique<BeamEffect>(1, 1.0f, 1.0f); }

TEST(BeamListTest, RemovingASlotMovesTheLastOneIntoIt)
{
    BeamList list;
    std::vector<BeamEffect*> beams;
    std::vector<std::int32_t> ids;
    // 130 beams: ids 0, 64 and 128 share bucket 0.
    for (int i = 0; i < 130; ++i) {
        auto beam = NewBeam();
        // Taken before the move, since the list owns the beam from then on. These pointers serve
        // to compare identity; one whose beam is destroyed must not be read.
        beams.push_back(beam.get());
        ids.push_back(list.Add(std::move(beam)));
        EXPECT_EQ(ids.back(), i);
    }
    EXPECT_EQ(list.Capacity(), 192u) << "grown by 64 at a time";

    std::unique_ptr<BeamEffect> taken = list.RemoveById(64);
    EXPECT_EQ(taken.get(), beams[64]) << "the list hands the beam back";
    EXPECT_EQ(list.IndexOf(129), 64) << "the last slot moved in";
    EXPECT_EQ(list.IndexOf(64), -1);
    EXPECT_EQ(list.GetBeamSlot(64), nullptr);
    // Slot 128, now the last, holds id 128 and moves to slot 0. The returned owner is dropped,
    // which destroys beam 0, while beam 64 lives on in taken.
    list.Remove(list.IndexOf(0));
    EXPECT_EQ(list.IndexOf(128), 0);
    EXPECT_EQ(list.GetBeamSlot(128), beams[128]) << "bucket 0 still finds its last id";
    EXPECT_EQ(list.RemoveById(64), nullptr) << "an id not in the list is ignored";
    EXPECT_EQ(list.Remove(-1), nullptr);
    EXPECT_EQ(list.Remove(list.Count()), nullptr);
    for (int i = 1; i < 128; ++i) {
        if (i != 64) {
            ASSERT_EQ(list.GetBeamSlot(i), beams[static_cast<std::size_t>(i)]) << i;
        }
    }

    while (list.Count() > 64)
        list.Remove(0);
    EXPECT_EQ(list.Capacity(), 128u) << "shrunk by 64 once 128 stood empty";
    EXPECT_EQ(list.Add(NewBeam()), 130) << "ids keep counting";
}

// The driver's part: beam particles get a beam in the frame step, keep it
// refreshed and lose it when they die.
class ParticleBeamTest : public ParticleTest {
protected:
    ParticleBeamTest()
    {
        setup.params.frequency = 0.0f; // the first particle only
        setup.params.particleLife = 1.0f;
        setup.params.sourceBlend = 2;
        setup.params.destinationBlend = 2;
        setup.params.position = {1, 2, 3};
    }
    // Runs after the test body, when its locals are gone, so no particle may still point into one
    // of them.
    ~ParticleBeamTest() override { DestroyAllParticleSystems(); }

    static void AddBeamRecords(EmitterSetup& s)
    {
        s.Floats(kPropBeamNodeBits, {{0, 3}});
        s.Floats(kPropBeamThickness, {{0, 2}});
        s.Floats(kPropBeamMaxJumpPeriodCoef, {{0, 0.75f}});
        s.Floats(kPropOpacity, {{0, 1}});
    }

    EmitterSetup setup;
};

TEST_F(ParticleBeamTest, ABeamParticleGetsItsBeamInTheFrameStep)
{
    AddBeamRecords(setup);
    PEmitter& emitter = Start(setup);
    emitter.targetPoint = {9, 2, 3};
    UpdateParticleWorld(0.0f, nullptr);
    ASSERT_EQ(CountOf(emitter), 1);
    Particle& p = *ParticlesOf(emitter)[0];
    ASSERT_NE(p.beamId, -1);
    const BeamEffect* beam = GetBeamList().GetBeamSlot(p.beamId);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->levelCount, 3);
    EXPECT_EQ(beam->thickness, 2.0f);
    EXPECT_EQ(beam->maxJumpPeriodCoef, 0.75f) << "the particle's, not the default";
    EXPECT_EQ(beam->sourceBlend, 2u);
    EXPECT_EQ(beam->startColour >> 24, 255u);
    EXPECT_TRUE(Vec3Equal(beam->start, p.drawPosition));
    EXPECT_TRUE(Vec3Equal(beam->end, {9, 2, 3}));
    EXPECT_NE(beam->nextJump, -1.0f) << "the first update jumped";

    const std::int32_t id = p.beamId;
    emitter.targetPoint = {20, 0, 0};
    UpdateParticleWorld(0.5f, nullptr);
    EXPECT_EQ(p.beamId, id);
    EXPECT_TRUE(Vec3Equal(beam->end, {20, 0, 0})) << "refreshed every frame";
    // The end at x = 20 lies beyond the start at 1 and so sets the maximum. The margin is
    // thickness 2 plus the wave amplitude, widened by 1%.
    EXPECT_EQ(beam->boundsMax.x, 20.0f + (2.0f + beam->waveAmplitude) * 1.01f);

    // Death and removal take a frame each. p must not be read after them, hence the id saved
    // above.
    UpdateParticleWorld(1.5f, nullptr); // dies
    UpdateParticleWorld(1.6f, nullptr); // removed
    EXPECT_EQ(GetBeamList().GetBeamSlot(id), nullptr);
}

TEST_F(ParticleBeamTest, AParticleGainingABeamPropertyGetsItsBeamAtTheNextStep)
{
    setup.Floats(kPropSizeWidth, {{0, 1}});
    PEmitter& emitter = Start(setup);
    UpdateParticleWorld(0.0f, nullptr);
    Particle& p = *ParticlesOf(emitter)[0];
    EXPECT_EQ(p.beamId, -1);

    EmitterSetup beamSetup;
    AddBeamRecords(beamSetup);
    p.records = beamSetup.records.data();
    p.recordCount = static_cast<std::uint32_t>(beamSetup.records.size());
    p.keys = beamSetup.keys;
    UpdateParticleWorld(0.1f, nullptr);
    ASSERT_NE(p.beamId, -1);
    EXPECT_EQ(GetBeamList().GetBeamSlot(p.beamId)->maxJumpPeriodCoef, 0.75f);
    // beamSetup dies with this body, before the fixture's destructor clears the particles, so the
    // borrowed pointer is replaced first.
    p.records = emitter.records.data(); // before the emitter goes
    p.recordCount = 0;
}

TEST_F(ParticleBeamTest, AParticleWhoseBeamLeftTheListGetsNoOther)
{
    AddBeamRecords(setup);
    PEmitter& emitter = Start(setup);
    UpdateParticleWorld(0.0f, nullptr);
    Particle& p = *ParticlesOf(emitter)[0];
    const std::int32_t id = p.beamId;
    const int count = GetBeamList().Count();
    // The particle keeps its stale id. Being other than -1, it marks the particle as served, so
    // the next step adds no new beam.
    DestroyBeam(id);
    UpdateParticleWorld(0.1f, nullptr);
    EXPECT_EQ(p.beamId, id);
    EXPECT_EQ(GetBeamList().Count(), count - 1);
}

TEST_F(ParticleBeamTest, UpdateBeamsAdvancesEveryBeam)
{
    AddBeamRecords(setup);
    PEmitter& emitter = Start(setup);
    UpdateParticleWorld(0.0f, nullptr);
    BeamEffect* beam = GetBeamList().GetBeamSlot(ParticlesOf(emitter)[0]->beamId);
    ASSERT_NE(beam, nullptr);
    // With the next jump as far off as 100 none falls due, and the timer shows just the 0.25
    // added.
    beam->nextJump = 100.0f;
    beam->jumpTimer = 0.0f;
    UpdateBeams(0.25f);
    EXPECT_EQ(beam->jumpTimer, 0.25f);
}

} // namespace
