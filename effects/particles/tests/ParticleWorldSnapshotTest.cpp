/*
 * Exercises saving the particle world to a chunk file and loading it back. A typical test writes a
 * small PSF file, creates a system from it, advances the world by a few updates, saves, loads and
 * compares what the global particle, emitter and beam lookups return. That world is process-wide
 * state, so the fixture empties it before and after a test. Loading replaces the running world,
 * which is why several tests load straight over the live one. Some tests feed in damaged chunks or
 * out-of-range values instead.
 */
#include "effects/particles/ParticleWorldSnapshot.h"

#include "effects/particles/BeamList.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"
#include "testing/ChunkFileFixture.h"
#include "testing/PsfFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <limits>
#include <string>
#include <vector>

namespace {

class ParticleWorldSnapshotTest : public ::testing::Test {
protected:
    ParticleWorldSnapshotTest() { DestroyAllParticleSystems(); }
    // The body runs before the dir member is destroyed, so the systems are gone and the log files
    // closed by the time the temporary directory goes.
    ~ParticleWorldSnapshotTest() override
    {
        DestroyAllParticleSystems();
        CloseLogFiles();
    }

    // A record names a run of keys by first index and count: speed takes keys 0 and 1, width takes
    // key 2. The life of 100 outlasts the times used in these tests, so particles die only where a
    // test shortens it.
    static PsfEmitterFixture Emitter(std::int32_t id, float frequency)
    {
        PsfEmitterFixture e;
        e.id = id;
        e.params = DefaultPsfParams();
        e.params.frequency = frequency;
        e.params.particleLife = 100.0f;
        e.records = {{kPropSpeed, 0, 2, 0}, {kPropSizeWidth, 2, 1, 0}};
        e.keys = {{0.0f, FloatKeyWord(1.0f), FloatKeyWord(0.5f)}, {1.0f, FloatKeyWord(2.0f), 0}, {0.0f, FloatKeyWord(3.0f), 0}};
        return e;
    }
    static bool Save(const char* name)
    {
        ChunkFile file(name, kChunkFileWrite);
        return SaveParticleWorld(file) == 1 && file.WriteDirectory();
    }
    // The fatal assertion returns from this helper alone; after a failed open the calling test
    // still runs on to its own checks.
    static void Load(const char* name)
    {
        ChunkFile file(name, kChunkFileRead);
        ASSERT_EQ(file.GetMode(), kChunkFileRead);
        LoadParticleWorld(file);
    }
    // Holds copies, keys included, because tests compare them after the particles they came from
    // have been destroyed.
    struct Seen {
        std::int32_t emitter;
        Vector3 position;
        float birth, last, life;
        std::vector<PropertyKey> keys;
    };
    // Walks from the list head, so a comparison by index also checks the list order.
    static std::vector<Seen> Particles()
    {
        std::vector<Seen> seen;
        for (Particle* p = GetParticleListHead(); p; p = p->next)
            seen.push_back({p->emitter->id, p->position, p->birthTime, p->lastUpdateTime, p->life,
                            {p->keys.begin(), p->keys.end()}});
        return seen;
    }

    TempDir dir;
};

TEST_F(ParticleWorldSnapshotTest, AWorldRoundTripsAndSavesAgainByteForByte)
{
    WriteFileBytes("two.psf", MakePsfFileBytes({Emitter(0, 24.0f), Emitter(1, 24.0f)}));
    const std::int32_t id = CreateParticleSystem(0.0f, "two.psf", {1, 2, 3});
    SetParticleSystemOwner(id, 5);
    // Quarter steps are exact in a float, so the last update lands on 1.0. Each emitter then has
    // one particle from time 0 and 24 from the second that follows: 2 * 25 = 50.
    for (float t = 0.0f; t <= 1.0f; t += 0.25f)
        UpdateParticleWorld(t, nullptr);
    ASSERT_EQ(LiveParticleCount(), 50);
    const std::vector<std::int32_t> emitterIds = FindParticleSystem(id)->emitterIds;
    const std::vector<Seen> before = Particles();
    const std::int32_t nextSystem = GetNextSystemId();
    const std::int32_t emitterCounter = GetEmitterIdCounter();
    ASSERT_TRUE(Save("world.chk"));

    DestroyAllParticleSystems();
    CreateParticleSystem(0.0f, "two.psf", {0, 0, 0}); // moves the counters on
    Load("world.chk");
    EXPECT_EQ(GetNextSystemId(), nextSystem);
    EXPECT_EQ(GetEmitterIdCounter(), emitterCounter);
    ASSERT_NE(FindParticleSystem(id), nullptr);
    EXPECT_EQ(FindParticleSystem(id)->emitterIds, emitterIds);
    EXPECT_EQ(FindParticleSystem(id)->ownerId, 5);
    EXPECT_TRUE(Vec3Equal(FindParticleSystem(id)->position, {1, 2, 3}));
    for (std::int32_t e : emitterIds) {
        ASSERT_TRUE(EmitterExists(e));
        // The restored emitter must point at the data of the restored system; an address from
        // before the save would be stale.
        EXPECT_EQ(FindEmitter(e)->systemData, GetParticleSystemData(id));
        EXPECT_EQ(FindEmitter(e)->ownerId, 5);
    }
    const std::vector<Seen> after = Particles();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(LiveParticleCount(), 50);
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].emitter, before[i].emitter);
        EXPECT_TRUE(Vec3Equal(after[i].position, before[i].position));
        EXPECT_EQ(after[i].birth, before[i].birth);
        EXPECT_EQ(after[i].last, before[i].last);
        EXPECT_EQ(after[i].life, before[i].life);
        EXPECT_EQ(after[i].keys.size(), before[i].keys.size());
        EXPECT_EQ(after[i].keys[0].value, before[i].keys[0].value);
    }
    ASSERT_TRUE(Save("again.chk"));
    // The second save reaches saved fields that Seen leaves out, so a value dropped or altered by
    // the load shows up here.
    EXPECT_EQ(ReadFileBytes("again.chk"), ReadFileBytes("world.chk"));

    UpdateParticleWorld(1.1f, nullptr);
    EXPECT_GT(GetParticleListHead()->lastUpdateTime, 1.0f) << "the particles continue";
}

TEST_F(ParticleWorldSnapshotTest, ARestoredParticleWithKeysAtOtherTimesThanItsEmittersReadsItsOwn)
{
    PsfEmitterFixture e = Emitter(0, 0.0f);
    e.params.particleLife = 1.0f;
    e.records = {{kPropSizeWidth, 0, 2, 0}, {kPropSizeHeight, 2, 2, 0}};
    e.keys = {{0.0f, FloatKeyWord(0), 0}, {1.0f, FloatKeyWord(10), 0}, {0.0f, FloatKeyWord(0), 0}, {1.0f, FloatKeyWord(10), 0}};
    WriteFileBytes("sizes.psf", MakePsfFileBytes({e}));
    CreateParticleSystem(0.0f, "sizes.psf", {0, 0, 0});
    UpdateParticleWorld(0.0f, nullptr);
    const std::vector<PropertyKey> own = {
        {0.0f, FloatKeyWord(0), 0}, {0.5f, FloatKeyWord(10), 0}, {0.5f, FloatKeyWord(0), 0}, {1.0f, FloatKeyWord(10), 0}};
    // Four keys as before, so the index ranges in the emitter's records still fit; the times alone
    // differ.
    GetParticleListHead()->keys = own;
    ASSERT_TRUE(Save("world.chk"));
    Load("world.chk");
    UpdateParticleWorld(0.25f, nullptr);
    const Particle& p = *GetParticleListHead();
    EXPECT_EQ(p.keys.size(), own.size());
    // At age 0.25 of a life of 1, width lies halfway between its keys at 0 and 0.5, giving 5.
    // Height starts at 0.5, and its line extended backwards gives 10 * (0.25 - 0.5) / 0.5 = -5.
    // The emitter's keys would give 2.5 for both.
    EXPECT_FLOAT_EQ(p.width, 5.0f);
    EXPECT_FLOAT_EQ(p.height, -5.0f) << "before its own first key";
}

TEST_F(ParticleWorldSnapshotTest, RestoredEmittersAreDeletedOnceTheirParticlesAreGone)
{
    PsfEmitterFixture e = Emitter(0, 0.0f);
    e.params.particleLife = 0.5f;
    WriteFileBytes("one.psf", MakePsfFileBytes({e}));
    const std::int32_t id = CreateParticleSystem(0.0f, "one.psf", {0, 0, 0});
    UpdateParticleWorld(0.0f, nullptr);
    const std::int32_t emitter = FindParticleSystem(id)->emitterIds[0];
    DestroyParticleSystem(id); // stops the emitter; the particle holds it
    ASSERT_TRUE(Save("world.chk"));
    Load("world.chk");
    ASSERT_EQ(LiveParticleCount(), 1);
    // The hold must match the one restored particle. Too low a count would not protect the
    // emitter, too high a one would keep it from being deleted below.
    EXPECT_EQ(FindEmitter(emitter)->holdCount, 1);
    // Born at 0 with a life of 0.5, the particle is over age at the first of these updates.
    // Removal lags a frame behind death, so more frames follow before the lookups.
    for (float t : {1.0f, 1.1f, 1.2f})
        UpdateParticleWorld(t, nullptr);
    EXPECT_FALSE(EmitterExists(emitter));
    EXPECT_EQ(FindParticleSystem(id), nullptr);
}

TEST_F(ParticleWorldSnapshotTest, RestoredParticlesAgeOutInListOrderBesideNewOnes)
{
    PsfEmitterFixture e = Emitter(0, 10.0f);
    e.params.particleLife = 0.55f;
    WriteFileBytes("ten.psf", MakePsfFileBytes({e}));
    CreateParticleSystem(0.0f, "ten.psf", {0, 0, 0});
    for (float t : {0.0f, 0.2f, 0.4f})
        UpdateParticleWorld(t, nullptr);
    ASSERT_TRUE(Save("world.chk"));
    Load("world.chk");
    const std::vector<Seen> restored = Particles();
    // Births at 0, 0.1, 0.2, 0.3 and 0.4.
    ASSERT_EQ(restored.size(), 5u);

    // Each frame removes those that died in the one before, newest first beside the births.
    float before = 0.4f;
    for (float t : {0.7f, 0.8f, 0.9f, 1.0f}) {
        UpdateParticleWorld(t, nullptr);
        const std::vector<Seen> now = Particles();
        EXPECT_EQ(static_cast<int>(now.size()), LiveParticleCount()) << t;
        for (std::size_t i = 0; i < now.size(); ++i) {
            // A particle past its life at the previous update must be gone. At 0.8 the previous
            // time is 0.7, so births before 0.15 may not remain; 1e-4 absorbs float rounding.
            EXPECT_GE(now[i].birth, before - 0.55f - 1e-4f) << t << " dead at the last frame";
            if (i > 0) {
                EXPECT_LE(now[i].birth, now[i - 1].birth) << t << " newest first";
            }
        }
        before = t;
    }
    // The particle born at 0.4 reaches its limit at 0.95, after the update at 0.9, so the frame at
    // 1.0 still lists it.
    EXPECT_LT(Particles().back().birth, 0.5f) << "a restored particle still lives";
    EXPECT_GT(Particles().front().birth, 0.9f) << "births after the restore";
}

// The flag depends on the whole text, compared without regard to case: the first spelling counts,
// the second has a trailing word and does not.
TEST_F(ParticleWorldSnapshotTest, NoFovChangeFollowsTheTextAndSoundHandlesAreDropped)
{
    PsfEmitterFixture a = Emitter(0, 0.0f);
    a.specialText = "nofovCHANGE";
    PsfEmitterFixture b = Emitter(1, 0.0f);
    b.specialText = "NoFovChange now";
    WriteFileBytes("text.psf", MakePsfFileBytes({a, b}));
    const std::int32_t id = CreateParticleSystem(0.0f, "text.psf", {0, 0, 0});
    UpdateParticleWorld(0.0f, nullptr);
    // Stands in for a live handle; a load that copied it would bring back 77.
    GetParticleListHead()->sound2DHandle = 77;
    const std::vector<std::int32_t> emitters = FindParticleSystem(id)->emitterIds;
    ASSERT_TRUE(Save("world.chk"));
    Load("world.chk");
    EXPECT_EQ(FindEmitter(emitters[0])->noFovChange, 1);
    EXPECT_EQ(FindEmitter(emitters[1])->noFovChange, 0);
    EXPECT_STREQ(GetEmitterSpecialText(emitters[1]), "NoFovChange now");
    EXPECT_EQ(GetParticleListHead()->sound2DHandle, -1);
    EXPECT_EQ(GetParticleListHead()->beamId, -1);
}

TEST_F(ParticleWorldSnapshotTest, ARestoredBeamParticleGetsANewBeam)
{
    PsfEmitterFixture e = Emitter(0, 0.0f);
    // Emitter() fills keys 0 to 2, so the key appended below is index 3, a run of one.
    e.records.push_back({kPropBeamNodeBits, 3, 1, 0});
    e.keys.push_back({0.0f, FloatKeyWord(2.0f), 0});
    WriteFileBytes("beam.psf", MakePsfFileBytes({e}));
    CreateParticleSystem(0.0f, "beam.psf", {0, 0, 0});
    UpdateParticleWorld(0.0f, nullptr);
    const std::int32_t before = GetParticleListHead()->beamId;
    // Without a beam before the save, the id comparisons below would prove nothing.
    ASSERT_NE(before, -1);
    ASSERT_TRUE(Save("world.chk"));
    Load("world.chk");
    EXPECT_EQ(GetBeamList().GetBeamSlot(before), nullptr) << "the old beam went with its particle";
    UpdateParticleWorld(0.1f, nullptr);
    const std::int32_t after = GetParticleListHead()->beamId;
    EXPECT_NE(after, -1);
    EXPECT_NE(after, before);
    EXPECT_NE(GetBeamList().GetBeamSlot(after), nullptr);
}

TEST_F(ParticleWorldSnapshotTest, ChunksThatDoNotFitAreSkipped)
{
    WriteFileBytes("one.psf", MakePsfFileBytes({Emitter(0, 0.0f)}));
    const std::int32_t id = CreateParticleSystem(0.0f, "one.psf", {0, 0, 0});
    UpdateParticleWorld(0.0f, nullptr);
    {
        // Good chunks come first and the bad ones after them. The inner scope destroys the file
        // object before the file is read.
        ChunkFile file("bad.chk", kChunkFileWrite);
        ASSERT_EQ(SaveParticleWorld(file), 1);
        // A particle of an emitter that was never saved, one of a short record, a system without a file.
        std::vector<std::uint8_t> record(121, 0), block(164, 0);
        // The record's one nonzero byte, enough to make it name an emitter the file lacks.
        record[117] = 0x7F;
        file.BeginChunk("Particle", -1);
        file.AddElement(record.data(), 121);
        file.AddElement(block.data(), 164);
        file.AddElement(block.data(), 0);
        file.EndChunk();
        file.BeginChunk("Particle", -1);
        file.AddElement(record.data(), 120);
        file.AddElement(block.data(), 164);
        file.AddElement(block.data(), 0);
        file.EndChunk();
        ASSERT_TRUE(file.WriteDirectory());
    }
    Load("bad.chk");
    // The valid particle loads and the two appended ones add nothing.
    EXPECT_EQ(LiveParticleCount(), 1);
    EXPECT_NE(FindParticleSystem(id), nullptr);

    // With the PSF file gone and the running systems destroyed, the saved system has nothing to be
    // built from.
    std::filesystem::remove("one.psf");
    DestroyAllParticleSystems();
    Load("bad.chk");
    EXPECT_EQ(FindParticleSystem(id), nullptr) << "its path did not load";
}

TEST_F(ParticleWorldSnapshotTest, AChunkClaimingCountlessEmptyElementsIsSkipped)
{
    const std::int32_t counter = GetEmitterIdCounter();
    for (const char* name : {"PSystemGeneral", "PSystem", "PEmitterGeneral", "PEmitter", "Particle"}) {
        SCOPED_TRACE(name);
        DestroyAllParticleSystems();
        // The last field is the element count the chunk claims, 2147483647, against one empty
        // element. Looping or reserving by that count would stall or exhaust memory. The leading
        // chunk carries 77 to show that good data still takes effect, even when the bad chunk
        // bears the same name.
        WriteFileBytes("empty.chk", MakeChunkFileBytes({{"PEmitterGeneral", -1, {U32Bytes(77)}},
                                                        {name, -1, {""}, std::numeric_limits<std::int32_t>::max()}}));
        Load("empty.chk");
        EXPECT_EQ(GetEmitterIdCounter(), 77) << "the rest of the file is read";
        EXPECT_EQ(LiveParticleCount(), 0);
    }
    // The loads leave the counter at 77; this puts back the value from before the test.
    SetEmitterIdCounter(counter);
}

TEST_F(ParticleWorldSnapshotTest, SavingIntoAFinishedFileReportsFailure)
{
    WriteFileBytes("one.psf", MakePsfFileBytes({Emitter(0, 0.0f)}));
    CreateParticleSystem(0.0f, "one.psf", {0, 0, 0});
    ChunkFile file("done.chk", kChunkFileWrite);
    // Writing the directory finishes the file, so the save that follows must return 0 instead of
    // 1.
    ASSERT_TRUE(file.WriteDirectory());
    EXPECT_EQ(SaveParticleWorld(file), 0);
}

TEST_F(ParticleWorldSnapshotTest, AnEmittedCountOutOfRangeIsBroughtIntoRange)
{
    PsfEmitterFixture e = Emitter(0, 0.0f);
    e.params.emitterLife = 1.0f;
    e.params.particlesPerCycle = 4;
    WriteFileBytes("one.psf", MakePsfFileBytes({e}));
    for (const std::int32_t stored : {std::numeric_limits<std::int32_t>::min(), -1, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(stored);
        DestroyAllParticleSystems();
        const std::int32_t id = CreateParticleSystem(0.0f, "one.psf", {0, 0, 0});
        UpdateParticleWorld(0.0f, nullptr);
        const std::int32_t emitter = FindParticleSystem(id)->emitterIds[0];
        FindEmitter(emitter)->emittedInCycle = stored;
        ASSERT_TRUE(Save("world.chk"));
        // Clears the live emitter, so the count checked after the load comes from the file.
        DestroyAllParticleSystems();
        Load("world.chk");
        ASSERT_TRUE(EmitterExists(emitter));
        EXPECT_GE(FindEmitter(emitter)->emittedInCycle, 0);
        const int before = LiveParticleCount();
        for (float t : {0.5f, 0.9f})
            UpdateParticleWorld(t, nullptr);
        // Both updates fall inside the first cycle of length 1 and the particles live for 100, so
        // the difference is the number of births.
        EXPECT_LE(LiveParticleCount() - before, 4) << "at most one cycle's particles";
    }
}

} // namespace
