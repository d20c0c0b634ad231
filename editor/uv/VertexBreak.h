#pragma once

struct MeshObjectLevel;
struct SceneObject;

// Vertex limit of an object: its triangles hold 16-bit indices.
constexpr int kMaxObjectVertices = 65535;

// True when the two vertices have exactly one position and one normal (or no normals).
bool SameVertex(const MeshObjectLevel& lod, int a, int b);

// The vertices a break of the object's marked corners would add: every
// further corner of a vertex that a marked corner uses gets its own copy.
int CountBreakCopies(const SceneObject& record);

// Gives every corner of a vertex that a marked corner uses its own vertex:
// the first corner in triangle order keeps it, the copies follow it, the
// one of its last corner first. The widened corner marks stay with
// `keepSelection`, else the marks are put back. False when nothing changed.
bool BreakObjectVertices(SceneObject& record, MeshObjectLevel& lod, bool keepSelection);

// Merges the vertices of the marked corners into the vertex of the first
// marked corner in triangle order; every triangle that used one of them uses
// it. Nothing changes, and false comes back, when a marked vertex differs
// from it in position or normal. `merged` tells whether anything changed.
bool MergeObjectVertices(SceneObject& record, MeshObjectLevel& lod, bool* merged = nullptr);
