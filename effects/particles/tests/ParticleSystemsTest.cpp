/*
 * Writes small .psf files into a temporary folder, starts particle systems from them and checks
 * the results through the public functions. A typical test builds emitter fixtures, writes them,
 * calls CreateParticleSystem, moves the world on with UpdateParticleWorld and looks the system up
 * again by its id. Systems, emitters, particles, the file cache and the log files are shared by
 * the whole process, so the fixture clears them around a test. Updates need rising times, because
 * dying, removal of a particle and deletion of its emitter and system happen in successive frames.
 * The last two tests exercise a rotation helper and the id map alone, without files.
 */
#include "effects/particles/ParticleSystems.h"

#include "effects/particles/EmitterTable.h"
#include "foundation/LogChannels.h"
#include "testing/ChunkFileFixture.h"
#include "testing/PsfFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Particle systems from .psf files written into the test's folder.
class ParticleSystemsTest : public ::testing::Test {
protected:
    // Systems left by other tests in the same process would spoil counts and ids, so the slate is
    // cleared before the body runs as well as after it.
    ParticleSystemsTest() { DestroyAllParticleSystems(); }
    ~ParticleSystemsTest() override
    {
        DestroyAllParticleSystems();
        // The culling distance and the bullet filter are global and outlive the systems. A
        // negative distance turns culling off, so a test that fails halfway cannot leave it on for
        // the next.
        SetParticleCullingDistance(-1.0f);
        SetBulletFilter(false);
        CloseLogFiles();
    }

    // One emitter of a speed record.
    static PsfEmitterFixture Emitter(std::int32_t id)
    {
        // The result is a valid base that tests then alter. They change params, records, keys or
        // block before writing, since the bytes are made from the fixture at that moment.
        PsfEmitterFixture e;
        e.id = id;
        e.params = DefaultPsfParams();
        // The second and third numbers are the first key and the key count, so this record reads
        // one key from index 0. That key sits at time 0 with value 1, which makes the speed a
        // constant 1.
        e.records = {{kPropSpeed, 0, 1, 0}};
        e.keys = {{0.0f, FloatKeyWord(1.0f), 0}};
        return e;
    }
    static void Write(const std::string& name, const std::vector<PsfEmitterFixture>& emitters)
    {
        WriteFileBytes(name, MakePsfFileBytes(emitters));
    }
    static std::string MissingLog()
    {
        // Closing puts buffered lines on disk before they are read. It also lets a test delete the
        // log and later read just the lines written since. A log that was not created reads as an
        // empty text, so a comparison fails with a message instead of a read error.
        CloseLogFiles();
        return std::filesystem::exists("missing_files.log") ? ReadFileBytes("missing_files.log") : "";
    }
    static int LiveParticles(const PSystem& system)
    {
        // Particles of all systems share one list, so a particle is matched to its system by its
        // emitter's id. Dead ones stay listed until a later frame removes them and are therefore
        // skipped.
        int n = 0;
        for (Particle* p = GetParticleListHead(); p; p = p->next)
            n += system.HasEmitter(p->emitter->id) && !p->IsDead();
        return n;
    }

    // Members are destroyed after the destructor's body, so the logs are closed by the time this
    // folder object goes.
    TempDir dir;
};

TEST_F(ParticleSystemsTest, AFileIsReadOnceAndANameInAnotherCaseIsASecondEntry)
{
    Write("a.psf", {Emitter(0)});
    const std::int32_t first = CreateParticleSystem(0.0f, "a.psf", {0, 0, 0});
    // With the file gone from disk, the second creation can succeed only from the cached entry.
    std::filesystem::remove("a.psf");
    const std::int32_t second = CreateParticleSystem(0.0f, "a.psf", {0, 0, 0});
    EXPECT_NE(first, -1);
    // Ids are handed out in sequence, and a start from the cache uses up exactly one.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(GetParticleFileCache().Count(), 1);
    // The name in capitals has no cache entry and is looked for on disk, so a file must exist
    // again. The count of 2 afterwards shows that cache keys are compared with their case.
    Write("a.psf", {Emitter(0)});
    EXPECT_NE(CreateParticleSystem(0.0f, "A.PSF", {0, 0, 0}), -1);
    EXPECT_EQ(GetParticleFileCache().Count(), 2);
}

TEST_F(ParticleSystemsTest, MissingAndInvalidFilesAreLoggedOnceAndGiveNoSystem)
{
    EXPECT_EQ(CreateParticleSystem(0.0f, "gone.psf", {0, 0, 0}), -1);
    // The second try must fail like the first but add no line; the log is compared as a whole, so
    // a repeated message would show.
    EXPECT_EQ(CreateParticleSystem(0.0f, "gone.psf", {0, 0, 0}), -1);
    EXPECT_EQ(MissingLog(), "\nMissing particle system file -> gone.psf\n");
    // Removing the log lets the next comparison start from nothing.
    std::filesystem::remove("missing_files.log");
    // A file that exists but holds no emitters counts as invalid, which has a message of its own,
    // and not as missing.
    Write("empty.psf", {});
    EXPECT_EQ(CreateParticleSystem(0.0f, "empty.psf", {0, 0, 0}), -1);
    EXPECT_EQ(CreateParticleSystem(0.0f, "empty.psf", {0, 0, 0}), -1);
    EXPECT_EQ(MissingLog(), "\nInvalid particle system file -> empty.psf\n");
    EXPECT_EQ(CreateParticleSystem(0.0f, nullptr, {0, 0, 0}), -1);
}

TEST_F(ParticleSystemsTest, EveryStoredEmitterIdGivesAnEmitter)
{
    struct Case {
        std::vector<std::int32_t> ids;
    };
    // The ids are consecutive, then with a gap, then out of order. Code that took a stored id for
    // an index, or stopped at the first gap, would lose emitters in the second or third case.
    for (const Case& c : {Case{{0, 1}}, Case{{0, 2}}, Case{{5, 3, 9}}}) {
        std::vector<PsfEmitterFixture> emitters;
        for (std::int32_t id : c.ids)
            emitters.push_back(Emitter(id));
        emitters.back().name = "changes nothing";
        Write("ids.psf", emitters);
        const std::int32_t id = CreateParticleSystem(0.0f, "ids.psf", {0, 0, 0});
        PSystem* system = FindParticleSystem(id);
        // A failed creation gives -1, for which no system is found, so this stops the test before
        // the pointer is used.
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->emitterIds.size(), c.ids.size());
        for (std::int32_t emitter : system->emitterIds)
            EXPECT_TRUE(EmitterExists(emitter));
        // This has to empty the file cache too. The same file name is written again on every pass,
        // and the last version has three emitters where the one before had two, so a kept entry
        // would fail the size check.
        DestroyAllParticleSystems();
    }
}

TEST_F(ParticleSystemsTest, ElementsOf280And308BytesReadAlike)
{
    PsfEmitterFixture e = Emitter(0);
    e.params.frequency = 7.0f;
    e.params.pulseWaitVariance = 0.5f;
    // The size is that of one stored properties element. Both sizes reach as far as
    // pulseWaitVariance, so the same values must come out of either.
    e.elementSize = 280;
    Write("short.psf", {e});
    e.elementSize = 308;
    Write("long.psf", {e});
    // An element of 100 bytes still contains the frequency but ends before particleLife. What is
    // not stored reads as zero and does not fall back to the fixture's defaults.
    e.elementSize = 100;
    Write("cut.psf", {e});
    ParticleFileEntry* a = LoadParticleFile("short.psf");
    ParticleFileEntry* b = LoadParticleFile("long.psf");
    ParticleFileEntry* c = LoadParticleFile("cut.psf");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->records[0]->params.frequency, 7.0f);
    EXPECT_EQ(b->records[0]->params.frequency, 7.0f);
    EXPECT_EQ(a->records[0]->params.pulseWaitVariance, 0.5f);
    EXPECT_EQ(b->records[0]->params.pulseWaitVariance, 0.5f);
    EXPECT_EQ(c->records[0]->params.frequency, 7.0f);
    EXPECT_EQ(c->records[0]->params.particleLife, 0.0f) << "past the element: zero";
}

TEST_F(ParticleSystemsTest, RecordsBlocksAndNumbersAreCheckedAtLoad)
{
    PsfEmitterFixture e = Emitter(0);
    // There are three keys. The width record starts at key 2 and wants two, so it would end at 4,
    // past the last key, and is dropped; the height record wants none and goes as well. Speed and
    // the two sounds remain, which moves the 3D sound to index 1.
    e.records = {{kPropSpeed, 0, 1, 0}, {kPropSizeWidth, 2, 2, 0}, {kPropSizeHeight, 0, 0, 0},
                 {kPropPlay3DSound, 1, 1, 0}, {kPropPlay2DSound, 2, 1, 0}};
    // The first key belongs to a number, so its infinity and NaN must become 0. The other two
    // belong to sound records, where the value is an offset into the block, and one of them has a
    // NaN as its time.
    e.keys = {{0.0f, FloatKeyWord(INFINITY), FloatKeyWord(NAN)}, {NAN, 3, 0}, {0.0f, 99, 0}};
    // The length is given because the text starts with a NUL and would otherwise end there. Offset
    // 3 points at "om"; the loader has to append a NUL so that such a name ends inside the block.
    e.block = std::string("\0boom", 5); // no closing NUL
    e.params.frequency = NAN;
    // Too large a frame count is cut to 2048, not refused.
    e.params.frameCount = 5000;
    // Both names are filled to their last byte, without a terminator. The loader must end them
    // itself, which costs one character: 15 and 47 remain. Otherwise reading them as strings would
    // run on into the next field.
    std::memset(e.params.textureName, 'x', sizeof e.params.textureName);
    std::memset(e.params.killSystemName, 'k', sizeof e.params.killSystemName);
    Write("checked.psf", {e});
    ParticleFileEntry* entry = LoadParticleFile("checked.psf");
    ASSERT_NE(entry, nullptr);
    const EmitterProperties& r = *entry->records[0];
    // The checks below index into the records, so a wrong count has to end the test here.
    ASSERT_EQ(r.records.size(), 3u) << "the record past the keys and the one without keys are dropped";
    EXPECT_EQ(r.records[1].code, kPropPlay3DSound);
    EXPECT_EQ(KeyFloat(r.keys[0].value), 0.0f);
    EXPECT_EQ(KeyFloat(r.keys[0].variance), 0.0f);
    EXPECT_EQ(r.keys[1].time, 0.0f);
    EXPECT_EQ(r.keys[1].value, 3u) << "an offset inside the block";
    EXPECT_EQ(r.keys[2].value, 0u) << "an offset past the block is no name";
    EXPECT_EQ(r.block, (std::vector<std::uint8_t>{0, 'b', 'o', 'o', 'm', 0}));
    EXPECT_EQ(r.params.frequency, 0.0f);
    EXPECT_EQ(r.params.frameCount, 2048);
    EXPECT_EQ(std::string(r.params.textureName).size(), 15u);
    EXPECT_EQ(std::string(r.params.killSystemName).size(), 47u);
}

TEST_F(ParticleSystemsTest, SpecialTextReachesTheEmitter)
{
    PsfEmitterFixture e = Emitter(0);
    // Just the first emitter gets a text. The second must report null, which keeps "no text" apart
    // from a text of length zero.
    e.specialText = "NoFovChange";
    Write("text.psf", {e, Emitter(1)});
    PSystem* system = FindParticleSystem(CreateParticleSystem(0.0f, "text.psf", {0, 0, 0}));
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(GetEmitterSpecialText(system->emitterIds[0]), "NoFovChange");
    EXPECT_EQ(GetEmitterSpecialText(system->emitterIds[1]), nullptr);
}

TEST_F(ParticleSystemsTest, AnEmptySpecialTextElementIsAnEmptyText)
{
    // The chunks are built by hand here to get a text element of zero bytes next to one properties
    // element of 308. The loaded optional must hold an empty string, not be without a value.
    WriteFileBytes("empty-text.psf", MakeChunkFileBytes({{"EmitterProperties", 0, {std::string(308, '\0')}},
                                                         {"EmitterSpecialText", 0, {""}}}));
    ParticleFileEntry* entry = LoadParticleFile("empty-text.psf");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->records.size(), 1u);
    EXPECT_EQ(entry->records[0]->specialText, std::optional<std::string>(""));
}

TEST_F(ParticleSystemsTest, TheBulletFilterIsCaseSensitive)
{
    // Where file names ignore case the second write replaces the first file. That does no harm, as
    // both have the same content and the filter looks at the name that was asked for.
    Write("fx_bullet.psf", {Emitter(0)});
    Write("fx_Bullet.psf", {Emitter(0)});
    SetBulletFilter(true);
    EXPECT_EQ(CreateParticleSystem(0.0f, "fx_bullet.psf", {0, 0, 0}), -1);
    EXPECT_NE(CreateParticleSystem(0.0f, "fx_Bullet.psf", {0, 0, 0}), -1);
    SetBulletFilter(false);
    // The same name works once the filter is off, so a filtered start must not be remembered as a
    // failed file.
    EXPECT_NE(CreateParticleSystem(0.0f, "fx_bullet.psf", {0, 0, 0}), -1);
}

TEST_F(ParticleSystemsTest, ALateFirstUpdateEmitsTheWholeSecondSpreadOverIt)
{
    PsfEmitterFixture e = Emitter(0);
    e.params.frequency = 10.0f;
    // The life is far longer than the test, so no particle dies before the births are counted.
    e.params.particleLife = 100.0f;
    Write("late.psf", {e});
    const std::int32_t id = CreateParticleSystem(5.0f, "late.psf", {0, 0, 0});
    UpdateParticleWorld(6.0f, nullptr);
    std::vector<float> births;
    // The list starts with the newest particle, so inserting at the front puts the births in
    // ascending order.
    for (Particle* p = GetParticleListHead(); p; p = p->next)
        births.insert(births.begin(), p->birthTime);
    ASSERT_EQ(births.size(), 10u);
    // Ten per second over one second gives births at 5.1, 5.2 and so on to 6.0, with none at the
    // creation time 5.0. Had the late frame stamped them with its own time, all would read 6.0.
    for (std::size_t i = 0; i < births.size(); ++i)
        EXPECT_NEAR(births[i], 5.1f + 0.1f * static_cast<float>(i), 1e-4f);
    EXPECT_EQ(GetLiveSystemCount(), 1);
    EXPECT_EQ(GetLiveSystemId(0), id);
    // An index past the live systems gives -1 and no error.
    EXPECT_EQ(GetLiveSystemId(1), -1);
}

TEST_F(ParticleSystemsTest, CullingKillsFarSystemsAndWakesThemAgain)
{
    PsfEmitterFixture e = Emitter(0);
    e.params.frequency = 10.0f;
    e.params.particleLife = 100.0f;
    Write("cull.psf", {e});
    // The two systems stand 9 and 11 units from the viewer. The culling value of 100 set below is
    // compared with the squared distance: 81 is inside, 121 outside. As a plain distance, 100
    // would keep both.
    const std::int32_t near = CreateParticleSystem(0.0f, "cull.psf", {9, 0, 0});
    const std::int32_t far = CreateParticleSystem(0.0f, "cull.psf", {11, 0, 0});
    const Vector3 viewer = {0, 0, 0};
    // Zero and negative values both switch culling off; zero does not mean that everything is too
    // far.
    for (float distance : {-1.0f, 0.0f}) {
        SetParticleCullingDistance(distance);
        UpdateParticleWorld(0.5f, &viewer);
        EXPECT_FALSE(FindParticleSystem(far)->killed) << distance;
    }
    SetParticleCullingDistance(100.0f);
    UpdateParticleWorld(1.0f, &viewer);
    EXPECT_FALSE(FindParticleSystem(near)->killed);
    EXPECT_TRUE(FindParticleSystem(far)->killed);
    // The far system was marked killed in the frame before. Another frame runs before counting, in
    // which the near system goes on emitting while the far one must not.
    UpdateParticleWorld(1.5f, &viewer);
    EXPECT_GT(LiveParticles(*FindParticleSystem(near)), 0);
    EXPECT_EQ(LiveParticles(*FindParticleSystem(far)), 0);
    // At 5 units the square is 25, inside the limit again. Two frames follow, so the system has
    // time to wake and then emit.
    SetParticleSystemPosition(far, {5, 0, 0});
    UpdateParticleWorld(2.0f, &viewer);
    UpdateParticleWorld(2.5f, &viewer);
    EXPECT_FALSE(FindParticleSystem(far)->killed);
    EXPECT_GT(LiveParticles(*FindParticleSystem(far)), 0);
}

TEST_F(ParticleSystemsTest, FinishedSystemsLeaveTheMapTheFrameAfterTheirLastEmitter)
{
    PsfEmitterFixture e = Emitter(0);
    // With frequency 0 the emitter gives one particle and no more, so the end of the system
    // depends on a single death.
    e.params.frequency = 0.0f;
    e.params.particleLife = 0.5f;
    Write("once.psf", {e});
    const std::int32_t id = CreateParticleSystem(0.0f, "once.psf", {0, 0, 0});
    const std::int32_t emitter = FindParticleSystem(id)->emitterIds[0];
    UpdateParticleWorld(0.0f, nullptr);
    // Stopping only marks the emitter; it stays until its last particle has gone.
    StopEmitter(emitter);
    UpdateParticleWorld(1.0f, nullptr); // the particle dies
    UpdateParticleWorld(1.1f, nullptr); // and is removed
    // The emitter outlives the frame that removes its last particle, because it is found empty in
    // the next one.
    EXPECT_TRUE(EmitterExists(emitter));
    UpdateParticleWorld(1.2f, nullptr); // the emitter is deleted, then the system
    EXPECT_FALSE(EmitterExists(emitter));
    EXPECT_EQ(FindParticleSystem(id), nullptr);
}

TEST_F(ParticleSystemsTest, DestroyingASystemWithLivingParticlesKeepsItUntilTheyAreGone)
{
    PsfEmitterFixture e = Emitter(0);
    e.params.particleLife = 0.5f;
    Write("keep.psf", {e});
    const std::int32_t id = CreateParticleSystem(0.0f, "keep.psf", {0, 0, 0});
    UpdateParticleWorld(0.0f, nullptr);
    // A nonzero result means that the id was known, not that the system is gone. A living particle
    // still needs its emitter, so the system stays and a second call gives the same answer.
    EXPECT_NE(DestroyParticleSystem(id), 0);
    EXPECT_NE(FindParticleSystem(id), nullptr);
    EXPECT_NE(DestroyParticleSystem(id), 0);
    // One frame for the death, one for the removal, one for the emitter and the system. After them
    // the id is unknown and destroying it returns 0.
    for (float t : {1.0f, 1.1f, 1.2f})
        UpdateParticleWorld(t, nullptr);
    EXPECT_EQ(FindParticleSystem(id), nullptr);
    EXPECT_EQ(DestroyParticleSystem(id), 0);
}

TEST_F(ParticleSystemsTest, TransformsGiveEachEmitterItsRecordsAxesTransformed)
{
    // The first emitter keeps the default axes and the second gets its own, so a transform that
    // used one set of axes for both would show.
    PsfEmitterFixture a = Emitter(0);
    PsfEmitterFixture b = Emitter(1);
    b.params.forward = {1, 0, 0};
    b.params.right = {0, 0, 1};
    b.params.up = {0, 1, 0};
    Write("axes.psf", {a, b});
    const std::int32_t id = CreateParticleSystem(0.0f, "axes.psf", {0, 0, 0});
    // A quarter turn about z (x -> y, y -> -x) and a move to (1, 2, 3).
    const Matrix4 m(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    // The matrix is for row vectors: its first row is where x goes, and its last row holds the
    // move. The move applies to positions but must not leak into the axes.
    SetParticleSystemTransform(id, m);
    const PSystem& s = *FindParticleSystem(id);
    EXPECT_TRUE(Vec3Equal(s.position, {1, 2, 3}));
    const PEmitter& e0 = *FindEmitter(s.emitterIds[0]);
    const PEmitter& e1 = *FindEmitter(s.emitterIds[1]);
    EXPECT_TRUE(Vec3Equal(e0.position, {1, 2, 3}));
    // The default forward (0, 1, 0) turns to (-1, 0, 0), and the default right (1, 0, 0) to (0, 1,
    // 0). For the second emitter x becomes y, y becomes -x, and its right along z stays.
    EXPECT_TRUE(Vec3NearlyEqual(e0.params.forward, {-1, 0, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(e0.params.right, {0, 1, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(e1.params.forward, {0, 1, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(e1.params.right, {0, 0, 1}));
    EXPECT_TRUE(Vec3NearlyEqual(e1.params.up, {-1, 0, 0}));
}

TEST_F(ParticleSystemsTest, DyingParticlesStartTheirKillSystemWithTheEmittersOwner)
{
    PsfEmitterFixture kill = Emitter(0);
    // The kill system emits one particle and names no kill system, so the chain ends with it.
    kill.params.frequency = 0.0f;
    // A kill name is stored without folder or extension and is looked for in this folder, so the
    // file must lie there.
    std::filesystem::create_directories("Models/Particles");
    Write("Models/Particles/puff.psf", {kill});
    PsfEmitterFixture e = Emitter(0);
    e.params.frequency = 0.0f;
    e.params.particleLife = 0.5f;
    std::snprintf(e.params.killSystemName, sizeof e.params.killSystemName, "puff");
    e.keys[0].value = FloatKeyWord(4.0f); // speed 4 along (0, 1, 0)
    Write("dies.psf", {e});
    const std::int32_t id = CreateParticleSystem(0.0f, "dies.psf", {0, 0, 0});
    SetParticleSystemOwner(id, 42);
    UpdateParticleWorld(0.0f, nullptr);
    UpdateParticleWorld(0.5f, nullptr);
    UpdateParticleWorld(0.6f, nullptr); // dies
    UpdateParticleWorld(0.7f, nullptr); // removed: the kill system starts
    std::vector<PSystem*> started;
    PSystem* s = nullptr;
    std::int32_t key = 0;
    // The id of the started system is not returned to anyone, so it is found by walking the map
    // and leaving out the one created here.
    for (bool more = GetPSystemMap().First(&s, &key); more; more = GetPSystemMap().Next(&s, &key))
        if (key != id)
            started.push_back(s);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->entry->name, "Models\\Particles\\puff.psf");
    EXPECT_EQ(started[0]->ownerId, 42);
    // Speed 4 for the 0.5 s up to the last living update gives y = 2. The death at 0.6 adds no
    // further movement.
    EXPECT_NEAR(started[0]->position.y, 2.0f, 1e-4f) << "at the draw position";
}

// An older particle that died is removed in the next frame's walk before a
// newer one, which the walk reaches first, starts a system in its update.
TEST_F(ParticleSystemsTest, AFramesRemovalsComeBeforeTheSystemsItsUpdatesStart)
{
    PsfEmitterFixture quiet = Emitter(0);
    quiet.params.frequency = 0.0f;
    std::filesystem::create_directories("Models/Particles");
    Write("Models/Particles/puff.psf", {quiet});
    Write("Models/Particles/spark.psf", {quiet});
    PsfEmitterFixture dying = Emitter(0);
    dying.params.frequency = 0.0f;
    // The life ends between the frames at 0.55 and 0.6, so the newer particle is born while this
    // one still lives.
    dying.params.particleLife = 0.58f;
    std::snprintf(dying.params.killSystemName, sizeof dying.params.killSystemName, "puff");
    Write("dies.psf", {dying});
    PsfEmitterFixture aiming = Emitter(0);
    aiming.params.frequency = 0.0f;
    // Length 7 counts the NUL in front, the five letters and the closing NUL. The name begins at
    // offset 1, which is the value of the key added below; the record reads key 1 because key 0
    // belongs to the speed.
    aiming.block = std::string("\0spark", 7);
    aiming.records.push_back({kPropBeamTargetHitParticle, 1, 1, 0});
    aiming.keys.push_back({0.0f, 1, 0});
    Write("aims.psf", {aiming});

    // Owners 1 and 2 mark the two systems, so a started system shows by its owner which of them
    // caused it.
    SetParticleSystemOwner(CreateParticleSystem(0.0f, "dies.psf", {0, 0, 0}), 1);
    UpdateParticleWorld(0.0f, nullptr);
    const std::int32_t aims = CreateParticleSystem(0.55f, "aims.psf", {0, 0, 0});
    SetParticleSystemOwner(aims, 2);
    UpdateParticleWorld(0.55f, nullptr); // the newer particle starts its spark at birth
    UpdateParticleWorld(0.6f, nullptr);  // the older one dies
    SetParticleSystemTarget(aims, {0, 5, 0}); // the newer one may start its spark again
    // Ids are sequential, so the two systems started in the coming frame must be this one and the
    // one after it, in the order of their start.
    const std::int32_t next = GetNextSystemId();
    UpdateParticleWorld(0.7f, nullptr);
    ASSERT_EQ(GetNextSystemId(), next + 2);
    ASSERT_NE(FindParticleSystem(next), nullptr);
    ASSERT_NE(FindParticleSystem(next + 1), nullptr);
    // The walk meets the aiming particle first, yet the puff must have the lower id: starts asked
    // for by updates have to wait until the frame's removals are done.
    EXPECT_EQ(FindParticleSystem(next)->entry->name, "Models\\Particles\\puff.psf");
    EXPECT_EQ(FindParticleSystem(next)->ownerId, 1);
    EXPECT_EQ(FindParticleSystem(next + 1)->entry->name, "Models\\Particles\\spark.psf");
    EXPECT_EQ(FindParticleSystem(next + 1)->ownerId, 2);

    // The walk went on past the removal: every particle left was updated in
    // it, and the next frame's walk finds them all.
    for (float t : {0.7f, 0.8f}) {
        // The frame at 0.7 has already run above, so the first pass only inspects its result.
        if (t > 0.7f)
            UpdateParticleWorld(t, nullptr);
        int listed = 0;
        for (const Particle* p = GetParticleListHead(); p; p = p->next, ++listed)
            EXPECT_EQ(p->lastUpdateTime, t);
        // The list and the counter are kept separately; they must agree after a particle was
        // unlinked in mid-walk.
        EXPECT_EQ(listed, LiveParticleCount()) << t;
    }
}

// Each particle of the file starts the file again when it dies: the chain
// ends at the deepest kill, and other systems keep their slots.
TEST_F(ParticleSystemsTest, AFileThatKillsIntoItselfStopsAtTheDeepestKillChain)
{
    PsfEmitterFixture e = Emitter(0);
    e.params.frequency = 20.0f;
    e.params.particleLife = 0.3f;
    e.params.emitterLife = 0.5f;
    // The name leads back to this very file, so without a limit on the depth each generation would
    // start the next forever.
    std::snprintf(e.params.killSystemName, sizeof e.params.killSystemName, "self");
    std::filesystem::create_directories("Models/Particles");
    Write("Models/Particles/self.psf", {e});
    Write("other.psf", {Emitter(0)});
    ASSERT_NE(CreateParticleSystem(0.0f, "Models\\Particles\\self.psf", {0, 0, 0}), -1);
    // Walks the map and takes the largest depth found on a system's first emitter. Systems whose
    // first emitter has already been deleted are passed over.
    const auto deepest = [] {
        int depth = 0;
        PSystem* system = nullptr;
        std::int32_t key = 0;
        for (bool more = GetPSystemMap().First(&system, &key); more; more = GetPSystemMap().Next(&system, &key))
            if (const PEmitter* emitter = FindEmitter(system->emitterIds[0]))
                depth = std::max(depth, int{emitter->killChainDepth});
        return depth;
    };
    // At most 11 particles per system (0.5 s at 20 per second), each starting one system.
    constexpr int kBoundedShare = 1 + 11 + 11 * 11 + 11 * 11 * 11;
    // The bound adds up four generations, 1 + 11 + 121 + 1331 = 1464 systems, as if none had ended
    // before the last began. It lies well below the limit of 4096, so the depth and not that limit
    // must stop the chain.
    int peak = 0;
    std::int32_t other = -1;
    for (int frame = 0; frame <= 200; ++frame) { // 10 s
        UpdateParticleWorld(static_cast<float>(frame) * 0.05f, nullptr);
        peak = std::max(peak, GetPSystemMap().Count());
        ASSERT_LE(deepest(), kMaxKillChainDepth);
        // Done once, at the first frame in which the chain is deepest. The system is destroyed at
        // once so that it does not hold up the final count of zero.
        if (other == -1 && deepest() == kMaxKillChainDepth) {
            other = CreateParticleSystem(0.0f, "other.psf", {0, 0, 0});
            ASSERT_NE(other, -1) << "another system starts while the chain is at its deepest";
            DestroyParticleSystem(other);
        }
    }
    EXPECT_NE(other, -1) << "the chain reached its deepest kill";
    // A lower bound too, since a chain that hardly branched would pass the upper one without
    // testing anything.
    EXPECT_GT(peak, 100);
    EXPECT_LE(peak, kBoundedShare);
    EXPECT_EQ(GetPSystemMap().Count(), 0) << "and ended";
}

TEST_F(ParticleSystemsTest, AtMost4096SystemsRunAndARefusalIsLoggedOnce)
{
    PsfEmitterFixture e = Emitter(0);
    e.params.frequency = 0.0f;
    Write("many.psf", {e});
    std::int32_t last = -1;
    // Fills every slot. No update runs in between, so none is freed, and the last id is kept in
    // order to free one later.
    for (int i = 0; i < kMaxParticleSystems; ++i)
        ASSERT_NE(last = CreateParticleSystem(0.0f, "many.psf", {0, 0, 0}), -1);
    const char* line = "\nToo many particle systems (4096) -> many.psf not started\n";
    EXPECT_EQ(CreateParticleSystem(0.0f, "many.psf", {0, 0, 0}), -1);
    EXPECT_EQ(CreateParticleSystem(0.0f, "many.psf", {0, 0, 0}), -1);
    // The file must be closed before it is read. Comparing the whole content shows that two
    // refusals left a single line.
    CloseLogFiles();
    EXPECT_EQ(ReadFileBytes("!.log"), line);
    std::filesystem::remove("!.log");

    // A slot freed and taken again: the next refusal is told again.
    StopEmitter(FindParticleSystem(last)->emitterIds[0]);
    // The stopped emitter and its system are deleted by updates, not by the stop itself, so frames
    // must pass before the count drops to 4095.
    UpdateParticleWorld(0.1f, nullptr);
    UpdateParticleWorld(0.2f, nullptr);
    ASSERT_EQ(GetPSystemMap().Count(), kMaxParticleSystems - 1);
    // A successful start makes the next refusal worth a line again. As the old log was deleted,
    // the content must equal the same single line.
    EXPECT_NE(CreateParticleSystem(0.0f, "many.psf", {0, 0, 0}), -1);
    EXPECT_EQ(CreateParticleSystem(0.0f, "many.psf", {0, 0, 0}), -1);
    CloseLogFiles();
    EXPECT_EQ(ReadFileBytes("!.log"), line);
}

TEST_F(ParticleSystemsTest, OperationsReachEveryEmitterAndMissingIdsGiveDefaults)
{
    // The lit flag is on the second emitter alone, so the query must look beyond the first; one
    // lit emitter makes the system lit.
    PsfEmitterFixture lit = Emitter(1);
    lit.params.flags = kEmitterLit;
    Write("ops.psf", {Emitter(0), lit});
    const std::int32_t id = CreateParticleSystem(0.0f, "ops.psf", {0, 0, 0});
    EXPECT_TRUE(IsParticleSystemLit(id));
    SetParticleSystemOwner(id, 3);
    SetParticleSystemTag(id, 9);
    SetParticleSystemSpawnValue(id, 0.25f);
    SetParticleSystemEmitterSize(id, 2, 3);
    SetParticleSystemTarget(id, {4, 5, 6});
    SetParticleSystemVisible(id, false);
    EXPECT_EQ(GetParticleSystemOwner(id), 3);
    for (std::int32_t e : FindParticleSystem(id)->emitterIds) {
        const PEmitter& emitter = *FindEmitter(e);
        EXPECT_EQ(emitter.ownerId, 3);
        EXPECT_EQ(emitter.tag, 9u);
        EXPECT_EQ(emitter.spawnValue, 0.25f);
        EXPECT_EQ(emitter.sizeOverrideHeight, 3.0f);
        EXPECT_TRUE(Vec3Equal(emitter.targetPoint, {4, 5, 6}));
        EXPECT_FALSE(IsEmitterVisible(e));
        // This compares pointers: both emitters refer to the system's own data and hold no copies.
        EXPECT_EQ(emitter.systemData, GetParticleSystemData(id));
    }
    // An always active system ignores being killed or hidden. It was hidden above, so reading
    // visible at the end also shows that the earlier state did not stick.
    SetParticleSystemAlwaysActive(id, true);
    SetParticleSystemKilled(id, true);
    EXPECT_FALSE(FindParticleSystem(id)->killed);
    SetParticleSystemVisible(id, false);
    EXPECT_TRUE(FindParticleSystem(id)->visible);

    // The test relies on no system having this id. Setters must do nothing with it and getters
    // fall back: owner -1, not lit, and an empty data object instead of null, which callers can
    // read without a check.
    const std::int32_t missing = 100000;
    SetParticleSystemPosition(missing, {1, 1, 1});
    UpdateParticleSystemNow(missing, 1.0f);
    EXPECT_EQ(GetParticleSystemOwner(missing), -1);
    EXPECT_FALSE(IsParticleSystemLit(missing));
    EXPECT_NE(GetParticleSystemData(missing), nullptr);
    EXPECT_TRUE(GetParticleSystemData(missing)->empty());
}

TEST(RotateVectorsBetweenTest, TurnsByTheRotationBetweenTwoDirections)
{
    struct Case {
        Vector3 from, to, v, expected;
    };
    // The cases are no turn, two quarter turns and two half turns. Opposite directions have a
    // cross product of zero, so the axis must be chosen some other way. This is tried along y and
    // x, since one fixed axis could be parallel to either. The half turns check the start
    // direction itself, as the result for other vectors depends on the chosen axis.
    const Case cases[] = {
        {{0, 1, 0}, {0, 1, 0}, {1, 2, 3}, {1, 2, 3}},
        {{0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, -1, 0}, {0, 1, 0}, {0, -1, 0}},
        {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 v = c.v;
        // The vectors are turned in place, so the case's own vector is copied first. The last
        // argument is how many there are.
        RotateVectorsBetween(c.from, c.to, &v, 1);
        EXPECT_TRUE(Vec3NearlyEqual(v, c.expected)) << v.x << " " << v.y << " " << v.z;
    }
}

TEST(PSystemMapTest, ChainsKeepInsertionOrderAndNodesAreReused)
{
    PSystemMap map;
    // Made-up addresses serve as values, because the map stores pointers without following them.
    auto* a = reinterpret_cast<PSystem*>(0x10);
    auto* b = reinterpret_cast<PSystem*>(0x20);
    auto* c = reinterpret_cast<PSystem*>(0x30);
    map.Insert(64, a);
    map.Insert(0, b);
    map.Insert(3, c);
    // Inserting a known id replaces its value. The count stays 3 and the id keeps its place in the
    // walk.
    map.Insert(64, c);
    EXPECT_EQ(map.Count(), 3);
    std::vector<std::int32_t> order;
    PSystem* s = nullptr;
    std::int32_t id = 0;
    for (bool more = map.First(&s, &id); more; more = map.Next(&s, &id))
        order.push_back(id);
    // 64 comes before 0: the walk follows the order of insertion there, not the size of the ids.
    EXPECT_EQ(order, (std::vector<std::int32_t>{64, 0, 3}));
    EXPECT_EQ(map.Find(64), c);
    // Removing one entry must leave its neighbours linked, so 64 is looked up again afterwards.
    map.Remove(0);
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_EQ(map.Find(64), c);
    // The insert after a removal must give a clean entry with the new id and value, and bring the
    // count back to 3.
    map.Insert(128, a);
    EXPECT_EQ(map.Find(128), a);
    EXPECT_EQ(map.Count(), 3);
}

} // namespace
