/*
 * A loaded mesh gets one more vertex and triangle in its arrays, then RebuildMeshObject runs and
 * the tests look at the buffer blocks. One test reads the new vertex back from the vertex buffer,
 * for a rigid and a skinned object; the other rebuilds after the pools were evicted. The pools are
 * created before the mesh is loaded and destroyed after it is gone.
 */
#include "editor/uv/MeshObjectRebuild.h"
#include "platform/d3d8/VertexBuffer.h"
#include "render/BufferPool.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"
#include "testing/RenderDeviceFixture.h"
#include "testing/SkinFixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Hull: a rigid triangle. Crew: a skinned triangle, one and two influences.
class MeshObjectRebuildTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenWindowed());
        CreateMeshBufferPools();
        FixtureMeshObject hull = MakeFixtureObject("Hull", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2}}});
        FixtureMeshObject crew = MakeFixtureObject("Crew", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{{0, 1, 2}}},
                                                   {{{3, 1}}, {{3, .5f}, {4, .5f}}, {{4, 1}}});
        mesh = LoadFixtureMesh("ship.msh", {hull, crew}, 3);
        // Without a block after loading, the comparison after the rebuild would have nothing to
        // start from.
        ASSERT_NE(mesh->Object(0, 0).blocks[kRigidVertexBlock], nullptr);
    }
    void TearDown() override
    {
        mesh.reset();
        DestroyMeshBufferPools();
    }

    // A fourth vertex at (5, 6, 7) and a second triangle over it, as a break or an undo leaves them.
    void AddVertex(MeshObjectLevel& lod)
    {
        lod.positions.push_back({5, 6, 7});
        lod.normals.push_back({0, 0, 1});
        lod.texCoords.push_back({0.5f, 0.25f});
        lod.faces.push_back({{0, 2, 3}});
        lod.faceValues.push_back(0);
        // Only the skinned object has runs; its new vertex needs a weight, a bone and a place in a
        // run so that the counts add up to 4.
        if (!lod.runs.empty()) {
            lod.weights.push_back(1);
            lod.boneIndices.push_back(lod.boneIndices.back());
            lod.runs.front().vertexCount += 1; // the one-influence run
        }
        lod.vertexCount = 4;
        lod.faceCount = 2;
    }

    static std::vector<float> VertexFloats(const BufferBlock* block, std::uint32_t index, std::uint32_t stride)
    {
        const VertexBufferRecord& record = *g_renderDevice.vertexBuffers[block->bufferSlot];
        std::vector<float> floats(stride / 4);
        // The block offset counts vertices, not bytes, so it is added to the index before scaling:
        // vertex 3 with a stride of 32 starts 96 bytes into the block.
        std::memcpy(floats.data(), record.buffer->Store().Bytes().data() + (block->offset + index) * stride, stride);
        return floats;
    }

    std::unique_ptr<Mesh> mesh;
};

} // namespace

TEST_F(MeshObjectRebuildTest, UploadedBlocksFollowTheNewShape)
{
    const struct {
        int object;
        int vertexSlot, triangleSlot;
        std::uint32_t stride;
    } cases[] = {{0, kRigidVertexBlock, kRigidTriangleBlock, 32}, {1, kSkin12VertexBlock, kSkin12TriangleBlock, 48}};
    for (const auto& c : cases) {
        MeshObjectLevel& lod = mesh->Object(0, c.object);
        AddVertex(lod);
        RebuildMeshObject(*mesh, 0, c.object);
        const BufferBlock* vertices = lod.blocks[c.vertexSlot];
        const BufferBlock* triangles = lod.blocks[c.triangleSlot];
        ASSERT_TRUE(vertices && triangles) << c.object;
        EXPECT_EQ(vertices->size, 4u) << c.object;
        // Two triangles with three indices each.
        EXPECT_EQ(triangles->size, 6u) << c.object;
        const std::vector<float> added = VertexFloats(vertices, 3, c.stride);
        // Only the first 8 floats are compared: position, normal and UV, which lead both layouts.
        // They fill the 32-byte vertex; the 48-byte one has four more.
        EXPECT_EQ(std::vector<float>(added.begin(), added.begin() + 8), (std::vector<float>{5, 6, 7, 0, 0, 1, 0.5f, 0.25f}))
            << c.object;
    }
    EXPECT_EQ(mesh->Object(0, 1).faceSplit[0].triangleCount, 2);
    EXPECT_EQ(mesh->Object(0, 1).faceSplit[0].vertexCount, 4);
}

TEST_F(MeshObjectRebuildTest, AnObjectWithoutBlocksStaysWithout)
{
    EvictMeshBufferPools();
    MeshObjectLevel& lod = mesh->Object(0, 0);
    AddVertex(lod);
    RebuildMeshObject(*mesh, 0, 0);
    // The rebuild must not allocate blocks for an object that has none, even though its arrays
    // have changed.
    for (BufferBlock* block : lod.blocks)
        EXPECT_EQ(block, nullptr);
}
