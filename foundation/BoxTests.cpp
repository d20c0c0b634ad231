/*
 * Tests axis-aligned boxes against boxes, points, planes and triangles. The triangle test goes
 * from cheap to costly: it classifies each corner with an outcode, accepts a corner inside,
 * rejects when all corners share an outside side, then cuts the triangle's edges with box faces
 * and last the box's diagonals with the triangle. The last step catches a large triangle that
 * passes through the box while its edges miss it.
 */
#include "foundation/BoxTests.h"

#include "foundation/BoundingBox.h"
#include "foundation/RayTests.h"
#include "foundation/Triangle.h"

namespace {

// One bit per side of the box, so that ANDing codes finds a side shared by points and ORing
// collects the faces worth cutting.
enum Outcode : unsigned {
    kBelowMinX = 0x01,
    kAboveMaxX = 0x02,
    kBelowMinY = 0x04,
    kAboveMaxY = 0x08,
    kBelowMinZ = 0x10,
    kAboveMaxZ = 0x20,
};

unsigned GetOutcode(const Vector3& boxMin, const Vector3& boxMax, const Vector3& p)
{
    unsigned code = 0;
    code |= p.x < boxMin.x ? kBelowMinX : 0u;
    code |= p.x > boxMax.x ? kAboveMaxX : 0u;
    code |= p.y < boxMin.y ? kBelowMinY : 0u;
    code |= p.y > boxMax.y ? kAboveMaxY : 0u;
    code |= p.z < boxMin.z ? kBelowMinZ : 0u;
    code |= p.z > boxMax.z ? kAboveMaxZ : 0u;
    return code;
}

struct BoxFace {
    unsigned bit;
    Vector3 normal;
    bool atMaximum;
};

const BoxFace kFaces[6] = {
    {kBelowMinX, {1.0f, 0.0f, 0.0f}, false},
    {kAboveMaxX, {1.0f, 0.0f, 0.0f}, true},
    {kBelowMinY, {0.0f, 1.0f, 0.0f}, false},
    {kAboveMaxY, {0.0f, 1.0f, 0.0f}, true},
    {kBelowMinZ, {0.0f, 0.0f, 1.0f}, false},
    {kAboveMaxZ, {0.0f, 0.0f, 1.0f}, true},
};

// Strict at both ends, so a hit exactly on a face's border does not count.
bool StrictlyBetween(float value, float low, float high)
{
    return value > low && value < high;
}

// p lies strictly inside the face across the face's axis.
bool InsideFace(const Vector3& boxMin, const Vector3& boxMax, const BoxFace& face, const Vector3& p)
{
    const bool inX = StrictlyBetween(p.x, boxMin.x, boxMax.x);
    const bool inY = StrictlyBetween(p.y, boxMin.y, boxMax.y);
    const bool inZ = StrictlyBetween(p.z, boxMin.z, boxMax.z);
    if (face.normal.x != 0.0f)
        return inY && inZ;
    if (face.normal.y != 0.0f)
        return inX && inZ;
    return inX && inY;
}

// The edge from..to cut with the face plane of every outcode bit of either end.
bool EdgeCutsBoxFace(const Vector3& boxMin, const Vector3& boxMax, const Vector3& from, const Vector3& to,
    unsigned codes)
{
    for (const BoxFace& face : kFaces) {
        if ((codes & face.bit) == 0)
            continue;
        Vector3 hit;
        float t = 0.0f;
        // boxMin lies on all three minimum faces and boxMax on all three maximum ones, so one
        // corner serves as the plane point.
        const Vector3& facePoint = face.atMaximum ? boxMax : boxMin;
        // t needs no range check here: the caller passes only edges whose ends share no bit, so
        // exactly one end is beyond this face and the cut falls between them.
        if (IntersectLinePlane(from, to - from, facePoint, face.normal, hit, t)
            && InsideFace(boxMin, boxMax, face, hit))
            return true;
    }
    return false;
}

bool DiagonalCutsTriangle(const Vector3& from, const Vector3& to, const Vector3& a, const Vector3& b,
    const Vector3& c, const Vector3& normal)
{
    Vector3 hit;
    float t = 0.0f;
    // The range on t keeps the hit on the diagonal itself rather than on its extension.
    return IntersectLinePlane(from, to - from, a, normal, hit, t) && t >= 0.0f && t <= 1.0f
        && PointInTriangle(a, b, c, normal, hit);
}

} // namespace

bool BoxesOverlap(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB)
{
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z
        && maxA.z >= minB.z;
}

bool PointInBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& p)
{
    return boxMin.x <= p.x && p.x <= boxMax.x && boxMin.y <= p.y && p.y <= boxMax.y && boxMin.z <= p.z
        && p.z <= boxMax.z;
}

bool BoxStraddlesPlane(const Vector3& boxMin, const Vector3& boxMax, const Plane& plane)
{
    Vector3 corners[8];
    GetBoxCorners(boxMin, boxMax, corners);
    int inFront = 0;
    for (const Vector3& corner : corners)
        inFront += plane.Distance(corner) >= 0.0f ? 1 : 0;
    // A corner on the plane counts as in front, so a box touching it with the rest behind
    // straddles.
    return inFront != 0 && inFront != 8;
}

bool TriangleBoxOverlap(const Vector3& boxMin, const Vector3& boxMax, const Vector3& a, const Vector3& b,
    const Vector3& c, const Vector3& normal)
{
    const Vector3* corners[3] = {&a, &b, &c};
    unsigned codes[3];
    for (int i = 0; i < 3; ++i) {
        codes[i] = GetOutcode(boxMin, boxMax, *corners[i]);
        if (codes[i] == 0)
            return true;
    }
    // A shared bit puts the whole triangle beyond one face.
    if ((codes[0] & codes[1] & codes[2]) != 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if ((codes[i] & codes[j]) == 0
            && EdgeCutsBoxFace(boxMin, boxMax, *corners[i], *corners[j], codes[i] | codes[j]))
            return true;
    }
    const Vector3& lo = boxMin;
    const Vector3& hi = boxMax;
    const Vector3 diagonals[4][2] = {
        {lo, hi},
        {{lo.x, lo.y, hi.z}, {hi.x, hi.y, lo.z}},
        {{lo.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}},
        {{hi.x, lo.y, lo.z}, {lo.x, hi.y, hi.z}},
    };
    for (const auto& diagonal : diagonals) {
        if (DiagonalCutsTriangle(diagonal[0], diagonal[1], a, b, c, normal))
            return true;
    }
    return false;
}
