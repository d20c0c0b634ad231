/*
 * Rebuilds the data derived from a mesh object's geometry and then, if the object had blocks
 * uploaded, replaces them.
 */
#include "editor/uv/MeshObjectRebuild.h"

#include "render/BufferPool.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"

#include <algorithm>

void RebuildMeshObject(Mesh& mesh, int level, int object)
{
    MeshObjectLevel& lod = mesh.Object(level, object);
    if (!lod.runs.empty()) {
        mesh.BuildBonePalette(level, object);
        mesh.BuildInfluenceSpans(level, object);
        mesh.SplitSkinnedFaces(level, object);
    }
    // One non-null block is enough to count as uploaded; an object with none is not uploaded here.
    const bool uploaded = std::any_of(lod.blocks.begin(), lod.blocks.end(), [](BufferBlock* b) { return b; });
    if (!uploaded || !MeshBufferPoolsExist())
        return;
    // The old blocks go back to their pools before UploadObject runs.
    for (int slot = 0; slot < kMeshBlockCount; ++slot)
        if (BufferPool* pool = GetMeshBufferPool(slot); pool && lod.blocks[slot])
            pool->ReleaseBlock(lod.blocks[slot]);
    mesh.UploadObject(object);
}
