/*
 * Builds an instance's node tables, builds them anew for clones and tears them down. Init gives
 * every clip object a node number, with 0 kept for the root, and fills a name index through which
 * parents and mesh parts find their nodes; the node vectors share that numbering and the length
 * nodeCount_. Clone and ReplaceClip depend on clips that number their objects alike. ReleaseAll
 * empties the tables, leaves the parent and destroys the children, after which Init can run again.
 */
#include "effects/animation/AnimationManager.h"

#include "effects/animation/AnimationClip.h"
#include "foundation/LogChannels.h"
#include "render/Mesh.h"

#include <optional>
#include <string>

namespace {

constexpr std::size_t kParentTextLimit = 4095;
constexpr std::size_t kDescriptionLimit = 1023;

std::size_t Bucket(NameHandle id)
{
    // The top bit is dropped, so ids 30 and 0x8000001E both land in bucket 7; the id stored in
    // each entry tells them apart.
    return (id & 0x7fffffffu) % kObjectIndexBuckets;
}

} // namespace

AnimationManager::AnimationManager(const char*)
{
    Matrix4Identity(world_);
    Matrix4Identity(placement_);
}

// Every instance lets go of its children and its parent, with or without
// content, so neither side keeps a dangling pointer.
AnimationManager::~AnimationManager()
{
    ReleaseAll();
}

void AnimationManager::Init(float startTime, std::uint8_t loop, AnimationClip* const* clips, Mesh* const* meshes,
                            int clipCount, int meshCount)
{
    Matrix4Identity(placement_);
    Matrix4Identity(world_);
    startTime_ = startTime;
    // With lastTime_ equal to startTime_ the first range begins at clip time 0.
    lastTime_ = startTime;
    firstUpdate_ = 1;
    // Holds particles back until the first unpaused Update has filled the clip ranges and cleared
    // the flag.
    particlesDone_ = 1;
    loop_ = loop;
    ownerId_ = -1;
    focusNode_ = 0;
    NextFrame();
    currentLod_ = 0;
    overrideNodes_.clear();
    overrideMaterials_.clear();
    for (std::vector<IndexEntry>& bucket : index_)
        bucket.clear();

    // Filled before the checks below, whose fatal messages read the counts and lists through
    // GetDescription.
    meshCount_ = meshCount;
    meshes_.assign(meshes, meshes + meshCount);
    meshNodeMaps_.assign(static_cast<std::size_t>(meshCount), {});
    clipCount_ = clipCount;
    clips_.assign(clips, clips + clipCount);
    clipNodeMaps_.assign(static_cast<std::size_t>(clipCount), {});
    clipRanges_.assign(static_cast<std::size_t>(clipCount), TimeRange{});
    nodeCount_ = 0;

    // The order matters: a parent may sit in a later clip, so the index must be complete before
    // CheckParents. It also yields nodeCount_, which sizes the vectors that MapMeshParts and the
    // loops below write to.
    BuildIndex();
    CheckParents();
    AllocateNodes();
    MapMeshParts();
    for (int c = 0; c < clipCount_; ++c) {
        const AnimationClip& clip = *clips_[static_cast<std::size_t>(c)];
        for (int j = 0; j < clip.GetObjectCount(); ++j) {
            const auto n = static_cast<std::size_t>(clipNodeMaps_[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)]);
            nodeFlags_[n] = clip.GetObjectFlags(j);
            nodeSources_[n] = {c, j};
        }
    }
    for (int c = 0; c < clipCount_; ++c) {
        const AnimationClip& clip = *clips_[static_cast<std::size_t>(c)];
        for (int j = 0; j < clip.GetObjectCount(); ++j) {
            const auto n = static_cast<std::size_t>(clipNodeMaps_[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)]);
            // An object without a parent name hangs from root node 0; for the others CheckParents
            // has already made sure that the lookup succeeds.
            int parent = 0;
            if (clip.GetParentNameId(j) != kNoName)
                LookupNameId(clip.GetParentNameId(j), parent);
            parentNodes_[n] = parent;
        }
    }
    StartAttachmentParticles();
    UpdateNodeFlags();
}

void AnimationManager::BuildIndex()
{
    // Numbering runs on across clips: with 3 and 2 objects they get nodes 1 to 3 and 4 to 5, and
    // nodeCount_ is 6 with the root.
    int node = 1;
    for (int c = 0; c < clipCount_; ++c) {
        const AnimationClip& clip = *clips_[static_cast<std::size_t>(c)];
        std::vector<std::int32_t>& map = clipNodeMaps_[static_cast<std::size_t>(c)];
        map.assign(static_cast<std::size_t>(clip.GetObjectCount()), 0);
        for (int j = 0; j < clip.GetObjectCount(); ++j) {
            const NameHandle id = clip.GetObjectNameId(j);
            int existing = 0;
            if (LookupNameId(id, existing))
                FatalError("Object %s used 2 times in animation %s", clip.GetObjectName(j), GetDescription());
            map[static_cast<std::size_t>(j)] = node;
            index_[Bucket(id)].push_back({id, node});
            ++node;
        }
    }
    nodeCount_ = node;
}

void AnimationManager::CheckParents() const
{
    // Collects the missing parents of all clips first, so that one error names them together, up
    // to the text limit.
    std::string missing;
    for (const AnimationClip* clip : clips_) {
        for (int j = 0; j < clip->GetObjectCount(); ++j) {
            const NameHandle parent = clip->GetParentNameId(j);
            int node = 0;
            if (parent == kNoName || LookupNameId(parent, node))
                continue;
            const char* name = clip->GetParentName(j);
            missing += name ? name : "";
            missing += ',';
        }
    }
    if (missing.size() > kParentTextLimit)
        missing.resize(kParentTextLimit);
    if (!missing.empty())
        FatalError("Have no animation for meshes\n(%s) in %s", missing.c_str(), GetDescription());
}

void AnimationManager::AllocateNodes()
{
    const auto n = static_cast<std::size_t>(nodeCount_);
    Matrix4 identity;
    Matrix4Identity(identity);
    skinMatrices_.assign(n, identity);
    worldMatrices_.assign(n, identity);
    bindMatrices_.assign(n, identity);
    nodeFlags_.assign(n, 0);
    parentNodes_.assign(n, 0);
    skinComputed_.assign(n, 0);
    // Init has already advanced frameStamp_, to 1 on a new instance, so stamp 0 marks a node as
    // not yet computed.
    nodeStamps_.assign(n, 0);
    nodeSources_.assign(n, NodeSource{});
}

// A node name beyond the mesh's objects (a bone without geometry) has no
// object matrix and keeps the identity bind matrix.
void AnimationManager::MapMeshParts()
{
    for (int m = 0; m < meshCount_; ++m) {
        const Mesh& mesh = *meshes_[static_cast<std::size_t>(m)];
        std::vector<std::int32_t>& map = meshNodeMaps_[static_cast<std::size_t>(m)];
        map.assign(static_cast<std::size_t>(mesh.GetNodeCount()), -1);
        for (int p = 0; p < mesh.GetNodeCount(); ++p) {
            int node = -1;
            if (!LookupNameId(mesh.GetObjectNameIndex(p), node))
                continue;
            map[static_cast<std::size_t>(p)] = node;
            // When several meshes have a part for the same node, the last mesh sets the bind
            // matrix.
            if (p < mesh.GetObjectCount())
                bindMatrices_[static_cast<std::size_t>(node)] = mesh.GetObjectMatrix(p);
        }
    }
}

void AnimationManager::StartAttachmentParticles()
{
    for (int m = 0; m < meshCount_; ++m) {
        const Mesh& mesh = *meshes_[static_cast<std::size_t>(m)];
        for (int k = mesh.GetFirstOfType(kMeshClassDummy); k >= 0; k = mesh.GetNextOfType(k)) {
            // On a dummy object the texture override is taken as the name of a particle system.
            const char* name = mesh.GetTextureOverride(k);
            const int node = PartNode(m, k);
            if (name && node >= 0)
                StartParticleEvent(node, startTime_, name, -1.0f);
        }
    }
}

void AnimationManager::InitSingle(float startTime, std::uint8_t loop, AnimationClip* clip, Mesh* mesh)
{
    Init(startTime, loop, &clip, &mesh, 1, 1);
}

AnimationManager* AnimationManager::Clone(AnimationClip* const* clips, float time) const
{
    auto clone = std::make_unique<AnimationManager>("");
    if (!HasContent())
        return clone.release();
    // The given array must hold clipCount_ entries in the order of this instance's clips, since
    // the overrides below are copied by node number.
    clone->Init(time, loop_, clips, meshes_.data(), clipCount_, meshCount_);
    clone->overrideNodes_ = overrideNodes_;
    clone->overrideMaterials_ = overrideMaterials_;
    for (const std::unique_ptr<AnimationManager>& child : children_) {
        AnimationManager* copy = child->Clone(child->clips_.data(), time);
        if (child->parentNode_ == 0) {
            clone->Attach(copy);
            continue;
        }
        // AttachAt takes a clip and an object, so the node number is turned back into the pair it
        // was built from.
        const NodeSource source = nodeSources_[static_cast<std::size_t>(child->parentNode_)];
        clone->AttachAt(source.clip, source.object, copy);
    }
    return clone.release();
}

void AnimationManager::ReplaceClip(int clipIndex, AnimationClip* clip, float time)
{
    // The clock restarts even when the same clip is passed; the particles and flags are then left
    // alone.
    startTime_ = time;
    lastTime_ = time;
    firstUpdate_ = 1;
    AnimationClip*& slot = clips_[static_cast<std::size_t>(clipIndex)];
    if (clip == slot)
        return;
    StopParticles();
    std::optional<std::string> message;
    // The node tables are not rebuilt, so the new clip must have the same objects in the same
    // order under the same parents.
    if (!slot->CheckSameHierarchy(*clip, message)) {
        if (!message)
            FatalError("%s and %s hold the same objects in another order", slot->GetString(0), clip->GetString(0));
        FatalError("%s", message->c_str());
    }
    slot = clip;
    UpdateNodeFlags();
}

void AnimationManager::ReleaseAll()
{
    parentNode_ = 0;
    if (HasContent())
        ReleaseTables();
    // Detach hands this instance back instead of destroying it, which lets the destructor run
    // through here.
    if (parent_)
        parent_->Detach(this);
    DestroyChildren();
}

void AnimationManager::ReleaseTables()
{
    StopParticles();
    overrideNodes_.clear();
    overrideMaterials_.clear();
    clipNodeMaps_.clear();
    for (AnimationClip* clip : clips_) {
        // Mixers belong to the instance and are released; other clips and the meshes are merely
        // dropped from the lists.
        if (clip->GetType() == kClipTypeMixer)
            clip->Release();
    }
    clips_.clear();
    meshes_.clear();
    meshNodeMaps_.clear();
    clipRanges_.clear();
    for (std::vector<IndexEntry>& bucket : index_)
        bucket.clear();
    nodeStamps_.clear();
    parentNodes_.clear();
    nodeSources_.clear();
    skinMatrices_.clear();
    worldMatrices_.clear();
    bindMatrices_.clear();
    skinComputed_.clear();
    nodeFlags_.clear();
    // HasContent reads the mesh and clip counts, so from here the instance is empty and a second
    // ReleaseAll skips the tables.
    meshCount_ = 0;
    clipCount_ = 0;
    nodeCount_ = 0;
}

void AnimationManager::DestroyChildren()
{
    while (!children_.empty()) {
        AnimationManager* child = children_.back().get();
        // Detached before the delete: a child still listed would call Detach on this instance from
        // its own destructor.
        Detach(child);
        delete child;
    }
}

const char* AnimationManager::GetDescription() const
{
    static std::string description;
    if (!HasContent()) {
        description = "Empty animation manager";
        return description.c_str();
    }
    description = "AnimationManager created from mesh file(s)";
    for (const Mesh* mesh : meshes_)
        description += mesh->GetPath() + ",";
    description += "and animation file(s) ";
    for (const AnimationClip* clip : clips_) {
        description += clip->GetString(0);
        description += ',';
    }
    if (description.size() > kDescriptionLimit)
        description.resize(kDescriptionLimit);
    return description.c_str();
}
