#pragma once
#include "effects/animation/TimeRange.h"

#include "foundation/Matrix4.h"
#include "foundation/NameTable.h"
#include "foundation/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimationClip;
class ChunkFile;
class Material;
class Mesh;
struct SoundTrackEvent;

// A particle system the instance started at one of its nodes.
struct NodeParticlePair {
    std::int32_t node = -1;
    std::int32_t system = -1;
};

// The objects of a mesh that take one material.
struct MaterialChange {
    Material* material = nullptr;
    std::vector<std::string> objectNames;
};

constexpr int kObjectIndexBuckets = 23;
constexpr std::uint32_t kHiddenNodeFlag = 0x20;
constexpr std::uint32_t kNoNodeMaterialState = 0x2000;
constexpr int kNoMeshesLod = 5;

// One animated object instance: meshes driven by clips, one node per clip
// object with lazily computed world and skin matrices, the sound and particle
// events of the clips' tracks, material overrides and attached children.
class AnimationManager final {
public:
    // The name is not kept.
    explicit AnimationManager(const char* name);
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    virtual bool HasContent() const { return meshCount_ > 0 && clipCount_ > 0; }
    virtual void ReleaseAll();
    virtual Mesh* GetMesh(int i) const { return meshes_[static_cast<std::size_t>(i)]; }
    virtual AnimationClip* GetClip(int i) const { return clips_[static_cast<std::size_t>(i)]; }
    // The instance's state as elements of the file's open chunk, children included.
    virtual bool Save(ChunkFile& file);
    // False, leaving the instance empty, for a stream Save did not write.
    virtual bool Load(ChunkFile& file);

    // Builds every table from the clips and meshes (copied); the instance
    // must be empty. Two objects of one name, or a parent no clip animates,
    // are fatal.
    void Init(float startTime, std::uint8_t loop, AnimationClip* const* clips, Mesh* const* meshes, int clipCount,
              int meshCount);
    void InitSingle(float startTime, std::uint8_t loop, AnimationClip* clip, Mesh* mesh);
    // A new instance of these meshes and overrides driven by the given clips,
    // with clones of the children; owned by the caller.
    AnimationManager* Clone(AnimationClip* const* clips, float time) const;
    // A clip of another hierarchy is fatal.
    void ReplaceClip(int clipIndex, AnimationClip* clip, float time);

    // The animation step: clip ranges, node invalidation, sound events.
    void Update(float time, const Matrix4& world, std::int32_t ownerId);
    // The particle step after an update: particle events, then every running
    // system placed at its node.
    void UpdateParticles(float time, float spawnValue);
    void UpdateClipRange(TimeRange& range, int clipIndex, float from, float to, std::uint8_t first);
    void PlaySoundEvent(const SoundTrackEvent& event);

    // The node's world matrix, computed at most once per frame stamp; with
    // the skin flag also its skin matrix.
    const Matrix4* ComputeNodeMatrix(int node, float time, std::uint8_t skin);
    void ComputeObjectNode(int clipIndex, int objectIndex, std::uint8_t skin);
    const Matrix4* GetObjectMatrix(int clipIndex, int objectIndex);
    // Null for a part without node.
    const Matrix4* GetPartMatrix(int meshIndex, int part, std::uint8_t skin);
    const Matrix4* ComputePartNode(int meshIndex, int part, std::uint8_t skin);
    const Matrix4* GetSkinMatrices() const { return skinMatrices_.data(); }
    const std::int32_t* GetMeshNodeMap(int meshIndex) const { return meshNodeMaps_[static_cast<std::size_t>(meshIndex)].data(); }
    std::uint32_t GetPartMaterialState(int meshIndex, int part) const;
    Material* GetPartMaterial(int meshIndex, int part) const;
    bool FindObject(const char* name, int& clipIndex, int& objectIndex) const;
    bool LookupNameId(NameHandle id, int& node) const;
    bool SetFocusObject(const char* name);
    bool GetBoundingSphere(float& radius, Vector3& centre);
    float GetShortestClipLength() const;
    // One static buffer, overwritten by each call.
    const char* GetDescription() const;

    // The child is owned from now on.
    void Attach(AnimationManager* child);
    void AttachAt(int clipIndex, int objectIndex, AnimationManager* child);
    // Hands the child back to the caller.
    void Detach(AnimationManager* child);
    AnimationManager* GetChild(int i) const;
    int GetChildCount() const { return static_cast<int>(children_.size()); }

    void ResetTime(float time);
    void SetStartTime(float time);
    void NextFrame();
    // Placement = inverse(a) x b.
    void SetPlacement(const Matrix4& a, const Matrix4& b);

    // 0..4 fix the level; anything else chooses it.
    void SetLod(std::uint32_t level);
    int ChooseLod(const Vector3& camera, float fieldOfView);

    void StartParticleEvent(int node, float time, const char* name, float spawnValue);
    void StopParticles();
    void UpdateNodeFlags();
    // Stops at a name no textured object has.
    void ApplyMaterialChanges(const std::vector<MaterialChange>& changes);

    // The pairs as one element of 8 bytes each.
    static void WriteParticlePairs(ChunkFile& file, const std::vector<NodeParticlePair>& pairs);
    static bool ReadParticlePairs(ChunkFile& file, std::vector<NodeParticlePair>& pairs);

    int GetMeshCount() const { return meshCount_; }
    int GetClipCount() const { return clipCount_; }
    int GetNodeCount() const { return nodeCount_; }
    std::uint32_t GetFrameStamp() const { return frameStamp_; }
    // Where the counter stands; the next NextFrame adds one.
    void SetFrameStamp(std::uint32_t stamp) { frameStamp_ = stamp; }
    bool IsAttached() const { return parent_ != nullptr; }
    AnimationManager* GetParent() const { return parent_; }
    int GetParentNode() const { return parentNode_; }
    std::uint8_t GetLoopFlag() const { return loop_; }
    NameHandle GetClipObjectNameId(int clipIndex, int objectIndex) const;
    NameHandle GetPartNameId(int meshIndex, int part) const;
    const char* GetPartName(int meshIndex, int part) const;
    const Matrix4* GetWorldMatrix() const { return &world_; }
    const Matrix4& GetPlacement() const { return placement_; }
    const Matrix4& GetNodeWorld(int node) const { return worldMatrices_[static_cast<std::size_t>(node)]; }
    const Matrix4& GetNodeBind(int node) const { return bindMatrices_[static_cast<std::size_t>(node)]; }
    int GetNodeParent(int node) const { return parentNodes_[static_cast<std::size_t>(node)]; }
    std::uint32_t GetNodeFlags(int node) const { return nodeFlags_[static_cast<std::size_t>(node)]; }
    int GetClipNode(int clipIndex, int objectIndex) const;
    const TimeRange& GetClipRange(int clipIndex) const { return clipRanges_[static_cast<std::size_t>(clipIndex)]; }
    const std::vector<NodeParticlePair>& GetParticlePairs() const { return particlePairs_; }
    const std::vector<std::uint32_t>& GetOverrideNodes() const { return overrideNodes_; }
    const std::vector<Material*>& GetOverrideMaterials() const { return overrideMaterials_; }
    int GetLodSetting() const { return lodSetting_; }
    int GetCurrentLod() const { return currentLod_; }
    int GetFocusNode() const { return focusNode_; }
    std::int32_t GetOwnerId() const { return ownerId_; }
    float GetStartTime() const { return startTime_; }
    float GetLastTime() const { return lastTime_; }
    std::uint8_t IsPaused() const { return paused_; }
    void SetPaused(std::uint8_t paused) { paused_ = paused; }
    std::uint8_t GetSpawnFlag() const { return spawn_; }
    void SetSpawnFlag(std::uint8_t spawn) { spawn_ = spawn; }
    std::uint8_t IsFirstUpdate() const { return firstUpdate_; }
    std::uint8_t AreParticlesDone() const { return particlesDone_; }

private:
    struct IndexEntry {
        NameHandle id;
        std::int32_t node;
    };
    struct NodeSource {
        std::int32_t clip = -1;
        std::int32_t object = -1;
    };

    bool LoadStream(ChunkFile& file, int depth);
    bool ReadContent(ChunkFile& file);
    bool ReadState(ChunkFile& file);
    bool ReadChildren(ChunkFile& file, int depth);
    bool ReadOverrides(ChunkFile& file);
    void BuildIndex();
    void CheckParents() const;
    void AllocateNodes();
    void MapMeshParts();
    void StartAttachmentParticles();
    void ReleaseTables();
    void DestroyChildren();
    int PartNode(int meshIndex, int part) const;
    void ComputeRootNode(float time, std::uint8_t skin);
    void ComputeSkin(std::size_t node);
    void SetOverride(std::uint32_t node, Material* material);

    std::int32_t lodSetting_ = -1;
    std::uint32_t frameStamp_ = 0;
    std::vector<std::uint32_t> nodeStamps_;
    std::uint8_t firstUpdate_ = 0;
    std::uint8_t particlesDone_ = 0;
    std::array<std::vector<IndexEntry>, kObjectIndexBuckets> index_;
    std::vector<AnimationClip*> clips_;
    std::vector<Mesh*> meshes_;
    std::vector<std::vector<std::int32_t>> meshNodeMaps_;
    std::vector<std::vector<std::int32_t>> clipNodeMaps_;
    std::vector<std::int32_t> parentNodes_;
    std::vector<NodeSource> nodeSources_;
    std::vector<Matrix4> skinMatrices_;
    std::vector<Matrix4> worldMatrices_;
    std::vector<std::uint8_t> skinComputed_;
    std::vector<std::uint32_t> nodeFlags_;
    std::uint8_t spawn_ = 0;
    std::uint8_t paused_ = 0;
    int meshCount_ = 0;
    int clipCount_ = 0;
    int nodeCount_ = 0;
    float startTime_ = 0.0f;
    std::uint8_t loop_ = 0;
    std::vector<NodeParticlePair> particlePairs_;
    std::vector<std::unique_ptr<AnimationManager>> children_;
    AnimationManager* parent_ = nullptr;
    std::int32_t parentNode_ = 0;
    std::int32_t currentLod_ = 0;
    std::vector<std::uint32_t> overrideNodes_;
    std::vector<Material*> overrideMaterials_;
    float lastTime_ = 0.0f;
    std::int32_t ownerId_ = -1;
    std::int32_t focusNode_ = 0;
    std::vector<Matrix4> bindMatrices_;
    std::vector<TimeRange> clipRanges_;
    Matrix4 world_;
    Matrix4 placement_;
};

// A u32 list as one element; read back resized to element size / 4.
void WriteU32ListElement(ChunkFile& file, const std::vector<std::uint32_t>& items);
bool ReadU32ListElement(ChunkFile& file, std::vector<std::uint32_t>& items);

// Elements 0-2, 4-6, 8-10 and 12-14 equal; the fourth column is ignored.
bool Matrix4EqualAffine(const Matrix4& a, const Matrix4& b);
// Elements 12 to 14.
Vector3 Matrix4GetTranslation(const Matrix4& m);
