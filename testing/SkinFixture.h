#pragma once
#include "testing/MeshFixture.h"

#include <memory>
#include <string>
#include <vector>

class Mesh;

// One influence entry of a skinned fixture vertex.
struct FixtureInfluence {
    std::uint32_t bone;
    float weight;
};

// A textured object over exactly these vertices and faces: UVs from x and y,
// normals (0, 0, 1) and one face value per face. Skinned when `influences`
// is not empty: one list per vertex, consecutive vertices with the same
// count forming one run.
FixtureMeshObject MakeFixtureObject(const std::string& name, const std::vector<Vector3>& positions,
                                    const std::vector<MeshTriangle>& faces,
                                    const std::vector<std::vector<FixtureInfluence>>& influences = {});

// Writes the objects to `path` with `boneNodes` further nodes "Bone<n>" after
// them and loads a private copy.
std::unique_ptr<Mesh> LoadFixtureMesh(const std::string& path, const std::vector<FixtureMeshObject>& objects,
                                      int boneNodes, std::uint32_t loadFlags = 0);
