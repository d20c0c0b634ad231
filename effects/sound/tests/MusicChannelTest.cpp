/*
 * Checks the music channels by stepping a fake timer and reading back channel volumes, states and
 * sources. Most tests start a track, call UpdateAt at chosen moments and compare the volume with a
 * linear fade. The last test uses the plain sound fixture, to show that music is refused before
 * sound has started.
 */
#include "effects/sound/tests/SoundFixture.h"

#include <gmock/gmock.h>

namespace {

class MusicTest : public SoundManagerTest {
protected:
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        // The tones last one second, shorter than some of the fades; music loops forever, so it
        // still sounds when a fade ends.
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
            WriteWav(name, MakeToneWav(1.0f));
    }

    // The manager's clock started with sound, at the fake timer's 1000 ms.
    void UpdateAt(int milliseconds)
    {
        timer.SetMilliseconds(1000 + static_cast<std::uint64_t>(milliseconds));
        UpdateSound();
    }

    static SoundManager& Manager() { return GetSoundManager(); }
    static int Volume(int channel) { return Manager().Channel(channel).currentVolume; }
    static const SoundSource* MusicSource(int channel)
    {
        // Looked up by serial id on each call, since a stopped channel's source leaves the bank.
        return Manager().MusicBank()->Find(Manager().Channel(channel).source);
    }
};

TEST_F(MusicTest, MusicFadesInOnTheManagersClockWhateverThePreviewSpeed)
{
    // Half speed on the global clock must not slow the fade: 1000 ms into a 2 s fade to 80, the
    // volume is 40, not 20.
    GetGlobalClock().SetSpeed(0.5f);
    Manager().PlayMusic("a.wav", 2.0f, 0.0f, 80);
    ASSERT_NE(MusicSource(0), nullptr);
    EXPECT_EQ(MusicSource(0)->loopCount, 0);
    // kSoundOwnZone together with kSoundFixedRate.
    EXPECT_EQ(MusicSource(0)->flags, 0x21u);
    EXPECT_EQ(MusicSource(0)->volume, 0);
    UpdateAt(0);
    EXPECT_EQ(Volume(0), 0);
    UpdateAt(1000);
    EXPECT_EQ(Volume(0), 40);
    EXPECT_EQ(MusicSource(0)->volume, 40);
    EXPECT_NE(MusicSource(0)->voiceSlot, -1);
    UpdateAt(2000);
    UpdateAt(2040);
    EXPECT_EQ(Volume(0), 80);
    EXPECT_EQ(Manager().Channel(0).state, MusicChannel::kSteady);
    EXPECT_EQ(MusicSource(0)->volume, 80);
}

TEST_F(MusicTest, NewMusicFadesTheOldOutAndStopsItOnAnotherChannel)
{
    Manager().PlayMusic("a.wav", 0.5f, 0.0f, 100);
    UpdateAt(1000);
    // Kept here because the channel forgets its id once the fade-out ends.
    const int first = Manager().Channel(0).source;
    Manager().PlayMusic("b.wav", 1.0f, 0.0f, 100);
    EXPECT_EQ(Manager().CurrentChannel(), 1);
    EXPECT_EQ(Manager().Channel(0).state, MusicChannel::kFadeOutAndStop);
    UpdateAt(1200);
    // The old track has gone from 100 to 50 in 200 ms, so its fade-out takes 0.4 s, while the new
    // one has done a fifth of its 1 s rise.
    EXPECT_EQ(Volume(0), 50);
    EXPECT_EQ(Volume(1), 20);
    UpdateAt(1400);
    UpdateAt(1440);
    EXPECT_EQ(Manager().Channel(0).source, -1);
    EXPECT_EQ(Manager().MusicBank()->Find(first), nullptr);
    UpdateAt(2000);
    UpdateAt(2040);
    EXPECT_EQ(Volume(1), 100);
}

TEST_F(MusicTest, AnOverlayDucksTheMusicWhileItRises)
{
    Manager().PlayMusic("a.wav", 0.0f, 0.0f, 80);
    UpdateAt(0);
    EXPECT_EQ(Volume(0), 80);
    Manager().PlayOverlay("c.wav", 2.0f, 50, 0.0f, 100);
    EXPECT_EQ(Manager().CurrentChannel(), 0);
    UpdateAt(1000);
    // Ducking to 50 percent of 80 makes the target 40, so halfway through the fade the music is at
    // 60.
    EXPECT_EQ(Volume(0), 60);
    EXPECT_EQ(Volume(1), 50);
    UpdateAt(2000);
    UpdateAt(2040);
    EXPECT_EQ(Volume(0), 40);
    EXPECT_EQ(Volume(1), 100);
    EXPECT_EQ(MusicSource(1)->flags, 0u);
}

TEST_F(MusicTest, WithEveryChannelSoundingNewMusicStealsTheFirstOtherChannel)
{
    Manager().PlayMusic("a.wav", 0.0f, 0.0f, 100);
    Manager().PlayOverlay("b.wav", 1.0f, 50, 0.0f, 100);
    Manager().PlayOverlay("c.wav", 1.0f, 50, 0.0f, 100);
    const int overlay = Manager().Channel(1).source;
    ASSERT_NE(overlay, -1);
    ASSERT_NE(Manager().Channel(2).source, -1);
    // Channel 0 is current and is passed over, so the first other one, channel 1, loses its
    // overlay at once.
    Manager().PlayMusic("d.wav", 1.0f, 0.0f, 100);
    EXPECT_EQ(Manager().CurrentChannel(), 1);
    EXPECT_EQ(Manager().MusicBank()->Find(overlay), nullptr);
    EXPECT_NE(Manager().Channel(1).source, overlay);
    EXPECT_NE(MusicSource(1), nullptr);
}

TEST_F(MusicTest, StoppingAnIdleChannelChangesNothing)
{
    Manager().StopChannel(2, 0.0f);
    Manager().StopChannel(2, 1.0f);
    const MusicChannel& c = Manager().Channel(2);
    EXPECT_EQ(c.source, -1);
    EXPECT_EQ(c.state, MusicChannel::kSteady);
    EXPECT_EQ(c.fadeStart, 0.0f);
    EXPECT_EQ(c.channelVolume, 100);
    // Channel 0 is silent too, but the current channel is not offered.
    EXPECT_EQ(Manager().FindFreeChannel(false), 1);
}

TEST_F(MusicTest, StopAllMusicAndTheMusicVolume)
{
    Manager().PlayMusic("a.wav", 0.0f, 0.0f, 100);
    UpdateAt(0);
    Manager().SetMusicVolume(50, 1.0f);
    UpdateAt(500);
    // Halfway from 100 to 50.
    EXPECT_EQ(Volume(0), 75);
    Manager().StopAllMusic(0.0f);
    EXPECT_EQ(Manager().Channel(0).source, -1);
    EXPECT_TRUE(Manager().MusicBank()->Sources().empty());
    Manager().PlayMusic(nullptr, 0.0f, 0.0f, 100); // nothing to fade
    EXPECT_EQ(Manager().CurrentChannel(), 0);
}

TEST_F(SoundTest, MusicWaitsForSoundToStart)
{
    WriteWav("a.wav", MakeToneWav(1.0f));
    GetSoundManager().PlayMusic("a.wav", 1.0f, 0.0f, 100);
    EXPECT_EQ(GetSoundManager().Channel(0).source, -1);
    UpdateSound(); // nothing while stopped
}

} // namespace
