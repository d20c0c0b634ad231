/*
 * Links animation managers into a tree and keeps their time, cached nodes and level of detail
 * consistent. A parent owns its children through children_, and each child points back through
 * parent_. Changes of time, placement or parent go through NextFrame, whose new stamp makes nodes
 * stamped earlier count as not computed.
 */
#include "effects/animation/AnimationManager.h"

#include "effects/animation/AnimationClip.h"
#include "foundation/MatrixInverse.h"
#include "render/Mesh.h"

#include <algorithm>

void AnimationManager::Attach(AnimationManager* child)
{
    // Leaving the old parent first keeps the child from having two owners.
    if (child->parent_)
        child->parent_->Detach(child);
    child->NextFrame();
    child->SetStartTime(lastTime_);
    children_.emplace_back(child);
    child->parent_ = this;
    child->parentNode_ = 0;
}

void AnimationManager::AttachAt(int clipIndex, int objectIndex, AnimationManager* child)
{
    Attach(child);
    // Set after Attach, which resets the node to 0.
    child->parentNode_ = GetClipNode(clipIndex, objectIndex);
}

void AnimationManager::Detach(AnimationManager* child)
{
    const auto found = std::find_if(children_.begin(), children_.end(),
                                    [child](const std::unique_ptr<AnimationManager>& c) { return c.get() == child; });
    if (found == children_.end())
        return;
    // Released before the erase, which would otherwise delete the child; ownership passes to the
    // caller.
    found->release();
    children_.erase(found);
    child->parent_ = nullptr;
    child->parentNode_ = 0;
    child->ResetTime(startTime_);
    child->NextFrame();
}

AnimationManager* AnimationManager::GetChild(int i) const
{
    if (i < 0 || i >= static_cast<int>(children_.size()))
        return nullptr;
    return children_[static_cast<std::size_t>(i)].get();
}

void AnimationManager::ResetTime(float time)
{
    lastTime_ = time;
    firstUpdate_ = 1;
    for (AnimationClip* clip : clips_)
        clip->Tick(time);
    NextFrame();
}

void AnimationManager::SetStartTime(float time)
{
    if (time == startTime_)
        return;
    startTime_ = time;
    ResetTime(time);
}

// A wrap of the counter clears every stamp, so no node looks computed.
void AnimationManager::NextFrame()
{
    for (const std::unique_ptr<AnimationManager>& child : children_)
        child->NextFrame();
    // Stamp 0 is reserved for nodes not computed, so the counter restarts at 1.
    if (++frameStamp_ == 0) {
        frameStamp_ = 1;
        std::fill(nodeStamps_.begin(), nodeStamps_.end(), 0u);
    }
}

void AnimationManager::SetPlacement(const Matrix4& a, const Matrix4& b)
{
    Matrix4 inverse;
    Matrix4Identity(inverse);
    Matrix4InverseAffine(a, inverse);
    // Combines the inverse of a with b, so equal matrices give the identity up to rounding.
    Matrix4Multiply(inverse, b, placement_);
    NextFrame();
}

void AnimationManager::SetLod(std::uint32_t level)
{
    // Levels 0 to 4 are fixed; anything higher selects automatic choice.
    lodSetting_ = level <= 4 ? static_cast<std::int32_t>(level) : -1;
}

int AnimationManager::ChooseLod(const Vector3& camera, float fieldOfView)
{
    // A fixed level wins, then the parent's choice, so a tree shares one level; only a root asks
    // its meshes and takes the lowest number. Each mesh also receives the previous choice.
    if (lodSetting_ >= 0) {
        currentLod_ = lodSetting_;
        return currentLod_;
    }
    if (parent_)
        return parent_->ChooseLod(camera, fieldOfView);
    const Vector3 position = Matrix4GetTranslation(world_);
    int chosen = kNoMeshesLod;
    for (const Mesh* mesh : meshes_)
        chosen = std::min(chosen, mesh->SelectLod(camera, position, currentLod_, fieldOfView));
    currentLod_ = chosen;
    return currentLod_;
}
