#pragma once
// The skinned character of the skinning benchmarks: one object "Body" (node 0)
// of 1 to 4 influences per vertex over the nodes 1 to <bones>, named
// Bone0..Bone<bones - 1>.
#include "render/Mesh.h"
#include "testing/SkinFixture.h"

#include <memory>
#include <string>
#include <vector>

// Influence counts change every 250 vertices; neighbouring vertices share
// their bones in groups of 16, as exported skins do.
inline std::unique_ptr<Mesh> LoadSkinnedCharacter(const std::string& path, int vertices, int bones)
{
    std::vector<Vector3> positions;
    std::vector<std::vector<FixtureInfluence>> influences;
    for (int v = 0; v < vertices; ++v) {
        const float f = static_cast<float>(v);
        positions.push_back({f * 0.001f, f * 0.002f, 1.0f - f * 0.0005f});
        const int k = 1 + (v / 250) % 4;
        std::vector<FixtureInfluence> vertex;
        for (int j = 0; j < k; ++j)
            vertex.push_back({static_cast<std::uint32_t>(1 + (v / 16 + 7 * j) % bones),
                              j == 0 ? 1.0f - 0.1f * static_cast<float>(k - 1) : 0.1f});
        influences.push_back(vertex);
    }
    return LoadFixtureMesh(path, {MakeFixtureObject("Body", positions, {}, influences)}, bones);
}
