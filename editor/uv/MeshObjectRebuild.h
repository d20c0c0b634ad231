#pragma once

class Mesh;

// After an edit changed a mesh object's vertices or triangles: a skinned
// object's bone palette, influence spans and face split are built again, and
// the blocks the object had uploaded are given back and uploaded anew.
void RebuildMeshObject(Mesh& mesh, int level, int object);
