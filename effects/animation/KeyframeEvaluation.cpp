#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/KeyTransform.h"

namespace {

// Position of t in interval k; 0 for keys at equal times.
float IntervalFraction(float t, const float* times, int k)
{
    const float span = times[k + 1] - times[k];
    return span != 0.0f ? (t - times[k]) / span : 0.0f;
}

// The interval of t in a track of count keys; -1 for one key.
int TrackInterval(float t, const float* times, int count)
{
    return count == 1 ? -1 : KeySearch(t, times, count - 1);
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

void KeyframeAnimation::EvaluateObject(int i, float t, KeyTransform& out) const
{
    const int s = keyCounts_[kScaleTrack][i];
    const int r = keyCounts_[kRotationTrack][i];
    const int tr = keyCounts_[kTranslationTrack][i];
    if ((objectFlags_[i] & kStaticObjectFlag) || t <= 0.0f) {
        out.Set(scaleValues_[i][0], rotationValues_[i][0], translationValues_[i][0]);
        return;
    }
    if (t >= length_) {
        out.Set(scaleValues_[i][s - 1], rotationValues_[i][r - 1], translationValues_[i][tr - 1]);
        return;
    }
    // The three searches first, so that they can run side by side.
    const float* scaleTimes = keyTimes_[kScaleTrack][i];
    const float* translationTimes = keyTimes_[kTranslationTrack][i];
    const float* rotationTimes = keyTimes_[kRotationTrack][i];
    const int ks = TrackInterval(t, scaleTimes, s);
    const int kt = TrackInterval(t, translationTimes, tr);
    const int kr = TrackInterval(t, rotationTimes, r);
    out.scale = InterpolateVectors(t, scaleTimes, scaleValues_[i], ks);
    out.translation = InterpolateVectors(t, translationTimes, translationValues_[i], kt);
    const Quaternion* keys = rotationValues_[i];
    if (kr < 0)
        out.rotation = keys[0];
    else
        out.rotation = keys[kr].SlerpPrepared(keys[kr + 1], IntervalFraction(t, rotationTimes, kr), intervalNegate_[i][kr],
            intervalAngles_[i][kr], intervalInverseSines_[i][kr]);
}
