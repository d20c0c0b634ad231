#pragma once
#include "foundation/Vector3.h"
#include "render/MeshFile.h"

// The unit tangent and binormal of one triangle from its texture-coordinate
// gradients; both zero when the mapping is degenerate.
void ComputeTriangleTangents(const Vector3& p0, const Vector3& p1, const Vector3& p2, const MeshTexCoord& t0,
                             const MeshTexCoord& t1, const MeshTexCoord& t2, Vector3& tangent, Vector3& binormal);
