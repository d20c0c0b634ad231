/*
 * Recovers the camera's position, axes, near and far distances and near-plane rectangle from the
 * view and projection matrices held in g_renderDevice. rdUpdateViewFrustum stores them in
 * g_renderDevice.view; the queries only read that state, so it must run again after either matrix
 * changes. The six planes are not stored but built from the basis at each request.
 */
#include "render/ViewFrustum.h"

#include "render/RenderDeviceState.h"

namespace {
Plane SidePlane(const Vector3& direction, const Vector3& through)
{
    Vector3 normal;
    Vector3Normalize(normal, direction);
    Plane plane;
    plane.SetFromPointNormal(through, normal);
    return plane;
}
}

void rdUpdateViewFrustum()
{
    ViewBasis& b = g_renderDevice.view;
    const Matrix4& v = g_renderDevice.transforms[kTransformView];
    Matrix4GetColumn(b.right, v, 0);
    Matrix4GetColumn(b.up, v, 1);
    Matrix4GetColumn(b.forward, v, 2);
    const Vector3 t = {v[12], v[13], v[14]};
    Vector3 rows[3];
    for (int i = 0; i < 3; ++i)
        Matrix4GetRow(rows[i], v, i);
    // The translation is minus the eye turned by the rotation, and the rows turn it back. This
    // holds only while the rotation part is orthonormal.
    b.eye = {-Vec3Dot(t, rows[0]), -Vec3Dot(t, rows[1]), -Vec3Dot(t, rows[2])};

    const Matrix4& p = g_renderDevice.transforms[kTransformProjection];
    b.nearDistance = -p[14] / p[10];
    // With p[10] = f / (f - n) and p[14] = -n p[10], n = 1 and f = 100 give p[10] = 1.0101, and
    // this quotient returns 100.
    b.farDistance = -(b.nearDistance * p[10]) / (1.0f - p[10]);
    b.halfWidth = b.nearDistance / p[0];
    b.halfHeight = b.nearDistance / p[5];

    b.corner = b.eye + b.forward * b.nearDistance - b.right * b.halfWidth - b.up * b.halfHeight;
    b.widthVector = b.right * (2.0f * b.halfWidth);
    b.heightVector = b.up * (2.0f * b.halfHeight);
}

void rdGetFrustumPlanes(Plane planes[kFrustumPlaneCount])
{
    const ViewBasis& b = g_renderDevice.view;
    const Vector3 c = b.eye + b.forward * b.nearDistance;
    const Vector3 f = b.eye + b.forward * b.farDistance;
    planes[kFrustumNear] = {b.forward, -Vec3Dot(b.forward, c)};
    // The normal is at right angles to the line from the eye to this near-plane edge, so the plane
    // passes through the eye too.
    planes[kFrustumLeft] = SidePlane(b.right * b.nearDistance + b.forward * b.halfWidth, c - b.right * b.halfWidth);
    planes[kFrustumRight] = SidePlane(-b.right * b.nearDistance + b.forward * b.halfWidth, c + b.right * b.halfWidth);
    planes[kFrustumTop] = SidePlane(-b.up * b.nearDistance + b.forward * b.halfHeight, c + b.up * b.halfHeight);
    planes[kFrustumBottom] = SidePlane(b.up * b.nearDistance + b.forward * b.halfHeight, c - b.up * b.halfHeight);
    planes[kFrustumFar] = {-b.forward, Vec3Dot(b.forward, f)};
}

void rdGetNearPlaneRect(Vector3* corner, Vector3* widthVector, Vector3* heightVector)
{
    *corner = g_renderDevice.view.corner;
    *widthVector = g_renderDevice.view.widthVector;
    *heightVector = g_renderDevice.view.heightVector;
}

void rdGetViewAxes(Vector3* up, Vector3* right, Vector3* forward)
{
    *up = g_renderDevice.view.up;
    *right = g_renderDevice.view.right;
    *forward = g_renderDevice.view.forward;
}
