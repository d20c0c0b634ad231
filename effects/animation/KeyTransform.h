#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

// The pose of one animated object.
struct KeyTransform {
    Vector3 scale;
    Quaternion rotation;
    Vector3 translation;

    // The identity pose.
    KeyTransform();
    KeyTransform(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);

    void Set(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);
    // The local matrix, row-vector convention: scale per row, then translation.
    void ToMatrix(Matrix4& out) const;
    // Above 0.9999 copies other, below 0.0001 keeps this pose, else
    // interpolates by the weight.
    void Blend(const KeyTransform& other, float weight);
};

extern const KeyTransform IdentityKeyTransform;

// Index k of the interval [times[k], times[k + 1]] for t, searched over the
// first n + 1 times; 0 when n < 2.
inline int KeySearch(float t, const float* times, int n)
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
