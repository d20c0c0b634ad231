/*
 * Fills material records from their files and writes edits of a record through to its file.
 * LoadMaterialRecord deals with the backup before it reads the text, and keeps the bytes it read
 * in fileBytes; WriteMaterialFile compares the disk with them before it overwrites, so an outside
 * edit wins over the record. Afterwards the runtime material is loaded again and swapped in the
 * mesh cache and the scene records, so a Material pointer held across these calls goes stale.
 */
#include "editor/app/EditorCore.h"

#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialFileBytes.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/MaterialWarnings.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "foundation/LogChannels.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WindowsForm.h"
#include "render/MaterialCache.h"
#include "render/MeshCache.h"
#include "render/TextureTable.h"

#include <memory>
#include <optional>
#include <string>

namespace {

// A failed write-through is told once per file until a write of it succeeds,
// in the log and in a box.
void TellWriteFailure(const std::string& target, const WriteResult& write)
{
    if (!NoteMaterialWrite(target, write))
        return;
    const std::string text = "Material file \"" + PathAsOnDisk(target) + "\" could not be written: " + write.failure;
    LogError("%s\n", text.c_str());
    ShowMaterialWarning(text);
}

// The runtime material of the current object, null when there is none.
Material* CurrentRuntimeMaterial()
{
    const int index = g_objectWindow.currentRow;
    if (!SceneObjectTable.records || index < 0 || index >= SceneObjectTable.count)
        return nullptr;
    return SceneObjectTable.records[index].runtimeMaterial;
}

// The runtime material loaded again from its file, in the mesh and the
// scene records; the old one is deleted.
Material* ReloadRuntimeMaterial(EditorCore& core, Material* runtime, const std::string& fileName)
{
    // Detached first, so that GetOrLoad does not hand back the old material; `dropped` keeps that
    // one alive until both replacements are done and deletes it on return.
    std::unique_ptr<Material> dropped = MaterialCache::Detach(runtime);
    Material* fresh = MaterialCache::GetOrLoad(fileName.c_str());
    MeshCache::ReplaceMaterial(runtime, fresh);
    core.ReplaceMaterial(runtime, fresh);
    return fresh;
}

} // namespace

Material* EditorCore::LoadMaterialRecord(MaterialRecord& record, Material* material)
{
    if (!material)
        return nullptr;
    record.backup = ResolveMaterialBackup(material->name);
    // a restored backup: the runtime material was read from the file before
    if (BackUpOnFill(record.backup))
        material = ReloadRuntimeMaterial(*this, material, std::string(material->name));
    // Read after BackUpOnFill, as a restored backup has just replaced the file. An unreadable file
    // leaves fileBytes empty and is parsed as empty text.
    record.fileBytes = ReadMaterialBytes(material->name);
    ReadMaterialText(record.fileBytes.value_or(std::string()), material->properties, material->proceduralShader,
                     record);
    if (material->proceduralShader)
        proceduralMaterialPresent = 1;
    record.materialName = ShortMaterialName(material->name);
    return material;
}

std::string EditorCore::GetTextureName(std::int32_t textureHandle) const
{
    if (textureHandle == -1)
        return {};
    const char* name = rdGetTextureName(textureHandle);
    if (!name || !*name)
        return {};
    return FoldCase(MakeTextureRelative(std::string(name) + ".tga"));
}

bool EditorCore::ReloadCurrentMaterial()
{
    const int index = g_objectWindow.currentRow;
    Material* runtime = CurrentRuntimeMaterial();
    if (!runtime)
        return false;
    Material* fresh = ReloadRuntimeMaterial(*this, runtime, std::string(runtime->name));
    if (MaterialRecord* record = SceneObjectTable.records[index].material) {
        // The fill may restore a backup and load the runtime material once more, so the texture
        // check needs the pointer it returns.
        fresh = LoadMaterialRecord(*record, fresh);
        CheckMaterialTextures(*record, fresh);
    }
    return true;
}

// True only when an outside edit was reloaded in place of writing; a refused, failed or finished
// write gives false. The runtime material and the default target come from the current row, so the
// record should be that row's. With a fileName, fileBytes, the backup and the runtime material
// stay as they are.
bool EditorCore::WriteMaterialFile(MaterialRecord* record, const char* fileName)
{
    if (!record)
        record = g_currentMaterial;
    Material* runtime = CurrentRuntimeMaterial();
    if (!record || !runtime)
        return false;
    const std::string target = fileName ? fileName : runtime->name;
    const std::optional<std::string> old = ReadMaterialBytes(target);
    if (!fileName && ChangedOutside(old, record->fileBytes)) {
        ReloadCurrentMaterial();
        ShowEditorStatus("Material file \"" + PathAsOnDisk(target) +
                         "\" was changed outside the editor: reloaded from it");
        return true;
    }

    if (record->procedural)
        g_shaderWindow.SetWindowText(IsShaderValid(*record) ? "Shaders" : "!!! WRONG PARAMETERS FOR SHADER !!!");
    const std::optional<std::string> text = WriteMaterialText(*record);
    if (!text)
        return false;
    // Equal bytes skip the read-only test too, so a read-only file without edits brings no
    // warning.
    if (old != text) {
        if (old && IsFileReadOnly(target.c_str())) {
            ShowMaterialWarning("Material file \"" + PathAsOnDisk(target) + "\" is read-only. You should check-out it");
            return false;
        }
        const WriteResult write = WriteMaterialBytes(target, *text);
        if (!fileName) { // a copy elsewhere is told by its command
            TellWriteFailure(target, write);
            // Without this the next call would take the editor's own write for an outside edit.
            if (write.ok)
                record->fileBytes = text;
            else
                materialsChanged = 1; // the edit stands only in the record
        }
    }
    if (record->procedural)
        proceduralMaterialPresent = 1;
    if (fileName)
        return false;

    const MaterialBackup backup = record->backup.file.empty() ? ResolveMaterialBackup(target) : record->backup;
    WriteHeldBackup(backup);
    // The flag covers all materials, so it is only raised here; a match for this one does not
    // clear it.
    if (HasUnsavedEdits(backup))
        materialsChanged = 1;
    // After a failed write this loads the old file, while the record keeps the edit.
    Material* fresh = ReloadRuntimeMaterial(*this, runtime, target);
    CheckMaterialTextures(*record, fresh);
    g_3dViewWindow.RenderFrame();
    return false;
}

void EditorCore::WriteDefaultMaterial(const char* fileName, const char* diffuseName)
{
    if (fileName)
        WriteMaterialBytes(fileName, DefaultMaterialText(diffuseName));
}
