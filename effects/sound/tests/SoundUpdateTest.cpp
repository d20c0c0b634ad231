/*
 * Steps the sound manager through updates on a fake clock and checks which sources get voices and
 * what those voices are told. An update first ranks the audible sources and hands out slots in
 * AllocateVoices, then computes volume, pan and rate and sends them in UpdateSources; a source
 * without a voice may wait, resume later or be deleted. Tests queue sources, move the clock with
 * AdvanceTo, call UpdateSound and then read the sources or count library calls. The log is
 * cumulative unless a test clears it.
 */
#include "effects/sound/tests/SoundFixture.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class SoundUpdateTest : public SoundManagerTest {
protected:
    // A positioned one-shot of "short.wav" ahead of the listener.
    static int Ahead(float distance, const char* file = "short.wav")
    {
        return PlaySound3D(0, file, {0, 0, distance}, -1, 1, 0, 0, 0, 0);
    }

    static bool HasVoice(int id)
    {
        const SoundSource* source = Effects().Find(id);
        return source && source->voiceSlot != -1;
    }

    // Sets an absolute game time rather than a step. The 1000 added is the timer reading at which
    // the fixture reset the game clock to 0.
    void AdvanceTo(int milliseconds)
    {
        timer.SetMilliseconds(1000 + static_cast<std::uint64_t>(milliseconds));
    }
};

TEST_F(SoundUpdateTest, TheNearestSourcesGetTheVoicesAndALostVoiceGoesToTheNextAtOnce)
{
    std::vector<int> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(Ahead(10.0f * static_cast<float>(30 - i))); // the last request is the nearest
    UpdateSound();
    // Distances run from 300 for the first request down to 10 for the last. With 24 voices,
    // requests 6 to 29 are the nearest and the six farthest go without.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(HasVoice(ids[static_cast<std::size_t>(i)]), i >= 6) << i;
    EXPECT_EQ(Effects().Active().size(), 24u);
    EXPECT_EQ(MssCalls().Count("AIL_start_sample"), 24u);

    // 5000 is beyond the default reach of 1536, so the nearest source drops out. Request 5, at
    // distance 250, takes its voice in the same update, which makes 24 + 1 = 25 starts.
    const Vector3 away = {0, 0, 5000};
    Effects().ModifySound(ids[29], -1, 0, 0, -1, -1, &away);
    UpdateSound();
    EXPECT_FALSE(HasVoice(ids[29]));
    EXPECT_TRUE(HasVoice(ids[5])); // the 25th nearest
    EXPECT_FALSE(HasVoice(ids[4]));
    EXPECT_EQ(MssCalls().Count("AIL_start_sample"), 25u);
}

TEST_F(SoundUpdateTest, AtEqualDistanceTheLaterRequestWinsTheLastVoice)
{
    const int earlier = Ahead(500);
    const int later = Ahead(500);
    // These take 23 of the 24 voices and leave a single one for the two sources at 500 to compete
    // for.
    for (int i = 0; i < 23; ++i)
        Ahead(100);
    UpdateSound();
    EXPECT_TRUE(HasVoice(later));
    EXPECT_FALSE(HasVoice(earlier));
}

TEST_F(SoundUpdateTest, NearSourcesAreRankedByTheirExactDistance)
{
    // Squared distances 0, 0.6 and 1.2: each within one unit of the next.
    struct Case {
        std::vector<float> squared; // in request order
        int winner;
    };
    // A comparison that cut the difference of two squared distances to a whole number would call
    // these neighbours equal and let request order decide. The last case is a true tie, and there
    // the later request wins.
    for (const Case& c : {Case{{0.0f, 0.6f, 1.2f}, 0}, Case{{1.2f, 0.6f, 0.0f}, 2}, Case{{0.6f, 0.0f, 1.2f}, 1},
             Case{{0.6f, 0.6f, 1.2f}, 1}}) {
        // A bank of its own with a single voice, so the one active source is the winner of the
        // ranking.
        SoundBank bank(1, 1, GetGlobalClock());
        std::vector<int> ids;
        for (float squared : c.squared) {
            SoundParams request;
            request.fileName = "short.wav";
            request.is3D = true;
            request.position = {0, 0, std::sqrt(squared)};
            ids.push_back(bank.Play(request, 0.0f));
        }
        std::vector<std::uint8_t> slots(1, 0);
        bank.AllocateVoices({}, 0.0f, 0, slots);
        ASSERT_EQ(bank.Active().size(), 1u);
        EXPECT_EQ(static_cast<int>(bank.Active()[0]->serialId), ids[static_cast<std::size_t>(c.winner)]);
    }
}

TEST_F(SoundUpdateTest, AShortOneShotThatLosesItsVoiceEndsAndALongOneResumesWhereItWouldBe)
{
    WriteWav("three.wav", MakeToneWav(3.0f));
    WriteWav("ten.wav", MakeToneWav(10.0f));
    const int shortOne = Ahead(500, "three.wav");
    const int longOne = Ahead(500, "ten.wav");
    UpdateSound();
    ASSERT_TRUE(HasVoice(shortOne) && HasVoice(longOne));

    AdvanceTo(1000);
    std::vector<int> near;
    // 24 nearer sources take every effects voice, so both earlier sounds lose theirs in the next
    // update.
    for (int i = 0; i < 24; ++i)
        near.push_back(Ahead(50));
    UpdateSound();
    EXPECT_FALSE(HasVoice(shortOne));
    EXPECT_FALSE(HasVoice(longOne));
    AdvanceTo(1040);
    UpdateSound();
    // Only 1.04 of its 3 seconds have passed, yet the short one-shot is deleted for having lost
    // its voice. The 10 second one is kept and goes on counting time without a voice.
    EXPECT_EQ(Effects().Find(shortOne), nullptr);
    ASSERT_NE(Effects().Find(longOne), nullptr);

    AdvanceTo(3000);
    for (int id : near)
        Effects().StopSound(id);
    MssCalls().Clear();
    UpdateSound();
    EXPECT_TRUE(HasVoice(longOne));
    // The sound started at 0, so at 3000 ms it resumes 3000 ms in, not at the point where it lost
    // its voice.
    EXPECT_THAT(MssCalls().Lines({"AIL_set_sample_ms_position"}), ElementsAre(HasSubstr(", 3000)")));
}

// A source position with the volume and pan it should get from a listener at the origin looking
// along +z, which puts +x on the right. The pan is not checked when no voice is expected.
struct PlaceCase {
    const char* name;
    Vector3 position;
    std::uint32_t flags;
    int volume; // -1: no voice
    int pan;
};

class SoundPlaceTest : public SoundUpdateTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SoundPlaceTest, DistanceAndDirectionGiveVolumeAndPan)
{
    const PlaceCase& c = GetParam();
    const int id = PlaySound3D(0, "short.wav", c.position, -1, 1, 0, 0, 0, c.flags);
    UpdateSound();
    if (c.volume < 0) {
        EXPECT_FALSE(HasVoice(id));
        EXPECT_TRUE(Effects().Active().empty());
        return;
    }
    ASSERT_TRUE(HasVoice(id));
    EXPECT_EQ(Source(id).volume, c.volume);
    EXPECT_EQ(Source(id).pan, c.pan);
}

// Volume is full up to 768 and falls in a straight line to 0 at 1536: at 1000 it is 100 x (1 - 232
// / 768) = 69.8, cut to 69. At 1535 the volume is 0 but the voice is kept, while 1536 itself is
// out of reach. The diagonal case lies inside the box on each axis, but its true distance is about
// 1556.
INSTANTIATE_TEST_SUITE_P(Places, SoundPlaceTest,
    ::testing::Values(PlaceCase{"at_1000", {0, 0, 1000}, 0, 69, 64}, PlaceCase{"at_700", {0, 0, 700}, 0, 100, 64},
        PlaceCase{"at_1535", {0, 0, 1535}, 0, 0, 64}, PlaceCase{"at_1536", {0, 0, 1536}, 0, -1, 0},
        PlaceCase{"diagonal_out_of_reach", {1100, 0, 1100}, 0, -1, 0},
        PlaceCase{"right", {100, 0, 0}, 0, 100, 123}, PlaceCase{"left", {-100, 0, 0}, 0, 100, 4},
        PlaceCase{"half_right", {100, 0, 100}, 0, 100, 105}, PlaceCase{"above", {0, 100, 0}, 0, 100, 64},
        PlaceCase{"right_without_panning", {100, 0, 0}, kSoundNoPan, 100, 64},
        PlaceCase{"inactive", {0, 0, 10}, kSoundInactive, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundUpdateTest, TheVolumePercentScalesTheDistanceVolume)
{
    const int id = Ahead(1000);
    Effects().ModifySound(id, -1, 0, 0, 50, -1, nullptr);
    UpdateSound();
    EXPECT_EQ(Source(id).volume, 34); // 69 x 50 / 100
}

TEST_F(SoundUpdateTest, AnOwnersSoundIsHeardByItsOwnListener)
{
    const int id = PlaySound3D(0, "short.wav", {0, 0, 10}, 7, 1, 0, 0, 0, kSoundOwnerOnly);
    UpdateSound();
    EXPECT_FALSE(HasVoice(id));
    EXPECT_TRUE(Effects().Active().empty());
    // The third listener value is matched against the source's owner id. UpdateSound above
    // listened as someone else, so the sound stayed without a voice.
    GetSoundManager().Update(GetGlobalTime(), {{0, 0, 0}, {0, 0, 1}, 7});
    EXPECT_TRUE(HasVoice(id));
}

TEST_F(SoundUpdateTest, RatesFollowTheTimeScaleUnlessFixed)
{
    const int scaled = PlaySound2D(0, "short.wav", -1, -1, -1, 1, 0, 0);
    const int fixed = PlaySound2D(0, "short.wav", -1, -1, -1, 1, 0, kSoundFixedRate);
    const int asked = PlaySound2D(0, "short.wav", -1, -1, -1, 1, 11025, 0);
    UpdateSound();
    EXPECT_EQ(Source(scaled).rate, 22050);
    EXPECT_EQ(Source(fixed).rate, 22050);
    EXPECT_EQ(Source(asked).rate, 11025);
    // The clock runs at speed 1 throughout, so the scaled and the fixed sound both send 22050; the
    // requested 11025 is sent as it is.
    EXPECT_THAT(MssCalls().Lines({"AIL_set_stream_playback_rate"}),
        ElementsAre(HasSubstr(", 11025)"), HasSubstr(", 22050)"), HasSubstr(", 22050)"))); // newest first
}

TEST_F(SoundUpdateTest, AFinishedSourceIsDeletedWhileItHoldsAVoice)
{
    WriteWav("one.wav", MakeToneWav(1.0f));
    // Caching the file first makes the 2D request play as a sample, so the stop shows up as a
    // sample call rather than a stream call.
    LoadSample(0, "one.wav");
    const int id = PlaySound2D(0, "one.wav", -1, -1, -1, 1, 0, 0);
    UpdateSound();
    ASSERT_TRUE(HasVoice(id));
    AdvanceTo(900);
    UpdateSound();
    ASSERT_NE(Effects().Find(id), nullptr);
    MssCalls().Clear();
    // The sound lasts 1 s, so it is alive at 900 ms and over at 1100 ms. Its voice has to be
    // stopped before the source goes away.
    AdvanceTo(1100);
    UpdateSound();
    EXPECT_EQ(Effects().Find(id), nullptr);
    EXPECT_TRUE(Effects().Active().empty());
    EXPECT_THAT(MssCalls().Lines(), Contains("AIL_stop_sample(sample1)"));
}

TEST_F(SoundUpdateTest, AnUpdateWithNothingChangedCallsNothing)
{
    Ahead(1000);
    PlaySound3D(0, "short.wav", {300, 0, 300}, -1, 0, 0, 0, 0, 0);
    PlaySound2D(0, "short.wav", -1, 30, 80, 0, 0, 0);
    UpdateSound();
    // The 3D requests put the file into the cache, so the 2D request made after them plays from
    // memory too and all three count as samples.
    EXPECT_EQ(MssCalls().Count("AIL_start_sample"), 3u);
    MssCalls().Clear();
    // At 500 ms the 4 second one-shot is still running and the other two are endless, so nothing
    // has expired or changed.
    AdvanceTo(500);
    UpdateSound();
    EXPECT_THAT(MssCalls().Lines(), IsEmpty());
}

TEST_F(SoundUpdateTest, AllocationReportsTheBaseVoicesLeftFree)
{
    SoundBank& bank = Effects();
    std::vector<std::uint8_t> slots(27, 0);
    for (int i = 0; i < 3; ++i)
        Ahead(100);
    // The result is the base budget of 24 minus the voices already held. The three sources are
    // chosen here but get their voices in UpdateSources, so the second call returns 24 - 3 = 21.
    EXPECT_EQ(bank.AllocateVoices({}, 0.0f, 0, slots), 24); // nobody holds a voice yet
    bank.UpdateSources({}, 0.0f, false, slots);
    // Each allocation starts from an empty slot table and marks the slots that are kept, so old
    // marks must not remain.
    std::fill(slots.begin(), slots.end(), std::uint8_t{0});
    EXPECT_EQ(bank.AllocateVoices({}, 0.0f, 0, slots), 21);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 1), 3); // kept voices mark their slots
}

TEST_F(SoundUpdateTest, StopAllVoicesSilencesTheEffectsAndKeepsTheirSources)
{
    for (int i = 0; i < 3; ++i)
        Ahead(100.0f + static_cast<float>(i));
    UpdateSound();
    StopAllVoices();
    EXPECT_TRUE(Effects().Active().empty());
    EXPECT_EQ(Effects().Sources().size(), 3u);
    EXPECT_EQ(MssCalls().Count("AIL_stop_sample"), 3u);
    // The sources survived without voices, so the next update starts them again: 3 + 3 = 6 starts
    // in a log that was not cleared.
    UpdateSound();
    EXPECT_EQ(Effects().Active().size(), 3u);
    EXPECT_EQ(MssCalls().Count("AIL_start_sample"), 6u);
}

TEST_F(SoundUpdateTest, PositionsAreReadAndSetThroughTheVoice)
{
    LoadSample(0, "short.wav");
    const int id = PlaySound2D(0, "short.wav", -1, -1, -1, 1, 0, 0);
    EXPECT_EQ(Effects().GetPosition(id), -1);
    // A position set without a voice is dropped, not remembered for the later start.
    Effects().SetPosition(id, 500); // no voice yet: nothing
    EXPECT_EQ(MssCalls().Count("AIL_set_sample_ms_position"), 0u);
    UpdateSound();
    Effects().SetPosition(id, 500);
    EXPECT_EQ(Effects().GetPosition(id), 500);
    EXPECT_EQ(Effects().GetPosition(id + 1), -1);
}

TEST(PanFromLateralTest, RunsFromFourToOneHundredAndTwentyThree)
{
    struct Case {
        float s;
        int pan;
    };
    // A positive value is to the left, so 1 gives the low end and -1 the high end. The range stops
    // short of 0 and 127, and 0 maps to the centre, 64.
    for (const Case c : {Case{1.0f, 4}, Case{-1.0f, 123}, Case{0.0f, 64}, Case{0.5f, 34}, Case{-0.5f, 93}})
        EXPECT_EQ(PanFromLateral(c.s), c.pan) << c.s;
}

} // namespace
