#pragma once
#include <cstdint>

class BufferPool;

// The six pools of the optional mesh upload, in the order of the mesh's
// block slots: rigid vertices and triangles, 1-2-influence vertices and
// triangles, 3-4-influence vertices and triangles. Nothing in the program
// creates them, so meshes normally keep their geometry in system memory.
constexpr int kMeshPoolCount = 6;
constexpr std::uint32_t kMeshPoolVertices = 32768;
constexpr std::uint32_t kMeshPoolIndices = 0x20000;
constexpr std::uint32_t kRigidVertexStride = 32;
constexpr std::uint32_t kSkin12VertexStride = 48;
constexpr std::uint32_t kSkin34VertexStride = 64;

void CreateMeshBufferPools();
void DestroyMeshBufferPools();
// Every block of every pool is taken back; the owners are told.
void EvictMeshBufferPools();
bool MeshBufferPoolsExist();
// Null while the pools do not exist.
BufferPool* GetMeshBufferPool(int slot);

// Vertices and triangles uploaded since start-up, per pool pair.
struct MeshUploadTotals {
    std::int32_t rigidVertices = 0, rigidTriangles = 0;
    std::int32_t skin12Vertices = 0, skin12Triangles = 0;
    std::int32_t skin34Vertices = 0, skin34Triangles = 0;
};
MeshUploadTotals& GetMeshUploadTotals();
