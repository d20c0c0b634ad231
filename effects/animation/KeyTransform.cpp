/*
 * Holds the scale, rotation and translation of an object's pose, mixes two poses by a weight and
 * turns a pose into a 4x4 matrix.
 */
#include "effects/animation/KeyTransform.h"

const KeyTransform IdentityKeyTransform;

KeyTransform::KeyTransform() : scale{1.0f, 1.0f, 1.0f}, rotation(0.0f, 0.0f, 0.0f, 1.0f), translation{0.0f, 0.0f, 0.0f} {}

KeyTransform::KeyTransform(const Vector3& scale, const Quaternion& rotation, const Vector3& translation)
    : scale(scale), rotation(rotation), translation(translation)
{
}

void KeyTransform::Set(const Vector3& newScale, const Quaternion& newRotation, const Vector3& newTranslation)
{
    scale = newScale;
    rotation = newRotation;
    translation = newTranslation;
}

void KeyTransform::ToMatrix(Matrix4& out) const
{
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    // The rotation matrix of a unit quaternion. For a quarter turn with x = y = 0 and z = w =
    // 0.7071, the first row is (0, -1, 0) and the second (1, 0, 0).
    const float rows[3][3] = {
        {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w},
        {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w},
        {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y},
    };
    const float scales[3] = {scale.x, scale.y, scale.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r * 4 + c] = scales[r] * rows[r][c];
        out.m[r * 4 + 3] = 0.0f;
    }
    out.m[12] = translation.x;
    out.m[13] = translation.y;
    out.m[14] = translation.z;
    out.m[15] = 1.0f;
}

void KeyTransform::Blend(const KeyTransform& other, float weight)
{
    // A weight above 1 copies other instead of extrapolating, and a negative or NaN weight fails
    // both tests and leaves the pose as it is.
    if (weight > 0.9999f) {
        *this = other;
    } else if (weight >= 0.0001f) {
        Vec3Lerp(scale, scale, other.scale, weight);
        rotation = rotation.Slerp(other.rotation, weight);
        Vec3Lerp(translation, translation, other.translation, weight);
    }
}
