// The material mode's choice: shown on the current object by a double-click,
// assigned to the current and the selected objects by OK.
#include "editor/browse/BrowseImagesWindow.h"

#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/MaterialFileCopy.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialFileBytes.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectWindow.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/StringCompare.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/MeshFile.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

bool IsObjectRow(const SceneObject& row)
{
    return !(row.flags & kSceneHeaderRow);
}

// An object row other than `except` with a material record that uses the
// runtime material; null when none.
const SceneObject* OtherRowUsing(const Material* material, int except)
{
    for (int j = 0; j < SceneObjectTable.count; ++j) {
        const SceneObject& row = SceneObjectTable.records[j];
        if (j != except && IsObjectRow(row) && row.material && row.runtimeMaterial == material)
            return &row;
    }
    return nullptr;
}

// The current object and the ones selected in the Objects window.
bool IsChosenRow(int index)
{
    const SceneObject& row = SceneObjectTable.records[index];
    return IsObjectRow(row) && (index == g_objectWindow.currentRow || (row.flags & kSceneMultiSelected));
}

SceneObject* CurrentObjectRow()
{
    const int index = g_objectWindow.currentRow;
    if (!SceneObjectTable.records || index < 0 || index >= SceneObjectTable.count)
        return nullptr;
    SceneObject& row = SceneObjectTable.records[index];
    return IsObjectRow(row) ? &row : nullptr;
}

void SetObjectMaterial(const SceneObject& row, Material* material)
{
    if (g_editorCore.mesh && row.meshObjectIndex < g_editorCore.mesh->GetObjectCount())
        g_editorCore.mesh->SetObjectMaterial(row.meshObjectIndex, material);
}

MaterialBackup BackupOf(const SceneObject& row)
{
    if (row.material && !row.material->backup.file.empty())
        return row.material->backup;
    return ResolveMaterialBackup(row.runtimeMaterial->name);
}

// Per row: whether the assignment drops the row's material before giving it
// the chosen one (named so). The last chosen object of a material that no
// other object keeps drops it, unless chosen objects before it were given
// that same material.
std::vector<bool> DroppedMaterials(const std::string& chosenName)
{
    std::vector<bool> dropped(static_cast<std::size_t>(SceneObjectTable.count), false);
    int firstChosen = -1;
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        if (!IsChosenRow(i))
            continue;
        if (firstChosen < 0)
            firstChosen = i;
        const Material* old = SceneObjectTable.records[i].runtimeMaterial;
        if (!old || (i != firstChosen && old->name == chosenName))
            continue;
        bool kept = false;
        for (int j = 0; j < SceneObjectTable.count && !kept; ++j) {
            const SceneObject& other = SceneObjectTable.records[j];
            kept = j != i && IsObjectRow(other) && other.material && other.runtimeMaterial == old
                && (j > i || !IsChosenRow(j));
        }
        dropped[static_cast<std::size_t>(i)] = !kept;
    }
    return dropped;
}

// Before a material with unsaved edits is dropped, the user may save all
// materials; false when that save was wanted and not done.
bool SaveBeforeDropping(const std::vector<bool>& dropped)
{
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        if (!dropped[i] || !HasUnsavedEdits(BackupOf(SceneObjectTable.records[i])))
            continue;
        return ShowEditorBox("Do you want to save all changed materials?", "Save Materials Confirmation",
                             MB_YESNO | MB_ICONQUESTION) != IDYES
            || g_editorCore.SaveMaterials();
    }
    return true;
}

// The row's material is put back to its backup and taken out of the cache;
// the caller deletes it once no row points at it and the meshes that keep it
// have it again (KeepInCachedMeshes).
std::unique_ptr<Material> DropMaterial(const SceneObject& row)
{
    PutBackMaterialBackup(BackupOf(row), row.material ? row.material->fileBytes : std::nullopt);
    return MaterialCache::Detach(row.runtimeMaterial);
}

// A dropped material that a mesh of the cache still has (another mesh of
// the animation, an attachment point) is loaded there again from its file,
// as its backup put it back.
void KeepInCachedMeshes(const std::vector<std::unique_ptr<Material>>& dropped)
{
    for (const std::unique_ptr<Material>& material : dropped)
        if (material && MeshCache::UsesMaterial(material.get()))
            MeshCache::ReplaceMaterial(material.get(), MaterialCache::GetOrLoad(material->name.c_str()));
}

void EraseRow(int index)
{
    SceneObject* records = SceneObjectTable.records;
    std::move(records + index + 1, records + SceneObjectTable.count, records + index);
    --SceneObjectTable.count;
}

bool IsHeaderOfUnusedMaterial(const SceneObject& header)
{
    return std::none_of(SceneObjectTable.records, SceneObjectTable.records + SceneObjectTable.count,
                        [&](const SceneObject& row) {
                            return IsObjectRow(row) && row.runtimeMaterial == header.runtimeMaterial;
                        });
}

// Header rows without objects are erased: first those of materials no
// object uses (their material may be gone), then, once sorted, any header
// that is last or followed by another header.
void SortAndEraseOrphanedHeaders()
{
    for (int i = 0; i < SceneObjectTable.count;) {
        const SceneObject& row = SceneObjectTable.records[i];
        if (!IsObjectRow(row) && IsHeaderOfUnusedMaterial(row))
            EraseRow(i);
        else
            ++i;
    }
    g_editorCore.SortObjectsByName();
    for (int i = 0; i < SceneObjectTable.count;) {
        const bool orphan = !IsObjectRow(SceneObjectTable.records[i])
                         && (i + 1 == SceneObjectTable.count || !IsObjectRow(SceneObjectTable.records[i + 1]));
        if (orphan)
            EraseRow(i);
        else
            ++i;
    }
}

// Records that no row points to any more are freed.
void FreeUnusedRecords(std::vector<MaterialRecord*> records)
{
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (MaterialRecord* record : records) {
        const bool used = std::any_of(SceneObjectTable.records, SceneObjectTable.records + SceneObjectTable.count,
                                      [&](const SceneObject& row) { return row.material == record; });
        if (used)
            continue;
        g_editorCore.ReleaseMaterialImages(*record);
        delete record;
    }
}

// The lower-case folder of the path, without its last component.
std::string LowerFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return FoldCase(slash == std::string::npos ? std::string() : path.substr(0, slash));
}

// The subfolder of the material folder that stands for the mesh's folder
// below the brushes folder; empty when the mesh is not below it.
std::string BrushesMaterialFolder()
{
    const std::string brushes = FoldCase(g_editorCore.brushesFolder);
    const std::string meshFolder = LowerFolderOf(g_editorCore.meshPath);
    if (brushes.empty() || meshFolder.compare(0, brushes.size(), brushes) != 0 || meshFolder.size() <= brushes.size()
        || meshFolder[brushes.size()] != '\\')
        return {};
    return g_editorCore.materialFolder + "\\" + meshFolder.substr(brushes.size() + 1);
}

} // namespace

std::string CBrowseImagesWindow::ChosenMaterialPath(int entry) const
{
    return JoinFolder(currentFolder, files.title[static_cast<std::size_t>(entry)] + ".mtl");
}

std::string CBrowseImagesWindow::AssignedMaterialName(int entry) const
{
    const std::string folder = BrushesMaterialFolder();
    const std::string name = files.title[static_cast<std::size_t>(entry)] + ".mtl";
    return FoldCase(folder.empty() ? ChosenMaterialPath(entry) : JoinFolder(folder, name));
}

Material* CBrowseImagesWindow::LoadChosenMaterial(int entry) const
{
    // folded as the mesh load names its materials, so both find one cache entry
    return MaterialCache::GetOrLoad(FoldCase(ChosenMaterialPath(entry)).c_str());
}

void CBrowseImagesWindow::ShowMaterialOnCurrentObject(int entry)
{
    const SceneObject* row = CurrentObjectRow();
    if (!row)
        return;
    Material* material = LoadChosenMaterial(entry);
    g_editorCore.SetMeshObjectFlags(row->meshObjectIndex, row->objectFlags | kMeshTextured);
    SetObjectMaterial(*row, material);
    if (material->proceduralShader)
        g_editorCore.proceduralMaterialPresent = 1;
    liveChangeApplied = 1;
}

void CBrowseImagesWindow::TakeBackShownMaterial()
{
    const SceneObject* row = liveChangeApplied ? CurrentObjectRow() : nullptr;
    if (!row)
        return;
    g_editorCore.SetMeshObjectFlags(row->meshObjectIndex, row->objectFlags);
    SetObjectMaterial(*row, row->runtimeMaterial);
}

void CBrowseImagesWindow::CopyIntoBrushesFolder(int entry)
{
    std::string& brushes = g_editorCore.brushesFolder;
    if (brushes.empty())
        return;
    brushes = FoldCase(brushes);
    const std::string folder = BrushesMaterialFolder();
    if (folder.empty())
        return;
    const std::string target = folder + "\\" + files.title[static_cast<std::size_t>(entry)] + ".mtl";
    EditorCore::CreateMissingDirectories(target.c_str());
    // a failed copy is not reported: the material loads from the new folder as far as it exists there
    CopyMaterialFile(ChosenMaterialPath(entry), target);
    currentFolder = folder;
}

bool CBrowseImagesWindow::AssignMaterial(int entry)
{
    EditorCore& core = g_editorCore;
    const std::vector<bool> dropped = DroppedMaterials(AssignedMaterialName(entry));
    if (!SaveBeforeDropping(dropped))
        return false;
    std::vector<MaterialRecord*> replaced;
    // A box shown before the rows are done runs the event loop, whose frames
    // draw the mesh: a dropped material stays until its objects and header
    // rows are gone from it.
    std::vector<std::unique_ptr<Material>> droppedMaterials;
    // the header rows appended below are not visited
    const int rows = SceneObjectTable.count;
    for (int i = 0; i < rows; ++i) {
        if (!IsChosenRow(i))
            continue;
        SceneObject& row = SceneObjectTable.records[i];
        if (row.material)
            replaced.push_back(row.material);
        if (dropped[static_cast<std::size_t>(i)])
            droppedMaterials.push_back(DropMaterial(row));
        core.MarkMeshChanged();
        row.objectFlags |= kMeshTextured;
        // out of the collapsed group without material, so it sorts under its header
        if (row.flags & kSceneWithoutMaterial)
            row.flags &= static_cast<std::uint16_t>(~(kSceneWithoutMaterial | kSceneCollapsed));
        CopyIntoBrushesFolder(entry);
        Material* material = LoadChosenMaterial(entry);
        core.SetMeshObjectFlags(row.meshObjectIndex, row.objectFlags);
        SetObjectMaterial(row, material);
        row.runtimeMaterial = material;
        if (const SceneObject* other = OtherRowUsing(material, i)) {
            row.material = other->material;
            row.sortKey = other->sortKey;
            continue;
        }
        row.material = new MaterialRecord;
        row.material->flags = kMaterialAutoClipboard;
        material = core.LoadMaterialRecord(*row.material, material);
        core.CheckMaterialTextures(*row.material, material);
        core.AddMaterialHeaderRow(i, SceneObjectTable.count);
        ++SceneObjectTable.count;
    }
    FreeUnusedRecords(std::move(replaced));
    SortAndEraseOrphanedHeaders();
    KeepInCachedMeshes(droppedMaterials);
    droppedMaterials.clear();
    for (int i = 0; i < SceneObjectTable.count; ++i)
        SceneObjectTable.records[i].flags &= static_cast<std::uint16_t>(~kSceneMultiSelected);
    g_objectWindow.UpdateScrollBar();
    g_objectWindow.currentRow = 1;
    core.SelectCurrentObject();
    return true;
}
