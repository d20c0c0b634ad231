#include "testing/MathExpect.h"

#include <cmath>

namespace {

template <typename Value>
::testing::AssertionResult CompareFloats(
    const float* actual, const float* expected, int count, float tolerance, const Value& a, const Value& e)
{
    for (int i = 0; i < count; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "component " << i << ": got " << a << ", expected " << e
                                                 << " (tolerance " << tolerance << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult Vec3Near(const Vector3& actual, const Vector3& expected, float tolerance)
{
    const float a[3] = {actual.x, actual.y, actual.z};
    const float e[3] = {expected.x, expected.y, expected.z};
    return CompareFloats(a, e, 3, tolerance, actual, expected);
}

::testing::AssertionResult QuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance)
{
    const float a[4] = {actual.x, actual.y, actual.z, actual.w};
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    return CompareFloats(a, e, 4, tolerance, actual, expected);
}

::testing::AssertionResult Matrix4Near(const Matrix4& actual, const Matrix4& expected, float tolerance)
{
    return CompareFloats(actual.m, expected.m, 16, tolerance, actual, expected);
}

std::ostream& operator<<(std::ostream& out, const Vector3& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q)
{
    return out << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

std::ostream& operator<<(std::ostream& out, const Matrix4& m)
{
    out << "[";
    for (int i = 0; i < 16; ++i)
        out << (i == 0 ? "" : i % 4 == 0 ? " | " : ", ") << m[i];
    return out << "]";
}
