#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/KeyTransform.h"

namespace {

// Position of t in interval k; 0 for keys at equal times.
float IntervalFraction(float t, const float* times, int k)
{
    const float span = times[k + 1] - times[k];
    return span != 0.0f ? (t - times[k]) / span : 0.0f;
}

Vector3 EvaluateVectorTrack(float t, const float* times, const Vector3* values, int count)
{
    if (count == 1)
        return values[0];
    const int k = KeySearch(t, times, count - 1);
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
    out.scale = EvaluateVectorTrack(t, keyTimes_[kScaleTrack][i], scaleValues_[i], s);
    out.translation = EvaluateVectorTrack(t, keyTimes_[kTranslationTrack][i], translationValues_[i], tr);
    const Quaternion* keys = rotationValues_[i];
    if (r == 1) {
        out.rotation = keys[0];
    } else {
        const float* times = keyTimes_[kRotationTrack][i];
        const int k = KeySearch(t, times, r - 1);
        out.rotation = keys[k].SlerpPrepared(keys[k + 1], IntervalFraction(t, times, k), intervalNegate_[i][k],
            intervalAngles_[i][k], intervalInverseSines_[i][k]);
    }
}
