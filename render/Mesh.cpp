/*
 * Keeps a loaded mesh's bookkeeping: lists of objects by type class, texture overrides, level
 * choice, skin lookup per vertex and material replacement. The type lists are chained by object
 * number through typeHeads_ and nextOfType_ with -1 as the end, so RelinkObjectType must run after
 * an object's flags change its class. Levels may point at the same geometry; shared_ marks those
 * that borrow it.
 */
#include "render/Mesh.h"

#include "platform/win32/StringCompare.h"
#include "render/MeshCache.h"

#include <cmath>

namespace {

// Clears the first of the object's vertex (offset 0) or triangle (offset 1)
// slots that holds the block.
bool ClearBlock(std::array<BufferBlock*, kMeshBlockCount>& blocks, bool skinned, int offset, BufferBlock* block)
{
    // Vertex and triangle slots alternate, so a step of 2 stays with one kind: a skinned object
    // with offset 1 tries slots 3 and 5, a rigid one only slot 1.
    const int first = skinned ? kSkin12VertexBlock : kRigidVertexBlock;
    const int last = skinned ? kSkin34VertexBlock : kRigidVertexBlock;
    for (int slot = first; slot <= last; slot += 2) {
        if (blocks[slot + offset] == block) {
            blocks[slot + offset] = nullptr;
            return true;
        }
    }
    return false;
}

} // namespace

MeshLodSettings& GetMeshLodSettings()
{
    static MeshLodSettings settings;
    return settings;
}

int GetMeshLodBias() { return GetMeshLodSettings().levelBias; }

// The first matching test wins: an empty object with texture and rigid bits counts as empty, and a
// textured one that is neither rigid nor skinned falls to the other class.
int MeshTypeClass(std::uint32_t flags)
{
    if (flags & kMeshDummy)
        return kMeshClassDummy;
    if (flags & kMeshEmpty)
        return kMeshClassEmpty;
    if (flags & kMeshCdm)
        return kMeshClassCdm;
    if (!(flags & kMeshTextured))
        return kMeshClassOther;
    if (flags & (kMeshRigid | kMeshSkinned))
        return kMeshClassTextured;
    return kMeshClassOther;
}

Mesh::~Mesh()
{
    // Private copies are in the cache's list too, so they must leave it like the rest before their
    // memory goes.
    MeshCache::Unlink(this);
    ReleaseBufferBlocks();
}

const char* Mesh::GetObjectName(int node) const { return ObjectNameTable().GetName(nodes_[node]); }

// Searches all heads and links instead of deriving the class, so it still works after the object's
// flags have changed.
void Mesh::RemoveFromTypeList(int object)
{
    for (int& head : typeHeads_) {
        if (head == object) {
            head = nextOfType_[object];
            nextOfType_[object] = -1;
            return;
        }
    }
    for (int i = 0; i < objectCount_; ++i) {
        if (nextOfType_[i] == object) {
            nextOfType_[i] = nextOfType_[object];
            break;
        }
    }
    nextOfType_[object] = -1;
}

void Mesh::RelinkObjectType(int object)
{
    RemoveFromTypeList(object);
    int typeClass = MeshTypeClass(flags_[object]);
    nextOfType_[object] = typeHeads_[typeClass];
    typeHeads_[typeClass] = object;
}

int Mesh::GetBoundsTypeClass() const
{
    if (typeHeads_[kMeshClassCdm] != -1)
        return kMeshClassCdm;
    if (typeHeads_[kMeshClassOther] != -1)
        return kMeshClassOther;
    return kMeshClassTextured;
}

const char* Mesh::GetTextureOverride(int object) const
{
    if (!overrides_ || !(*overrides_)[object] || (*overrides_)[object]->empty())
        return nullptr;
    return (*overrides_)[object]->c_str();
}

void Mesh::SetTextureOverride(int object, const char* text)
{
    if (!text && !overrides_)
        return;
    if (!overrides_)
        overrides_.emplace(objectCount_);
    std::optional<std::string>& entry = (*overrides_)[object];
    // Compares addresses, not characters: this catches a caller that hands back the pointer from
    // GetTextureOverride.
    if (entry && text == entry->c_str())
        return;
    entry = text ? std::optional<std::string>(text) : std::nullopt;
}

void Mesh::ClearTextureOverrides() { overrides_.emplace(objectCount_); }

void Mesh::AddLodString(int level, const char* text)
{
    std::vector<std::string>& list = levelStrings_[level].list;
    // Only the last entry is compared: A, a, B, A is stored as A, B, A.
    if (!list.empty() && EqualsNoCase(list.back(), text))
        return;
    list.emplace_back(text);
}

bool Mesh::HasSameNodes(const Mesh& other) const
{
    return &other == this || (objectCount_ == other.objectCount_ && nodes_ == other.nodes_);
}

int Mesh::SelectLod(const Vector3& camera, const Vector3& object, int currentLevel, float fieldOfView) const
{
    const MeshLodSettings& settings = GetMeshLodSettings();
    if (settings.forcedLevel >= 0)
        return settings.forcedLevel;
    if (typeHeads_[kMeshClassTextured] == -1)
        return 4;
    if (settings.lodOff)
        return 0;
    float thresholds[4] = {4.0f, 6.0f, 9.0f, 12.0f};
    // An object at level 2 returns to level 1 only below 5.6 instead of 6, so small movements
    // around a threshold don't make it flicker.
    if (currentLevel >= 1 && currentLevel <= 4)
        thresholds[currentLevel - 1] -= 0.4f;
    float distance = Vec3Length(camera - object);
    // With radius 32, distance 400 and a field of view of 1.5707964 this is 400 / 80 * 1 = 5,
    // which passes 4 but not 6: level 1.
    float metric = distance / (boundsRadius_ * 1.5f + 32.0f) * (1.5707964f / fieldOfView);
    int level = 0;
    // Written as a negation so that a NaN metric passes the thresholds too and ends at level 4.
    while (level < 4 && !(metric < thresholds[level]))
        ++level;
    return level;
}

void Mesh::OnBufferReleased(BufferBlock* block)
{
    int offset = (block->flags & kBufferBlockVertex) ? 0 : 1;
    for (int level = 0; level < kMeshLevelCount; ++level) {
        if (!levels_[level] || shared_[level]) // a shared level holds no blocks of its own
            continue;
        // The break ends the search in this level only; the other levels are still searched.
        for (int i = 0; i < objectCount_; ++i)
            if (ClearBlock(Object(level, i).blocks, flags_[i] & kMeshSkinned, offset, block))
                break;
    }
}

void Mesh::ShareLod(int level, int previous)
{
    levels_[level] = levels_[previous];
    shared_[level] = true;
}

// Runs cover consecutive vertices. With 10 vertices of 2 influences, then 5 of 3, vertex 12 is
// number 2 of the second run: 20 + 2 * 3 = 26.
std::size_t Mesh::FirstInfluenceEntry(const MeshObjectLevel& lod, int vertex) const
{
    std::size_t entry = 0;
    for (const SkinRun& run : lod.runs) {
        if (vertex < run.vertexCount)
            return entry + static_cast<std::size_t>(vertex) * run.influenceCount;
        entry += static_cast<std::size_t>(run.influenceCount) * run.vertexCount;
        vertex -= run.vertexCount;
    }
    return entry;
}

// Gives 0 past the last run, where GetVertexWeights and GetVertexBoneIndices point behind the
// counted entries, so check this count before reading through them.
int Mesh::GetVertexInfluenceCount(int level, int object, int vertex) const
{
    for (const SkinRun& run : Object(level, object).runs) {
        if (vertex < run.vertexCount)
            return run.influenceCount;
        vertex -= run.vertexCount;
    }
    return 0;
}

const float* Mesh::GetVertexWeights(int level, int object, int vertex) const
{
    const MeshObjectLevel& lod = Object(level, object);
    return lod.weights.data() + FirstInfluenceEntry(lod, vertex);
}

const std::uint32_t* Mesh::GetVertexBoneIndices(int level, int object, int vertex) const
{
    const MeshObjectLevel& lod = Object(level, object);
    return lod.boneIndices.data() + FirstInfluenceEntry(lod, vertex);
}

void Mesh::ReplaceMaterial(Material* oldMaterial, Material* newMaterial)
{
    if (oldMaterial == newMaterial || !materials_)
        return;
    // A null oldMaterial matches the objects that have no material.
    for (Material*& material : *materials_)
        if (material == oldMaterial)
            material = newMaterial;
}
