/*
 * Checks the loading, evaluation and saving of keyframe clips against small .ani files built in
 * the test. A fixture describes a clip, is written to disk and loaded, and the clip is then
 * queried, or saved and loaded again for comparison. Some tests edit the chunks between building
 * and writing, to cover missing or damaged data. Others open the saved file as raw chunks, since
 * the loader would hide how the values are stored.
 */
#include "effects/animation/AniConversions.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include "foundation/ChunkFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using testing::HasSubstr;

// Helpers that write a file and load it in one step. A test that needs several clips gives each
// its own file name, as the default would overwrite the earlier file.
struct AniFileTest : ClipTest {
    KeyframeAnimation* Load(const FixtureAni& ani, const char* name = "clip.ani")
    {
        WriteAniFixture(name, ani);
        return LoadAnimationClip(name, 0);
    }
    KeyframeAnimation* LoadChunks(const std::vector<FixtureChunk>& chunks, const char* name = "clip.ani")
    {
        WriteFileBytes(name, MakeChunkFileBytes(chunks));
        return LoadAnimationClip(name, 0);
    }
    // Saves the clip and loads the result as another clip.
    KeyframeAnimation* SaveAndLoad(const KeyframeAnimation& clip, const char* name = "saved.ani")
    {
        EXPECT_TRUE(clip.Save(name));
        return LoadAnimationClip(name, 0);
    }
    // Returns the text of the fatal message without its leading newlines, or "" when the load
    // succeeds, so a damaged file that gets accepted fails the comparison with the expected
    // message.
    std::string FatalOf(const std::vector<FixtureChunk>& chunks)
    {
        WriteFileBytes("bad.ani", MakeChunkFileBytes(chunks));
        try {
            LoadAnimationClip("bad.ani", 0);
        } catch (const FatalMessage& fatal) {
            std::string message = fatal.what();
            return message.substr(message.find_first_not_of('\n'));
        }
        return "";
    }
};

// Two objects with different key counts, three and four, so that mixing up the objects shows in
// the results. The particle events are deliberately not in time order: 0.5 s comes before 0.25 s.
FixtureAni Skeleton()
{
    FixtureAni ani;
    ani.systemText = "exporter 7";
    ani.systemStrings = {"1.1", "1.2"};
    ani.lengthMs = 2000;
    ani.objects.push_back(MovingObject("pelvis", -1, {0, 1000, 2000}));
    ani.objects.push_back(MovingObject("thigh", 0, {0, 500, 1500, 2000}));
    ani.objects[1].flags = 0x12005;
    ani.particleEvents = {{1, 0.5f, "dust.psf"}, {0, 0.25f, "spark.psf"}};
    ani.soundEvents = {{1, 100, 200, 2, 1.5f, "step.wav"}};
    return ani;
}

TEST_F(AniFileTest, ReadsNamesFlagsParentsKeysAndEvents)
{
    KeyframeAnimation* clip = Load(Skeleton());
    ASSERT_EQ(clip->GetObjectCount(), 2);
    EXPECT_EQ(clip->GetNameCount(), 2);
    EXPECT_STREQ(clip->GetObjectName(1), "thigh");
    EXPECT_STREQ(clip->GetParentName(1), "pelvis");
    EXPECT_EQ(clip->GetParentName(0), nullptr);
    EXPECT_EQ(clip->GetParentNameId(0), kNoName);
    EXPECT_EQ(clip->GetObjectFlags(1), 0x5u); // 0x12000 masked
    EXPECT_FLOAT_EQ(clip->GetLength(), 2.0f);
    EXPECT_STREQ(clip->GetSystemText(), "exporter 7");
    EXPECT_EQ(clip->GetSystemStrings(), (std::vector<std::string>{"1.1", "1.2"}));
    EXPECT_EQ(clip->GetKeyCount(kTranslationTrack, 1), 4);
    EXPECT_FLOAT_EQ(clip->GetKeyTimes(kRotationTrack, 1)[1], 0.5f);
    ASSERT_EQ(clip->GetParticleEventCount(), 2);
    EXPECT_STREQ(clip->GetParticleEvent(0)->GetName(), "dust.psf");
    // Events keep their file order, and the id is the index in it, not the rank by time.
    EXPECT_EQ(clip->GetParticleEvent(1)->id, 1);
    EXPECT_EQ(clip->GetParticleEvent(1)->objectIndex, 0u);
    ASSERT_EQ(clip->GetSoundEventCount(), 1);
    EXPECT_STREQ(clip->GetSoundEventName(0), "step.wav");
    EXPECT_EQ(clip->GetSoundEvent(0)->loopCount, 2u);
    EXPECT_FLOAT_EQ(clip->GetSoundEvent(0)->time, 1.5f);
}

TEST_F(AniFileTest, ListedNamesNameParentOnlyNodes)
{
    FixtureAni ani = Skeleton();
    ani.listedNames = {"pelvis", "thigh", "world"};
    // The parent is an index into the listed names. Index 2 is "world", which has no object of its
    // own, so three names go with two objects and must survive a save as well.
    ani.objects[0].parent = 2;
    KeyframeAnimation* clip = Load(ani);
    EXPECT_EQ(clip->GetNameCount(), 3);
    EXPECT_STREQ(clip->GetParentName(0), "world");
    KeyframeAnimation* saved = SaveAndLoad(*clip);
    EXPECT_EQ(saved->GetNameCount(), 3);
    EXPECT_STREQ(saved->GetParentName(0), "world");
}

// The cases lie on both sides of each tolerance: a scale difference of 0.005 reduces the track to
// one key and 0.02 does not, likewise 0.000005 and 0.00002 for rotation, 0.09 and 0.11 for
// translation. The static flag needs all three tracks reduced, so one track that keeps two keys is
// enough to prevent it.
TEST_F(AniFileTest, TwoKeyTracksReduceWhenTheirKeysAreClose)
{
    struct Case {
        const char* what;
        Vector3 scale1;
        Quaternion rotation1;
        Vector3 translation1;
        int scales, rotations, translations;
        bool isStatic;
    } cases[] = {
        {"all close", {1.005f, 1, 1}, {0, 0, 0.000005f, 1}, {0.09f, 0, 0}, 1, 1, 1, true},
        {"scale apart", {1.02f, 1, 1}, {0, 0, 0.000005f, 1}, {0.09f, 0, 0}, 2, 1, 1, false},
        {"rotation apart", {1, 1, 1}, {0, 0, 0.00002f, 1}, {0, 0, 0}, 1, 2, 1, false},
        {"translation apart", {1, 1, 1}, {0, 0, 0, 1}, {0, 0.11f, 0}, 1, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureAni ani;
        FixtureAniObject o = MovingObject("o", -1, {0, 1000});
        o.scales = {{1, 1, 1}, c.scale1};
        o.rotations = {{0, 0, 0, 1}, c.rotation1};
        o.translations = {{0, 0, 0}, c.translation1};
        ani.objects.push_back(o);
        KeyframeAnimation* clip = Load(ani, (std::string(c.what) + ".ani").c_str());
        EXPECT_EQ(clip->GetKeyCount(kScaleTrack, 0), c.scales);
        EXPECT_EQ(clip->GetKeyCount(kRotationTrack, 0), c.rotations);
        EXPECT_EQ(clip->GetKeyCount(kTranslationTrack, 0), c.translations);
        EXPECT_EQ((clip->GetObjectFlags(0) & kStaticObjectFlag) != 0, c.isStatic);
    }

    // Only tracks of two keys are reduced: three keys stay, though they differ by just 0.001.
    FixtureAni three;
    FixtureAniObject o = MovingObject("o", -1, {0, 500, 1000});
    o.scales = {{1, 1, 1}, {1.001f, 1, 1}, {1, 1, 1}};
    three.objects.push_back(o);
    EXPECT_EQ(Load(three, "three.ani")->GetKeyCount(kScaleTrack, 0), 3);
}

TEST_F(AniFileTest, StaticFlagIsSavedWithOneKeyPerTrack)
{
    FixtureAni ani;
    FixtureAniObject o = MovingObject("o", -1, {0, 1000});
    // Equal keys in every track reduce each one to a single key on load, which sets the flag
    // before the save.
    o.scales[1] = o.scales[0];
    o.rotations[1] = o.rotations[0];
    o.translations[1] = o.translations[0];
    ani.objects.push_back(o);
    KeyframeAnimation* saved = SaveAndLoad(*Load(ani));
    EXPECT_EQ(saved->GetObjectFlags(0), kStaticObjectFlag);
    for (KeyTrack track : {kScaleTrack, kRotationTrack, kTranslationTrack})
        EXPECT_EQ(saved->GetKeyCount(track, 0), 1);
}

TEST_F(AniFileTest, MillisecondConversions)
{
    // Conversion adds a half and truncates: 33.4 becomes 33.9 and then 33, 33.6 becomes 34.1 and
    // then 34, and 2999.6 becomes 3000.
    const float seconds[] = {0.0334f, 0.0336f, 2.9996f, -0.0014f};
    std::int32_t ms[4];
    SecondsToMilliseconds(ms, 4, seconds);
    EXPECT_EQ(ms[0], 33);
    EXPECT_EQ(ms[1], 34);
    EXPECT_EQ(ms[2], 3000);
    EXPECT_EQ(ms[3], 0); // -1.4 + 0.5 truncates toward zero
    // The second value has its top bit set; read as signed it would come out negative.
    const std::uint32_t unsignedMs[] = {1500, 0x80000000u};
    float back[2];
    UnsignedMillisecondsToSeconds(back, 2, unsignedMs);
    EXPECT_FLOAT_EQ(back[0], 1.5f);
    EXPECT_FLOAT_EQ(back[1], 2147483.648f);
}

TEST_F(AniFileTest, NoKeyTimeDriftsThroughALoadAndASave)
{
    // Covers each millisecond up to ten minutes. Near 600 s neighbouring floats are about 0.00006
    // s apart, far less than the half millisecond that rounding tolerates, so each value returns
    // unchanged.
    std::vector<std::int32_t> all(600001);
    for (std::int32_t k = 0; k <= 600000; ++k)
        all[static_cast<std::size_t>(k)] = k;
    std::vector<float> seconds(all.size());
    MillisecondsToSeconds(seconds.data(), static_cast<int>(all.size()), all.data());
    std::vector<std::int32_t> back(all.size());
    SecondsToMilliseconds(back.data(), static_cast<int>(all.size()), seconds.data());
    EXPECT_EQ(back, all);
}

TEST_F(AniFileTest, SaveTruncatesTheLengthAndRoundsKeyTimes)
{
    FixtureAni ani;
    ani.lengthMs = 3000;
    ani.objects.push_back(MovingObject("o", -1, {0, 2000}));
    KeyframeAnimation* clip = Load(ani);
    clip->Rescale(1.4998f); // length 4.4994 s, key 2.9996 s
    ASSERT_TRUE(clip->Save("scaled.ani"));
    // The file is opened as chunks to see the stored integer milliseconds, which a reload would
    // turn back into seconds.
    ChunkFile file("scaled.ani", kChunkFileRead);
    ASSERT_TRUE(file.FindChunk("animation", -1, kIterateNone));
    std::int32_t length = 0;
    file.ReadElement(0, &length, 4);
    EXPECT_EQ(length, 4499);
    ASSERT_TRUE(file.FindChunk("timekey", -1, kIterateNone));
    // The 8 elements per object of the short form plus 6 with interval data; the writer uses the
    // long form.
    EXPECT_EQ(file.GetElementCount(), 14);
    std::int32_t times[2] = {};
    file.ReadElement(6, times, 8);
    // The key at 2 s moved to 2.9996 s, or 2999.6 ms. Truncation would store 2999, rounding stores
    // 3000.
    EXPECT_EQ(times[1], 3000);
    EXPECT_EQ(file.GetElementSize(2), 0u);
    EXPECT_EQ(file.GetElementSize(11), 1u);
}

// The factor 2 takes the last keys from 2 s to 4 s and the thigh's second key from 0.5 s to 1 s,
// while the particle event stays at 0.5 s.
TEST_F(AniFileTest, RescaleScalesLengthAndKeysNotEvents)
{
    KeyframeAnimation* clip = Load(Skeleton());
    clip->Rescale(2.0f);
    EXPECT_FLOAT_EQ(clip->GetLength(), 4.0f);
    EXPECT_FLOAT_EQ(clip->GetKeyTimes(kScaleTrack, 0)[2], 4.0f);
    EXPECT_FLOAT_EQ(clip->GetKeyTimes(kRotationTrack, 1)[1], 1.0f);
    EXPECT_FLOAT_EQ(clip->GetKeyTimes(kTranslationTrack, 1)[3], 4.0f);
    EXPECT_FLOAT_EQ(clip->GetParticleEvent(0)->time, 0.5f);
}

// The long form carries the interval data in the file and the short form leaves it to the loader.
// Both, and a saved copy of the short one, must give the same poses.
TEST_F(AniFileTest, ShortAndLongFormsEvaluateAlike)
{
    FixtureAni ani = Skeleton();
    ani.objects[0].rotations[2] = {0, 0, -0.2f, -0.98f}; // opposite hemisphere: negated interval
    KeyframeAnimation* shortForm = Load(ani, "short.ani");
    ani.longForm = true;
    KeyframeAnimation* longForm = Load(ani, "long.ani");
    KeyframeAnimation* saved = SaveAndLoad(*shortForm);
    // Interval 1 runs from key 1 to key 2, the rotation changed above.
    EXPECT_EQ(shortForm->GetIntervalNegateFlags(0)[1], 1);
    // Starts before the first key and runs past the 2 s length, so both clamped ends are compared
    // as well as the intervals.
    for (float t = -0.1f; t < 2.2f; t += 0.05f) {
        for (int i = 0; i < 2; ++i) {
            KeyTransform a, b, c;
            shortForm->EvaluateObject(i, t, a);
            longForm->EvaluateObject(i, t, b);
            saved->EvaluateObject(i, t, c);
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(a.rotation[k], b.rotation[k]) << t;
                EXPECT_FLOAT_EQ(a.rotation[k], c.rotation[k]) << t;
            }
            EXPECT_FLOAT_EQ(a.translation.x, b.translation.x);
            EXPECT_FLOAT_EQ(a.scale.z, c.scale.z);
        }
    }
}

TEST_F(AniFileTest, SavedClipReadsBackTheSame)
{
    KeyframeAnimation* clip = Load(Skeleton());
    KeyframeAnimation* saved = SaveAndLoad(*clip);
    EXPECT_EQ(saved->GetObjectCount(), 2);
    EXPECT_STREQ(saved->GetParentName(1), "pelvis");
    EXPECT_EQ(saved->GetObjectFlags(1), 0x5u);
    EXPECT_STREQ(saved->GetSystemText(), "exporter 7");
    EXPECT_EQ(saved->GetSystemStrings(), clip->GetSystemStrings());
    EXPECT_EQ(saved->GetParticleEventCount(), 2);
    EXPECT_STREQ(saved->GetParticleEvent(1)->GetName(), "spark.psf");
    EXPECT_STREQ(saved->GetSoundEventName(0), "step.wav");
    EXPECT_EQ(saved->GetSoundEvent(0)->parameter2, 200u);
}

// A clip without system text reports null but is saved with "UNKNOWN" as its text. Empty event
// lists write no chunk at all, rather than one with a count of 0.
TEST_F(AniFileTest, WithoutSystemChunkOrEventsTheWriterFillsInAndLeavesOut)
{
    FixtureAni ani;
    ani.hasSystemChunk = false;
    ani.objects.push_back(MovingObject("o", -1, {0}));
    KeyframeAnimation* clip = Load(ani);
    EXPECT_EQ(clip->GetSystemText(), nullptr);
    EXPECT_EQ(clip->GetNameCount(), 1);
    ASSERT_TRUE(clip->Save("saved.ani"));
    ChunkFile file("saved.ani", kChunkFileRead);
    ASSERT_TRUE(file.FindChunk("system", -1, kIterateNone));
    EXPECT_EQ(file.GetElementCount(), 2);
    char text[16] = {};
    file.ReadElement(1, text, sizeof text);
    EXPECT_STREQ(text, "UNKNOWN");
    EXPECT_FALSE(file.FindChunk("sound_track", -1, kIterateNone));
    EXPECT_FALSE(file.FindChunk("particle_track", -1, kIterateNone));
}

TEST_F(AniFileTest, MissingChunksGiveLengthZeroFlagsZeroAndRoots)
{
    FixtureAni ani;
    ani.lengthMs.reset();
    ani.objects.push_back(MovingObject("o", -1, {0, 1000}));
    ani.objects.push_back(MovingObject("p", 0, {0, 1000}));
    ani.objects[1].flags = 7;
    std::vector<FixtureChunk> chunks = MakeAniChunks(ani);
    // Dropping the chunk loses the flags 7 and the parent 0 set above, so the second object must
    // come back with no flags and as a root.
    std::erase_if(chunks, [](const FixtureChunk& c) { return c.name == "meshinfo"; });
    KeyframeAnimation* clip = LoadChunks(chunks);
    EXPECT_EQ(clip->GetLength(), 0.0f);
    EXPECT_EQ(clip->GetObjectFlags(1), 0u);
    EXPECT_EQ(clip->GetParentNameId(1), kNoName);
    KeyTransform pose;
    clip->EvaluateObject(1, 0.5f, pose); // at or past the length: the last keys
    EXPECT_FLOAT_EQ(pose.translation.x, 10.0f);
}

TEST_F(AniFileTest, IntervalElementsOfTheWrongSizeAreRecomputed)
{
    FixtureAni ani = Skeleton();
    ani.longForm = true;
    std::vector<FixtureChunk> chunks = MakeAniChunks(ani);
    FixtureChunk* keys = FindFixtureChunk(chunks, "timekey");
    // Object 0 has three keys and so two intervals. The 12 bytes decode to huge floats, so using
    // them instead of computing the angles would show in the comparison.
    keys->elements[16 + 4] = std::string(12, '\x7f'); // angles of object 0: 2 floats wanted, not 3
    KeyframeAnimation* clip = LoadChunks(chunks);
    // The short form of the same skeleton, whose angles are computed from the keys.
    KeyframeAnimation* reference = Load(Skeleton(), "reference.ani");
    for (int k = 0; k < 2; ++k)
        EXPECT_FLOAT_EQ(clip->GetIntervalAngles(0)[k], reference->GetIntervalAngles(0)[k]);
}

// Each case damages one thing in an otherwise valid file with a single object and expects the
// exact message, including the file name. The limits are tested just past the edge where possible:
// a name of 256 characters against a maximum of 255, and parent index 1 where only name 0 exists.
TEST_F(AniFileTest, DamagedFilesAreRefusedWithTheFileName)
{
    const std::string invalid = "Invalid format animation bad.ani - probably not complete export";
    struct Case {
        const char* what;
        void (*damage)(std::vector<FixtureChunk>&);
        std::string message;
    } cases[] = {
        {"9 timekey elements for one object",
            [](std::vector<FixtureChunk>& c) { FindFixtureChunk(c, "timekey")->elements.push_back(""); }, invalid},
        {"unknown system record",
            [](std::vector<FixtureChunk>& c) {
                // An unknown record type has a message of its own, unlike the other kinds of
                // damage.
                FindFixtureChunk(c, "system")->elements = {U32Bytes(2) + U32Bytes(0)};
            },
            "Unknown type of chunk found in animation bad.ani"},
        {"system count past the chunk",
            [](std::vector<FixtureChunk>& c) {
                // The record announces five strings, but only one follows.
                FindFixtureChunk(c, "system")->elements = {U32Bytes(4) + U32Bytes(5), TextElement("1.2")};
            },
            invalid},
        {"track without keys",
            [](std::vector<FixtureChunk>& c) {
                auto& e = FindFixtureChunk(c, "timekey")->elements;
                // Times and values are emptied together, so they still agree in length and the
                // missing keys alone cause the refusal.
                e[6] = e[7] = "";
            },
            invalid},
        {"values shorter than times",
            [](std::vector<FixtureChunk>& c) { FindFixtureChunk(c, "timekey")->elements[5].resize(16); }, invalid},
        {"parent outside the names",
            [](std::vector<FixtureChunk>& c) { FindFixtureChunk(c, "meshinfo")->elements[0] = U32Bytes(0) + U32Bytes(1); },
            invalid},
        {"name of 256 characters",
            [](std::vector<FixtureChunk>& c) { FindFixtureChunk(c, "name")->elements[0] = TextElement(std::string(256, 'n')); },
            invalid},
        {"name without NUL", [](std::vector<FixtureChunk>& c) { FindFixtureChunk(c, "name")->elements[0] = "root"; }, invalid},
        {"event count past the track",
            [](std::vector<FixtureChunk>& c) {
                // The count says two events, but there are elements for one: object index, time
                // and name.
                c.push_back({"particle_track", -1, {U32Bytes(2), U32Bytes(0), U32Bytes(0), TextElement("a.psf")}});
            },
            invalid},
        {"sound event name too long",
            [](std::vector<FixtureChunk>& c) {
                // The elements follow the order of SoundTrackEvent::Write after a count of 1, so
                // only the 300-character name is wrong.
                c.push_back({"sound_track", -1, {U32Bytes(1), std::string(1, '\0'), U32Bytes(0), U32Bytes(0), U32Bytes(1),
                    U32Bytes(0), TextElement(std::string(300, 's'))}});
            },
            invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureAni ani;
        ani.systemText = "x";
        ani.objects.push_back(MovingObject("root", -1, {0, 1000}));
        std::vector<FixtureChunk> chunks = MakeAniChunks(ani);
        c.damage(chunks);
        EXPECT_EQ(FatalOf(chunks), c.message);
        // The next case writes bad.ani again, so no clip cached under that name may remain.
        DeleteCachedClips();
    }
}

TEST_F(AniFileTest, SaveThatCannotWriteLogsAndKeepsTheOldFile)
{
    KeyframeAnimation* clip = Load(Skeleton());
    EXPECT_FALSE(clip->Save("no\\such\\folder\\x.ani"));
    // The log is closed before it is read, so that the message has reached the file. The path
    // appears in it with forward slashes, though Save was given backslashes.
    CloseLogFiles();
    EXPECT_THAT(ReadFileBytes("!.log"), HasSubstr("Can't save animation to file no/such/folder/x.ani"));

    // A folder in the way of the target: the rename fails and the folder stays.
    std::filesystem::create_directory("taken.ani");
    EXPECT_FALSE(clip->Save("taken.ani"));
    EXPECT_TRUE(std::filesystem::is_directory("taken.ani"));
}

} // namespace
