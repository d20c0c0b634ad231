#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/animation/TimeRange.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testing::ElementsAre;

void ExpectVectorNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void ExpectPoseNear(const KeyTransform& actual, const KeyTransform& expected)
{
    ExpectVectorNear(actual.scale, expected.scale);
    ExpectVectorNear(actual.translation, expected.translation);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual.rotation[c], expected.rotation[c], 1e-5f) << "rotation " << c;
}

TEST(KeySearchTest, FindsTheIntervalOfATime)
{
    const float times[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    struct Case {
        float t;
        int n, expected;
    } cases[] = {
        {1.0f, 2, 1}, {0.5f, 2, 0}, {1.99f, 2, 1}, {-5.0f, 4, 0}, {3.5f, 4, 3},
        {9.0f, 4, 3}, {2.0f, 4, 2}, {0.5f, 1, 0}, {0.5f, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeySearch(c.t, times, c.n), c.expected) << c.t << " over " << c.n;
}

// The search as a loop that stops once lo reaches mid.
int StoppingKeySearch(float t, const float* times, int n)
{
    int hi = n;
    int mid = n / 2;
    if (mid < 1)
        return 0;
    int lo = 0;
    while (lo < mid) {
        if (t >= times[mid])
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return lo;
}

TEST(KeySearchTest, MatchesTheStoppingSearchForEveryLengthAndOrder)
{
    // Sorted times with ties, times out of order and NaN: the interval is the
    // one the stopping search finds, whatever the number of halvings.
    const float nan = std::nanf("");
    std::vector<std::vector<float>> tracks(3);
    for (int i = 0; i < 130; ++i) {
        tracks[0].push_back(static_cast<float>(i / 3));
        tracks[1].push_back(static_cast<float>((i * 37) % 23));
        tracks[2].push_back(i % 7 == 3 ? nan : static_cast<float>(i) * 0.5f);
    }
    for (const std::vector<float>& times : tracks)
        for (int n = 0; n < 129; ++n)
            for (float t : {-1.0f, 0.0f, 0.25f, 1.0f, 7.5f, 11.0f, 21.0f, 40.0f, 64.5f, 100.0f, nan})
                ASSERT_EQ(KeySearch(t, times.data(), n), StoppingKeySearch(t, times.data(), n)) << t << " over " << n;
}

TEST(KeyTransformTest, BlendCopiesKeepsOrInterpolates)
{
    const KeyTransform other({3, 3, 3}, {0, 0, 1, 0}, {10, 0, 0});
    KeyTransform pose;
    pose.Blend(other, 0.99995f);
    ExpectPoseNear(pose, other);
    pose = KeyTransform();
    pose.Blend(other, 0.00005f);
    ExpectPoseNear(pose, KeyTransform());
    pose.Blend(other, 0.5f);
    ExpectVectorNear(pose.scale, {2, 2, 2});
    ExpectVectorNear(pose.translation, {5, 0, 0});
    EXPECT_NEAR(pose.rotation.z, std::sqrt(0.5f), 1e-5f);
}

TEST(KeyTransformTest, ToMatrixScalesRowsAndTranslates)
{
    const float half = std::sqrt(0.5f);
    KeyTransform pose({2, 3, 4}, {0, 0, half, half}, {5, 6, 7}); // +90 degrees about z
    Matrix4 m;
    pose.ToMatrix(m);
    const float expected[16] = {0, -2, 0, 0, 3, 0, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(m.m[k], expected[k], 1e-6f) << k;
}

struct EvaluationTest : ClipTest {
    // Keys at 0, 1 and 2 s in a clip of 3 s.
    KeyframeAnimation* Load(std::int32_t lengthMs = 3000, std::vector<std::int32_t> times = {0, 1000, 2000})
    {
        FixtureAni ani;
        ani.lengthMs = lengthMs;
        ani.objects.push_back(MovingObject("bone", -1, times));
        WriteAniFixture("eval.ani", ani);
        return LoadAnimationClip("eval.ani", 0);
    }
};

TEST_F(EvaluationTest, InterpolatesWithinTheIntervalOfTheTime)
{
    KeyframeAnimation* clip = Load();
    KeyTransform pose;
    clip->EvaluateObject(0, 1.0f, pose); // interval 1 at f = 0: key 1
    ExpectVectorNear(pose.scale, {2, 1, 1.5f});
    ExpectVectorNear(pose.translation, {10, -2, 1});
    EXPECT_NEAR(pose.rotation.z, std::sin(0.3f), 1e-5f);
    clip->EvaluateObject(0, 0.5f, pose);
    ExpectVectorNear(pose.scale, {1.5f, 1, 1.25f});
    ExpectVectorNear(pose.translation, {5, -1, 1});
    EXPECT_NEAR(pose.rotation.z, std::sin(0.15f), 1e-5f);
    EXPECT_NEAR(pose.rotation.w, std::cos(0.15f), 1e-5f);
}

TEST_F(EvaluationTest, EndsGiveTheFirstAndLastKeys)
{
    KeyframeAnimation* clip = Load(2000);
    const KeyTransform first({1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1});
    const KeyTransform last({3, 1, 2}, {0, 0, std::sin(0.6f), std::cos(0.6f)}, {20, -4, 1});
    struct Case {
        float t;
        const KeyTransform& expected;
    } cases[] = {{0.0f, first}, {-1.0f, first}, {2.0f, last}, {7.5f, last}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        KeyTransform pose;
        clip->EvaluateObject(0, c.t, pose);
        ExpectPoseNear(pose, c.expected);
    }
}

TEST_F(EvaluationTest, ALastKeyBeforeTheLengthExtrapolates)
{
    KeyframeAnimation* clip = Load(3000);
    KeyTransform pose;
    clip->EvaluateObject(0, 2.5f, pose);
    ExpectVectorNear(pose.translation, {25, -5, 1});
    ExpectVectorNear(pose.scale, {3.5f, 1, 2.25f});
}

TEST_F(EvaluationTest, EqualNeighbouringKeyTimesGiveTheIntervalStart)
{
    KeyframeAnimation* clip = Load(3000, {0, 1000, 1000});
    for (float t : {1.0f, 1.5f}) {
        KeyTransform pose;
        clip->EvaluateObject(0, t, pose);
        ExpectVectorNear(pose.translation, {10, -2, 1});
        EXPECT_NEAR(pose.rotation.z, std::sin(0.3f), 1e-5f);
    }
}

TEST_F(EvaluationTest, StaticObjectsAlwaysGiveKeyZero)
{
    FixtureAni ani;
    FixtureAniObject still = MovingObject("still", -1, {0, 1000});
    still.scales[1] = {1.005f, 1.0f, 1.0f};
    still.rotations[1] = {0, 0, 0.000001f, 1};
    still.translations[1] = {0.05f, 0.0f, 1.0f};
    ani.objects.push_back(still);
    WriteAniFixture("still.ani", ani);
    KeyframeAnimation* clip = LoadAnimationClip("still.ani", 0);
    ASSERT_EQ(clip->GetObjectFlags(0), kStaticObjectFlag);
    KeyTransform pose;
    clip->EvaluateObject(0, 0.5f, pose);
    ExpectPoseNear(pose, KeyTransform({1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1}));
}

TEST_F(EvaluationTest, EventsOfARangeComeInListOrder)
{
    KeyframeAnimation* clip = Load();
    clip->AddParticleEvent("late", 0.9f, 0);
    clip->AddParticleEvent("early", 0.1f, 0);
    clip->AddParticleEvent("middle", 0.5f, 0);
    clip->AddSound2DEvent("a.wav", 100, 64.0f, 1, 0.95f);
    TimeRange range;
    range.SetWrapped(0.8f, 3.2f, 3.0f, 0); // 0.8 .. 3.0 and 0 .. 0.2
    std::vector<ParticleTrackEvent*> particles{nullptr};
    clip->GetParticleEvents(particles, range);
    ASSERT_EQ(particles.size(), 3u); // appended after what was there
    EXPECT_STREQ(particles[1]->GetName(), "late");
    EXPECT_STREQ(particles[2]->GetName(), "early");
    std::vector<SoundTrackEvent*> sounds;
    clip->GetSoundEvents(sounds, range);
    EXPECT_EQ(sounds.size(), 1u);
}

} // namespace
