/*
 * Steps an AnimationManager through chosen times and checks what Update and UpdateParticles leave
 * behind: started sounds, particle pairs, object matrices and clip times. Events start sounds in
 * effects bank 0, where the fixture reads them back in order; its long tone files keep a source
 * there while a test looks. A test first builds clip and mesh through Animated, then calls Update
 * and, where particles matter, UpdateParticles for the same time. Sound state is global, so the
 * fixture sets it up and takes it down around each test. The last test checks the affine matrix
 * comparison alone.
 */
#include "effects/animation/tests/AnimationManagerFixture.h"

#include "effects/animation/TrackEvents.h"
#include "effects/particles/PSystem.h"
#include "effects/sound/tests/SoundFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A clip that does not run on its own time line, as a mixer.
class UntimedClip : public AnimationClip {
public:
    explicit UntimedClip(const char* object) : name_(ObjectNameTable().AddName(object)) {}
    int GetObjectCount() const override { return 1; }
    // With loop on and a length of 1, a clip on its own time line would wrap 1.1 to 0.1. This one
    // reports itself not valid, and LoopingClipsWrapAndUntimedOnesNever expects its time to stay
    // 1.1.
    bool IsValid() const override { return false; }
    float GetLength() const override { return 1.0f; }
    std::uint32_t GetObjectFlags(int) const override { return 0; }
    void EvaluateObject(int, float, KeyTransform& out) const override { out = IdentityKeyTransform; }
    NameHandle GetObjectNameId(int) const override { return name_; }
    NameHandle GetParentNameId(int) const override { return kNoName; }
    bool HasParticleTrack() const override { return false; }
    bool HasSoundTrack() const override { return false; }
    const char* GetString(int) const override { return "untimed"; }
    void GetParticleEvents(std::vector<ParticleTrackEvent*>&, const TimeRange&) const override {}
    void GetSoundEvents(std::vector<SoundTrackEvent*>&, const TimeRange&) const override {}

private:
    NameHandle name_;
};

// The leading 0 makes the event two-dimensional, so the next two numbers are volume and pan. In a
// three-dimensional event, which leads with 1, the same two places hold the minimum and maximum
// distance. The fourth number is the loop count.
FixtureSoundEvent Sound2D(const std::string& name, float time, std::uint32_t volume = 50, std::uint32_t pan = 20)
{
    return {0, volume, pan, 1, time, name};
}

// Update tests on a started sound manager, with a long sound of every name
// the clips use in Sounds.
struct AnimationUpdateTest : AnimationManagerTest {
    AnimationUpdateTest()
    {
        // Must come before StartSound, so that sound starts without an output device.
        MssUseAudioDevice(false);
        g_soundConfig = {};
        EXPECT_TRUE(StartSound(nullptr));
        GetGlobalClock().Reset(0.0f);
        std::filesystem::create_directory("Sounds");
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
            WriteWav(std::string("Sounds/") + name, MakeToneWav(30.0f));
        Matrix4Identity(identity);
    }
    // Undoes the constructor's global settings for the next test. The members, manager among them,
    // are destroyed only after this body, when sound is already shut down.
    ~AnimationUpdateTest() override
    {
        ShutdownSound();
        ShutdownMiles();
        g_soundConfig = {};
        MssUseAudioDevice(true);
    }

    // File names of the bank's sources in the order they are stored, which the tests read as the
    // order of playing. A sound played twice is listed twice.
    static std::vector<std::string> Played()
    {
        std::vector<std::string> names;
        for (const std::unique_ptr<SoundSource>& source : GetSoundManager().EffectsBank(0)->Sources())
            names.push_back(source->fileName);
        return names;
    }
    // Needs at least one source, since back() of an empty list is undefined; the tests check
    // Played first. The reference points into the bank and owns nothing.
    static const SoundSource& LastPlayed() { return *GetSoundManager().EffectsBank(0)->Sources().back(); }

    // "root" and "arm", the arm moving, with these events.
    AnimationManager& Animated(FixtureAni ani, std::uint8_t loop = 0)
    {
        // The clip has two objects but the mesh only "arm". Both pointers are kept so that a test
        // can evaluate the clip itself or give the mesh to another manager.
        clip = Clip("a.ani", ani);
        mesh = MeshOf("m.msh", {"arm"});
        manager.InitSingle(0.0f, loop, clip, mesh);
        return manager;
    }
    static FixtureAni Moving(std::vector<FixtureSoundEvent> sounds, std::vector<FixtureParticleEvent> particles = {})
    {
        // Object 0 is the still root and object 1 its child, with keys at 0 and 1000 milliseconds,
        // so the clip lasts one second. Particle events name their object by these numbers.
        FixtureAni ani = AniOf({PosedObject("root", -1, {}), MovingObject("arm", 0, {0, 1000})});
        ani.soundEvents = std::move(sounds);
        ani.particleEvents = std::move(particles);
        return ani;
    }

    Matrix4 identity;
    AnimationClip* clip = nullptr;
    Mesh* mesh = nullptr;
    AnimationManager manager{""};
};

TEST_F(AnimationUpdateTest, AnEventAtTheStartPlaysOnceAfterEachReset)
{
    Animated(Moving({Sound2D("a.wav", 0.0f), Sound2D("b.wav", 0.5f)}));
    // No time has passed yet, but the first update counts its own start as covered, so the event
    // at 0 plays.
    manager.Update(0.0f, identity, 0);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav"));
    EXPECT_FALSE(manager.IsFirstUpdate());
    manager.Update(0.5f, identity, 0);
    // A repeated time and a later one must not play b.wav again: its event belongs to the update
    // that first reached 0.5.
    manager.Update(0.5f, identity, 0);
    manager.Update(0.75f, identity, 0);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav", "Sounds\\b.wav"));
    EXPECT_EQ(LastPlayed().volume, 50);
    EXPECT_EQ(LastPlayed().pan, 20);

    // After a reset the start counts as covered once more. The update at 0 plays a.wav a second
    // time and the one at 0.25 adds nothing.
    manager.ResetTime(0.0f);
    manager.Update(0.0f, identity, 0);
    manager.Update(0.25f, identity, 0);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav", "Sounds\\b.wav", "Sounds\\a.wav"));
}

TEST_F(AnimationUpdateTest, AThreeDimensionalEventPlaysAtThePreviousWorldMatrix)
{
    Animated(Moving({{1, 100, 300, 300, 0.5f, "c.wav"}}));
    manager.Update(0.0f, TranslationMatrix({1, 2, 3}), 4);
    // The event falls in this update, yet the sound is placed at (1, 2, 3), the matrix of the
    // update before. The new matrix is in force only once the update is done, as the last check
    // shows.
    manager.Update(0.5f, TranslationMatrix({7, 8, 9}), 4);
    ASSERT_THAT(Played(), ElementsAre("Sounds\\c.wav"));
    const SoundSource& played = LastPlayed();
    EXPECT_TRUE(played.is3D);
    EXPECT_TRUE(Vec3Equal(played.position, {1, 2, 3}));
    EXPECT_EQ(played.minDistance, 100);
    EXPECT_EQ(played.maxDistance, 300);
    EXPECT_EQ(played.ownerId, 4);
    EXPECT_EQ(played.loopCount, 255); // not 300 cut to 44
    ExpectMatrixNear(*manager.GetWorldMatrix(), TranslationMatrix({7, 8, 9}));
}

TEST_F(AnimationUpdateTest, ASoundNameThatWouldBeCutIsRefused)
{
    // With the seven characters of "Sounds\" in front, the path would be 256 characters long.
    const std::string longName(249, 's');
    Animated(Moving({Sound2D(longName, 0.0f), Sound2D("a.wav", 0.0f)}));
    manager.Update(0.0f, identity, 0);
    // The refused event does not stop the next one at the same time.
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav"));
    // Closed before reading, so that what was logged is in the file.
    CloseLogFiles();
    EXPECT_THAT(ReadFileBytes("animation.log"), HasSubstr(longName));
}

TEST_F(AnimationUpdateTest, APausedInstanceKeepsItsPoseAndPlaysNothing)
{
    Animated(Moving({Sound2D("b.wav", 0.5f)}, {{1, 0.5f, "fire"}}));
    manager.Update(0.25f, identity, 0);
    // A copy, because the pointer leads to the manager's own matrix, which a later update may
    // rewrite.
    const Matrix4 frozen = *manager.GetObjectMatrix(0, 1);
    manager.SetPaused(1);
    for (const float t : {0.5f, 0.75f}) {
        manager.Update(t, identity, 0);
        manager.UpdateParticles(t, 0.0f);
        ExpectMatrixNear(*manager.GetObjectMatrix(0, 1), frozen);
    }
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_TRUE(manager.GetParticlePairs().empty());
    // Each paused update moves the start time on by the time passed: 0.25 to reach 0.5 and 0.25
    // more to reach 0.75 give a start of 0.5.
    EXPECT_FLOAT_EQ(manager.GetStartTime(), 0.5f);

    manager.SetPaused(0);
    // Clip time is now 1.0 - 0.5 = 0.5, so the clip goes on from 0.25 and reaches both events at
    // 0.5. Without the shifted start it would jump to its end.
    manager.Update(1.0f, identity, 0);
    manager.UpdateParticles(1.0f, 0.0f);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\b.wav"));
    EXPECT_EQ(manager.GetParticlePairs().size(), 1u);
    ExpectMatrixNear(*manager.GetObjectMatrix(0, 1), Local(*clip, 1, 0.5f));
}

TEST_F(AnimationUpdateTest, AnUnchangedUpdateKeepsTheNodesAndPlaysNothing)
{
    Animated(Moving({Sound2D("a.wav", 0.5f)}, {{1, 0.5f, "fire"}}));
    manager.Update(0.5f, identity, 0);
    manager.UpdateParticles(0.5f, 0.0f);
    const std::int32_t system = manager.GetParticlePairs().at(0).system;
    const std::uint32_t stamp = manager.GetFrameStamp();
    const Matrix4* arm = manager.GetObjectMatrix(0, 1);
    manager.Update(0.5f, identity, 0);
    manager.UpdateParticles(0.5f, 0.0f);
    // Same time and same world matrix: the stamp and the matrix address both stay, which shows
    // that the nodes were not computed again.
    EXPECT_EQ(manager.GetFrameStamp(), stamp);
    EXPECT_EQ(manager.GetObjectMatrix(0, 1), arm);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav"));
    ASSERT_EQ(manager.GetParticlePairs().size(), 1u);
    EXPECT_EQ(manager.GetParticlePairs()[0].system, system);

    // Another world matrix alone recomputes the nodes without events.
    manager.Update(0.5f, TranslationMatrix({0, 0, 1}), 0);
    EXPECT_EQ(manager.GetFrameStamp(), stamp + 1);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav"));
}

TEST_F(AnimationUpdateTest, LoopingClipsWrapAndUntimedOnesNever)
{
    Animated(Moving({Sound2D("a.wav", 0.95f), Sound2D("b.wav", 0.5f), Sound2D("c.wav", 0.05f),
                     Sound2D("d.wav", 0.1f)}),
             1);
    // Puts the clip at 0.9 without playing what lies before it; none of the four events is at 0.9
    // itself.
    manager.ResetTime(0.9f);
    manager.Update(0.9f, identity, 0);
    EXPECT_THAT(Played(), IsEmpty());
    // The step from 0.9 to 1.1 passes the end at 1.0, so it covers the rest of the clip and then
    // its beginning up to 0.1. That takes in 0.95, 0.05 and 0.1, in this order, but not 0.5.
    manager.Update(1.1f, identity, 0);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav", "Sounds\\c.wav", "Sounds\\d.wav"));
    // The tolerance is needed because 1.1 - 1 in float is slightly more than 0.1.
    EXPECT_NEAR(manager.GetClipRange(0).currentTime, 0.1f, 1e-5f);
    ExpectMatrixNear(*manager.GetObjectMatrix(0, 1), Local(*clip, 1, 0.1f));

    UntimedClip untimed("root");
    AnimationClip* clips[] = {&untimed};
    AnimationManager mixed("");
    mixed.Init(0.0f, 1, clips, &mesh, 1, 1);
    mixed.Update(1.1f, identity, 0);
    EXPECT_FLOAT_EQ(mixed.GetClipRange(0).currentTime, 1.1f);
    EXPECT_EQ(mixed.GetClipRange(0).mode, TimeRange::kPlainWithStart);
}

TEST_F(AnimationUpdateTest, ParticleEventsStartAtTheirNodesAndFollowThem)
{
    FixtureAni ani = Moving({}, {{1, 0.5f, "fire"}, {7, 0.5f, "fire"}});
    Animated(ani);
    manager.Update(0.5f, TranslationMatrix({0, 0, 50}), 9);
    manager.UpdateParticles(0.5f, 0.0f);
    // The event of object 7 lies beyond the clip's objects and is skipped.
    ASSERT_EQ(manager.GetParticlePairs().size(), 1u);
    const NodeParticlePair pair = manager.GetParticlePairs()[0];
    // Pairs hold node numbers, which are not the clip's object numbers: object 1 is node 2 here.
    EXPECT_EQ(pair.node, 2);
    EXPECT_EQ(GetParticleSystemOwner(pair.system), 9);
    const PSystem* system = FindParticleSystem(pair.system);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(Vec3Equal(system->position, Matrix4GetTranslation(*manager.GetObjectMatrix(0, 1))));
    // 50 from the world matrix and 1 from the arm's own translation, which has z = 1 at both keys.
    EXPECT_FLOAT_EQ(system->position.z, 51.0f);
}

TEST_F(AnimationUpdateTest, ChildrenUpdateAfterTheirParentAndPlaceParticlesBeforeIt)
{
    Animated(Moving({Sound2D("a.wav", 0.5f)}, {{1, 0.5f, "fire"}}));
    FixtureAni childAni = AniOf({PosedObject("blade", -1, {})});
    childAni.soundEvents = {Sound2D("b.wav", 0.5f)};
    childAni.particleEvents = {{0, 0.5f, "fire"}};
    AnimationClip* childClip = Clip("b.ani", childAni);
    Mesh* blade = MeshOf("b.msh", {"blade"});
    auto* child = new AnimationManager("");
    child->InitSingle(0.0f, 0, childClip, blade);
    // From here the parent drives the child: the test never updates the child itself.
    manager.AttachAt(0, 1, child);
    manager.Update(0.5f, identity, 0);
    manager.UpdateParticles(0.5f, 0.0f);
    EXPECT_THAT(Played(), ElementsAre("Sounds\\a.wav", "Sounds\\b.wav"));
    ASSERT_EQ(child->GetParticlePairs().size(), 1u);
    ASSERT_EQ(manager.GetParticlePairs().size(), 1u);
    // System numbers serve as the order of starting: the child's particles started first, although
    // its sound came second.
    EXPECT_LT(child->GetParticlePairs()[0].system, manager.GetParticlePairs()[0].system);
    // The blade has no pose of its own, so it lies exactly where the arm it hangs on lies.
    ExpectMatrixNear(*child->GetObjectMatrix(0, 0), *manager.GetObjectMatrix(0, 1));
}

TEST(Matrix4EqualAffineTest, TheFourthColumnIsIgnored)
{
    Matrix4 a, b;
    Matrix4Identity(a);
    Matrix4Identity(b);
    for (const int i : {3, 7, 11, 15}) {
        // The changes add up, so in the last round all four elements of the column differ.
        b.m[i] = 9.0f;
        EXPECT_TRUE(Matrix4EqualAffine(a, b)) << i;
    }
    for (const int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) {
        // A fresh copy each round, so that a single element differs. 0.5 differs from both values
        // an identity matrix holds, so the change is real at each index.
        Matrix4 c = a;
        c.m[i] = 0.5f;
        EXPECT_FALSE(Matrix4EqualAffine(a, c)) << i;
    }
}

} // namespace
