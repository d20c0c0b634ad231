/*
 * Fills the per-node draw flags from meshes and clips, and keeps a list of material overrides
 * keyed by node. Mesh parts reach their node through PartNode, clip objects through GetClipNode,
 * so both write to the same nodeFlags_ entries. Overrides sit in two parallel vectors that must
 * grow together.
 */
#include "effects/animation/AnimationManager.h"

#include "effects/animation/AnimationClip.h"
#include "foundation/LogChannels.h"
#include "render/Mesh.h"

namespace {

constexpr std::uint32_t kMeshNodeFlagMask = 0x201F;

} // namespace

void AnimationManager::UpdateNodeFlags()
{
    for (int m = 0; m < meshCount_; ++m) {
        const Mesh& mesh = *meshes_[static_cast<std::size_t>(m)];
        for (int k = 0; k < mesh.GetObjectCount(); ++k) {
            const int node = PartNode(m, k);
            // A negative node means the part has no node, so it has no flag entry to write.
            if (node >= 0)
                nodeFlags_[static_cast<std::size_t>(node)] = mesh.GetObjectFlags(k) & kMeshNodeFlagMask;
        }
    }
    // Must follow the mesh loop, which assigns the flags; here the clips can only add the hidden
    // bit, so one clip is enough to hide a node.
    for (int c = 0; c < clipCount_; ++c) {
        const AnimationClip& clip = *clips_[static_cast<std::size_t>(c)];
        for (int j = 0; j < clip.GetObjectCount(); ++j)
            nodeFlags_[static_cast<std::size_t>(GetClipNode(c, j))] |= clip.GetObjectFlags(j) & kHiddenNodeFlag;
    }
}

void AnimationManager::ApplyMaterialChanges(const std::vector<MaterialChange>& changes)
{
    for (const MaterialChange& change : changes) {
        for (const std::string& name : change.objectNames) {
            const NameHandle id = ObjectNameTable().AddName(name.c_str());
            int node = -1;
            bool found = false;
            for (int m = 0; m < meshCount_ && !found; ++m) {
                const Mesh& mesh = *meshes_[static_cast<std::size_t>(m)];
                for (int k = mesh.GetFirstOfType(kMeshClassTextured); k >= 0 && !found; k = mesh.GetNextOfType(k)) {
                    found = mesh.GetObjectNameIndex(k) == id;
                    if (found)
                        node = PartNode(m, k);
                }
            }
            // The first unknown name ends the whole call, but overrides set for earlier names stay
            // in place.
            if (!found) {
                LogAnimation("Can't change material in %s(%s)", GetDescription(), name.c_str());
                return;
            }
            SetOverride(static_cast<std::uint32_t>(node), change.material);
        }
    }
}

void AnimationManager::SetOverride(std::uint32_t node, Material* material)
{
    // A node holds at most one entry, so a repeated change replaces the material.
    for (std::size_t k = 0; k < overrideNodes_.size(); ++k) {
        if (overrideNodes_[k] == node) {
            overrideMaterials_[k] = material;
            return;
        }
    }
    overrideNodes_.push_back(node);
    overrideMaterials_.push_back(material);
}
