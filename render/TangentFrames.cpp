/*
 * Builds tangent frames for the vertices of one object at one level of a mesh. Each triangle's
 * tangent and binormal are solved from how its texture coordinates change along two edges, then
 * summed onto its three vertices. The sums are normalised after the last triangle, and the normals
 * are copied from the level.
 */
#include "render/TangentFrames.h"

#include "render/Mesh.h"

#include <cmath>

void ComputeTriangleTangents(const Vector3& p0, const Vector3& p1, const Vector3& p2, const MeshTexCoord& t0,
                             const MeshTexCoord& t1, const MeshTexCoord& t2, Vector3& tangent, Vector3& binormal)
{
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p0;
    const float du1 = t1.u - t0.u, dv1 = t1.v - t0.v;
    const float du2 = t2.u - t0.u, dv2 = t2.v - t0.v;
    // Twice the signed area of the triangle in texture space. Near zero, the equations have no
    // usable solution and the divisions below would blow up. For texture coordinates (0,0), (1,0),
    // (0,1) it is 1, the tangent follows e1 and the binormal e2.
    const float det = du1 * dv2 - du2 * dv1;
    if (std::fabs(det) <= 0.0001f) {
        tangent = binormal = {0, 0, 0};
        return;
    }
    const Vector3 t = {(dv2 * e1.x - dv1 * e2.x) / det, (dv2 * e1.y - dv1 * e2.y) / det,
                       (dv2 * e1.z - dv1 * e2.z) / det};
    const Vector3 b = {(du1 * e2.x - du2 * e1.x) / det, (du1 * e2.y - du2 * e1.y) / det,
                       (du1 * e2.z - du2 * e1.z) / det};
    Vector3Normalize(tangent, t);
    Vector3Normalize(binormal, b);
}

void Mesh::BuildTangentFrames(int level, int object)
{
    MeshObjectLevel& lod = Object(level, object);
    // Starts from zero so that a rebuild does not add to earlier sums.
    lod.tangentFrames.assign(lod.vertexCount, TangentFrame{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // Without one texture coordinate per position no tangents are summed, but the normals are
    // still copied below.
    if (lod.texCoords.size() == lod.positions.size()) {
        for (const MeshTriangle& face : lod.faces) {
            Vector3 tangent, binormal;
            const std::uint16_t a = face.index[0], b = face.index[1], c = face.index[2];
            ComputeTriangleTangents(lod.positions[a], lod.positions[b], lod.positions[c], lod.texCoords[a],
                                    lod.texCoords[b], lod.texCoords[c], tangent, binormal);
            for (std::uint16_t v : face.index) {
                // The summands are unit vectors or zero, so a triangle's size does not weight it.
                lod.tangentFrames[v].tangent = lod.tangentFrames[v].tangent + tangent;
                lod.tangentFrames[v].binormal = lod.tangentFrames[v].binormal + binormal;
            }
        }
    }
    for (std::size_t v = 0; v < lod.tangentFrames.size(); ++v) {
        TangentFrame& frame = lod.tangentFrames[v];
        Vector3Normalize(frame.tangent, frame.tangent);
        Vector3Normalize(frame.binormal, frame.binormal);
        // A vertex beyond the end of the normals keeps the zero normal.
        if (v < lod.normals.size())
            frame.normal = lod.normals[v];
    }
}
