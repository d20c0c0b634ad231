// Copying textured objects into blocks of the mesh buffer pools.
#include "foundation/LogChannels.h"
#include "foundation/UniqueIntList.h"
#include "render/BufferPool.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceStreams.h"

#include <algorithm>

namespace {

// Copies textured objects into blocks of the mesh buffer pools and later releases those blocks. A
// rigid object fills one vertex and one triangle block, while a skinned one is split into faces
// whose vertices have at most two influences and the remaining faces, each part with its own
// vertex layout. SplitSkinnedFaces must run before a skinned upload; BuildBonePalette calls it if
// the pools exist. A block already held is kept, so a repeated upload fills just the empty slots.
// Levels shared from another are passed over on upload and release.
struct RigidVertex {
    Vector3 position, normal;
    MeshTexCoord uv;
};
template <int N> struct SkinVertex {
    Vector3 position, normal;
    MeshTexCoord uv;
    float weights[N];
    float bones[N]; // palette slot x 3
};
// Vertices are copied into the buffers as raw bytes, so their sizes must equal the strides
// exactly.
static_assert(sizeof(RigidVertex) == kRigidVertexStride && sizeof(SkinVertex<2>) == kSkin12VertexStride &&
              sizeof(SkinVertex<4>) == kSkin34VertexStride);

// Per vertex: its influence count and its first weight and bone entry.
struct VertexInfluence {
    int count = 0;
    std::size_t firstEntry = 0;
};

// Expands the runs to one entry per vertex: a run of 2 vertices with 1 bone and a run of 1 vertex
// with 3 give (1, 0), (1, 1) and (3, 2).
std::vector<VertexInfluence> VertexInfluences(const MeshObjectLevel& lod)
{
    std::vector<VertexInfluence> result;
    result.reserve(lod.vertexCount);
    std::size_t entry = 0;
    for (const SkinRun& run : lod.runs) {
        for (int t = 0; t < run.vertexCount; ++t, entry += run.influenceCount)
            result.push_back({run.influenceCount, entry});
    }
    result.resize(lod.vertexCount);
    return result;
}

template <class Vertex> void SetSurface(Vertex& out, const MeshObjectLevel& lod, int v)
{
    out.position = lod.positions[v];
    // LoadObject may have skipped normals and texture coordinates; zeros then take their place.
    out.normal = v < static_cast<int>(lod.normals.size()) ? lod.normals[v] : Vector3{0, 0, 0};
    out.uv = v < static_cast<int>(lod.texCoords.size()) ? lod.texCoords[v] : MeshTexCoord{0, 0};
}

template <int N>
std::vector<SkinVertex<N>> SkinVertices(const MeshObjectLevel& lod, const std::vector<VertexInfluence>& influences,
                                        const SkinFacePartition& partition)
{
    // The order is that of the partition's vertex list, because its triangles hold positions in
    // that list and not the object's own vertex numbers.
    std::vector<SkinVertex<N>> vertices(partition.vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        SkinVertex<N>& out = vertices[i];
        const int v = partition.vertices[i];
        SetSurface(out, lod, v);
        const VertexInfluence& influence = influences[v];
        for (int j = 0; j < N; ++j) {
            // Missing influences become zeros: a vertex with 3 influences in the layout of 4 gets
            // weight 0 and bone 0 in the last place.
            const bool present = j < influence.count;
            const std::size_t entry = influence.firstEntry + j;
            out.weights[j] = present ? lod.weights[entry] : 0.0f;
            // The map turns a node into its palette slot. If the palette holds nodes 4 and 9, bone
            // 9 is slot 1 and is stored as 3.
            out.bones[j] = present ? static_cast<float>(lod.paletteMap[lod.boneIndices[entry]] * 3) : 0.0f;
        }
    }
    return vertices;
}

// Gives the slot a block of `elements` from its pool when it has none and
// writes the items into it; an empty item list gets no block.
template <class Item, class Allocator>
void FillBlock(MeshObjectLevel& lod, int slot, const std::vector<Item, Allocator>& items, std::uint32_t elements,
               BufferOwner* owner, std::int32_t& total, std::int32_t counted)
{
    // A reference, so that the block allocated below is recorded in the object.
    BufferBlock*& block = lod.blocks[slot];
    BufferPool* pool = GetMeshBufferPool(slot);
    if (block || !pool || elements == 0)
        return;
    block = pool->Allocate(elements, owner);
    // A failed allocation leaves the slot empty and the totals unchanged, so a later upload tries
    // again.
    if (!block)
        return;
    if (pool->GetType() == kVertexBufferPool) {
        rdLockVertexBuffer(block->bufferSlot, block->offset, block->size);
        rdEmitBytes(items.data(), static_cast<std::uint32_t>(items.size() * sizeof(Item)));
        rdUnlockVertexBuffer();
    } else {
        rdLockIndexBuffer(block->bufferSlot, block->offset, block->size);
        // Items are either whole triangles or single indices, so the length is given in indices:
        // 10 triangles make 30 elements.
        rdEmitIndices(reinterpret_cast<const std::uint16_t*>(items.data()), elements);
        rdUnlockIndexBuffer();
    }
    // Added just when a block was filled. Triangle blocks are sized in indices but counted in
    // triangles, which is why this number is passed separately.
    total += counted;
}

void TouchBlocks(const MeshObjectLevel& lod, int first, int last)
{
    for (int slot = first; slot <= last; ++slot)
        if (BufferPool* pool = GetMeshBufferPool(slot))
            pool->TouchBlock(lod.blocks[slot]);
}

// One vertex with more than two influences moves the whole face to part 1, since a triangle is
// stored in a single vertex layout.
int Partition(const std::vector<VertexInfluence>& influences, const MeshTriangle& face)
{
    for (std::uint16_t v : face.index)
        if (influences[v].count > 2)
            return 1;
    return 0;
}

} // namespace

void Mesh::SplitSkinnedFaces(int level, int object)
{
    MeshObjectLevel& lod = Object(level, object);
    const std::vector<VertexInfluence> influences = VertexInfluences(lod);
    // A vertex used by faces of both parts is listed in both. If vertex 3 alone has three
    // influences, faces (0, 1, 2) and (1, 2, 3) give the lists 0, 1, 2 and 1, 2, 3.
    std::array<UniqueIntList, 2> used;
    for (const MeshTriangle& face : lod.faces)
        for (std::uint16_t v : face.index)
            used[Partition(influences, face)].Add(v);
    for (int p = 0; p < 2; ++p) {
        lod.faceSplit[p] = {};
        lod.faceSplit[p].vertexCount = used[p].GetCount();
        for (std::int32_t v : used[p].GetValues())
            lod.faceSplit[p].vertices.push_back(static_cast<std::uint16_t>(v));
    }
    for (const MeshTriangle& face : lod.faces) {
        const int p = Partition(influences, face);
        ++lod.faceSplit[p].triangleCount;
        for (std::uint16_t v : face.index) {
            // Renumbers the corner within its part, so face (1, 2, 3) of that example becomes 0,
            // 1, 2.
            const int local = used[p].IndexOf(v);
            lod.faceSplit[p].triangles.push_back(local < 0 ? 0xFFFF : static_cast<std::uint16_t>(local));
        }
    }
}

void Mesh::UploadObject(int object)
{
    for (int level = 0; level < kMeshLevelCount; ++level) {
        // A shared level has no blocks of its own to fill; its objects are handled at the level
        // they come from.
        if (!levels_[level] || shared_[level])
            continue;
        MeshObjectLevel& lod = Object(level, object);
        if (flags_[object] & kMeshSkinned)
            UploadSkinned(lod);
        else
            UploadRigid(lod);
    }
}

void Mesh::UploadRigid(MeshObjectLevel& lod)
{
    MeshUploadTotals& totals = GetMeshUploadTotals();
    std::vector<RigidVertex> vertices;
    // Building the vertices is wasted work when the block exists. The list then stays empty, and
    // FillBlock returns before using it.
    if (!lod.blocks[kRigidVertexBlock]) {
        vertices.resize(lod.vertexCount);
        for (int v = 0; v < lod.vertexCount; ++v)
            SetSurface(vertices[v], lod, v);
    }
    FillBlock(lod, kRigidVertexBlock, vertices, lod.vertexCount, this, totals.rigidVertices, lod.vertexCount);
    FillBlock(lod, kRigidTriangleBlock, lod.faces, 3 * lod.faceCount, this, totals.rigidTriangles, lod.faceCount);
    TouchBlocks(lod, kRigidVertexBlock, kRigidTriangleBlock);
}

void Mesh::UploadSkinned(MeshObjectLevel& lod)
{
    MeshUploadTotals& totals = GetMeshUploadTotals();
    const std::vector<VertexInfluence> influences = VertexInfluences(lod);
    const SkinFacePartition& low = lod.faceSplit[0];
    const SkinFacePartition& high = lod.faceSplit[1];
    // The argument is built before FillBlock can test the slot, so the test is made here as well.
    if (!lod.blocks[kSkin12VertexBlock])
        FillBlock(lod, kSkin12VertexBlock, SkinVertices<2>(lod, influences, low), low.vertexCount, this,
                  totals.skin12Vertices, low.vertexCount);
    FillBlock(lod, kSkin12TriangleBlock, low.triangles, 3 * low.triangleCount, this, totals.skin12Triangles,
              low.triangleCount);
    if (!lod.blocks[kSkin34VertexBlock])
        FillBlock(lod, kSkin34VertexBlock, SkinVertices<4>(lod, influences, high), high.vertexCount, this,
                  totals.skin34Vertices, high.vertexCount);
    FillBlock(lod, kSkin34TriangleBlock, high.triangles, 3 * high.triangleCount, this, totals.skin34Triangles,
              high.triangleCount);
    TouchBlocks(lod, kSkin12VertexBlock, kSkin34TriangleBlock);
}

void Mesh::UploadTexturedObjects()
{
    // Depends on the lists from BuildTypeLists, so the constructor calls this after them.
    for (int i = GetFirstOfType(kMeshClassTextured); i != -1; i = GetNextOfType(i))
        UploadObject(i);
    const MeshUploadTotals& totals = GetMeshUploadTotals();
    LogError("vertex count: %d\nface count: %d\n", totals.rigidVertices, totals.rigidTriangles);
    LogError("s12 vertex count: %d\nface count: %d\n", totals.skin12Vertices, totals.skin12Triangles);
    LogError("s34 vertex count: %d\nface count: %d\n", totals.skin34Vertices, totals.skin34Triangles);
}

void Mesh::ReleaseBufferBlocks()
{
    if (!MeshBufferPoolsExist())
        return;
    for (int level = 0; level < kMeshLevelCount; ++level) {
        if (!levels_[level] || shared_[level])
            continue;
        // Visits each object whatever its type; slots that were never filled are null and are
        // passed over.
        for (MeshObjectLevel& lod : levels_[level]->objects)
            for (int slot = 0; slot < kMeshBlockCount; ++slot)
                if (BufferPool* pool = GetMeshBufferPool(slot); pool && lod.blocks[slot])
                    pool->ReleaseBlock(lod.blocks[slot]);
    }
}
