/*
 * Holds the six buffer pools for mesh geometry and the running upload totals. Even slots are
 * vertex pools and odd ones index pools, one pair per kind of object, so a mesh's block slot
 * number is also its pool number.
 */
#include "render/MeshBufferPools.h"

#include "render/BufferPool.h"

#include <array>

namespace {

bool g_poolsExist = false;
std::array<BufferPool*, kMeshPoolCount> g_pools{};

BufferPool* CreateVertexPool(std::uint32_t stride)
{
    return BufferPool::Create(kVertexBufferPool, 0, stride, kMeshPoolVertices, 1, 4, 10, 2, 1);
}

BufferPool* CreateIndexPool() { return BufferPool::Create(kIndexBufferPool, 0, 0, kMeshPoolIndices, 1, 4, 10, 2, 1); }

} // namespace

void CreateMeshBufferPools()
{
    g_poolsExist = true;
    // Overwrites whatever the slots held, so earlier pools must be destroyed first.
    g_pools = {CreateVertexPool(kRigidVertexStride),  CreateIndexPool(), CreateVertexPool(kSkin12VertexStride),
               CreateIndexPool(), CreateVertexPool(kSkin34VertexStride), CreateIndexPool()};
}

void DestroyMeshBufferPools()
{
    for (BufferPool*& pool : g_pools) {
        BufferPool::Destroy(pool);
        // Keeps GetMeshBufferPool from handing out a destroyed pool.
        pool = nullptr;
    }
    g_poolsExist = false;
}

void EvictMeshBufferPools()
{
    if (!g_poolsExist)
        return;
    for (BufferPool* pool : g_pools)
        if (pool)
            pool->EvictAll();
}

bool MeshBufferPoolsExist() { return g_poolsExist; }

BufferPool* GetMeshBufferPool(int slot) { return g_pools[slot]; }

MeshUploadTotals& GetMeshUploadTotals()
{
    static MeshUploadTotals totals;
    return totals;
}
