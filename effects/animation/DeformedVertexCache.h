#pragma once
#include "foundation/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AnimationManager;
class Mesh;

constexpr int kDeformedVertexBuckets = 191;

// Request flags of DeformedVertexCache::GetObjectVertices.
enum DeformRequest : std::uint32_t {
    kRequestPositions = 0x1,
    kRequestNormals = 0x2,
    kRequestNormalize = 0x4,
    kRequestBox = 0x8,
    kRequestNothing = 0x10,
};

// The deformed vertices of one (instance, mesh, level, object) in one frame.
struct DeformedVertexEntry {
    DeformedVertexEntry(std::uint32_t hash, const AnimationManager* instance, const Mesh* mesh, std::uint32_t lod,
                        std::uint32_t object);

    std::uint32_t hash;
    const AnimationManager* instance;
    const Mesh* mesh;
    std::uint32_t lod;
    std::uint32_t object;
    std::uint32_t frameStamp = 0;
    Vector3* positions = nullptr;
    Vector3* normals = nullptr;
    Vector3 boxMin{};
    Vector3 boxMax{};
    std::uint8_t boxValid = 0;
    std::uint8_t normalsNormalised = 0;
    // Computed at the entry's frame stamp.
    std::uint8_t positionsCurrent = 0;
    std::uint8_t normalsCurrent = 0;
};

// This frame's animated vertices, normals and boxes of mesh objects, each
// computed once per frame stamp of its instance.
class DeformedVertexCache {
public:
    DeformedVertexCache() = default;
    DeformedVertexCache(const DeformedVertexCache&) = delete;
    DeformedVertexCache& operator=(const DeformedVertexCache&) = delete;

    // Fills the outputs the flags ask for; the others may be null.
    void GetObjectVertices(AnimationManager& instance, int meshIndex, int object, int lod, std::uint32_t flags,
                           Vector3** positions, Vector3** normals, Vector3* boxMin, Vector3* boxMax);
    // Every entry to the free list, every vertex block rewound.
    void Reset();
    // Reset, then only the first vertex block remains.
    void Clear();
    DeformedVertexEntry& FindOrCreateEntry(const AnimationManager* instance, const Mesh* mesh, std::uint32_t lod,
                                           std::uint32_t object);
    static std::uint32_t HashKey(const AnimationManager* instance, const Mesh* mesh, std::uint32_t lod,
                                 std::uint32_t object);

    std::size_t GetEntryCount() const;
    std::size_t GetFreeCount() const { return free_.size(); }

private:
    void UpdateNodes(AnimationManager& instance, int meshIndex, const Mesh& mesh, int object, int lod);
    // The instance's node map with the parts without node on the root.
    const std::int32_t* DeformNodeMap(const AnimationManager& instance, int meshIndex, const Mesh& mesh);

    std::array<std::vector<DeformedVertexEntry*>, kDeformedVertexBuckets> buckets_;
    std::vector<DeformedVertexEntry*> free_;
    std::vector<std::unique_ptr<DeformedVertexEntry>> entries_; // owns every entry
    std::vector<std::int32_t> nodeMap_;
};

DeformedVertexCache& GetDeformedVertexCache();

// The box of the deformed level-0 objects of each mesh's bounds type class;
// inverted (FLT_MAX .. -FLT_MAX) without any.
void GetAnimationManagerBounds(AnimationManager& instance, Vector3& boxMin, Vector3& boxMax);
