#pragma once
#include <cstdint>
#include <vector>

struct MeshObjectLevel;
struct SceneObject;

// A new vertex order of one object: new vertex n copies old vertex
// source[n], and corner c (three per triangle, in triangle order) refers to
// new vertex cornerTarget[c].
struct VertexRemap {
    std::vector<std::uint32_t> source;
    std::vector<std::uint32_t> cornerTarget;
};

// Rebuilds the object's per-vertex arrays in the new order: the mesh's UVs,
// positions, normals, tangent frames, skin weights and bone indices (per
// influence), the skin runs' vertex counts (each new vertex counts in the
// run of its source), the record's influence counts and cleared vertex
// marks; then writes the corner targets into the triangles. Arrays the
// object does not have stay empty. New vertices must keep their sources'
// run order, as copies next to their source and compactions do.
void ApplyVertexRemap(SceneObject& record, MeshObjectLevel& lod, const VertexRemap& remap);
