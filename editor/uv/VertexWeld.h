#pragma once

struct MeshObjectLevel;
struct SceneObject;

// Inside every projection, in triangle order: a marked corner merges the
// vertices of the projection's other marked corners that have exactly its
// position and normal and whose UV lies closer than `radius` to its own.
// Each merge keeps the vertex of the first of those corners in triangle
// order, whose UV the later comparisons see. The corner marks stay as they
// are. True when vertices were merged.
bool WeldObjectVertices(SceneObject& record, MeshObjectLevel& lod, float radius);
