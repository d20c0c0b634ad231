/*
 * Computes the node matrices on demand, at most once for each value of frameStamp_, and answers
 * lookups from parts, objects and names to nodes. A request for a node first works up through its
 * parents to node 0, which places the whole and ticks the clips; then each clip object's local
 * pose is multiplied onto its parent's world matrix. Skin matrices are optional and can be added
 * later in the same frame. nodeStamps_ and skinComputed_ record what is already valid.
 */
#include "effects/animation/AnimationManager.h"

#include "effects/animation/AnimationClip.h"
#include "effects/animation/KeyTransform.h"
#include "render/Mesh.h"

#include <algorithm>
#include <cfloat>

// Needs the node's world matrix to be current. The bind matrix is the left factor, so it is
// applied before the world matrix.
void AnimationManager::ComputeSkin(std::size_t node)
{
    Matrix4Multiply(bindMatrices_[node], worldMatrices_[node], skinMatrices_[node]);
}

// Its skin matrix is the world matrix (an identity bind matrix): the parts
// without node are deformed by it.
void AnimationManager::ComputeRootNode(float time, std::uint8_t skin)
{
    nodeStamps_[0] = frameStamp_;
    if (parent_) {
        // An attached manager hangs on a node of its parent, evaluated at the parent's own last
        // time. This may compute the parent's nodes, but never their skin matrices.
        const Matrix4* parentWorld = parent_->ComputeNodeMatrix(parentNode_, parent_->lastTime_, 0);
        Matrix4Multiply(*parentWorld, placement_, worldMatrices_[0]);
    } else {
        Matrix4Multiply(world_, placement_, worldMatrices_[0]);
    }
    // The clips tick here because the root is computed before any other node evaluates its clip
    // object. The root's stamp keeps this to one Tick per frame stamp.
    for (AnimationClip* clip : clips_)
        clip->Tick(time);
    skinComputed_[0] = skin;
    if (skin)
        ComputeSkin(0);
}

// The time serves only the root (the clips' Tick); clip objects are evaluated
// at their clip range's time.
const Matrix4* AnimationManager::ComputeNodeMatrix(int node, float time, std::uint8_t skin)
{
    const auto i = static_cast<std::size_t>(node);
    if (nodeStamps_[i] == frameStamp_) {
        // A node first asked for without skin gets its skin matrix on a later request; the world
        // matrix is not computed again.
        if (skin && !skinComputed_[i]) {
            ComputeSkin(i);
            skinComputed_[i] = 1;
        }
        return &worldMatrices_[i];
    }
    if (i == 0) {
        ComputeRootNode(time, skin);
        return &worldMatrices_[0];
    }
    nodeStamps_[i] = frameStamp_;
    const auto parent = static_cast<std::size_t>(parentNodes_[i]);
    // Parents are computed without skin, as only their world matrix is needed. The recursion ends
    // at node 0 or at a node already stamped for this frame.
    if (nodeStamps_[parent] != frameStamp_)
        ComputeNodeMatrix(static_cast<int>(parent), time, 0);
    const NodeSource source = nodeSources_[i];
    // Every node other than the root must have a clip object as its source, since the clip number
    // is used as an index unchecked.
    const auto c = static_cast<std::size_t>(source.clip);
    KeyTransform pose;
    clips_[c]->EvaluateObject(source.object, clipRanges_[c].currentTime, pose);
    Matrix4 local;
    pose.ToMatrix(local);
    // The local pose comes first and the parent second, the same order as placement_ in the root.
    Matrix4Multiply(local, worldMatrices_[parent], worldMatrices_[i]);
    skinComputed_[i] = skin;
    if (skin)
        ComputeSkin(i);
    return &worldMatrices_[i];
}

// Brings the object's node up to date for its effect alone; GetObjectMatrix does the same but
// hands back the matrix.
void AnimationManager::ComputeObjectNode(int clipIndex, int objectIndex, std::uint8_t skin)
{
    ComputeNodeMatrix(GetClipNode(clipIndex, objectIndex), lastTime_, skin);
}

const Matrix4* AnimationManager::GetObjectMatrix(int clipIndex, int objectIndex)
{
    return ComputeNodeMatrix(GetClipNode(clipIndex, objectIndex), lastTime_, 0);
}

const Matrix4* AnimationManager::GetPartMatrix(int meshIndex, int part, std::uint8_t skin)
{
    const int node = PartNode(meshIndex, part);
    if (node < 0)
        return nullptr;
    // Only the world matrix is brought up to date. The skin matrix is returned as last computed,
    // so a caller that wants this frame's must first call ComputePartNode with skin set.
    const Matrix4* world = ComputeNodeMatrix(node, lastTime_, 0);
    return skin ? &skinMatrices_[static_cast<std::size_t>(node)] : world;
}

const Matrix4* AnimationManager::ComputePartNode(int meshIndex, int part, std::uint8_t skin)
{
    const int node = PartNode(meshIndex, part);
    if (node < 0)
        return nullptr;
    return ComputeNodeMatrix(node, lastTime_, skin);
}

// The result can be negative for a part that has no node; callers must test it before using it as
// an index.
int AnimationManager::PartNode(int meshIndex, int part) const
{
    return meshNodeMaps_[static_cast<std::size_t>(meshIndex)][static_cast<std::size_t>(part)];
}

int AnimationManager::GetClipNode(int clipIndex, int objectIndex) const
{
    return clipNodeMaps_[static_cast<std::size_t>(clipIndex)][static_cast<std::size_t>(objectIndex)];
}

std::uint32_t AnimationManager::GetPartMaterialState(int meshIndex, int part) const
{
    const int node = PartNode(meshIndex, part);
    return node < 0 ? kNoNodeMaterialState : nodeFlags_[static_cast<std::size_t>(node)];
}

Material* AnimationManager::GetPartMaterial(int meshIndex, int part) const
{
    const int node = PartNode(meshIndex, part);
    if (node < 0)
        return nullptr;
    // Searches the list that SetOverride fills. Null means that no override applies to the part.
    for (std::size_t k = 0; k < overrideNodes_.size(); ++k) {
        if (overrideNodes_[k] == static_cast<std::uint32_t>(node))
            return overrideMaterials_[k];
    }
    return nullptr;
}

bool AnimationManager::LookupNameId(NameHandle id, int& node) const
{
    // The bucket number leaves out the top bit of the handle, but the comparison uses all of it.
    // Whatever fills index_ must choose the bucket by the same formula.
    for (const IndexEntry& entry : index_[(id & 0x7fffffffu) % kObjectIndexBuckets]) {
        if (entry.id == id) {
            node = entry.node;
            return true;
        }
    }
    node = -1;
    return false;
}

bool AnimationManager::FindObject(const char* name, int& clipIndex, int& objectIndex) const
{
    int node = -1;
    if (!LookupNameId(ObjectNameTable().AddName(name), node)) {
        clipIndex = -1;
        objectIndex = -1;
        return false;
    }
    const NodeSource source = nodeSources_[static_cast<std::size_t>(node)];
    clipIndex = source.clip;
    objectIndex = source.object;
    // A node can be known by name without having a clip object, and then the result is false
    // although the lookup succeeded.
    return clipIndex >= 0 && objectIndex >= 0;
}

bool AnimationManager::SetFocusObject(const char* name)
{
    int clipIndex = -1;
    int objectIndex = -1;
    if (!FindObject(name, clipIndex, objectIndex))
        return false;
    // Reached only on success, so an unknown name leaves the previous focus in place.
    focusNode_ = GetClipNode(clipIndex, objectIndex);
    return true;
}

bool AnimationManager::GetBoundingSphere(float& radius, Vector3& centre)
{
    // Attached managers share the sphere of the topmost one, so each gives the same answer.
    AnimationManager* topmost = this;
    while (topmost->parent_)
        topmost = topmost->parent_;
    AnimationManager& top = *topmost;
    if (!top.HasContent()) {
        radius = 0.0f;
        centre = {0.0f, 0.0f, 0.0f};
        return false;
    }
    radius = 0.0f;
    // Takes the largest mesh radius, not a sphere around all meshes: radii 2 and 3 give 3, or 5.1
    // when the focus is the root.
    for (const Mesh* mesh : top.meshes_)
        radius = std::max(radius, mesh->GetBoundsRadius());
    centre = Matrix4GetTranslation(*top.ComputeNodeMatrix(top.focusNode_, top.lastTime_, 0));
    if (top.focusNode_ == 0)
        radius *= 1.7f;
    return true;
}

// Without clips the result is FLT_MAX. A mixer reports that same length, so it never shortens the
// result.
float AnimationManager::GetShortestClipLength() const
{
    float shortest = FLT_MAX;
    for (const AnimationClip* clip : clips_)
        shortest = std::min(shortest, clip->GetLength());
    return shortest;
}

NameHandle AnimationManager::GetClipObjectNameId(int clipIndex, int objectIndex) const
{
    return clips_[static_cast<std::size_t>(clipIndex)]->GetObjectNameId(objectIndex);
}

NameHandle AnimationManager::GetPartNameId(int meshIndex, int part) const
{
    return meshes_[static_cast<std::size_t>(meshIndex)]->GetObjectNameIndex(part);
}

const char* AnimationManager::GetPartName(int meshIndex, int part) const
{
    return ObjectNameTable().GetName(GetPartNameId(meshIndex, part));
}

bool Matrix4EqualAffine(const Matrix4& a, const Matrix4& b)
{
    // Skips elements 3, 7, 11 and 15, the column an affine matrix keeps constant. The comparison
    // is exact, without tolerance.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) {
        if (a.m[i] != b.m[i])
            return false;
    }
    return true;
}

Vector3 Matrix4GetTranslation(const Matrix4& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}
