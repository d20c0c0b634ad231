/*
 * Turns a time in a clip into one object's scale, rotation and translation. Both evaluations first
 * let EvaluateEnds settle static objects and times at or beyond the clip's ends, then find one key
 * interval per track, then blend through EvaluateIntervals. They differ only in the search:
 * EvaluateObjectFrom starts from the intervals the caller kept from an earlier call. It relies on
 * ascendingTracks_, so FindAscendingTracks must run once the key times and counts are in place.
 */
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/KeyTransform.h"

namespace {

// Position of t in interval k; 0 for keys at equal times.
float IntervalFraction(float t, const float* times, int k)
{
    // Two keys at the same time would divide by zero; the earlier key's value is used instead.
    // With keys at 1.0 and 1.5, t = 1.25 gives 0.25 / 0.5 = 0.5.
    const float span = times[k + 1] - times[k];
    return span != 0.0f ? (t - times[k]) / span : 0.0f;
}

// The interval of t in a track of count keys; -1 for one key.
int TrackInterval(float t, const float* times, int count)
{
    return count == 1 ? -1 : KeySearch(t, times, count - 1);
}

// TrackInterval, trying guess first when the times ascend; the interval
// found becomes the guess. Inlined: a call cost as much as a guess that holds.
[[gnu::always_inline]] inline int GuessedInterval(float t, const float* times, int count, bool ascending, int& guess)
{
    if (count == 1)
        return -1;
    const int k = ascending ? KeySearchFrom(t, times, count - 1, guess) : KeySearch(t, times, count - 1);
    // A one-key track returns before this and leaves its guess as it was.
    guess = k;
    return k;
}

Vector3 InterpolateVectors(float t, const float* times, const Vector3* values, int k)
{
    if (k < 0)
        return values[0];
    Vector3 out;
    Vec3Lerp(out, values[k], values[k + 1], IntervalFraction(t, times, k));
    return out;
}

} // namespace

// Inlined into both evaluations: EvaluateObject stays one function.
[[gnu::always_inline]] inline bool KeyframeAnimation::EvaluateEnds(int i, float t, KeyTransform& out) const
{
    // Key 0 of all three tracks is read without a look at the counts, so every track needs at
    // least one key.
    if ((objectFlags_[i] & kStaticObjectFlag) || t <= 0.0f) {
        out.Set(scaleValues_[i][0], rotationValues_[i][0], translationValues_[i][0]);
        return true;
    }
    // Each track ends at its own last key, whatever that key's time is.
    if (t >= length_) {
        const int s = keyCounts_[kScaleTrack][i];
        const int r = keyCounts_[kRotationTrack][i];
        const int tr = keyCounts_[kTranslationTrack][i];
        out.Set(scaleValues_[i][s - 1], rotationValues_[i][r - 1], translationValues_[i][tr - 1]);
        return true;
    }
    return false;
}

[[gnu::always_inline]] inline void KeyframeAnimation::EvaluateIntervals(
    int i, float t, int ks, int kt, int kr, KeyTransform& out) const
{
    const float* rotationTimes = keyTimes_[kRotationTrack][i];
    out.scale = InterpolateVectors(t, keyTimes_[kScaleTrack][i], scaleValues_[i], ks);
    out.translation = InterpolateVectors(t, keyTimes_[kTranslationTrack][i], translationValues_[i], kt);
    const Quaternion* keys = rotationValues_[i];
    // A rotation track with one key has no interval entries, and its interval pointers may be
    // null, so they are read only for kr >= 0.
    if (kr < 0)
        out.rotation = keys[0];
    else
        out.rotation = keys[kr].SlerpPrepared(keys[kr + 1], IntervalFraction(t, rotationTimes, kr), intervalNegate_[i][kr],
            intervalAngles_[i][kr], intervalInverseSines_[i][kr]);
}

void KeyframeAnimation::EvaluateObject(int i, float t, KeyTransform& out) const
{
    if (EvaluateEnds(i, t, out))
        return;
    // The three searches first, so that they can run side by side.
    const int ks = TrackInterval(t, keyTimes_[kScaleTrack][i], keyCounts_[kScaleTrack][i]);
    const int kt = TrackInterval(t, keyTimes_[kTranslationTrack][i], keyCounts_[kTranslationTrack][i]);
    const int kr = TrackInterval(t, keyTimes_[kRotationTrack][i], keyCounts_[kRotationTrack][i]);
    EvaluateIntervals(i, t, ks, kt, kr, out);
}

void KeyframeAnimation::EvaluateObjectFrom(int i, float t, KeyTransform& out, KeyIntervals& guess) const
{
    // An early return here leaves all the guesses unchanged.
    if (EvaluateEnds(i, t, out))
        return;
    const std::uint8_t ascending = ascendingTracks_[i];
    const int ks = GuessedInterval(t, keyTimes_[kScaleTrack][i], keyCounts_[kScaleTrack][i],
        ascending & (1u << kScaleTrack), guess.track[kScaleTrack]);
    const int kt = GuessedInterval(t, keyTimes_[kTranslationTrack][i], keyCounts_[kTranslationTrack][i],
        ascending & (1u << kTranslationTrack), guess.track[kTranslationTrack]);
    const int kr = GuessedInterval(t, keyTimes_[kRotationTrack][i], keyCounts_[kRotationTrack][i],
        ascending & (1u << kRotationTrack), guess.track[kRotationTrack]);
    EvaluateIntervals(i, t, ks, kt, kr, out);
}

void KeyframeAnimation::FindAscendingTracks()
{
    for (int i = 0; i < objectCount_; ++i) {
        std::uint8_t ascending = 0;
        for (int track = 0; track < 3; ++track) {
            const float* times = keyTimes_[track][i];
            const int count = keyCounts_[track][i];
            // k stops at the first key that is earlier than its predecessor; equal times pass.
            // Times 0, 1, 1, 2 bring k to 4, the count, and set the bit; 0, 2, 1 stop at k = 2 and
            // leave it clear.
            int k = 1;
            while (k < count && times[k - 1] <= times[k])
                ++k;
            if (count >= 2 && k == count)
                ascending |= static_cast<std::uint8_t>(1u << track);
        }
        ascendingTracks_[i] = ascending;
    }
}
