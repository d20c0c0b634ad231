/*
 * Writes an instance to a chunk file as a run of elements and rebuilds it from them. Save fixes
 * the order: counts, content when there is some, children each followed by its parent node, then
 * the pause flag and the overrides; the readers must take the elements in that same order. Load
 * goes through LoadStream, which recurses for children and empties the instance when a step fails.
 * Clips and meshes come first because Init must number the nodes before stored node values can be
 * checked.
 */
#include "effects/animation/AnimationManager.h"

#include "effects/animation/AnimationClip.h"
#include "effects/animation/ChunkElements.h"
#include "effects/animation/ClipCache.h"
#include "foundation/ChunkFile.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kMaxMeshPathBytes = 512;
constexpr std::uint32_t kMaxMaterialNameBytes = 4096;
// The instance Load is called on has depth 0; one at depth 64 may still be read but must have no
// children, which bounds the recursion.
constexpr int kMaxChildDepth = 64;

// A NUL-terminated text filling the whole element, at most `limit` bytes.
bool ReadWholeText(ChunkFile& file, std::uint32_t limit, std::vector<char>& text)
{
    if (file.AtEnd())
        return false;
    const std::uint32_t size = file.GetNextElementSize();
    // A size of 0 is refused here because the check below reads text[size - 1].
    if (size == 0 || size > limit) {
        file.SkipElement();
        return false;
    }
    text.assign(size, '\0');
    // The last byte is tested before strlen runs, which keeps strlen inside the buffer. The length
    // test then refuses an earlier NUL: one letter and two NULs in 3 bytes give 1 where 2 is
    // needed.
    return file.ReadNextElement(text.data(), size) && text[size - 1] == '\0' && std::strlen(text.data()) == size - 1;
}

// Fills the items straight from the element's bytes, so T must be a plain type. With 8-byte pairs,
// 24 bytes give 3 items, while 20 are refused and left unread.
template <typename T>
bool ReadMultipleElement(ChunkFile& file, std::vector<T>& items)
{
    if (file.AtEnd() || file.GetNextElementSize() % sizeof(T) != 0)
        return false;
    items.assign(file.GetNextElementSize() / sizeof(T), T{});
    return ReadElementInto(file, items.data(), items.size() * sizeof(T));
}

// The clips read for an instance; the mixers among them are released unless
// the instance takes them over.
class ReadClips {
public:
    ReadClips() = default;
    ~ReadClips()
    {
        for (AnimationClip* clip : clips) {
            if (clip->GetType() == kClipTypeMixer)
                clip->Release();
        }
    }
    ReadClips(const ReadClips&) = delete;
    ReadClips& operator=(const ReadClips&) = delete;

    // Leaves the list empty, so the destructor has nothing left to release.
    std::vector<AnimationClip*> TakeOver() { return std::exchange(clips, {}); }

    std::vector<AnimationClip*> clips;
};

// Root node 0 counts as valid even in an instance without nodes: a count of 0 accepts just 0, a
// count of 6 accepts 0 to 5.
bool IsNode(std::int32_t node, int nodeCount)
{
    return node >= 0 && node < std::max(nodeCount, 1);
}

} // namespace

void AnimationManager::WriteParticlePairs(ChunkFile& file, const std::vector<NodeParticlePair>& pairs)
{
    WriteVectorElement(file, pairs);
}

bool AnimationManager::ReadParticlePairs(ChunkFile& file, std::vector<NodeParticlePair>& pairs)
{
    return ReadMultipleElement(file, pairs);
}

void WriteU32ListElement(ChunkFile& file, const std::vector<std::uint32_t>& items)
{
    WriteVectorElement(file, items);
}

bool ReadU32ListElement(ChunkFile& file, std::vector<std::uint32_t>& items)
{
    return ReadMultipleElement(file, items);
}

bool AnimationManager::Save(ChunkFile& file)
{
    // Both counts are stored even when one is 0, because the loader decides by them whether the
    // content elements follow.
    WriteValueElement(file, static_cast<std::uint32_t>(meshCount_));
    WriteValueElement(file, static_cast<std::uint32_t>(clipCount_));
    if (HasContent()) {
        WriteValueElement(file, startTime_);
        WriteValueElement(file, loop_);
        for (AnimationClip* clip : clips_)
            WriteClipReference(file, clip);
        for (const Mesh* mesh : meshes_) {
            const std::string& path = mesh->GetPath();
            WriteValueElement(file, static_cast<std::uint32_t>(path.size() + 1));
            WriteTextElement(file, path.c_str());
            WriteValueElement(file, mesh->GetLoadFlags());
            WriteValueElement(file, mesh->GetSecondKey());
        }
        WriteValueElement(file, spawn_);
        WriteParticlePairs(file, particlePairs_);
        WriteValueElement(file, ownerId_);
        WriteValueElement(file, focusNode_);
        WriteValueElement(file, world_);
        WriteValueElement(file, lastTime_);
    }
    WriteValueElement(file, static_cast<std::uint32_t>(children_.size()));
    for (const std::unique_ptr<AnimationManager>& child : children_) {
        child->Save(file);
        // Stored by the parent, since the number refers to this instance's nodes and not to the
        // child's.
        WriteValueElement(file, child->parentNode_);
    }
    WriteValueElement(file, paused_);
    WriteU32ListElement(file, overrideNodes_);
    // A null material still takes its two elements: the loader reads one pair for each override
    // node, so both lists must have the same length.
    for (const Material* material : overrideMaterials_) {
        WriteTextElement(file, material ? material->name.c_str() : "");
        WriteValueElement(file, static_cast<std::uint32_t>(material ? material->loadMode : 0));
    }
    return true;
}

bool AnimationManager::Load(ChunkFile& file)
{
    return LoadStream(file, 0);
}

// A refused stream leaves the instance empty.
bool AnimationManager::LoadStream(ChunkFile& file, int depth)
{
    if (HasContent())
        ReleaseAll();
    if (ReadContent(file) && ReadChildren(file, depth) && ReadOverrides(file))
        return true;
    ReleaseAll();
    return false;
}

bool AnimationManager::ReadContent(ChunkFile& file)
{
    std::uint32_t meshCount = 0;
    std::uint32_t clipCount = 0;
    if (!ReadValueElement(file, meshCount) || !ReadValueElement(file, clipCount))
        return false;
    // Without meshes or clips Save wrote no content elements, so the next element is the child
    // count.
    if (meshCount == 0 || clipCount == 0)
        return true;
    float startTime = 0.0f;
    std::uint8_t loop = 0;
    if (!ReadValueElement(file, startTime) || !ReadValueElement(file, loop))
        return false;
    // Counts beyond the elements left run out of elements before they allocate.
    ReadClips read;
    std::vector<AnimationClip*>& clips = read.clips;
    for (std::uint32_t c = 0; c < clipCount && !file.AtEnd(); ++c) {
        AnimationClip* clip = ReadClipReference(file);
        // A failed clip leaves the list short, which skips the mesh loop and ends in the size
        // check below.
        if (!clip)
            break;
        clips.push_back(clip);
    }
    std::vector<Mesh*> meshes;
    std::vector<char> path;
    for (std::uint32_t m = 0; m < meshCount && clips.size() == clipCount; ++m) {
        std::uint32_t length = 0;
        std::uint32_t loadFlags = 0;
        std::uint32_t secondKey = 0;
        if (!ReadValueElement(file, length) || file.AtEnd() || file.GetNextElementSize() != length ||
            !ReadWholeText(file, kMaxMeshPathBytes, path) || !ReadValueElement(file, loadFlags) ||
            !ReadValueElement(file, secondKey))
            break;
        meshes.push_back(MeshCache::FindOrLoad(path.data(), loadFlags, secondKey));
    }
    // On this return the local reader still holds the clips, and its destructor releases the
    // mixers.
    if (clips.size() != clipCount || meshes.size() != meshCount)
        return false;
    // The instance owns the mixers from here on, also when Init stops on a fatal error.
    const std::vector<AnimationClip*> owned = read.TakeOver();
    Init(startTime, loop, owned.data(), meshes.data(), static_cast<int>(clipCount), static_cast<int>(meshCount));
    return ReadState(file);
}

// Items 7 to 12; the systems Init started give way to the stored ones.
bool AnimationManager::ReadState(ChunkFile& file)
{
    std::uint8_t spawn = 0;
    std::vector<NodeParticlePair> pairs;
    std::int32_t ownerId = -1;
    std::int32_t focusNode = 0;
    Matrix4 world;
    float lastTime = 0.0f;
    if (!ReadValueElement(file, spawn) || !ReadParticlePairs(file, pairs) || !ReadValueElement(file, ownerId) ||
        !ReadValueElement(file, focusNode) || !ReadValueElement(file, world) || !ReadValueElement(file, lastTime))
        return false;
    // Node numbers index the node vectors, so they are checked before a stored value reaches the
    // instance.
    if (!IsNode(focusNode, nodeCount_))
        return false;
    for (const NodeParticlePair& pair : pairs) {
        if (!IsNode(pair.node, nodeCount_))
            return false;
    }
    // Must come before the pairs are replaced, or the handles of the systems Init started would be
    // lost and those systems could no longer be destroyed.
    StopParticles();
    spawn_ = spawn;
    particlePairs_ = std::move(pairs);
    ownerId_ = ownerId;
    focusNode_ = focusNode;
    world_ = world;
    // Replaces the start time set by Init: with start 10 and last time 14 the next unpaused step
    // begins at clip time 4, before any wrapping.
    lastTime_ = lastTime;
    return true;
}

bool AnimationManager::ReadChildren(ChunkFile& file, int depth)
{
    std::uint32_t childCount = 0;
    if (!ReadValueElement(file, childCount))
        return false;
    if (childCount > 0 && depth >= kMaxChildDepth)
        return false;
    for (std::uint32_t i = 0; i < childCount; ++i) {
        if (file.AtEnd())
            return false;
        auto child = std::make_unique<AnimationManager>("");
        if (!child->LoadStream(file, depth + 1))
            return false;
        AnimationManager* attached = child.release();
        // Attached before its parent node is read, so that a failure there leaves the child to
        // this instance's cleanup.
        Attach(attached);
        std::int32_t parentNode = 0;
        if (!ReadValueElement(file, parentNode) || !IsNode(parentNode, nodeCount_))
            return false;
        attached->parentNode_ = parentNode;
    }
    return true;
}

bool AnimationManager::ReadOverrides(ChunkFile& file)
{
    std::uint8_t paused = 0;
    std::vector<std::uint32_t> nodes;
    if (!ReadValueElement(file, paused) || !ReadU32ListElement(file, nodes))
        return false;
    std::vector<Material*> materials;
    std::vector<char> name;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        std::uint32_t loadMode = 0;
        if (!ReadWholeText(file, kMaxMaterialNameBytes, name) || !ReadValueElement(file, loadMode))
            return false;
        materials.push_back(LoadMaterialForTexture(name.data()));
    }
    // The fields change only once the flag, the nodes and their materials have all been read.
    paused_ = paused;
    overrideNodes_ = std::move(nodes);
    overrideMaterials_ = std::move(materials);
    return true;
}
