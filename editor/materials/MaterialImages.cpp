// Texture images of the material records: one bitmap per texture of the
// loaded mesh, filled from the texture file.
#include "editor/app/EditorCore.h"

#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialImageFill.h"
#include "editor/materials/MaterialRecord.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/StringCompare.h"
#include "render/Material.h"

#include <vector>

namespace {

constexpr char kLayeredTerrain[] = "LAYERED_TERRAIN";

// The four maps, then the textures in use of each stage in use.
std::vector<TextureEntry*> EntriesInOrder(MaterialRecord& record)
{
    std::vector<TextureEntry*> entries;
    for (TextureEntry& map : record.maps)
        entries.push_back(&map);
    for (int s = 0; s < record.stageCount && s < kMaxShaderStages; ++s) {
        ShaderStage& stage = record.stages[s];
        for (int j = 0; j < stage.textureCount && j < kMaxStageTextures; ++j)
            entries.push_back(&stage.textures[j]);
    }
    return entries;
}

// Every entry of the object records, in record and entry order.
template <typename Visit>
bool VisitSceneEntries(Visit visit)
{
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        if ((object.flags & kSceneHeaderRow) || !object.material)
            continue;
        for (TextureEntry* entry : EntriesInOrder(*object.material))
            if (visit(*entry))
                return true;
    }
    return false;
}

// The first entry of the object records on the texture handle.
const TextureEntry* FindEntryByHandle(std::int32_t textureHandle)
{
    const TextureEntry* found = nullptr;
    VisitSceneEntries([&](TextureEntry& entry) {
        if (entry.textureHandle != textureHandle)
            return false;
        found = &entry;
        return true;
    });
    return found;
}

// Another entry without a handle that holds an image for the same name.
const TextureEntry* FindEntryByName(const std::string& name)
{
    const TextureEntry* found = nullptr;
    VisitSceneEntries([&](TextureEntry& entry) {
        if (entry.textureHandle != -1 || !entry.image || !EqualsNoCase(entry.name, name))
            return false;
        found = &entry;
        return true;
    });
    return found;
}

// The handle of texture j of stage s in the runtime material: a stage of one
// texture has it in its SelectTexture, or, as an animation of one frame, in
// its AnimTexture; -1 when the stage holds no such operation or frame.
TextureHandle StageTextureHandle(const Material& material, int s, int j, int textureCount)
{
    if (textureCount == 1)
        if (const MaterialStageOp* select = material.FindStageOp(s, kOpSelectTexture))
            return select->Int(1);
    const MaterialStageOp* anim = material.FindStageOp(s, kOpAnimTexture);
    if (!anim || static_cast<std::uint32_t>(j) >= anim->frameCount)
        return -1;
    return anim->Int(2 + j);
}

TextureHandle MapHandle(const Material& material, int k)
{
    const TextureHandle handles[kMapCount] = {
        material.diffuseTexture, material.bumpTexture, material.glossTexture, material.reflectionTexture};
    return handles[k];
}

// Gives the entry the image of its new handle: another entry's (with the
// depth its file was read in), its own refilled, or a new one; an entry with
// unsaved painting keeps its picture.
void RefreshEntryImage(EditorCore& core, TextureEntry& entry, std::int32_t handle)
{
    const std::int32_t previous = entry.textureHandle;
    if ((entry.flags & kTextureChanged) && entry.image) {
        entry.textureHandle = handle;
        return;
    }
    entry.textureHandle = -2;
    const TextureEntry* shared = handle >= 0 ? FindEntryByHandle(handle) : FindEntryByName(entry.name);
    entry.textureHandle = handle;
    if (shared && shared->image) {
        entry.image = shared->image;
        entry.bitsPerPixel = shared->bitsPerPixel;
        entry.alphaBits = shared->alphaBits;
        return;
    }
    if (previous != handle || !entry.image)
        entry.image = ImageRef::Make();
    const std::string path = core.GetTextureFilePath(entry.name);
    if (!FillMaterialImage(*entry.image, path.c_str(), entry.bitsPerPixel, entry.alphaBits)) {
        if (!core.oneDirectory) {
            const std::string text = "Error ! Texture: " + path + " for mesh doesn't exist !";
            MessageBoxA(nullptr, text.c_str(), "Error window", MB_OK | MB_SYSTEMMODAL);
        }
        entry.image.Reset();
    }
}

} // namespace

ImageRef EditorCore::FindTextureReference(std::int32_t textureHandle, bool clear)
{
    if (textureHandle < 0)
        return nullptr;
    if (!clear) {
        const TextureEntry* entry = FindEntryByHandle(textureHandle);
        return entry ? entry->image : ImageRef();
    }
    VisitSceneEntries([&](TextureEntry& entry) {
        if (entry.textureHandle == textureHandle)
            entry.image.Reset();
        return false;
    });
    return nullptr;
}

bool EditorCore::CheckMaterialTextures(MaterialRecord& record, Material* material)
{
    std::vector<TextureEntry*> entries = EntriesInOrder(record);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        TextureEntry& entry = *entries[e];
        if (!(entry.flags & kTextureNeedsRefresh))
            continue;
        entry.flags = static_cast<std::uint16_t>(entry.flags & ~kTextureNeedsRefresh);
        const bool isMap = e < static_cast<std::size_t>(kMapCount);
        if (isMap && e == kMapDiffuse && EqualsNoCase(entry.name, kLayeredTerrain)) {
            entry.textureHandle = -1;
            entry.image.Reset();
            continue;
        }
        TextureHandle handle = -1;
        if (material && isMap) {
            handle = MapHandle(*material, static_cast<int>(e));
        } else if (material) {
            // Stage textures follow the maps stage by stage.
            std::size_t rest = e - kMapCount;
            for (int s = 0; s < record.stageCount; ++s) {
                const auto count = static_cast<std::size_t>(record.stages[s].textureCount);
                if (rest < count) {
                    handle = StageTextureHandle(*material, s, static_cast<int>(rest), record.stages[s].textureCount);
                    break;
                }
                rest -= count;
            }
        }
        RefreshEntryImage(*this, entry, handle);
    }
    return true;
}

void EditorCore::ReleaseMaterialImages(MaterialRecord& record)
{
    for (TextureEntry* entry : EntriesInOrder(record)) {
        if (!entry->image)
            continue;
        entry->image.Reset();
        FindTextureReference(entry->textureHandle, true);
    }
    record.currentImage.Reset();
}
