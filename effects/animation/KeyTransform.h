#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

#include <bit>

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
    if (n / 2 < 1)
        return 0;
    // Halving [lo, lo + length] with mid = lo + length / 2. The search ends
    // once length <= 1, and further steps leave lo as it is, so the loop runs
    // the ceil(log2 n) steps of the longest search: its branch depends on n
    // alone, never on the times.
    unsigned lo = 0;
    unsigned length = static_cast<unsigned>(n);
    for (int steps = std::bit_width(length - 1); steps > 0; --steps) {
        const unsigned half = length / 2;
        const bool after = t >= times[lo + half];
        lo = after ? lo + half : lo;
        length = after ? length - half : half;
    }
    return static_cast<int>(lo);
}

// KeySearch(t, times, n) for times that never decrease and hold no NaN,
// trying interval k first. Over such times one interval at most has
// times[k] <= t (or k = 0) and t < times[k + 1] (or k = n - 1), and KeySearch
// finds that one: a k that passes both tests is its answer.
inline int KeySearchFrom(float t, const float* times, int n, int k)
{
    if (k >= 0 && k < n && (k == 0 || times[k] <= t) && (k == n - 1 || t < times[k + 1]))
        return k;
    return KeySearch(t, times, n);
}
