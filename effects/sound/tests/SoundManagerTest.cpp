/*
 * Checks what a request leaves in its SoundSource: volume, distances, loop times, cached or
 * streamed data, and the value returned when it is refused. UpdateSound is not called in these
 * tests, so sources keep the values computed by the request or by a later ModifySound or
 * SetLoopCount, and hold no voice unless a test assigns a slot itself. Requests go through the
 * free functions or the manager's Play, and the results are read back from effects bank 0 by the
 * returned id.
 */
#include "effects/sound/tests/SoundFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

TEST_F(SoundManagerTest, StartOpensVoicesForTheEffectsAndTheMusicChannels)
{
    // 24 effects voices and 3 music voices make 27. The preference asks for 29 mixer channels, two
    // more than the voices.
    EXPECT_EQ(GetVoiceCount(), 27);
    EXPECT_EQ(GetSoundManager().VoiceSlots().size(), 27u);
    EXPECT_THAT(MssCalls().Lines({"AIL_set_preference"}), ElementsAre("AIL_set_preference(1, 29) = 64"));
    EXPECT_EQ(Effects().BaseBudget(), 24);
    EXPECT_EQ(Effects().MaximumBudget(), 48);
    EXPECT_EQ(GetSoundManager().MusicBank()->BaseBudget(), 3);
    EXPECT_EQ(GetSoundManager().MusicBank()->MaximumBudget(), 3);
    EXPECT_EQ(GetSoundManager().Channel(2).channelVolume, 100);
    EXPECT_EQ(GetSoundManager().Channel(2).source, -1);
}

TEST_F(SoundManagerTest, TwoDimensionalVolumeIsScaledByTheMasterVolume)
{
    struct Case {
        int master;
        int volume;
        int expected;
    };
    // A request volume of -1 counts as 100, and the result is a percentage of the master volume:
    // 50 at master 80 gives 80 x 50 / 100 = 40. A pan of -1 becomes the centre, 64.
    for (const Case c : {Case{100, -1, 100}, Case{100, 50, 50}, Case{80, 50, 40}, Case{80, -1, 80}}) {
        g_soundConfig.masterVolume = c.master;
        const int id = PlaySound2D(0, "short.wav", -1, -1, c.volume, 1, 0, 0);
        ASSERT_GE(id, 0);
        EXPECT_EQ(Source(id).volume, c.expected) << c.master << " " << c.volume;
        EXPECT_EQ(Source(id).pan, 64);
    }
    EXPECT_EQ(Source(PlaySound2D(0, "short.wav", 7, 10, -1, 1, 0, 0)).pan, 10);
}

TEST_F(SoundManagerTest, ThreeDimensionalRequestsGetDefaultDistancesAndTheAudibleBox)
{
    // Zero for either distance selects the defaults, 768 and 1536. Attenuation is the inverse of
    // the span between them, 1 / (1536 - 768), and the box is the position plus and minus the
    // maximum distance on each axis.
    const int id = PlaySound3D(0, "short.wav", {10, 20, 30}, 5, 1, 0, 0, 0, 0x40);
    ASSERT_GE(id, 0);
    const SoundSource& s = Source(id);
    EXPECT_EQ(s.minDistance, 768);
    EXPECT_EQ(s.maxDistance, 1536);
    EXPECT_FLOAT_EQ(s.squaredMaxDistance, 1536.0f * 1536.0f);
    EXPECT_TRUE(Vec3Equal(s.boxMinimum, {10 - 1536, 20 - 1536, 30 - 1536}));
    EXPECT_TRUE(Vec3Equal(s.boxMaximum, {10 + 1536, 20 + 1536, 30 + 1536}));
    EXPECT_FLOAT_EQ(s.attenuation, 1.0f / 768);
    EXPECT_EQ(s.volumePercent, 100);
    EXPECT_EQ(s.ownerId, 5);
    EXPECT_EQ(s.flags, 0x40u);
    EXPECT_EQ(s.rate, 22050);

    // Explicit distances give 1 / (300 - 100). An explicit rate replaces the file's own 22050 both
    // as the current rate and as the base rate.
    const SoundSource& near = Source(PlaySound3D(0, "short.wav", {}, -1, 1, 100, 300, 11025, 0));
    EXPECT_EQ(near.minDistance, 100);
    EXPECT_EQ(near.maxDistance, 300);
    EXPECT_FLOAT_EQ(near.attenuation, 1.0f / 200);
    EXPECT_EQ(near.rate, 11025);
    EXPECT_EQ(near.baseRate, 11025);
}

// One file shape and whether it should be cached: the file must be mono, requested in 3D and short
// enough, with the length limit somewhere between 10 and 12 seconds.
struct CacheCase {
    const char* name;
    float seconds;
    int channels;
    bool is3D;
    bool cached;
};

class SoundCacheTest : public SoundManagerTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(SoundCacheTest, ShortMonoPositionedFilesPlayFromMemoryAndTheRestStreams)
{
    const CacheCase& c = GetParam();
    // The file is written and requested in different letter case, so the lookup on disk has to
    // ignore case as well.
    WriteWav("Sound.WAV", MakeToneWav(c.seconds, c.channels));
    std::size_t opens = 0;
    for (int request = 0; request < 2; ++request) {
        // A repeated request of a cached file reads nothing from the disk.
        if (request == 1)
            opens = MssCalls().Count("AIL_open_stream");
        const int id = c.is3D ? PlaySound3D(0, "sound.wav", {}, -1, 1, 0, 0, 0, 0)
                              : PlaySound2D(0, "sound.wav", -1, -1, -1, 1, 0, 0);
        const SoundSource& s = Source(id);
        EXPECT_EQ(s.sampleData.empty(), !c.cached);
        // A source carries either sample data or a file name. The name stays empty for a cached
        // sound because nothing has to be opened later.
        EXPECT_EQ(s.fileName, c.cached ? "" : "sound.wav");
        EXPECT_FLOAT_EQ(s.duration, c.seconds);
        EXPECT_EQ(s.format, c.channels == 2 ? 3u : 1u);
    }
    // Two requests still leave one cache entry, so the second reused the first. A file that is not
    // cached is opened once more by the second request, which is the extra 1 below.
    EXPECT_EQ(Effects().Cache().Count(), c.cached ? 1 : 0);
    EXPECT_EQ(MssCalls().Count("AIL_open_stream"), opens + (c.cached ? 0u : 1u));
}

INSTANTIATE_TEST_SUITE_P(Files, SoundCacheTest,
    ::testing::Values(CacheCase{"mono_4_s", 4.0f, 1, true, true}, CacheCase{"mono_10_s", 10.0f, 1, true, true},
        CacheCase{"mono_12_s", 12.0f, 1, true, false}, CacheCase{"stereo_4_s", 4.0f, 2, true, false},
        CacheCase{"two_dimensional", 4.0f, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, ATwoDimensionalRequestPlaysACachedCopy)
{
    // A 2D request alone would stream this file, as the "two_dimensional" case above shows. An
    // entry already in the cache is used first, and it is found although the letter case differs.
    LoadSample(0, "SHORT.wav");
    const SoundSource& s = Source(PlaySound2D(0, "short.wav", -1, -1, -1, 1, 0, 0));
    EXPECT_FALSE(s.sampleData.empty());
    EXPECT_FLOAT_EQ(s.duration, 4.0f);
    EXPECT_EQ(s.baseRate, 22050);
}

TEST_F(SoundManagerTest, WildcardsAreRefusedSilentlyAndMissingFilesAreLogged)
{
    EXPECT_EQ(PlaySound2D(0, "*.wav", -1, -1, -1, 1, 0, 0), -1);
    EXPECT_EQ(PlaySound3D(0, "sh*rt.wav", {}, -1, 1, 0, 0, 0, 0), -1);
    // Closing the logs first makes the check on disk meaningful: a pending message would have been
    // written by now.
    CloseLogFiles();
    EXPECT_FALSE(std::filesystem::exists("missing_files.log"));

    EXPECT_EQ(PlaySound2D(0, "Sounds\\gone.wav", -1, -1, -1, 1, 0, 0), -1);
    EXPECT_EQ(PlaySound3D(0, "Sounds\\gone.wav", {}, -1, 1, 0, 0, 0, 0), -1);
    CloseLogFiles();
    // The 2D and the 3D request each add an entry, so repeats are not merged, and the path is
    // logged with forward slashes although it was requested with a backslash.
    EXPECT_EQ(ReadFileBytes("missing_files.log"),
        "\nMissing sound file -> Sounds/gone.wav\n\nMissing sound file -> Sounds/gone.wav\n");
    EXPECT_TRUE(Effects().Sources().empty());
}

TEST_F(SoundManagerTest, LoopedSoundsEndAfterTheirPasses)
{
    WriteWav("two.wav", MakeToneWav(2.0f));
    struct Case {
        std::uint8_t loopCount;
        float loopStart;
        float loopEnd;
        float endTime;
        float playLength;
    };
    // endTime counts from the start of the sound: the whole file once, plus the loop block for
    // each further pass. Three passes from 0.5 s give 2 + 2 x 1.5 = 5, and two passes over 0.5 to
    // 1.5 s give 2 + 1 x 1 = 3, because the last pass runs on to the end of the file. Count 0 is
    // endless and gives -1. playLength is the loop end where one is set, otherwise the file's
    // length.
    for (const Case c : {Case{3, 0.5f, -1.0f, 5.0f, 2.0f}, Case{3, 0.0f, -1.0f, 6.0f, 2.0f},
             Case{1, 0.5f, -1.0f, 2.0f, 2.0f}, Case{2, 0.5f, 1.5f, 3.0f, 1.5f}, Case{0, 0.5f, -1.0f, -1.0f, 2.0f}}) {
        SoundParams request;
        request.fileName = "two.wav";
        request.loopCount = c.loopCount;
        request.loopStart = c.loopStart;
        request.loopEnd = c.loopEnd;
        // The offset does not shorten endTime; it is only stored, as 250 ms.
        request.startOffset = 0.25f;
        const SoundSource& s = Source(GetSoundManager().Play(0, request, 3.0f));
        SCOPED_TRACE(int{c.loopCount});
        EXPECT_FLOAT_EQ(s.endTime, c.endTime);
        EXPECT_FLOAT_EQ(s.playLength, c.playLength);
        EXPECT_FLOAT_EQ(s.startTime, 3.0f);
        // Loop points are kept as byte offsets on whole frames: 0.5 s is 11025 frames of 2 bytes,
        // so 22050. An unset start is 0 and an unset end is -1.
        EXPECT_EQ(s.loopStart, c.loopStart > 0 ? static_cast<int>(22050 * c.loopStart) * 2 : 0);
        EXPECT_EQ(s.loopEnd, c.loopEnd > 0 ? static_cast<int>(22050 * c.loopEnd) * 2 : -1);
        EXPECT_EQ(s.startOffset, 250);
    }
    timer.AdvanceMilliseconds(1500);
    SoundParams now;
    now.fileName = "two.wav";
    // A negative start time means the current game time, here 1.5 s after the clock was reset.
    EXPECT_FLOAT_EQ(Source(GetSoundManager().Play(0, now, -1.0f)).startTime, 1.5f);
}

TEST_F(SoundManagerTest, ModifySoundChangesOnlyWhatItIsGiven)
{
    const int id = PlaySound3D(0, "short.wav", {1, 2, 3}, 4, 1, 0, 0, 0, 0);
    SoundSource& s = Source(id);
    // The request itself marks changes, so they are cleared to let the checks below see only what
    // ModifySound marks.
    s.ClearChanges();
    const SoundSource before = s;
    // These arguments all mean "leave it": -1 for owner, volume and pan, 0 for the distances and
    // null for the position.
    Effects().ModifySound(id, -1, 0, 0, -1, -1, nullptr);
    EXPECT_EQ(s.flags, before.flags);
    EXPECT_EQ(s.volume, before.volume);
    EXPECT_EQ(s.volumePercent, 100);
    EXPECT_EQ(s.pan, before.pan);
    EXPECT_EQ(s.ownerId, 4);
    EXPECT_EQ(s.maxDistance, 1536);

    g_soundConfig.masterVolume = 80;
    Effects().ModifySound(id, 9, 0, 0, 50, -1, nullptr);
    // The new volume is scaled by the master volume, 80 x 50 / 100 = 40, and the stored percentage
    // takes the scaled value too.
    EXPECT_EQ(s.volume, 40);
    EXPECT_EQ(s.volumePercent, 40);
    EXPECT_EQ(s.ownerId, 9);
    EXPECT_TRUE(s.IsChanged(kChangedVolume));
    EXPECT_FALSE(s.IsChanged(kChangedPan));

    const Vector3 moved = {100, 0, 0};
    // Changing the maximum distance or the position must refresh the values derived from them. The
    // minimum stays 768, so attenuation becomes 1 / (1000 - 768), and the box is rebuilt around
    // the new place: 100 - 1000 = -900 on x.
    Effects().ModifySound(id, -1, 0, 1000, -1, 20, &moved);
    EXPECT_EQ(s.pan, 20);
    EXPECT_TRUE(s.IsChanged(kChangedPan));
    EXPECT_EQ(s.minDistance, 768);
    EXPECT_EQ(s.maxDistance, 1000);
    EXPECT_FLOAT_EQ(s.squaredMaxDistance, 1000000.0f);
    EXPECT_FLOAT_EQ(s.attenuation, 1.0f / 232);
    EXPECT_TRUE(Vec3Equal(s.boxMinimum, {-900, -1000, -1000}));
    EXPECT_TRUE(Vec3Equal(s.boxMaximum, {1100, 1000, 1000}));

    Effects().ModifySound(id + 100, -1, 0, 0, 10, 10, nullptr); // no such source
}

TEST_F(SoundManagerTest, SetLoopCountRebasesAtTheCurrentPass)
{
    WriteWav("two.wav", MakeToneWav(2.0f));
    SoundParams request;
    request.fileName = "two.wav";
    request.loopCount = 0;
    request.loopStart = 0.5f;
    const int id = GetSoundManager().Play(0, request, 0.0f);
    SoundSource& s = Source(id);
    timer.AdvanceMilliseconds(5300);
    Effects().SetLoopCount(id, 1);
    // The start moves forward by the whole play lengths already passed: 5.3 / 2 holds two of them,
    // so 2 x 2 = 4.0. The loop block goes back to the whole file, and endTime becomes -1.
    EXPECT_FLOAT_EQ(s.startTime, 4.0f);
    EXPECT_EQ(s.loopCount, 1);
    EXPECT_EQ(s.loopStart, 0);
    EXPECT_EQ(s.loopEnd, -1);
    EXPECT_EQ(s.endTime, -1.0f);
    EXPECT_TRUE(s.IsChanged(kChangedLoop));

    // Only 1.3 s have passed since the new start, less than one play length, so a second call
    // leaves the start alone.
    Effects().SetLoopCount(id, 4);
    EXPECT_FLOAT_EQ(s.startTime, 4.0f);
    EXPECT_EQ(s.loopCount, 4);
}

TEST_F(SoundManagerTest, SetLoopCountOfASoundWithoutLengthOnlySetsTheCount)
{
    WriteFileBytes("broken.wav", "not a sound");
    // A file that cannot be parsed still gets a source, but with length 0. Counting the passes by
    // dividing by that length has to be skipped, so the start stays at 0 even after 3 s.
    const int id = PlaySound2D(0, "broken.wav", -1, -1, -1, 0, 0, 0);
    SoundSource& s = Source(id);
    EXPECT_EQ(s.playLength, 0.0f);
    timer.AdvanceMilliseconds(3000);
    Effects().SetLoopCount(id, 2);
    EXPECT_EQ(s.startTime, 0.0f);
    EXPECT_EQ(s.loopCount, 2);
}

TEST_F(SoundManagerTest, ACachedFileCutShortIsRefusedByTheVoice)
{
    std::vector<std::uint8_t> wav = MakeToneWav(1.0f);
    wav.resize(wav.size() / 2); // both headers claim twice what the file has
    WriteWav("cut.wav", wav);
    SoundSource& s = Source(PlaySound3D(0, "cut.wav", {}, -1, 1, 0, 0, 0, 0));
    // The cache keeps the bytes the file really has, not the size its headers claim.
    ASSERT_EQ(s.sampleData.size(), wav.size());
    // No allocation has run, so the slot is assigned by hand for StartVoice to use.
    s.voiceSlot = 0;
    MssCalls().Clear();
    StartVoice(s, 0.0f);
    // The image is refused with result 0, and after that neither settings nor a start are sent.
    EXPECT_THAT(MssCalls().Lines(),
        ElementsAre("AIL_allocate_sample_handle(driver1) = sample1", "AIL_init_sample(sample1)",
            "SetSampleFileImage(sample1, " + std::to_string(wav.size()) + " bytes) = 0"));
}

TEST_F(SoundManagerTest, LoadSoundFolderCachesEveryWaveFileOfTheFolder)
{
    std::filesystem::create_directory("Sounds");
    WriteWav("Sounds/A.WAV", MakeToneWav(0.5f));
    WriteWav("Sounds/b.wav", MakeToneWav(0.5f));
    WriteFileBytes("Sounds/notes.txt", "x");
    LoadSoundFolder(0, "sounds");
    const SampleCache& cache = Effects().Cache();
    EXPECT_EQ(cache.Count(), 2);
    // Entries are found by folder and file name joined with a backslash, in either letter case.
    // The text file is skipped and gives -1.
    EXPECT_EQ(cache.IndexOf("SOUNDS\\a.wav"), 0);
    EXPECT_EQ(cache.IndexOf("sounds\\B.WAV"), 1);
    EXPECT_EQ(cache.IndexOf("sounds\\notes.txt"), -1);
    LoadSoundFolder(0, "sounds"); // already cached
    EXPECT_EQ(cache.Count(), 2);
}

TEST_F(SoundManagerTest, StopSoundRemovesOnlyTheSourceItNames)
{
    const int a = PlaySound2D(0, "short.wav", -1, -1, -1, 1, 0, 0);
    const int b = PlaySound2D(0, "short.wav", -1, -1, -1, 1, 0, 0);
    // Ids are handed out in sequence, so b + 10 names no source and stopping it must change
    // nothing.
    EXPECT_EQ(b, a + 1);
    Effects().StopSound(b + 10);
    EXPECT_EQ(Effects().Sources().size(), 2u);
    EXPECT_EQ(Effects().GetPosition(a), -1); // no voice yet
    Effects().StopSound(a);
    ASSERT_EQ(Effects().Sources().size(), 1u);
    EXPECT_EQ(Effects().Find(a), nullptr);
    EXPECT_NE(Effects().Find(b), nullptr);

    GetSoundManager().ClearBanks(true);
    EXPECT_TRUE(Effects().Sources().empty());
}

TEST_F(SoundManagerTest, OnlyTheFirstEffectsBankExists)
{
    // Bank 0 is the one valid index for effects. Others make a play request return -1 and make
    // LoadSample do nothing.
    EXPECT_EQ(PlaySound2D(1, "short.wav", -1, -1, -1, 1, 0, 0), -1);
    EXPECT_EQ(PlaySound3D(-1, "short.wav", {}, -1, 1, 0, 0, 0, 0), -1);
    LoadSample(1, "short.wav");
    EXPECT_EQ(Effects().Cache().Count(), 0);
    EXPECT_EQ(GetSoundManager().EffectsBank(1), nullptr);
}

TEST_F(SoundTest, RequestsAreRefusedWhileSoundIsStopped)
{
    // The plain fixture is used because it leaves sound stopped, which allows the same request to
    // be tried before the start, while running and after the shutdown.
    WriteWav("a.wav", MakeToneWav(0.5f));
    EXPECT_EQ(PlaySound2D(0, "a.wav", -1, -1, -1, 1, 0, 0), -1);
    ASSERT_TRUE(StartSound(nullptr));
    EXPECT_GE(PlaySound2D(0, "a.wav", -1, -1, -1, 1, 0, 0), 0);
    ShutdownSound();
    EXPECT_EQ(PlaySound2D(0, "a.wav", -1, -1, -1, 1, 0, 0), -1);
    EXPECT_EQ(PlaySound3D(0, "a.wav", {}, -1, 1, 0, 0, 0, 0), -1);
    EXPECT_EQ(GetSoundManager().EffectsBank(0), nullptr);
}

TEST_F(SoundTest, AnOutputThatDoesNotOpenLeavesSoundStopped)
{
    WriteWav("a.wav", MakeToneWav(0.5f));
    g_soundConfig.outputRate = 100;
    EXPECT_FALSE(StartSound(nullptr));
    // SoundTest does not reset the configuration, so without this line the unusable rate would
    // reach the next test that starts sound.
    g_soundConfig = {};
    EXPECT_FALSE(GetSoundManager().IsStarted());
    EXPECT_EQ(PlaySound2D(0, "a.wav", -1, -1, -1, 1, 0, 0), -1);
    // Shutting down after a failed start has to work, since a caller may do it regardless of the
    // result.
    ShutdownSound();
}

TEST(SampleCacheTest, KeysIgnoreLetterCaseAndMissingFilesAddNothing)
{
    // The key is the sum of the upper-case character codes, 65 + 66 = 131. Names with the same
    // letters in another order share a key, so a key alone does not identify a file.
    EXPECT_EQ(SampleCache::Key("ab"), 65u + 66u);
    EXPECT_EQ(SampleCache::Key("AB"), SampleCache::Key("ab"));
    TempDir folder;
    SampleCache cache;
    cache.Load("missing.wav");
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Find("missing.wav"), nullptr);
}

} // namespace
