/*
 * Gives callers the animated positions, normals and bounding box of a mesh object, working each
 * out on the first request in a frame and answering later ones from the stored result. A request
 * finds its entry by hash, compares the entry's frame stamp with the instance's, renews the node
 * matrices if they differ, then deforms only what is still lacking. Entries move between the
 * buckets and a free list, while their vertex arrays come from vertex blocks that Reset rewinds.
 */
#include "effects/animation/DeformedVertexCache.h"

#include "effects/animation/AnimationManager.h"
#include "effects/animation/VertexBlocks.h"
#include "foundation/Bounds.h"
#include "render/Mesh.h"

#include <cfloat>
#include <cstring>

namespace {

// The requests passed on to the mesh; the box is worked out here from the positions.
constexpr std::uint32_t kDeformBits = kRequestPositions | kRequestNormals | kRequestNormalize;

std::uint32_t AddressWord(const void* p)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

void ResetBox(Vector3& boxMin, Vector3& boxMax)
{
    boxMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    boxMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

} // namespace

DeformedVertexEntry::DeformedVertexEntry(std::uint32_t hash, const AnimationManager* instance, const Mesh* mesh,
                                         std::uint32_t lod, std::uint32_t object)
    : hash(hash), instance(instance), mesh(mesh), lod(lod), object(object)
{
}

std::uint32_t DeformedVertexCache::HashKey(const AnimationManager* instance, const Mesh* mesh, std::uint32_t lod,
                                           std::uint32_t object)
{
    // The sum wraps at 32 bits and different keys can give the same hash, which is why
    // FindOrCreateEntry also compares each part of the key.
    return AddressWord(instance) * 32169u + AddressWord(mesh) + lod + object * 257u;
}

DeformedVertexEntry& DeformedVertexCache::FindOrCreateEntry(const AnimationManager* instance, const Mesh* mesh,
                                                            std::uint32_t lod, std::uint32_t object)
{
    const std::uint32_t hash = HashKey(instance, mesh, lod, object);
    std::vector<DeformedVertexEntry*>& bucket = buckets_[hash % kDeformedVertexBuckets];
    for (DeformedVertexEntry* e : bucket) {
        if (e->hash == hash && e->instance == instance && e->object == object && e->mesh == mesh && e->lod == lod)
            return *e;
    }
    DeformedVertexEntry* entry = nullptr;
    if (!free_.empty()) {
        // The assignment below sets the array pointers back to null and the stamp to 0, so a
        // reused entry keeps nothing of its former object and gets new arrays.
        entry = free_.back();
        free_.pop_back();
        *entry = DeformedVertexEntry(hash, instance, mesh, lod, object);
    } else {
        entries_.push_back(std::make_unique<DeformedVertexEntry>(hash, instance, mesh, lod, object));
        entry = entries_.back().get();
        // Room for every entry, so that a Reset never grows the list.
        free_.reserve(entries_.size());
    }
    bucket.push_back(entry);
    return *entry;
}

// Bucket capacity is kept, so that a frame like the last allocates nothing.
void DeformedVertexCache::Reset()
{
    // An entry is either in a bucket or in the free list. Vertex pointers handed out earlier must
    // not be used after this, since the rewound blocks serve the next requests.
    for (std::vector<DeformedVertexEntry*>& bucket : buckets_) {
        free_.insert(free_.end(), bucket.begin(), bucket.end());
        bucket.clear();
    }
    RewindVertexBlocks();
}

void DeformedVertexCache::Clear()
{
    Reset();
    FreeSpareVertexBlocks();
}

std::size_t DeformedVertexCache::GetEntryCount() const
{
    std::size_t n = 0;
    for (const std::vector<DeformedVertexEntry*>& bucket : buckets_)
        n += bucket.size();
    return n;
}

// The nodes the object is deformed by, each with its skin matrix; a slot
// without node uses the root.
void DeformedVertexCache::UpdateNodes(AnimationManager& instance, int meshIndex, const Mesh& mesh, int object, int lod)
{
    const std::int32_t* map = instance.GetMeshNodeMap(meshIndex);
    const float time = instance.GetLastTime();
    auto compute = [&](int meshNode) {
        const int node = map[meshNode];
        instance.ComputeNodeMatrix(node >= 0 ? node : 0, time, 1);
    };
    if (mesh.GetObjectFlags(object) & kMeshSkinned) {
        for (int slot = 0; slot < mesh.GetPaletteSize(lod, object); ++slot)
            compute(mesh.GetPaletteNode(lod, object, slot));
    } else {
        compute(object);
    }
}

const std::int32_t* DeformedVertexCache::DeformNodeMap(const AnimationManager& instance, int meshIndex, const Mesh& mesh)
{
    const std::int32_t* map = instance.GetMeshNodeMap(meshIndex);
    // A copy is changed so that the instance's own map keeps its negative entries. Node 0 is the
    // same fallback as in UpdateNodes, so the matrix read is the one computed there. The result
    // lasts until the next call, which overwrites nodeMap_.
    nodeMap_.assign(map, map + mesh.GetNodeCount());
    for (std::int32_t& node : nodeMap_) {
        if (node < 0)
            node = 0;
    }
    return nodeMap_.data();
}

void DeformedVertexCache::GetObjectVertices(AnimationManager& instance, int meshIndex, int object, int lod,
                                            std::uint32_t flags, Vector3** positions, Vector3** normals,
                                            Vector3* boxMin, Vector3* boxMax)
{
    const Mesh& mesh = *instance.GetMesh(meshIndex);
    DeformedVertexEntry& e = FindOrCreateEntry(&instance, &mesh, static_cast<std::uint32_t>(lod),
                                               static_cast<std::uint32_t>(object));
    const bool fresh = e.frameStamp == instance.GetFrameStamp();
    // The first request at a new stamp drops the results but keeps the arrays, whose size is fixed
    // by the mesh, level and object in the key. The node matrices must be renewed before the mesh
    // reads them below.
    if (!fresh) {
        e.frameStamp = instance.GetFrameStamp();
        e.positionsCurrent = 0;
        e.normalsCurrent = 0;
        e.normalsNormalised = 0;
        e.boxValid = 0;
        UpdateNodes(instance, meshIndex, mesh, object, lod);
    }
    // With kRequestNothing or no flags at all, the call does no more than renew the node matrices.
    if ((flags & ~std::uint32_t{kRequestNothing}) == 0)
        return;
    const int vertexCount = mesh.GetVertexCount(lod, object);
    // A box needs this frame's positions.
    if ((flags & kRequestBox) && !(e.boxValid && fresh) && !e.positionsCurrent)
        flags |= kRequestPositions;

    if (flags & kRequestPositions) {
        if (!e.positions)
            e.positions = AllocateVertices(vertexCount);
        else if (e.positionsCurrent)
            flags &= ~std::uint32_t{kRequestPositions};
        if (positions)
            *positions = e.positions;
    }
    if (flags & kRequestBox) {
        if (e.boxValid && fresh) {
            if (boxMin)
                *boxMin = e.boxMin;
            if (boxMax)
                *boxMax = e.boxMax;
            flags &= ~std::uint32_t{kRequestBox};
        } else {
            ResetBox(e.boxMin, e.boxMax);
        }
    }
    if (flags & kRequestNormals) {
        if (!e.normals) {
            e.normals = AllocateVertices(vertexCount);
        } else if (e.normalsCurrent) {
            // Only the missing step is left: after a request of 0x2, one of 0x6 passes 0x4 alone
            // to the mesh, while 0x6 after 0x6 passes nothing.
            flags &= ~std::uint32_t{kRequestNormals};
            if (e.normalsNormalised)
                flags &= ~std::uint32_t{kRequestNormalize};
        }
        if (normals)
            *normals = e.normals;
    }
    if (const std::uint32_t deform = flags & kDeformBits) {
        const std::int32_t* map = DeformNodeMap(instance, meshIndex, mesh);
        if (mesh.GetObjectFlags(object) & kMeshSkinned)
            mesh.SkinObjectVertices(lod, object, map, instance.GetSkinMatrices(), e.positions, e.normals, deform);
        else
            mesh.TransformObjectVertices(lod, object, map, instance.GetSkinMatrices(), e.positions, e.normals, deform);
        // The bits are or-ed in, since a pass for normals alone must not mark positions computed
        // earlier in the frame as missing.
        e.positionsCurrent |= (deform & kRequestPositions) != 0;
        e.normalsCurrent |= (deform & kRequestNormals) != 0;
        if (deform & kRequestNormalize)
            e.normalsNormalised = 1;
    }
    if (flags & kRequestBox) {
        // The positions are of this frame here, because a box request adds kRequestPositions
        // unless they are already current.
        ComputeBoundingBox(e.positions, vertexCount, e.boxMin, e.boxMax);
        e.boxValid = 1;
        if (boxMin)
            *boxMin = e.boxMin;
        if (boxMax)
            *boxMax = e.boxMax;
    }
}

DeformedVertexCache& GetDeformedVertexCache()
{
    static DeformedVertexCache cache;
    return cache;
}

void GetAnimationManagerBounds(AnimationManager& instance, Vector3& boxMin, Vector3& boxMax)
{
    // Starting inverted lets the first object's box replace it, as min(FLT_MAX, x) is x. Objects
    // spanning -1 to 2 and 0 to 5 on an axis then give -1 to 5.
    ResetBox(boxMin, boxMax);
    DeformedVertexCache& cache = GetDeformedVertexCache();
    for (int m = 0; m < instance.GetMeshCount(); ++m) {
        const Mesh& mesh = *instance.GetMesh(m);
        for (int k = mesh.GetFirstOfType(mesh.GetBoundsTypeClass()); k >= 0; k = mesh.GetNextOfType(k)) {
            Vector3 objectMin, objectMax;
            // The results stay in the cache, so a later level-0 request for these positions at the
            // same stamp is answered without deforming again.
            cache.GetObjectVertices(instance, m, k, 0, kRequestPositions | kRequestBox, nullptr, nullptr, &objectMin,
                                    &objectMax);
            boxMin = {std::min(boxMin.x, objectMin.x), std::min(boxMin.y, objectMin.y), std::min(boxMin.z, objectMin.z)};
            boxMax = {std::max(boxMax.x, objectMax.x), std::max(boxMax.y, objectMax.y), std::max(boxMax.z, objectMax.z)};
        }
    }
}
