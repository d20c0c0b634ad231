#pragma once
#include "effects/scene/GeometryBatch.h"
#include "effects/scene/SceneRenderer.h"
#include "render/Material.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// One object part with its own arrays, for records put into the draw list by hand.
struct TestPart {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<MeshTexCoord> texCoords;
    std::vector<MeshTexCoord> secondTexCoords;
    std::vector<MeshTriangle> faces;
};

// The materials and batches of a test's hand-made draw records.
class TestDrawList {
public:
    // A material the test owns: no self-illumination, ambient intensity 1.
    Material& NewMaterial(TextureHandle diffuse)
    {
        Material& m = materials_.emplace_back();
        m.diffuseTexture = diffuse;
        return m;
    }

    // Appends a record of the part, in a batch of its own, to the renderer's draw list.
    void AddRecord(SceneRenderer& renderer, TestPart& part, Material& material, std::uint32_t colour)
    {
        auto& batch = batches_.emplace_back(std::make_unique<GeometryBatch>(1));
        batch->SetVertexCount(0, static_cast<int>(part.positions.size()));
        batch->SetPositions(0, part.positions.data());
        batch->SetNormals(0, part.normals.data());
        batch->SetTexCoords(0, part.texCoords.data());
        batch->secondTexCoords[0] = part.secondTexCoords.data();
        batch->SetFaceCount(0, static_cast<int>(part.faces.size()));
        batch->SetFaces(0, part.faces.data());
        batch->SetMaterial(0, &material);
        const int index = static_cast<int>(batches_.size()) - 1;
        renderer.records[index] = {batch.get(), 0, static_cast<int>(part.positions.size()),
                                   static_cast<int>(part.faces.size()), &material, colour};
        renderer.order[renderer.orderCount++] = index;
    }

private:
    std::deque<Material> materials_;
    std::vector<std::unique_ptr<GeometryBatch>> batches_;
};
