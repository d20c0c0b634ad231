/*
 * Intersects rays, lines and segments with boxes, planes, spheres and heights, giving ray and line
 * hits as multiples t of the direction, so t is a distance only for a unit direction. The box
 * tests gather their hits through FaceHits, the plane tests differ in the facings and signs of t
 * they accept, and the sphere tests share one quadratic. The boolean tests write their outputs
 * only on success, whereas IntersectRayBoxDistance sets t in either case.
 */
#include "foundation/RayTests.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kMinDirection = 0.00001f;
constexpr float kNoHit = 1e10f;

float Component(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

bool WithinOnAxis(const Vector3& p, const Vector3& boxMin, const Vector3& boxMax, int axis)
{
    const float value = Component(p, axis);
    return value >= Component(boxMin, axis) && value <= Component(boxMax, axis);
}

// The parameters t > 0 at which the ray meets a face of the box within its
// bounds: axes x, y, z, the minimum face before the maximum face. Returns the count.
int FaceHits(const Vector3& origin, const Vector3& direction, const Vector3& boxMin, const Vector3& boxMax,
    float hits[6])
{
    // An origin inside the box still hits, on the face where the ray leaves; a ray through an edge
    // can be listed once for each face that meets there.
    int count = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float along = Component(direction, axis);
        if (std::fabs(along) <= kMinDirection)
            continue;
        for (const Vector3* face : {&boxMin, &boxMax}) {
            const float t = (Component(*face, axis) - Component(origin, axis)) / along;
            if (t <= 0.0f)
                continue;
            const Vector3 p = origin + t * direction;
            // Only the other two axes are checked, since rounding may put p slightly off the
            // face's own coordinate.
            if (WithinOnAxis(p, boxMin, boxMax, (axis + 1) % 3) && WithinOnAxis(p, boxMin, boxMax, (axis + 2) % 3))
                hits[count++] = t;
        }
    }
    return count;
}

// Where the line origin + t direction meets the plane, given along = direction . normal.
float PlaneParameter(const Vector3& origin, const Vector3& point, const Vector3& normal, float along)
{
    // Callers rule out along = 0 first. With normal (0, 1, 0), a plane at y = 0, an origin at y =
    // 3 and direction (0, -1, 0), the result is -3 / -1 = 3.
    return Vec3Dot(point - origin, normal) / along;
}

// The coefficients of a t^2 + b t + c = 0 for the ray against the sphere.
struct SphereQuadratic {
    float a, b, discriminant;
};

SphereQuadratic RaySphereQuadratic(
    const Vector3& center, float radius, const Vector3& origin, const Vector3& direction)
{
    const Vector3 offset = origin - center;
    const float a = Vec3Dot(direction, direction);
    const float b = 2.0f * Vec3Dot(offset, direction);
    const float c = Vec3Dot(offset, offset) - radius * radius;
    // For a unit sphere at the origin, a ray from (-3, 0, 0) along (1, 0, 0) has a = 1, b = -6, c
    // = 8 and discriminant 4, hence roots 2 and 4.
    return {a, b, b * b - 4.0f * a * c};
}

// The hit for t >= 0 only.
bool HitAhead(const Vector3& origin, const Vector3& direction, const Vector3& point, const Vector3& normal,
    float along, Vector3& hit, float& t)
{
    const float s = PlaneParameter(origin, point, normal, along);
    // An origin on the plane has s = 0 and counts as a hit.
    if (s < 0.0f)
        return false;
    t = s;
    hit = origin + s * direction;
    return true;
}

} // namespace

int IntersectRayBox(const Vector3& origin, const Vector3& direction, const Vector3& boxMin, const Vector3& boxMax)
{
    float hits[6];
    return FaceHits(origin, direction, boxMin, boxMax, hits) > 0 ? 1 : 0;
}

int IntersectRayBoxDistance(
    const Vector3& origin, const Vector3& direction, const Vector3& boxMin, const Vector3& boxMax, float& t)
{
    float hits[6];
    const int count = FaceHits(origin, direction, boxMin, boxMax, hits);
    // Starts above the 1e9 limit below, so an empty list reports no hit.
    float nearest = kNoHit;
    for (int i = 0; i < count; ++i)
        nearest = hits[i] < nearest ? hits[i] : nearest;
    t = nearest;
    return nearest < 1e9f ? 1 : 0;
}

bool IntersectRayPlane(const Vector3& origin, const Vector3& direction, const Vector3& point, const Vector3& normal,
    Vector3& hit, float& t)
{
    // Facing away from the plane or (nearly) parallel to it.
    const float along = Vec3Dot(direction, normal);
    if (along >= -kMinDirection)
        return false;
    return HitAhead(origin, direction, point, normal, along, hit, t);
}

bool IntersectRayPlaneForward(const Vector3& origin, const Vector3& direction, const Vector3& point,
    const Vector3& normal, Vector3& hit, float& t)
{
    const float along = Vec3Dot(direction, normal);
    if (along == 0.0f)
        return false;
    return HitAhead(origin, direction, point, normal, along, hit, t);
}

bool IntersectLinePlane(const Vector3& origin, const Vector3& direction, const Vector3& point,
    const Vector3& normal, Vector3& hit, float& t)
{
    const float along = Vec3Dot(direction, normal);
    if (std::fabs(along) < kMinDirection)
        return false;
    const float s = PlaneParameter(origin, point, normal, along);
    t = s;
    hit = origin + s * direction;
    return true;
}

bool IntersectRaySphere(
    const Vector3& center, float radius, const Vector3& origin, const Vector3& direction, float& t)
{
    const SphereQuadratic q = RaySphereQuadratic(center, radius, origin, direction);
    if (q.a == 0.0f || q.discriminant < -0.0001f)
        return false;
    // Rounding can push a grazing ray's discriminant just below 0, where sqrt would give NaN.
    const float root = q.discriminant < 0.0f ? 0.0f : std::sqrt(q.discriminant);
    // The sign of t is not tested: from the centre of a unit sphere with a unit direction the
    // result is -1, the point behind.
    t = (-q.b - root) / (2.0f * q.a);
    return true;
}

bool IntersectRaySphere2(const Vector3& center, float radius, const Vector3& origin, const Vector3& direction,
    float& t0, float& t1)
{
    const SphereQuadratic q = RaySphereQuadratic(center, radius, origin, direction);
    if (q.a == 0.0f || q.discriminant < 0.0f)
        return false;
    const float root = std::sqrt(q.discriminant);
    t0 = (-q.b - root) / (2.0f * q.a);
    t1 = (-q.b + root) / (2.0f * q.a);
    return true;
}

bool IntersectSegmentWithHeight(const Vector3& a, const Vector3& b, float height, Vector3& out)
{
    const float rise = b.y - a.y;
    if (std::fabs(rise) < kMinDirection)
        return false;
    const float t = (height - a.y) / rise;
    // Both ends belong to the segment. From y = 2 to y = 6, height 3 gives t = 0.25.
    if (t < 0.0f || t > 1.0f)
        return false;
    out = a + t * (b - a);
    return true;
}
