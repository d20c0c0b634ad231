/*
 * Checks the way of a mesh from loaded data into shared vertex and index buffers, and back out
 * again. A load splits skinned faces by influence count and writes each part into a block taken
 * from a pool; the tests then read the bytes back through the block's buffer slot and offset in
 * the global device record. Pools have to exist before the load, or nothing is split or uploaded.
 * Mesh and pools point at each other's blocks, so eviction and destruction are tried from both
 * sides. Upload totals outlive a single mesh and are compared as differences.
 */
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/VertexBuffer.h"
#include "render/BufferPool.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"
#include "testing/RenderDeviceFixture.h"

#include "testing/SkinFixture.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using testing::HasSubstr;

// Hull: rigid quad. Crew: influence counts 1, 2, 3, 1, 2 over bones 3 to 8.
// Arm: at most two influences. Objects are nodes 0 to 2.
std::vector<FixtureMeshObject> UploadObjects()
{
    // Without influences the object stays rigid; its 4 vertices and 2 triangles are the counts
    // expected of the rigid blocks.
    FixtureMeshObject hull = MakeFixtureObject("Hull", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                               {{{0, 1, 2}}, {{0, 2, 3}}});
    // A face goes by its most influenced corner. {0, 1, 4} and {3, 4, 0} reach two influences at
    // most and land in the first partition; {0, 1, 2} contains vertex 2 with three and lands in
    // the second. Bone 6 is left out, so the palette has a gap.
    FixtureMeshObject crew = MakeFixtureObject(
        "Crew", {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}}, {{{0, 1, 4}}, {{0, 1, 2}}, {{3, 4, 0}}},
        {{{5, 0.9f}}, {{3, .5f}, {7, .5f}}, {{4, .5f}, {5, .25f}, {3, .25f}}, {{8, 1}}, {{3, .75f}, {4, .25f}}});
    // The corners have 1, 2 and 1 influences, so the second partition stays empty.
    FixtureMeshObject arm = MakeFixtureObject("Arm", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {{{0, 1, 2}}},
                                              {{{6, 1}}, {{6, .5f}, {3, .5f}}, {{6, 1}}});
    return {hull, crew, arm};
}

class MeshUploadTest : public RenderDeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenWindowed()); }
    // A mesh held by a test's local variable is gone by now, so it gives its blocks back while the
    // pools still exist. This also runs after tests that destroyed the pools or never made them,
    // so the call must cope with none.
    void TearDown() override { DestroyMeshBufferPools(); }

    // The pools come first because the load itself does the splitting and the first upload.
    std::unique_ptr<Mesh> LoadWithPools()
    {
        CreateMeshBufferPools();
        return LoadFixtureMesh("ship.msh", UploadObjects(), 6);
    }

    // `count` floats of the element at `index` of the block's buffer.
    static std::vector<float> VertexFloats(const BufferBlock* block, std::uint32_t index, std::uint32_t stride)
    {
        const VertexBufferRecord& record = *g_renderDevice.vertexBuffers[block->bufferSlot];
        std::vector<float> floats(stride / 4);
        // The block's offset counts vertices, not bytes, so the index is added before scaling:
        // offset 0, index 2 and stride 32 give byte 64.
        std::memcpy(floats.data(), record.buffer->Store().Bytes().data() + (block->offset + index) * stride, stride);
        return floats;
    }

    // Reads the whole block. Offset and size count 16-bit indices, hence the factor of two for
    // bytes.
    static std::vector<std::uint16_t> Indices(const BufferBlock* block)
    {
        const IndexBufferRecord& record = *g_renderDevice.indexBuffers[block->bufferSlot];
        std::vector<std::uint16_t> indices(block->size);
        std::memcpy(indices.data(), record.buffer->Store().Bytes().data() + 2 * block->offset, 2 * block->size);
        return indices;
    }
};

// Pools come in pairs, one pair for each vertex layout: vertices in the even slot, their indices
// in the odd slot after it. Layout 1, for example, has slots 2 and 3 and a stride of 48.
TEST_F(MeshUploadTest, PoolsFollowTheTable)
{
    EXPECT_FALSE(MeshBufferPoolsExist());
    EXPECT_EQ(GetMeshBufferPool(0), nullptr);
    CreateMeshBufferPools();
    ASSERT_TRUE(MeshBufferPoolsExist());
    const std::uint32_t strides[3] = {32, 48, 64};
    for (int i = 0; i < 3; ++i) {
        const BufferPool& vertices = *GetMeshBufferPool(2 * i);
        const BufferPool& indices = *GetMeshBufferPool(2 * i + 1);
        EXPECT_EQ(vertices.GetType(), kVertexBufferPool);
        EXPECT_EQ(vertices.GetStride(), strides[i]);
        EXPECT_EQ(vertices.GetBufferSize(), 32768u);
        EXPECT_EQ(indices.GetType(), kIndexBufferPool);
        EXPECT_EQ(indices.GetBufferSize(), 0x20000u);
        // Each pool owns one buffer straight after creation, before a mesh asks for space.
        EXPECT_EQ(vertices.GetBufferCount() + indices.GetBufferCount(), 2);
        EXPECT_EQ(g_renderDevice.vertexBuffers[i]->stride, strides[i]);
    }
    DestroyMeshBufferPools();
    EXPECT_FALSE(MeshBufferPoolsExist());
    EXPECT_EQ(g_renderDevice.vertexBuffers[0], nullptr);
    EXPECT_EQ(g_renderDevice.indexBuffers[0], nullptr);
}

// Each partition has its own vertex list, and its triangles index that list rather than the
// object's vertices.
TEST_F(MeshUploadTest, SkinnedFacesSplitByInfluenceCount)
{
    auto mesh = LoadWithPools();
    const auto& crew = mesh->Object(0, 1).faceSplit;
    EXPECT_EQ(crew[0].triangleCount, 2);
    EXPECT_EQ(crew[0].vertexCount, 4);
    // Vertices are listed in order of first use: face {0, 1, 4} adds 0, 1 and 4, then {3, 4, 0}
    // adds only 3. The second face therefore becomes {3, 2, 0} in local numbers.
    EXPECT_EQ(crew[0].vertices, (std::vector<std::uint16_t>{0, 1, 4, 3}));
    EXPECT_EQ(crew[0].triangles, (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 0}));
    EXPECT_EQ(crew[1].triangleCount, 1);
    // Vertices 0 and 1 appear in both partitions, so they are stored twice.
    EXPECT_EQ(crew[1].vertices, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(crew[1].triangles, (std::vector<std::uint16_t>{0, 1, 2}));

    const auto& arm = mesh->Object(0, 2).faceSplit;
    EXPECT_EQ(arm[0].triangleCount, 1);
    EXPECT_EQ(arm[1].triangleCount, 0);
    EXPECT_EQ(arm[1].vertexCount, 0);
    EXPECT_TRUE(arm[1].vertices.empty() && arm[1].triangles.empty());
}

TEST_F(MeshUploadTest, WithoutPoolsNothingIsSplitOrUploaded)
{
    auto mesh = LoadFixtureMesh("ship.msh", UploadObjects(), 6);
    EXPECT_EQ(mesh->Object(0, 1).faceSplit[0].triangleCount, 0);
    for (BufferBlock* block : mesh->Object(0, 0).blocks)
        EXPECT_EQ(block, nullptr);
    EXPECT_EQ(g_renderDevice.vertexBuffers[0], nullptr);
}

TEST_F(MeshUploadTest, RigidVerticesAndTrianglesAreWritten)
{
    // A copy, not a reference, because the totals keep growing during the load and over earlier
    // tests.
    const MeshUploadTotals before = GetMeshUploadTotals();
    auto mesh = LoadWithPools();
    const MeshObjectLevel& hull = mesh->Object(0, 0);
    const BufferBlock* vertices = hull.blocks[kRigidVertexBlock];
    const BufferBlock* triangles = hull.blocks[kRigidTriangleBlock];
    ASSERT_TRUE(vertices && triangles);
    EXPECT_EQ(vertices->size, 4u);
    EXPECT_EQ(vertices->owner, mesh.get());
    // Position first, then 0, 0, 1, then a pair that equals x and y in this fixture.
    EXPECT_EQ(VertexFloats(vertices, 2, 32), (std::vector<float>{1, 1, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(Indices(triangles), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(vertices->age, 12u); // touched once after filling
    EXPECT_EQ(triangles->age, 12u);

    const MeshUploadTotals& after = GetMeshUploadTotals();
    EXPECT_EQ(after.rigidVertices - before.rigidVertices, 4);
    EXPECT_EQ(after.rigidTriangles - before.rigidTriangles, 2);
    // Crew gives 4 vertices to the first partition and Arm 3. Crew's total over both partitions is
    // 7 although it has 5 vertices, since shared ones count again.
    EXPECT_EQ(after.skin12Vertices - before.skin12Vertices, 4 + 3);
    EXPECT_EQ(after.skin12Triangles - before.skin12Triangles, 2 + 1);
    EXPECT_EQ(after.skin34Vertices - before.skin34Vertices, 3);
    EXPECT_EQ(after.skin34Triangles - before.skin34Triangles, 1);
    // The log prints the running totals, not this mesh's share, so the expected text uses the
    // totals themselves.
    EXPECT_THAT(ErrorLog(), HasSubstr("s34 vertex count: " + std::to_string(after.skin34Vertices) +
                                      "\nface count: " + std::to_string(after.skin34Triangles) + "\n"));
    EXPECT_THAT(ErrorLog(), HasSubstr("vertex count: " + std::to_string(after.rigidVertices) + "\n"));
}

// Both skinned layouts start with the 8 rigid floats. Stride 48 adds two weights and two bone
// indices, stride 64 four of each; unused places are 0.
TEST_F(MeshUploadTest, SkinnedVerticesCarryWeightsAndPaletteSlots)
{
    auto mesh = LoadWithPools();
    const MeshObjectLevel& crew = mesh->Object(0, 1);
    // The palette holds the nodes this object uses, once each and ascending. A vertex stores three
    // times the palette slot: node 5 is slot 2 and is written as 6.
    ASSERT_EQ(crew.palette, (std::vector<std::int32_t>{3, 4, 5, 7, 8}));
    const BufferBlock* low = crew.blocks[kSkin12VertexBlock];
    const BufferBlock* high = crew.blocks[kSkin34VertexBlock];
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->size, 4u);
    EXPECT_EQ(high->size, 3u);
    // Partition 0, local vertex 0: object vertex 0, one influence on node 5 (slot 2).
    EXPECT_EQ(VertexFloats(low, 0, 48), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 0.9f, 0, 6, 0}));
    // Local vertex 2: object vertex 4, nodes 3 and 4.
    EXPECT_EQ(VertexFloats(low, 2, 48), (std::vector<float>{4, 0, 1, 0, 0, 1, 4, 0, .75f, .25f, 0, 3}));
    // Partition 1: the same one-influence vertex, then a three-influence one.
    EXPECT_EQ(VertexFloats(high, 0, 64),
              (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 0.9f, 0, 0, 0, 6, 0, 0, 0}));
    // Nodes 4, 5 and 3 are slots 1, 2 and 0, which gives 3, 6, 0; the fourth influence is unused.
    EXPECT_EQ(VertexFloats(high, 2, 64),
              (std::vector<float>{2, 0, 1, 0, 0, 1, 2, 0, .5f, .25f, .25f, 0, 3, 6, 0, 0}));
    EXPECT_EQ(Indices(crew.blocks[kSkin12TriangleBlock]), (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 0}));
    EXPECT_EQ(Indices(crew.blocks[kSkin34TriangleBlock]), (std::vector<std::uint16_t>{0, 1, 2}));

    const MeshObjectLevel& arm = mesh->Object(0, 2);
    EXPECT_NE(arm.blocks[kSkin12VertexBlock], nullptr);
    EXPECT_EQ(arm.blocks[kSkin34VertexBlock], nullptr); // an empty partition gets no block
    EXPECT_EQ(arm.blocks[kSkin34TriangleBlock], nullptr);
}

// Blocks that are still held are not locked or written again; an upload just raises their age,
// here from 12 after the load to 14.
TEST_F(MeshUploadTest, SecondUploadOnlyAgesTheBlocks)
{
    auto mesh = LoadWithPools();
    const std::size_t locks = Log().Count("Lock");
    mesh->UploadObject(1);
    EXPECT_EQ(Log().Count("Lock"), locks);
    // Relies on the four skinned slots being consecutive values.
    for (int slot = kSkin12VertexBlock; slot <= kSkin34TriangleBlock; ++slot)
        EXPECT_EQ(mesh->Object(0, 1).blocks[slot]->age, 14u) << slot;
}

// Eviction has to null the mesh's own pointers, because a null block is what shows that the data
// must be written again.
TEST_F(MeshUploadTest, TakenBackBlocksAreFilledAgainOnTheNextUpload)
{
    auto mesh = LoadWithPools();
    EvictMeshBufferPools();
    for (BufferBlock* block : mesh->Object(0, 0).blocks)
        EXPECT_EQ(block, nullptr);
    for (BufferBlock* block : mesh->Object(0, 1).blocks)
        EXPECT_EQ(block, nullptr);

    const std::size_t locks = Log().Count("Lock");
    mesh->UploadObject(0);
    // One lock for the vertex block and one for the index block; the hull has no others.
    EXPECT_EQ(Log().Count("Lock"), locks + 2);
    const BufferBlock* vertices = mesh->Object(0, 0).blocks[kRigidVertexBlock];
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(VertexFloats(vertices, 1, 32), (std::vector<float>{1, 0, 0, 0, 0, 1, 1, 0}));
}

TEST_F(MeshUploadTest, LevelFilesGetTheirOwnBlocksAndSharedLevelsNone)
{
    CreateMeshBufferPools();
    FixtureMesh level;
    level.objects = {MakeFixtureObject("Hull", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{{0, 1, 2}}})};
    // Has to be on disk before the load, which finds it by the base name plus the level suffix.
    WriteMeshFixture("hull_lod2.msh", level);
    auto mesh = LoadFixtureMesh("hull.msh", {UploadObjects()[0]}, 0);
    const BufferBlock* base = mesh->Object(0, 0).blocks[kRigidVertexBlock];
    const BufferBlock* second = mesh->Object(2, 0).blocks[kRigidVertexBlock];
    ASSERT_TRUE(base && second);
    EXPECT_NE(base, second);
    EXPECT_EQ(second->size, 3u);
    EXPECT_EQ(mesh->Object(1, 0).blocks[kRigidVertexBlock], base); // level 1 shares level 0
    // The list has exactly three blocks, so the shared level did not add another one.
    EXPECT_EQ(GetMeshBufferPool(kRigidVertexBlock)->GetFirstBlock()->next->next->next, nullptr);
}

TEST_F(MeshUploadTest, DestroyingTheMeshFreesItsBlocks)
{
    auto mesh = LoadWithPools();
    mesh.reset();
    // The pools stay, so their block lists can still be walked after the mesh has gone.
    for (int slot = 0; slot < kMeshPoolCount; ++slot)
        for (const BufferBlock* block = GetMeshBufferPool(slot)->GetFirstBlock(); block; block = block->next)
            EXPECT_FALSE(block->flags & kBufferBlockInUse) << slot;
}

// Here the pools go first while the mesh lives on. Its pointers must be cleared, or its destructor
// would later reach into freed blocks.
TEST_F(MeshUploadTest, DestroyingThePoolsClearsTheMeshBlocks)
{
    auto mesh = LoadWithPools();
    DestroyMeshBufferPools();
    for (int object = 0; object < 3; ++object)
        for (BufferBlock* block : mesh->Object(0, object).blocks)
            EXPECT_EQ(block, nullptr) << object;
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(g_renderDevice.vertexBuffers[slot], nullptr);
        EXPECT_EQ(g_renderDevice.indexBuffers[slot], nullptr);
    }
}

TEST_F(MeshUploadTest, RefusedVertexBuffersLeaveTheMeshInSystemMemory)
{
    // Set before the pools are made; the high count makes later attempts fail as well as the
    // first.
    backend.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 100);
    const MeshUploadTotals before = GetMeshUploadTotals();
    auto mesh = LoadWithPools();
    for (int slot : {kRigidVertexBlock, kSkin12VertexBlock, kSkin34VertexBlock}) {
        EXPECT_EQ(GetMeshBufferPool(slot)->GetFirstBlock(), nullptr) << slot;
        EXPECT_EQ(GetMeshBufferPool(slot)->GetBufferCount(), 0) << slot;
        EXPECT_EQ(mesh->Object(0, 0).blocks[slot], nullptr) << slot;
    }
    // Index buffers are not refused, so a mesh can hold triangle blocks without vertex blocks.
    EXPECT_NE(mesh->Object(0, 0).blocks[kRigidTriangleBlock], nullptr);
    EXPECT_EQ(GetMeshUploadTotals().rigidVertices, before.rigidVertices);
    // The positions stay readable from the mesh's own copy.
    EXPECT_EQ(mesh->GetPositions(0, 0)[2].x, 1.0f);
}

} // namespace
