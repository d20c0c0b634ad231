/*
 * Checks how a time becomes a pose: the search for the key interval, the blend of two poses, the
 * conversion to a matrix, and the evaluation of objects in a loaded clip. The clip tests write a
 * fixture file, load it and evaluate objects at chosen times. Expected values come from hand
 * calculation or from plain reference routines kept here, a simple search loop and a one-track
 * interpolator, so that they do not depend on the code under test. Key times are given in
 * milliseconds, evaluation times in seconds.
 */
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

// The tolerance is absolute. A failure is reported at a line in this helper, so looping callers
// add a trace that names their case.
void ExpectVectorNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Rotations are compared component by component, so q and -q count as different although they
// describe the same turn.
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
        // n counts intervals, not keys: n = 4 goes with five times and gives results from 0 to 3.
        // A time on a key belongs to the interval that starts there, and times outside the keys
        // give the first or last interval.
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
    // With t = 3.5 and n = 4, mid is 2, lo becomes 2, mid becomes 3, lo becomes 3, and the loop
    // ends with 3. Since mid stays below hi, times[n] is never read.
    int hi = n;
    int mid = n / 2;
    // With no interval or just one there is nothing to search, and times is not touched.
    if (mid < 1)
        return 0;
    int lo = 0;
    while (lo < mid) {
        // A comparison with NaN is false, so NaN as the time or as a key moves hi down. The search
        // under test must take the same side.
        if (t >= times[mid])
            lo = mid;
        else
            hi = mid;
        // Rounding down keeps mid below hi, so each pass raises lo or lowers hi, and the loop must
        // end.
        mid = (lo + hi) / 2;
    }
    return lo;
}

TEST(KeySearchTest, MatchesTheStoppingSearchForEveryLengthAndOrder)
{
    // Sorted times with ties, times out of order and NaN: the interval is the
    // one the stopping search finds, whatever the number of halvings.
    const float nan = std::nanf("");
    // 130 times are enough for the largest n of 128, which has 129 keys.
    std::vector<std::vector<float>> tracks(3);
    for (int i = 0; i < 130; ++i) {
        tracks[0].push_back(static_cast<float>(i / 3));
        // Jumps about: 0, 14, 5, 19 and so on. Here the result depends on which keys are probed,
        // so both searches must probe alike.
        tracks[1].push_back(static_cast<float>((i * 37) % 23));
        tracks[2].push_back(i % 7 == 3 ? nan : static_cast<float>(i) * 0.5f);
    }
    // The lengths take in powers of two and their neighbours, where the number of halvings
    // changes. ASSERT stops at the first mismatch and spares thousands of repeated messages.
    for (const std::vector<float>& times : tracks)
        for (int n = 0; n < 129; ++n)
            for (float t : {-1.0f, 0.0f, 0.25f, 1.0f, 7.5f, 11.0f, 21.0f, 40.0f, 64.5f, 100.0f, nan})
                ASSERT_EQ(KeySearch(t, times.data(), n), StoppingKeySearch(t, times.data(), n)) << t << " over " << n;
}

TEST(KeySearchTest, FromAnyGuessFindsWhatKeySearchFinds)
{
    // Times that never decrease: with ties, all alike, strictly rising, from
    // and to infinity. Each guess, out of range or not, and every time on,
    // between and outside the keys give KeySearch's interval.
    const float inf = INFINITY;
    std::vector<std::vector<float>> tracks(4);
    for (int i = 0; i < 40; ++i) {
        tracks[0].push_back(static_cast<float>(i / 3));
        tracks[1].push_back(2.0f);
        tracks[2].push_back(static_cast<float>(i) * 0.5f);
        tracks[3].push_back(i == 0 ? -inf : i == 39 ? inf : static_cast<float>(i));
    }
    std::vector<float> probes = {-inf, -1.0f, inf, std::nanf("")};
    // Quarter steps from 0 to 19.75 fall both on and between the keys of the half-step track, and
    // run past the last key of the tied one.
    for (int k = 0; k < 80; ++k)
        probes.push_back(static_cast<float>(k) * 0.25f);
    // The guesses start below 0 and end past the last interval: for n = 2 they run from -2 to 3,
    // while the valid intervals are 0 and 1.
    for (const std::vector<float>& times : tracks)
        for (int n = 0; n < 39; ++n)
            for (float t : probes)
                for (int k = -2; k <= n + 1; ++k)
                    ASSERT_EQ(KeySearchFrom(t, times.data(), n, k), KeySearch(t, times.data(), n))
                        << t << " over " << n << " from " << k;
}

TEST(KeyTransformTest, BlendCopiesKeepsOrInterpolates)
{
    const KeyTransform other({3, 3, 3}, {0, 0, 1, 0}, {10, 0, 0});
    KeyTransform pose;
    pose.Blend(other, 0.99995f);
    // Interpolating at 0.99995 would give a translation of 9.9995, which is outside the tolerance,
    // so this passes only if the other pose was copied.
    ExpectPoseNear(pose, other);
    pose = KeyTransform();
    pose.Blend(other, 0.00005f);
    // Likewise an interpolated translation would be 0.0005, not 0, so the pose must have been left
    // as it was.
    ExpectPoseNear(pose, KeyTransform());
    pose.Blend(other, 0.5f);
    ExpectVectorNear(pose.scale, {2, 2, 2});
    ExpectVectorNear(pose.translation, {5, 0, 0});
    // Halfway between no turn and a half turn about z is a quarter turn, whose quaternion has z =
    // sin(45 degrees).
    EXPECT_NEAR(pose.rotation.z, std::sqrt(0.5f), 1e-5f);
}

TEST(KeyTransformTest, ToMatrixScalesRowsAndTranslates)
{
    const float half = std::sqrt(0.5f);
    KeyTransform pose({2, 3, 4}, {0, 0, half, half}, {5, 6, 7}); // +90 degrees about z
    Matrix4 m;
    pose.ToMatrix(m);
    // Three different scales show which way they are applied: row 0 holds -2 and row 1 holds 3.
    // Scaling columns instead would give -3 and 2. The translation sits in elements 12 to 14.
    const float expected[16] = {0, -2, 0, 0, 3, 0, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(m.m[k], expected[k], 1e-6f) << k;
}

struct EvaluationTest : ClipTest {
    // Keys at 0, 1 and 2 s in a clip of 3 s.
    KeyframeAnimation* Load(std::int32_t lengthMs = 3000, std::vector<std::int32_t> times = {0, 1000, 2000})
    {
        // Key k of MovingObject, as the expected values below show, has translation (10k, -2k, 1),
        // scale (1 + k, 1, 1 + k/2) and rotation z = sin(0.3k). The default length runs one second
        // past the last key.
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
    // A quaternion holds the sine of half the angle, so 0.3 stands for a turn of 0.6 about z.
    EXPECT_NEAR(pose.rotation.z, std::sin(0.3f), 1e-5f);
    clip->EvaluateObject(0, 0.5f, pose);
    ExpectVectorNear(pose.scale, {1.5f, 1, 1.25f});
    ExpectVectorNear(pose.translation, {5, -1, 1});
    EXPECT_NEAR(pose.rotation.z, std::sin(0.15f), 1e-5f);
    EXPECT_NEAR(pose.rotation.w, std::cos(0.15f), 1e-5f);
}

TEST_F(EvaluationTest, EndsGiveTheFirstAndLastKeys)
{
    // The length equals the time of the last key, so times at or past the end give that key and
    // nothing is extrapolated.
    KeyframeAnimation* clip = Load(2000);
    const KeyTransform first({1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1});
    const KeyTransform last({3, 1, 2}, {0, 0, std::sin(0.6f), std::cos(0.6f)}, {20, -4, 1});
    struct Case {
        // Case holds a reference, so both poses have to outlive the table.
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
    // The last interval continues past its end: f = (2.5 - 1) / (2 - 1) = 1.5, so x = 10 + 1.5 *
    // 10 = 25, and the x scale is 2 + 1.5 = 3.5.
    ExpectVectorNear(pose.translation, {25, -5, 1});
    ExpectVectorNear(pose.scale, {3.5f, 1, 2.25f});
}

TEST_F(EvaluationTest, EqualNeighbouringKeyTimesGiveTheIntervalStart)
{
    // The second interval has no length, so a fraction over it would divide by zero; key 1 is
    // expected instead.
    KeyframeAnimation* clip = Load(3000, {0, 1000, 1000});
    for (float t : {1.0f, 1.5f}) {
        KeyTransform pose;
        clip->EvaluateObject(0, t, pose);
        ExpectVectorNear(pose.translation, {10, -2, 1});
        EXPECT_NEAR(pose.rotation.z, std::sin(0.3f), 1e-5f);
    }
}

// Key k of a track of the layout test: squares, so that a wrong interval gives a wrong value.
float LayoutKeyValue(std::size_t k)
{
    // Keys 0, 1 and 2 give 0, 0.1 and 0.4. The slopes differ between intervals, so extrapolating
    // from the wrong one shows as well.
    return 0.1f * static_cast<float>(k * k);
}

// The value of a track of LayoutKeyValue keys at t, by the interval before
// the first time after t, extrapolated before the first and after the last key.
float LayoutTrackValue(const std::vector<std::int32_t>& milliseconds, float t)
{
    // One key means a constant track. The code below reads key k + 1 and needs at least two; an
    // empty list is not allowed.
    if (milliseconds.size() == 1)
        return LayoutKeyValue(0);
    std::size_t k = 0;
    // Stops at the last interval, size - 2, so later times extrapolate from it. Adding to k avoids
    // an unsigned subtraction. A time on a key goes to the interval that starts there.
    while (k + 2 < milliseconds.size() && static_cast<float>(milliseconds[k + 1]) * 0.001f <= t)
        ++k;
    const float t0 = static_cast<float>(milliseconds[k]) * 0.001f;
    const float t1 = static_cast<float>(milliseconds[k + 1]) * 0.001f;
    // Neighbouring times must differ, or this divides by zero. For keys at 0, 1000 and 2000 ms and
    // t = 2.3, k is 1, f is 1.3, and the result is -0.3 * 0.1 + 1.3 * 0.4 = 0.49.
    const float f = (t - t0) / (t1 - t0);
    return (1.0f - f) * LayoutKeyValue(k) + f * LayoutKeyValue(k + 1);
}

TEST_F(EvaluationTest, EachTrackInterpolatesOverItsOwnKeyTimes)
{
    // Tracks whose times are alike, or alike but for one key, or of one key.
    struct Layout {
        const char* name;
        std::vector<std::int32_t> scale, rotation, translation;
    } layouts[] = {
        {"all alike", {0, 1000, 2000}, {0, 1000, 2000}, {0, 1000, 2000}},
        {"rotation apart", {0, 1000, 2000}, {0, 500, 2000}, {0, 1000, 2000}},
        {"scale apart", {0, 700, 2000}, {0, 1000, 2000}, {0, 1000, 2000}},
        {"rotation like scale", {0, 1000, 2000}, {0, 1000, 2000}, {0, 1600, 2000}},
        {"all apart", {0, 1000, 2000}, {0, 400, 2000}, {0, 1600, 2000}},
        {"one-key scale", {0}, {0, 1000, 2000}, {0, 1000, 2000}},
        {"first keys late", {500, 1000, 2000}, {500, 1000, 2000}, {300, 1000, 2000}},
    };
    FixtureAni ani;
    // Longer than the last key time of 2000 ms, so that 2.3 s tests extrapolation inside the clip.
    ani.lengthMs = 2500;
    for (const Layout& layout : layouts) {
        FixtureAniObject o;
        o.name = layout.name;
        // The loops below append, so keys that a new object may already hold have to go first.
        o.ClearKeys();
        o.scaleTimes = layout.scale;
        o.rotationTimes = layout.rotation;
        o.translationTimes = layout.translation;
        for (std::size_t k = 0; k < layout.scale.size(); ++k)
            o.scales.push_back({1.0f + LayoutKeyValue(k), 1.0f, 1.0f});
        for (std::size_t k = 0; k < layout.rotation.size(); ++k) // half angles about z
            o.rotations.push_back({0.0f, 0.0f, std::sin(LayoutKeyValue(k)), std::cos(LayoutKeyValue(k))});
        for (std::size_t k = 0; k < layout.translation.size(); ++k)
            o.translations.push_back({LayoutKeyValue(k), 0.0f, 0.0f});
        ani.objects.push_back(o);
    }
    WriteAniFixture("layouts.ani", ani);
    KeyframeAnimation* clip = LoadAnimationClip("layouts.ani", 0);
    for (int i = 0; i < clip->GetObjectCount(); ++i) {
        // Objects were added in the order of the layouts, so one index serves both.
        const Layout& layout = layouts[i];
        // 0.2 lies before the first keys of the last layout: for its translation f = (0.2 - 0.3) /
        // 0.7, about -0.143, which gives about -0.0143. On a key both neighbouring intervals give
        // the same value, so rounding of the key time does no harm.
        for (float t : {0.2f, 0.4f, 0.5f, 0.7f, 0.85f, 1.0f, 1.3f, 1.6f, 1.9f, 2.0f, 2.3f}) {
            SCOPED_TRACE(testing::Message() << layout.name << " at " << t);
            KeyTransform pose;
            clip->EvaluateObject(i, t, pose);
            EXPECT_NEAR(pose.scale.x, 1.0f + LayoutTrackValue(layout.scale, t), 1e-5f);
            EXPECT_NEAR(pose.translation.x, LayoutTrackValue(layout.translation, t), 1e-5f);
            // Around one fixed axis a spherical interpolation changes the angle linearly, so the
            // half angle can be interpolated as a plain number.
            const float half = LayoutTrackValue(layout.rotation, t);
            EXPECT_NEAR(pose.rotation.z, std::sin(half), 1e-5f);
            EXPECT_NEAR(pose.rotation.w, std::cos(half), 1e-5f);
        }
    }
}

TEST_F(EvaluationTest, GuessedIntervalsGiveTheSamePoses)
{
    // A guess that passes the interval tests is KeySearch's interval only over
    // times that never decrease: the tracks out of order must search.
    FixtureAni ani;
    ani.lengthMs = 2500;
    // The three lists are the times of scale, rotation and translation, in that order.
    ani.objects = {
        TrackedObject("alike", {0, 500, 1000, 2000}, {0, 500, 1000, 2000}, {0, 500, 1000, 2000}),
        TrackedObject("apart", {0, 700, 2000}, {0, 400, 900, 1300, 2000}, {300, 1600}),
        TrackedObject("ties", {0, 1000, 1000, 2000}, {0, 0, 1000, 2000}, {0, 1000, 2000, 2000}),
        TrackedObject("scale out of order", {0, 1500, 1000, 2000}, {0, 500, 1000, 2000}, {0, 500, 1000, 2000}),
        TrackedObject("rotation out of order", {0, 500, 1000, 2000}, {0, 1500, 1000, 2000}, {0, 500, 1000, 2000}),
        TrackedObject("translation falls", {0, 500, 1000, 2000}, {0, 500, 1000, 2000}, {2000, 1500, 1000, 0}),
        TrackedObject("one-key tracks", {0}, {0, 1000, 2000}, {0}),
    };
    WriteAniFixture("guesses.ani", ani);
    const KeyframeAnimation* clip = LoadAnimationClip("guesses.ani", 0);
    std::vector<float> times;
    // Runs from -0.1 to 2.7, so it passes both ends of the clip.
    for (int step = -1; step <= 27; ++step)
        times.push_back(0.1f * static_cast<float>(step));
    // Key times given exactly, free of the rounding in 0.1f * step.
    times.insert(times.end(), {0.5f, 1.0f, 1.5f, 2.0f, 0.0001f});
    ExpectGuessesKeepThePoses(*clip, times, 6);
}

TEST_F(EvaluationTest, KeysOnOppositeHemispheresTurnTheShorterWay)
{
    FixtureAni ani;
    ani.lengthMs = 2000;
    FixtureAniObject o = MovingObject("bone", -1, {0, 1000});
    o.rotations[1] = o.rotations[1] * -1.0f; // the same turn of 0.6 about z
    ani.objects.push_back(o);
    // Both file forms must yield the shorter turn, whichever way the keys are stored.
    for (bool longForm : {false, true}) {
        SCOPED_TRACE(longForm);
        ani.longForm = longForm;
        WriteAniFixture("opposite.ani", ani);
        KeyframeAnimation* clip = LoadAnimationClip("opposite.ani", 0);
        KeyTransform pose;
        clip->EvaluateObject(0, 0.5f, pose);
        EXPECT_NEAR(pose.rotation.z, std::sin(0.15f), 1e-5f);
        EXPECT_NEAR(pose.rotation.w, std::cos(0.15f), 1e-5f);
        // The next pass reuses the file name, so the cached clip must go or it could be returned
        // in place of the new file's. The clip pointer is dead from here on.
        ClipTest::DeleteCachedClips();
    }
}

TEST_F(EvaluationTest, StaticObjectsAlwaysGiveKeyZero)
{
    FixtureAni ani;
    FixtureAniObject still = MovingObject("still", -1, {0, 1000});
    // The second key differs from the first by amounts small enough for the object to be flagged
    // static, as the assertion on its flags confirms.
    still.scales[1] = {1.005f, 1.0f, 1.0f};
    still.rotations[1] = {0, 0, 0.000001f, 1};
    still.translations[1] = {0.05f, 0.0f, 1.0f};
    ani.objects.push_back(still);
    WriteAniFixture("still.ani", ani);
    KeyframeAnimation* clip = LoadAnimationClip("still.ani", 0);
    ASSERT_EQ(clip->GetObjectFlags(0), kStaticObjectFlag);
    KeyTransform pose;
    clip->EvaluateObject(0, 0.5f, pose);
    // Interpolation would give an x translation of 0.025, far outside the tolerance, so this tells
    // key 0 from a blend.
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
    // The null entry already present shows that events are appended and the vector is not cleared.
    std::vector<ParticleTrackEvent*> particles{nullptr};
    clip->GetParticleEvents(particles, range);
    // 0.9 lies in the first part of the range and 0.1 in the part after the wrap; 0.5 is in
    // neither.
    ASSERT_EQ(particles.size(), 3u); // appended after what was there
    EXPECT_STREQ(particles[1]->GetName(), "late");
    EXPECT_STREQ(particles[2]->GetName(), "early");
    std::vector<SoundTrackEvent*> sounds;
    clip->GetSoundEvents(sounds, range);
    EXPECT_EQ(sounds.size(), 1u);
}

} // namespace
