/*
 * Exercises the particle, sound and named event lists of a KeyframeAnimation, the chunk file form
 * of single events, and the clip's system strings. List calls take positions, which shift down
 * after an erase, while an event's id stays with it and is unique within its own list. Ids are not
 * stored in the file: Read is handed one by its caller. A Read that fails leaves the event's name
 * and id as they were.
 */
#include "effects/animation/KeyframeAnimation.h"
#include "effects/animation/TrackEvents.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include "foundation/ChunkFile.h"
#include "testing/ChunkFileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;

struct TrackEventsTest : ClipTest {
    // Runs while the fixture is constructed, before SetUp, so each test gets its own load. The
    // tests count on a clip that starts without events.
    KeyframeAnimation* clip = LoadAnimationClip("none.ani", 0);
};

std::vector<std::int32_t> ParticleIds(const KeyframeAnimation& clip)
{
    std::vector<std::int32_t> ids;
    for (int i = 0; i < clip.GetParticleEventCount(); ++i)
        ids.push_back(clip.GetParticleEvent(i)->id);
    return ids;
}

TEST_F(TrackEventsTest, InsertedIdsAreMadeUniqueByRescanning)
{
    for (float time : {0.5f, 0.1f, 0.3f})
        clip->AddParticleEvent("spark", time, 0);
    EXPECT_THAT(ParticleIds(*clip), ElementsAre(0, 1, 2));
    clip->EraseParticleEvent(1);
    // Ids 0 and 2 are left after the erase, so the new event takes the gap at 1 but goes to the
    // end of the list.
    clip->AddParticleEvent("smoke", 0.2f, 1);
    EXPECT_THAT(ParticleIds(*clip), ElementsAre(0, 2, 1));
    // Insertion order is kept, not time order.
    EXPECT_FLOAT_EQ(clip->GetParticleEvent(2)->time, 0.2f);
    EXPECT_STREQ(clip->GetParticleEvent(2)->GetName(), "smoke");

    ParticleTrackEvent high;
    // A requested id is only a starting point. The search goes upwards from it, so this event does
    // not fall back to a lower number.
    high.id = 2; // taken: 3 is next
    clip->InsertParticleEvent(high);
    EXPECT_EQ(clip->GetParticleEvent(3)->id, 3);
    clip->EraseParticleEvent(7); // out of range: nothing
    EXPECT_EQ(clip->GetParticleEventCount(), 4);
}

TEST_F(TrackEventsTest, SoundAndNamedListsKeepTheirOwnIds)
{
    // The 3D call sets kind 1 and the 2D call kind 0. Fractions are cut off, not rounded: 349.9 is
    // stored as 349.
    clip->AddSound3DEvent("boom.wav", 100, 349.9f, 2, 0.25f);
    clip->AddSound2DEvent("tick.wav", 64, 128.0f, 1, 0.5f);
    NamedTrackEvent named;
    clip->InsertNamedEvent(named);
    // The same event inserted twice gives two entries, the second with id 1. The sound events
    // already hold 0 and 1, which shows that the lists do not share ids.
    clip->InsertNamedEvent(named);
    clip->SetNamedEventName(1, "hit");

    ASSERT_EQ(clip->GetSoundEventCount(), 2);
    const SoundTrackEvent* boom = clip->GetSoundEvent(0);
    EXPECT_EQ(boom->kind, 1);
    EXPECT_EQ(boom->parameter1, 100u);
    EXPECT_EQ(boom->parameter2, 349u);
    EXPECT_EQ(boom->loopCount, 2u);
    EXPECT_EQ(clip->GetSoundEvent(1)->kind, 0);
    EXPECT_EQ(clip->GetSoundEventId(1), 1);
    clip->SetSoundEventName(1, "tock.wav");
    EXPECT_STREQ(clip->GetSoundEventName(1), "tock.wav");
    EXPECT_TRUE(clip->HasSoundTrack());
    EXPECT_FALSE(clip->HasParticleTrack());

    ASSERT_EQ(clip->GetNamedEventCount(), 2);
    EXPECT_EQ(clip->GetNamedEvent(1)->id, 1);
    EXPECT_STREQ(clip->GetNamedEvent(1)->GetName(), "hit");
    clip->EraseNamedEvent(0);
    EXPECT_EQ(clip->GetNamedEventCount(), 1);
    // The second sound moves down to position 0, so a position kept from before an erase may name
    // another event.
    clip->EraseSoundEvent(0);
    EXPECT_STREQ(clip->GetSoundEventName(0), "tock.wav");
}

TEST_F(TrackEventsTest, UnsetNamesAreEmpty)
{
    // GetName gives an empty string rather than null for an unset name, so callers can compare or
    // print it directly.
    EXPECT_STREQ(ParticleTrackEvent{}.GetName(), "");
    EXPECT_STREQ(SoundTrackEvent{}.GetName(), "");
    EXPECT_STREQ(NamedTrackEvent{}.GetName(), "");
    EXPECT_EQ(SoundTrackEvent{}.name, kNoName);
}

TEST_F(TrackEventsTest, EventsWriteAndReadBackWithTheirPositionAsId)
{
    ParticleTrackEvent particle;
    particle.objectIndex = 3;
    particle.time = 1.25f;
    particle.SetName("Fire\\torch.psf");
    particle.id = 9;
    SoundTrackEvent sound;
    sound.kind = 1;
    sound.parameter1 = 100;
    sound.parameter2 = 200;
    sound.loopCount = 4;
    sound.time = 0.75f;
    sound.SetName("step.wav");
    {
        // The block ends the writer's life before the same file is opened for reading.
        ChunkFile out("events.chk", kChunkFileWrite);
        out.BeginChunk("events", -1);
        particle.Write(out);
        sound.Write(out);
        ASSERT_TRUE(out.WriteDirectory());
    }
    ChunkFile in("events.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("events", -1, kIterateNone));
    // A particle event takes three elements (object index, time, name) and a sound event six. They
    // carry no type tag or id here, so they must be read in the order they were written.
    EXPECT_EQ(in.GetElementCount(), 3 + 6);
    ParticleTrackEvent readParticle;
    ASSERT_TRUE(readParticle.Read(in, 4));
    EXPECT_EQ(readParticle.objectIndex, 3u);
    EXPECT_FLOAT_EQ(readParticle.time, 1.25f);
    EXPECT_STREQ(readParticle.GetName(), "Fire\\torch.psf");
    // The id 9 set before writing is gone; the 4 passed to Read takes its place.
    EXPECT_EQ(readParticle.id, 4);
    SoundTrackEvent readSound;
    ASSERT_TRUE(readSound.Read(in, 0));
    EXPECT_EQ(readSound.kind, 1);
    EXPECT_EQ(readSound.parameter1, 100u);
    EXPECT_EQ(readSound.parameter2, 200u);
    EXPECT_EQ(readSound.loopCount, 4u);
    EXPECT_FLOAT_EQ(readSound.time, 0.75f);
    EXPECT_STREQ(readSound.GetName(), "step.wav");
    EXPECT_EQ(readSound.id, 0);
}

TEST_F(TrackEventsTest, ReadRefusesElementsThatDoNotFit)
{
    struct Case {
        const char* what;
        std::vector<std::string> elements;
    } cases[] = {
        {"name of 256 characters", {U32Bytes(0), U32Bytes(0), TextElement(std::string(256, 'p'))}},
        {"name without NUL", {U32Bytes(0), U32Bytes(0), "spark"}},
        {"object index of 2 bytes", {std::string(2, '\0'), U32Bytes(0), TextElement("spark")}},
        {"missing name", {U32Bytes(0), U32Bytes(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("bad.chk", MakeChunkFileBytes({{"events", -1, c.elements}}));
        ChunkFile in("bad.chk", kChunkFileRead);
        ASSERT_TRUE(in.FindChunk("events", -1, kIterateNone));
        ParticleTrackEvent event;
        EXPECT_FALSE(event.Read(in, 5));
        // The id stays 0 although 5 was passed, so a refused event is not left half filled.
        EXPECT_EQ(event.name, kNoName);
        EXPECT_EQ(event.id, 0);
    }
    // 255 characters is the longest name accepted, one less than in the first refused row.
    WriteFileBytes("ok.chk", MakeChunkFileBytes({{"events", -1, {U32Bytes(0), U32Bytes(0), TextElement(std::string(255, 'p'))}}}));
    ChunkFile in("ok.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("events", -1, kIterateNone));
    ParticleTrackEvent event;
    EXPECT_TRUE(event.Read(in, 5));
}

// Only the last string is compared, and without regard to case: "BETA" after "beta" is dropped,
// but the final "1.2" is kept because "beta" stands between it and the first.
TEST_F(TrackEventsTest, SystemStringsSkipARepeatOfTheLastOne)
{
    clip->AddSystemString("1.2");
    clip->AddSystemString("1.2");
    clip->AddSystemString("beta");
    clip->AddSystemString("BETA");
    clip->AddSystemString("1.2");
    EXPECT_EQ(clip->GetSystemStrings(), (std::vector<std::string>{"1.2", "beta", "1.2"}));
}

} // namespace
