#pragma once

struct MeshObjectLevel;
struct SceneObject;

// Sorts the triangles by projection index (the order a swapping selection
// sort leaves) and makes every run of one index the next projection record:
// it keeps the flags, vectors and cylinder rectangle of the projection the
// run carries, gets its first triangle, its count and a new colour, and its
// triangles take its index. Projections without triangles disappear.
void RebuildProjectionRuns(SceneObject& record, MeshObjectLevel& lod);

// The triangles of the selected projections after the first go to the first
// one, the projections are rebuilt and none stays selected. False, with
// nothing changed, when fewer than two projections are selected.
bool JoinObjectProjections(SceneObject& record, MeshObjectLevel& lod);

// True when a triangle has all three corners marked.
bool HasMarkedTriangle(const SceneObject& record);

// The triangles with all three corners marked become a new last projection
// (mapped) with vertices of their own, welded again inside each projection
// with radius 0.0001; the other triangles lose their corner marks and no
// projection stays selected. The vertex limit is the caller's to check.
void CreateObjectProjection(SceneObject& record, MeshObjectLevel& lod);
