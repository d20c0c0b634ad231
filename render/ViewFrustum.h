#pragma once
#include "foundation/Plane.h"
#include "foundation/Vector3.h"

// Frustum planes, their normals pointing inwards.
enum FrustumPlane : int {
    kFrustumNear = 0,
    kFrustumLeft = 1,
    kFrustumRight = 2,
    kFrustumTop = 3,
    kFrustumBottom = 4,
    kFrustumFar = 5,
    kFrustumPlaneCount = 6,
};

// Derives the view basis (eye, axes, near and far, the near-plane rectangle)
// from the VIEW and PROJECTION shadow transforms. The queries below return
// the basis of the last call.
void rdUpdateViewFrustum();
void rdGetFrustumPlanes(Plane planes[kFrustumPlaneCount]);
void rdGetNearPlaneRect(Vector3* corner, Vector3* widthVector, Vector3* heightVector);
void rdGetViewAxes(Vector3* up, Vector3* right, Vector3* forward);
