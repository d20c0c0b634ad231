/*
 * Common ground for the clip tests: a fixture with an empty clip cache, builders for animated
 * objects, and exact pose comparison. ClipTest makes a fatal error an exception that a test can
 * catch. The builders derive each key's values from its index, so a test chooses only the key
 * times. ExpectGuessesKeepThePoses holds the evaluation that starts from guessed key intervals to
 * the plain one, using ExpectSamePose for each pose.
 */
#pragma once
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"

#include "foundation/LogChannels.h"
#include "testing/AniFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// Thrown by the fatal-error callback of a test.
struct FatalMessage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Follows the cache's own links from the head. The pointers are borrowed, and one goes stale when
// its clip is released or freed.
inline std::vector<KeyframeAnimation*> CachedClips()
{
    std::vector<KeyframeAnimation*> clips;
    for (KeyframeAnimation* clip = ClipCache::GetHead(); clip; clip = clip->GetNext())
        clips.push_back(clip);
    return clips;
}

// A temporary current directory, fatal errors thrown as FatalMessage, and an
// empty clip cache before and after.
struct ClipTest : testing::Test {
    // As a member it exists before the constructor body runs and goes only after the destructor
    // body, so the log files are closed while the directory is still there.
    TempDir dir;
    ClipTest()
    {
        SetFatalErrorCallback([](const char* message) { throw FatalMessage(message); });
        DeleteCachedClips();
    }
    ~ClipTest() override
    {
        DeleteCachedClips();
        SetFatalErrorCallback(nullptr);
        CloseLogFiles();
    }
    static void DeleteCachedClips()
    {
        // Deletes clips whatever their reference count. The head is read again each round, so the
        // loop ends only because a deleted clip takes itself out of the list.
        while (KeyframeAnimation* clip = ClipCache::GetHead())
            delete clip;
    }
};

// A track object with keys at the given milliseconds.
inline FixtureAniObject MovingObject(const std::string& name, std::int32_t parent, std::vector<std::int32_t> times)
{
    FixtureAniObject o;
    o.name = name;
    o.parent = parent;
    // Removes keys the object may start with, so that each track has as many values as times.
    o.ClearKeys();
    o.scaleTimes = times;
    o.rotationTimes = times;
    o.translationTimes = times;
    for (std::size_t k = 0; k < times.size(); ++k) {
        float f = static_cast<float>(k);
        // Key 0 has scale 1 and no turn. Key 1 has scale (2, 1, 1.5), a turn of 0.6 about z and
        // translation (10, -2, 1). Neighbouring keys differ in all three tracks, so a wrong
        // interval shows in the pose.
        o.scales.push_back({1.0f + f, 1.0f, 1.0f + 0.5f * f});
        float angle = 0.6f * f;
        // A quaternion holds the sine and cosine of half the angle.
        o.rotations.push_back({0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)});
        o.translations.push_back({10.0f * f, -2.0f * f, 1.0f});
    }
    return o;
}

// An object whose tracks have keys at their own milliseconds, the values of
// MovingObject's keys.
inline FixtureAniObject TrackedObject(const std::string& name, std::vector<std::int32_t> scaleTimes,
    std::vector<std::int32_t> rotationTimes, std::vector<std::int32_t> translationTimes)
{
    FixtureAniObject o;
    o.name = name;
    o.ClearKeys();
    o.scaleTimes = scaleTimes;
    o.rotationTimes = rotationTimes;
    o.translationTimes = translationTimes;
    // Made only for its values; its times are not used. It has 16 keys, so no track may have more
    // than 16 times, or the ranges below would run past the end.
    const FixtureAniObject keys = MovingObject(name, -1, std::vector<std::int32_t>(16, 0));
    o.scales.assign(keys.scales.begin(), keys.scales.begin() + static_cast<std::ptrdiff_t>(scaleTimes.size()));
    o.rotations.assign(keys.rotations.begin(), keys.rotations.begin() + static_cast<std::ptrdiff_t>(rotationTimes.size()));
    o.translations.assign(
        keys.translations.begin(), keys.translations.begin() + static_cast<std::ptrdiff_t>(translationTimes.size()));
    return o;
}

inline void ExpectSamePose(const KeyTransform& actual, const KeyTransform& expected)
{
    // Laid out flat so that a failure can name the component: 0 to 2 scale, 3 to 6 rotation, 7 to
    // 9 translation.
    const float a[10] = {actual.scale.x, actual.scale.y, actual.scale.z, actual.rotation.x, actual.rotation.y,
        actual.rotation.z, actual.rotation.w, actual.translation.x, actual.translation.y, actual.translation.z};
    const float e[10] = {expected.scale.x, expected.scale.y, expected.scale.z, expected.rotation.x, expected.rotation.y,
        expected.rotation.z, expected.rotation.w, expected.translation.x, expected.translation.y, expected.translation.z};
    // Exact comparison without tolerance, so a difference in the last bit of a component fails.
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(a[c], e[c]) << "component " << c;
}

// EvaluateObjectFrom gives EvaluateObject's pose to the bit for every object at
// every time, from no guess, from each interval of up to `keys` keys on every
// track, and from the intervals the evaluation before left.
inline void ExpectGuessesKeepThePoses(const AnimationClip& clip, const std::vector<float>& times, int keys)
{
    // Kept across all times and objects on purpose: the intervals left by one object are a poor
    // guess for the next, and the pose must come out right all the same.
    KeyIntervals carried;
    for (int i = 0; i < clip.GetObjectCount(); ++i) {
        for (float t : times) {
            KeyTransform expected;
            clip.EvaluateObject(i, t, expected);
            // -1 stands for no guess. The guess is made anew each round, because an evaluation
            // leaves its own intervals in it.
            for (int k = -1; k < keys; ++k) {
                SCOPED_TRACE(testing::Message() << "object " << i << " at " << t << " from interval " << k);
                KeyIntervals guess;
                guess.track[0] = guess.track[1] = guess.track[2] = k;
                KeyTransform pose;
                clip.EvaluateObjectFrom(i, t, pose, guess);
                ExpectSamePose(pose, expected);
            }
            SCOPED_TRACE(testing::Message() << "object " << i << " at " << t << " from the last intervals");
            KeyTransform pose;
            // Uses what the evaluation before left and leaves its own intervals for the next time,
            // as a caller playing a clip would.
            clip.EvaluateObjectFrom(i, t, pose, carried);
            ExpectSamePose(pose, expected);
        }
    }
}
