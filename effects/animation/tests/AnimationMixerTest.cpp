/*
 * Tests the mixer that blends several clips into one pose, from single weight channels up to
 * reading mixers from a stream. A mixer takes its objects and rest pose from a template clip and
 * its bone weights per part from a text file, while channels add a clip, a part and a weight that
 * changes over time. Tick moves weights and clip times on and frees finished channels, and
 * EvaluateObject blends poses from that state, so Tick comes first. Freed channels wait on shared
 * lists that outlive the mixer. The stream tests put a marker behind the mixer's elements to show
 * where reading stopped.
 */
#include "effects/animation/AnimationMixer.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/animation/WeightChannel.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include "foundation/ChunkFile.h"
#include "testing/ChunkFileFixture.h"
#include "testing/MathExpect.h"
#include "testing/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

// A one-key clip of the given objects, each translated by x along the x axis.
void WriteStillClip(const char* file, std::vector<std::string> names, float x)
{
    FixtureAni ani;
    for (const std::string& name : names) {
        FixtureAniObject o = MovingObject(name, -1, {0});
        // The single key is overwritten with a fixed x, so the clip gives the same pose at
        // whatever time it is sampled. Expected blends then depend on the weights alone.
        o.translations = {{x, 0, 0}};
        ani.objects.push_back(o);
    }
    WriteAniFixture(file, ani);
}

struct AnimationMixerTest : ClipTest {
    ScriptedMessageBoxes boxes;
    KeyframeAnimation* skeleton = nullptr;

    AnimationMixerTest()
    {
        WriteStillClip("skeleton.ani", {"A", "B"}, 1.0f);
        // The clip holds one reference from this load; the stream tests compare their counts with
        // that 1.
        skeleton = LoadAnimationClip("skeleton.ani", 1);
        // The order of the sections gives the part numbers: "upper" is part 0 and "lower" part 1.
        // A weighs 1.0 and 0, B weighs 0.25 and 0.75, so both bones sum to 1 over the parts and
        // loading raises no warning.
        WriteFileBytes("parts.txt", "#upper\n{\nbone=1.0,A\nbone=0.25,B\n}\n#lower\n{\nbone=0.75,B\n}\n");
    }
    // Runs after the test body's mixers are gone, so the channels they gave back are freed too and
    // the next test starts with empty free lists.
    ~AnimationMixerTest() override { DeleteFreeWeightChannels(); }

    std::unique_ptr<AnimationMixer> Mixer(const char* weights = "parts.txt")
    {
        return std::make_unique<AnimationMixer>(skeleton, weights);
    }
};

TEST_F(AnimationMixerTest, ForwardsToItsTemplate)
{
    auto mixer = Mixer();
    EXPECT_EQ(mixer->GetObjectCount(), 2);
    EXPECT_EQ(mixer->GetObjectNameId(1), skeleton->GetObjectNameId(1));
    EXPECT_EQ(mixer->GetParentNameId(1), kNoName);
    EXPECT_EQ(mixer->GetObjectFlags(0), skeleton->GetObjectFlags(0));
    EXPECT_FALSE(mixer->IsValid());
    // The literal is FLT_MAX: the mixer reports this length instead of that of its template.
    EXPECT_EQ(mixer->GetLength(), 3.4028235e38f);
    EXPECT_TRUE(mixer->HasParticleTrack());
    EXPECT_TRUE(mixer->HasSoundTrack());
    EXPECT_EQ(mixer->GetStringCount(), 1);
    // The index is ignored: there is one string, yet asking for number 5 returns it.
    EXPECT_STREQ(mixer->GetString(5), "AnimationMixer with template skeleton.ani");
    EXPECT_EQ(mixer->GetType(), kClipTypeMixer);
    EXPECT_STREQ(mixer->GetWeightFileName(), "parts.txt");
    EXPECT_EQ(mixer->GetPartCount(), 2);
    // The part comes first and the object second. A bone that a part does not list, such as A in
    // part 1, weighs 0 there.
    EXPECT_FLOAT_EQ(mixer->GetWeight(0, 1), 0.25f);
    EXPECT_FLOAT_EQ(mixer->GetWeight(1, 0), 0.0f);
}

TEST_F(AnimationMixerTest, WeightFileWarnings)
{
    // The check adds a bone's weights over the parts. A with 0.6 and 0.4 passes, 0.6 and 0.3
    // warns, and a bone that is not listed has the sum 0 and warns as well. Inside one part a
    // later line replaces the earlier one, so 0.2 followed by 1 counts as 1 and not as 1.2.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> boxes;
    } cases[] = {
        {"sums of 1", "#a\n{\nb=0.6,A\nb=1,B\n}\n#b\n{\nb=0.4,A\n}\n", {}},
        {"a sum of 0.9", "#a\n{\nb=0.6,A\nb=1,B\n}\n#b\n{\nb=0.3,A\n}\n",
            {"Some bones in w.txt have sum weigths in parts diffent as 1.00\n(A, )"}},
        {"later lines overwrite", "#a\n{\nb=0.2,A\nb=1,A\nb=1,B\n}\n", {}},
        {"a bone missing", "#a\n{\nb=1,A\n}\n", {"Some bones in w.txt have sum weigths in parts diffent as 1.00\n(B, )"}},
        {"unknown bones", "#a\n{\nb=1,A\nb=1,B\nb=1,Tail\nb=1,Wing\n}\n",
            {"In file w.txt is assigned weigth for unknown bones\n(TailWing)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessageBoxes scripted;
        // One answer is queued for each box the case expects.
        for (std::size_t k = 0; k < c.boxes.size(); ++k)
            scripted.Answer(IDRETRY);
        WriteFileBytes("w.txt", c.text);
        auto mixer = Mixer("w.txt");
        std::vector<std::string> shown;
        for (const auto& box : scripted.Shown()) {
            shown.push_back(box.text.substr(box.text.find_first_not_of('\n'))); // boxes show the log entry
            EXPECT_EQ(box.caption, "Warning");
        }
        // Comparing the whole lists catches a missing box, an extra one and a wrong order at once.
        EXPECT_EQ(shown, c.boxes);
    }
}

TEST_F(AnimationMixerTest, MissingWeightFileIsFatal)
{
    try {
        Mixer("nowhere.txt");
        FAIL() << "no fatal error";
    } catch (const FatalMessage& fatal) {
        // The leading line break belongs to the message, and the constructor throws before there
        // is a mixer to return.
        EXPECT_EQ(std::string(fatal.what()), "\nCan't open file nowhere.txt");
    }
}

struct Step {
    float time, weight;
    std::uint8_t finished;
};

void ExpectSteps(WeightChannel& channel, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        // Neither 0 nor 1, so the comparison shows that Evaluate writes the flag in both cases and
        // does not just set it at the end.
        std::uint8_t finished = 9;
        channel.Evaluate(s.time, finished);
        EXPECT_FLOAT_EQ(channel.weight, s.weight) << s.time;
        EXPECT_EQ(finished, s.finished) << s.time;
    }
}

TEST(WeightChannelTest, RampRisesHoldsAndFadesOut)
{
    WeightRampChannel ramp;
    ramp.rampStart = 2.0f;
    ramp.rampEnd = 4.0f;
    ramp.toWeight = 1.0f;
    // Between 2 and 4 the weight is linear: at 3.0 it is (3 - 2) / (4 - 2) = 0.5. Before the start
    // it stays at the starting weight of 0. Reaching a target of 1 does not finish the channel,
    // which holds that weight from then on.
    ExpectSteps(ramp, {{1.0f, 0.0f, 0}, {3.0f, 0.5f, 0}, {4.0f, 1.0f, 0}, {40.0f, 1.0f, 0}});
    // The fade starts from the weight last evaluated, so the steps above have to run first. It
    // goes from 1 at 5.0 to 0 at 5.0 + 1.0, and having arrived at 0 the channel reports itself
    // finished.
    ramp.FadeOut(5.0f, 1.0f);
    EXPECT_FLOAT_EQ(ramp.fromWeight, 1.0f);
    ExpectSteps(ramp, {{5.5f, 0.5f, 0}, {6.0f, 0.0f, 1}});
}

TEST(WeightChannelTest, EnvelopeFadesInHoldsAndFadesOut)
{
    FadeEnvelopeChannel fade;
    fade.fadeInStart = 0.0f;
    fade.fadeInEnd = 1.0f;
    fade.fadeOutStart = 3.0f;
    fade.fadeOutEnd = 4.0f;
    // At 3.5 the weight is (4 - 3.5) / (4 - 3) = 0.5. Unlike the ramp, the envelope carries its
    // own end and is finished at 4.0 without a call to FadeOut.
    ExpectSteps(fade, {{-1.0f, 0.0f, 0}, {0.5f, 0.5f, 0}, {2.0f, 1.0f, 0}, {3.5f, 0.5f, 0}, {4.0f, 0.0f, 1}});
    fade.FadeOut(1.5f, 0.5f);
    // The new end is the fade's start plus its duration, 1.5 + 0.5.
    EXPECT_FLOAT_EQ(fade.fadeOutEnd, 2.0f);
}

TEST_F(AnimationMixerTest, TickFreesFinishedChannelsAndReusesThem)
{
    auto mixer = Mixer();
    // The arguments after the clip are the key, the start and end of the ramp, the target weight
    // and the part.
    mixer->AddRampChannel(skeleton, 7, 2.0f, 4.0f, 1.0f, 0);
    WeightChannel* ramp = mixer->FindChannel(7);
    mixer->Tick(4.0f);
    EXPECT_FLOAT_EQ(mixer->GetChannelWeight(7), 1.0f);
    // The last argument is a bit mask of parts, and bit 0 stands for part 0. The fade ends at 5 +
    // 1 = 6, so the next Tick finds the channel finished and unlinks it.
    mixer->FadeOutParts(5.0f, 1.0f, 1u << 0);
    mixer->Tick(6.0f);
    EXPECT_FALSE(mixer->HasChannels());
    EXPECT_EQ(CountFreeWeightChannels(kWeightRampChannel), 1);

    mixer->AddRampChannel(skeleton, 8, 0.0f, 1.0f, 1.0f, 1);
    EXPECT_EQ(mixer->FindChannel(8), ramp); // no new allocation
    EXPECT_EQ(CountFreeWeightChannels(kWeightRampChannel), 0);
    // A reused channel has to come back with starting values, since its previous use may have
    // changed the weight, the factor and the hold.
    EXPECT_FLOAT_EQ(ramp->weight, 0.0f);
    EXPECT_FLOAT_EQ(ramp->factor, 1.0f);
    EXPECT_EQ(ramp->hold, -1);

    mixer->AddFadeChannel(skeleton, 9, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 0);
    WeightChannel* fade = mixer->FindChannel(9);
    // Removing by key puts the channel on the free list as well, so the next envelope gets the
    // same address.
    mixer->RemoveChannels(9);
    mixer->AddFadeChannel(skeleton, 10, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 0);
    EXPECT_EQ(mixer->FindChannel(10), fade);
}

TEST_F(AnimationMixerTest, ChannelOperations)
{
    auto mixer = Mixer();
    EXPECT_FALSE(mixer->HasChannels());
    mixer->AddRampChannel(skeleton, 1, 0.0f, 2.0f, 1.0f, 1);
    mixer->AddFadeChannel(skeleton, 2, 0.5f, 0.0f, 1.0f, 3.0f, 4.0f, 0);
    EXPECT_EQ(mixer->GetFirstChannel()->key, 2); // linked at the head
    mixer->Tick(1.0f);
    // At time 1.0 the ramp from 0 to 2 is halfway and the envelope has just reached full weight.
    EXPECT_FLOAT_EQ(mixer->GetChannelWeight(1), 0.5f);
    EXPECT_FLOAT_EQ(mixer->GetChannelWeight(2), 1.0f);
    EXPECT_FLOAT_EQ(mixer->GetChannelWeight(99), 0.0f);
    mixer->SetChannelFactor(2, 0.5f);
    EXPECT_FLOAT_EQ(mixer->GetChannelFactor(2), 0.5f);
    EXPECT_FLOAT_EQ(mixer->GetChannelFactor(99), -1.0f);
    // The total multiplies weights by factors: 0.5 * 1 for the ramp plus 1.0 * 0.5 for the
    // envelope. An unknown key gives weight 0 but factor -1, so a caller can tell it from a real
    // factor.
    EXPECT_FLOAT_EQ(mixer->GetTotalWeight(), 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(mixer->GetChannelEndTime(2), 1.0f + 0.5f);
    EXPECT_FLOAT_EQ(mixer->GetChannelEndTime(99), -1.0f);
    EXPECT_EQ(mixer->CountPartOneChannels(), 1);

    float weight = 0, to = 0, end = 0;
    EXPECT_TRUE(mixer->GetRampState(1, weight, to, end));
    EXPECT_FLOAT_EQ(weight, 0.5f);
    EXPECT_FLOAT_EQ(to, 1.0f);
    EXPECT_FLOAT_EQ(end, 2.0f);
    EXPECT_FALSE(mixer->GetRampState(2, weight, to, end));
    // The first two arguments are a range of keys and the third is a tolerance. The ramp with key
    // 1 is at 0.5 on its way to 1, which is more than 0.1 off; a range starting at 2 leaves it
    // out.
    EXPECT_FALSE(mixer->AreRampsSettled(0, 5, 0.1f));
    EXPECT_TRUE(mixer->AreRampsSettled(2, 5, 0.1f)); // fade envelopes do not count

    // Retargeting keeps the clip and the start, starts from the current weight.
    mixer->AddRampChannel(nullptr, 1, 3.0f, 5.0f, 0.0f, 0);
    auto* ramp = static_cast<WeightRampChannel*>(mixer->FindChannel(1));
    EXPECT_EQ(ramp->clip, skeleton);
    EXPECT_FLOAT_EQ(ramp->fromWeight, 0.5f);
    EXPECT_FLOAT_EQ(ramp->startTime, 0.0f);
    EXPECT_EQ(ramp->part, 0);
    EXPECT_FALSE(mixer->AreRampsSettled(0, 5, 0.1f));
    // After retargeting the weight is still 0.5 and the target is 0, so the distance of 0.5 passes
    // a tolerance of 0.6 but not one of 0.1.
    EXPECT_TRUE(mixer->AreRampsSettled(0, 5, 0.6f));

    mixer->ShortenFadeOut(2, 3.5f, 5.0f); // later end: refused
    auto* fade = static_cast<FadeEnvelopeChannel*>(mixer->FindChannel(2));
    EXPECT_FLOAT_EQ(fade->fadeOutEnd, 4.0f);
    mixer->ShortenFadeOut(2, 2.0f, 2.5f);
    EXPECT_FLOAT_EQ(fade->fadeOutStart, 2.0f);
    EXPECT_FLOAT_EQ(fade->fadeOutEnd, 2.5f);

    // The first key receives and the second gives: channel 1 takes over the start time 0.5 of
    // channel 2.
    mixer->CopyChannelStart(1, 2);
    EXPECT_FLOAT_EQ(ramp->startTime, 0.5f);
    mixer->SetChannelHold(1, 0);
    EXPECT_EQ(ramp->hold, 0);
    mixer->RemoveChannelsOfClip(skeleton);
    EXPECT_FALSE(mixer->HasChannels());
    // Removing by clip leaves no ramp on the free list, in contrast to a ramp that finished in
    // Tick.
    EXPECT_EQ(CountFreeWeightChannels(kWeightRampChannel), 0);
}

TEST_F(AnimationMixerTest, EvaluateAveragesChannelPosesAndFadesInTheRestPose)
{
    WriteStillClip("left.ani", {"A", "B"}, 2.0f);
    WriteStillClip("right.ani", {"A", "B"}, 4.0f);
    WriteStillClip("short.ani", {"A"}, 8.0f);
    KeyframeAnimation* left = LoadAnimationClip("left.ani", 0);
    KeyframeAnimation* right = LoadAnimationClip("right.ani", 0);
    KeyframeAnimation* shortClip = LoadAnimationClip("short.ani", 0);
    auto mixer = Mixer();
    KeyTransform pose;
    mixer->EvaluateObject(0, 0.0f, pose);
    EXPECT_FLOAT_EQ(pose.translation.x, 1.0f); // the template's pose

    // Start and end coincide, so the ramp reaches its target on the Tick at that moment and the
    // blend has full weights to work with.
    mixer->AddRampChannel(left, 1, 0.0f, 0.0f, 1.0f, 0);
    mixer->AddRampChannel(right, 2, 0.0f, 0.0f, 1.0f, 0);
    mixer->Tick(0.0f);
    mixer->EvaluateObject(0, 123.0f, pose);
    // Both channels weigh 1 for A, so the result is (2 + 4) / 2 = 3. The time of 123 plays no
    // part, because the channels bring their own clip times.
    EXPECT_FLOAT_EQ(pose.translation.x, 3.0f);
    // B weighs 0.25 in part 0: 0.5 in total, no rest pose.
    mixer->EvaluateObject(1, 0.0f, pose);
    EXPECT_FLOAT_EQ(pose.translation.x, 3.0f);

    // A clip with fewer objects plays only those it has; a part outside the
    // file weighs nothing.
    mixer->RemoveChannels(1);
    mixer->RemoveChannels(2);
    mixer->AddRampChannel(shortClip, 3, 0.0f, 0.0f, 1.0f, 1);
    mixer->AddRampChannel(left, 4, 0.0f, 0.0f, 1.0f, 5);
    mixer->Tick(0.0f);
    mixer->EvaluateObject(1, 0.0f, pose);
    // Neither channel counts for B: the short clip has no object 1, and part 5 has no weights.
    // With a total of 0 the template's pose at x = 1 is what remains.
    EXPECT_FLOAT_EQ(pose.translation.x, 1.0f);
    // So does a clip set on a channel directly.
    mixer->RemoveChannels(3);
    mixer->AddRampChannel(left, 3, 0.0f, 0.0f, 1.0f, 1);
    // Setting the clip here goes around AddRampChannel, so the mixer can't rely on a check made
    // when the channel was added and has to compare the object index with the clip's count while
    // evaluating.
    mixer->FindChannel(3)->clip = shortClip;
    mixer->Tick(0.0f);
    mixer->EvaluateObject(1, 0.0f, pose);
    EXPECT_FLOAT_EQ(pose.translation.x, 1.0f);
    mixer->EvaluateObject(0, 0.0f, pose);
    EXPECT_FLOAT_EQ(pose.translation.x, 1.0f) << "A weighs nothing in part 1";

    // A small total lets the template's rest pose in: 0.1 of 2.0, 0.2 of 1.0.
    mixer->RemoveChannels(3);
    mixer->RemoveChannels(4);
    mixer->AddRampChannel(left, 5, 0.0f, 0.0f, 0.1f, 0);
    mixer->Tick(0.0f);
    mixer->EvaluateObject(0, 0.0f, pose);
    // The numbers come to (0.2 + 0.2) / 0.3, about 1.33, between the clip's 2 and the template's
    // 1. Earlier, B's total of 0.5 was enough to keep the rest pose out.
    EXPECT_NEAR(pose.translation.x, (0.1f * 2.0f + 0.2f * 1.0f) / 0.3f, 1e-5f);
}

TEST_F(AnimationMixerTest, EvaluateBlendsTheChannelsPosesAtTheirClipTimes)
{
    // Channels over clips that share their key times, one whose rotation
    // times are out of order and one of other times, started at other times
    // or held: each channel's pose is its own clip's.
    auto write = [](const char* file, std::vector<std::int32_t> times, std::vector<std::int32_t> rotationTimes) {
        FixtureAni ani;
        ani.lengthMs = 2000;
        ani.objects = {TrackedObject("A", times, rotationTimes, times), TrackedObject("B", times, rotationTimes, times)};
        // Gives B another path than A, so mixing up the two objects would show.
        ani.objects[1].translations.back().y = 7.0f;
        WriteAniFixture(file, ani);
        return LoadAnimationClip(file, 0);
    };
    const std::vector<std::int32_t> shared = {0, 500, 1000, 1500, 2000};
    KeyframeAnimation* walk = write("walk.ani", shared, shared);
    KeyframeAnimation* run = write("run.ani", shared, shared);
    // The rotation key at 900 comes before the one at 200, so a key search that assumes rising
    // times, or reuses the position found for another track, would show up here.
    KeyframeAnimation* limp = write("limp.ani", shared, {0, 900, 200, 1500, 2000});
    KeyframeAnimation* skip = write("skip.ani", {0, 300, 1400, 2000}, {0, 300, 1400, 2000});
    struct Channel {
        KeyframeAnimation* clip;
        float start;
        std::int32_t part;
    } channels[] = {{skip, 0.4f, 0}, {limp, 0.0f, 0}, {run, 0.0f, 1}, {walk, 0.0f, 0}, {walk, 0.7f, 0}};
    auto mixer = Mixer();
    for (int k = 0; k < 5; ++k)
        mixer->AddRampChannel(channels[k].clip, k, channels[k].start, channels[k].start, 1.0f, channels[k].part);
    // Holds the second walk channel at clip time 0, so two channels play the same clip at
    // different times.
    mixer->SetChannelHold(4, 0);
    // The times start before the channels at 0.4 and 0.7 have begun, and run past the clips'
    // length of 2 s, where ramp channels wrap round.
    for (float time : {0.3f, 0.45f, 0.8f, 1.3f, 1.9f, 2.6f, 3.3f}) {
        mixer->Tick(time);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "object " << i << " at " << time);
            KeyTransform expected;
            float total = 0.0f;
            // The reference result is worked out in the order of the channel list, as blending
            // rotations step by step can depend on the order.
            for (const WeightChannel* c = mixer->GetFirstChannel(); c; c = c->next) {
                const float w = mixer->GetWeight(c->part, i) * c->weight;
                // Contributions of at most 0.01 are left out, which also drops the run channel for
                // A, since A weighs nothing in part 1.
                if (w <= 0.01f)
                    continue;
                total += w;
                KeyTransform pose;
                c->clip->EvaluateObject(i, c->hold == -1 ? c->clipTime : 0.0f, pose);
                // Blending by w / total keeps a running weighted average. For B with the five
                // channels at full weight the first shares are 0.25 / 0.25 = 1, which replaces the
                // starting value, then 0.25 / 0.5 = 0.5, then 0.75 / 1.25 = 0.6.
                expected.Blend(pose, w / total);
            }
            KeyTransform pose;
            mixer->EvaluateObject(i, 0.0f, pose);
            EXPECT_TRUE(Vec3Near(pose.scale, expected.scale));
            EXPECT_TRUE(QuaternionNear(pose.rotation, expected.rotation));
            EXPECT_TRUE(Vec3Near(pose.translation, expected.translation));
        }
    }
}

TEST_F(AnimationMixerTest, TickKeepsClipTimesOnTheClipsTimeLine)
{
    KeyframeAnimation* empty = LoadAnimationClip("nothing.ani", 0); // length 0
    FixtureAni ani;
    ani.lengthMs = 2000;
    ani.objects.push_back(MovingObject("A", -1, {0, 2000}));
    WriteAniFixture("two.ani", ani);
    KeyframeAnimation* two = LoadAnimationClip("two.ani", 0);
    auto mixer = Mixer();
    mixer->AddRampChannel(two, 1, 1.0f, 1.0f, 1.0f, 0);
    mixer->AddRampChannel(empty, 2, 1.0f, 1.0f, 1.0f, 0);
    // The fade-out at 90 keeps this channel alive through the Ticks below. Its clip time is not
    // wrapped: at 5.5 it stands at 4.5 although the clip is 2 s long, while the ramp on the same
    // clip wraps to 0.5.
    mixer->AddFadeChannel(two, 3, 1.0f, 0.0f, 1.0f, 90.0f, 91.0f, 0);
    mixer->Tick(5.5f);
    EXPECT_FLOAT_EQ(mixer->FindChannel(1)->clipTime, 0.5f); // fmod(4.5, 2)
    // A remainder by a length of 0 would be NaN, so an empty clip must be caught before the
    // division and stays at 0.
    EXPECT_FLOAT_EQ(mixer->FindChannel(2)->clipTime, 0.0f);
    EXPECT_FLOAT_EQ(mixer->FindChannel(3)->clipTime, 4.5f);
    mixer->Tick(-1.0f);
    EXPECT_FLOAT_EQ(mixer->FindChannel(1)->clipTime, 2.0f); // fmod(-2, 2) + 2
}

// Writes the mixer as a clip reference into "mixer.chk" and reads it back.
AnimationClip* WriteAndRead(AnimationClip* clip)
{
    {
        // The block closes the writer before the same file is opened for reading.
        ChunkFile out("mixer.chk", kChunkFileWrite);
        out.BeginChunk("refs", -1);
        WriteClipReference(out, clip);
        // Follows the clip reference directly. If the reader took one element too many or too few,
        // the value read back would not be 0xEE.
        std::uint32_t marker = 0xEE;
        out.AddElement(&marker, 4);
        // FindChunk looks the chunk up when reading, so the directory has to be written before the
        // file is closed.
        EXPECT_TRUE(out.WriteDirectory());
    }
    ChunkFile in("mixer.chk", kChunkFileRead);
    EXPECT_TRUE(in.FindChunk("refs", -1, kIterateNone));
    AnimationClip* read = ReadClipReference(in);
    std::uint32_t marker = 0;
    in.ReadNextElement(&marker, 4);
    EXPECT_EQ(marker, 0xEEu);
    return read;
}

TEST_F(AnimationMixerTest, WrittenMixerReadsBackEqual)
{
    auto mixer = Mixer();
    mixer->AddRampChannel(skeleton, 4, 1.0f, 3.0f, 0.8f, 1);
    mixer->AddFadeChannel(skeleton, 5, 0.5f, 0.5f, 1.5f, 4.0f, 6.0f, 0);
    mixer->SetChannelFactor(4, 0.7f);
    // Brings the ramp to (2 - 1) / (3 - 1) * 0.8 = 0.4, so that a weight other than the starting
    // value is stored.
    mixer->Tick(2.0f);
    AnimationClip* read = WriteAndRead(mixer.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetType(), kClipTypeMixer);
    std::unique_ptr<AnimationMixer> copy(static_cast<AnimationMixer*>(read));
    EXPECT_EQ(copy->GetTemplate(), skeleton);
    EXPECT_STREQ(copy->GetWeightFileName(), "parts.txt");
    const WeightChannel* a = mixer->GetFirstChannel();
    const WeightChannel* b = copy->GetFirstChannel();
    // Walking both lists in step checks the order as well, and two null pointers at the end mean
    // equal lengths. The clip time and the hold are not restored: the copy has 0 and -1, and its
    // clip times follow from the next Tick.
    for (; a && b; a = a->next, b = b->next) {
        EXPECT_EQ(a->GetKind(), b->GetKind());
        EXPECT_EQ(a->clip, b->clip);
        EXPECT_EQ(a->key, b->key);
        EXPECT_EQ(a->part, b->part);
        EXPECT_EQ(a->weight, b->weight);
        EXPECT_EQ(a->factor, b->factor);
        EXPECT_EQ(a->startTime, b->startTime);
        EXPECT_EQ(b->clipTime, 0.0f);
        EXPECT_EQ(b->hold, -1);
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    auto* ramp = static_cast<WeightRampChannel*>(copy->FindChannel(4));
    EXPECT_EQ(ramp->rampEnd, 3.0f);
    EXPECT_EQ(ramp->toWeight, 0.8f);
    auto* fade = static_cast<FadeEnvelopeChannel*>(copy->FindChannel(5));
    EXPECT_EQ(fade->fadeOutEnd, 6.0f);
    EXPECT_EQ(fade->fadeInEnd, 1.5f);
}

TEST_F(AnimationMixerTest, StreamReaderRefusesWhatDoesNotFit)
{
    auto channel = [](std::uint32_t kind) {
        // A channel is eleven elements here: four leading ones, the second being the kind, and
        // then 3 + 4 zero values.
        std::vector<std::string> e = {U32Bytes(0), U32Bytes(kind), U32Bytes(3), U32Bytes(0)};
        for (int k = 0; k < 3 + 4; ++k)
            e.push_back(U32Bytes(0));
        return e;
    };
    auto mixerElements = [&](std::string templateType, std::string file, std::uint32_t count, std::vector<std::vector<std::string>> channels) {
        // A reference begins with its type, and 2 is read as a mixer. The template follows as a
        // nested reference: type 1 has a one-byte element and a file name after it, type 0 has
        // nothing more.
        std::vector<std::string> e = {U32Bytes(2), templateType};
        if (templateType == U32Bytes(1)) {
            e.push_back(std::string(1, '\1'));
            e.push_back(TextElement("skeleton.ani"));
        }
        e.push_back(file);
        e.push_back(U32Bytes(count));
        for (auto& c : channels)
            e.insert(e.end(), c.begin(), c.end());
        e.push_back(U32Bytes(0xEE));
        return e;
    };
    struct Case {
        const char* what;
        std::vector<std::string> elements;
        // Says whether a mixer comes back. An unknown channel kind just ends the channel list and
        // keeps the mixer, while an empty template or a name of 512 characters refuses the whole
        // of it.
        bool readable;
        int channels;
    } cases[] = {
        {"two ramps", mixerElements(U32Bytes(1), TextElement("parts.txt"), 2, {channel(1), channel(1)}), true, 2},
        {"unknown kind ends the list", mixerElements(U32Bytes(1), TextElement("parts.txt"), 2, {channel(4)}), true, 0},
        {"empty template", mixerElements(U32Bytes(0), TextElement("parts.txt"), 1, {channel(1)}), false, 0},
        {"file name over 511", mixerElements(U32Bytes(1), TextElement(std::string(512, 'f')), 0, {}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("m.chk", MakeChunkFileBytes({{"refs", -1, c.elements}}));
        ChunkFile in("m.chk", kChunkFileRead);
        ASSERT_TRUE(in.FindChunk("refs", -1, kIterateNone));
        std::unique_ptr<AnimationClip> read(ReadClipReference(in));
        EXPECT_EQ(read != nullptr, c.readable);
        // The conversion to std::string makes this compare the text; two char pointers would
        // compare addresses.
        if (c.what == std::string("unknown kind ends the list"))
            continue; // the rest of the broken channel stays unread
        std::uint32_t marker = 0;
        in.ReadNextElement(&marker, 4);
        // Checked for refused mixers too: the reader has to consume the whole reference even when
        // it returns null, or whatever is stored behind it would be read from the wrong place.
        EXPECT_EQ(marker, 0xEEu);
        if (read) {
            int n = 0;
            for (const WeightChannel* ch = static_cast<AnimationMixer*>(read.get())->GetFirstChannel(); ch; ch = ch->next)
                ++n;
            EXPECT_EQ(n, c.channels);
        }
    }
    // The mixers are deleted by now, yet their two references remain, because a mixer does not
    // release its template. The refused readings left no reference behind.
    EXPECT_EQ(skeleton->GetReferenceCount(), 1 + 2); // the two readable mixers' templates
}

// Mixers whose template is the next mixer, the last one's the skeleton.
std::vector<std::string> NestedMixerElements(int mixers)
{
    // A template is read in the middle of its mixer, so the types come first from the outside in
    // and the remaining elements follow. Two mixers give: mixer, mixer, keyframe, the byte,
    // "skeleton.ani", then "parts.txt" and 0 twice, and the marker.
    std::vector<std::string> e(static_cast<std::size_t>(mixers), U32Bytes(kClipTypeMixer));
    e.insert(e.end(), {U32Bytes(kClipTypeKeyframe), std::string(1, '\1'), TextElement("skeleton.ani")});
    for (int k = 0; k < mixers; ++k)
        e.insert(e.end(), {TextElement("parts.txt"), U32Bytes(0)});
    e.push_back(U32Bytes(0xEE));
    return e;
}

TEST_F(AnimationMixerTest, NestedMixersAreReadUpToTheLimit)
{
    struct Case {
        int mixers;
        std::vector<std::string> elements;
        bool readable;
    } cases[] = {
        {1, NestedMixerElements(1), true},
        {kMaxMixerNesting, NestedMixerElements(kMaxMixerNesting), true},
        {kMaxMixerNesting + 1, NestedMixerElements(kMaxMixerNesting + 1), false},
        // 80 KB of mixer types alone overflowed the stack.
        {20000, std::vector<std::string>(20000, U32Bytes(kClipTypeMixer)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mixers);
        WriteFileBytes("m.chk", MakeChunkFileBytes({{"refs", -1, c.elements}}));
        ChunkFile in("m.chk", kChunkFileRead);
        ASSERT_TRUE(in.FindChunk("refs", -1, kIterateNone));
        AnimationClip* clip = ReadClipReference(in);
        ASSERT_EQ(clip != nullptr, c.readable);
        if (!clip) {
            // A refused chain must not keep a reference to the skeleton. The count can be exactly
            // 1 here because the readable cases before it released theirs.
            EXPECT_EQ(skeleton->GetReferenceCount(), 1);
            continue;
        }
        std::uint32_t marker = 0;
        in.ReadNextElement(&marker, 4);
        EXPECT_EQ(marker, 0xEEu);
        // A mixer leaves its template to its owner: the chain is deleted here.
        int depth = 0;
        for (; clip->GetType() == kClipTypeMixer; ++depth)
            clip = std::unique_ptr<AnimationMixer>(static_cast<AnimationMixer*>(clip))->GetTemplate();
        EXPECT_EQ(depth, c.mixers);
        EXPECT_EQ(clip, skeleton);
        // Gives back the reference taken when the innermost template was read; otherwise the count
        // of 1 expected for the refused chains would be off.
        clip->Release();
    }
}

} // namespace
