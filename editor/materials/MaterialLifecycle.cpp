// Saving materials, releasing the mesh, and the materials of textures.
#include "editor/app/EditorCore.h"

#include "editor/app/MeshCalls.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialFileBytes.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/MaterialWarnings.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/uv/UvUndo.h"
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "foundation/FileFinder.h"
#include "foundation/FileStream.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WindowsForm.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/MeshCache.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The path's part before its last backslash; empty without one.
std::string FolderOf(const std::string& path)
{
    // "art\mesh\box.msh" gives "art\mesh".
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The file name without folder and without its last four characters.
std::string StemOf(const std::string& path)
{
    // Expects a dot and three letters at the end: "art\brick.tga" gives "brick", but "brick.jpeg"
    // would give "brick.". A name of four characters or fewer gives an empty stem.
    const std::string name = path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
    return name.substr(0, name.size() < 4 ? 0 : name.size() - 4);
}

// The records of the object rows that have a material record, with their
// runtime material.
template <typename Visit>
void ForEachMaterialObject(Visit visit)
{
    // Rows can share one record, so a visitor may meet the same record more than once; it must
    // also check runtimeMaterial, which is not tested here.
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        if (!(object.flags & kSceneHeaderRow) && object.material)
            visit(object);
    }
}

// What Save Materials could not do.
struct SaveProblems {
    std::vector<std::string> refused; // records whose shader the writer refuses
    std::vector<std::string> failed;  // "file: reason" of each file not written
    std::unordered_set<std::string> unwritten; // material files: their backups stay the saved state
    bool readOnlyUnsaved = false; // a read-only file differs from its backup, the state last saved
};

void NoteFailure(std::vector<std::string>& failed, const std::string& file, const WriteResult& write)
{
    if (write.ok)
        return;
    // Rows that share a material would report the same failure again, so an equal line is added
    // once.
    const std::string line = PathAsOnDisk(file) + ": " + write.failure;
    if (std::find(failed.begin(), failed.end(), line) == failed.end())
        failed.push_back(line);
}

// Writes each record's text to its file. A file changed outside the editor
// is saved as it stands.
void WriteAllRecords(SaveProblems& problems)
{
    std::unordered_set<MaterialRecord*> written;
    ForEachMaterialObject([&](SceneObject& object) {
        MaterialRecord& record = *object.material;
        // The runtime material is tested before the insert: a row without one does not use up a
        // shared record, and a later row that has one still writes it.
        if (!object.runtimeMaterial || !written.insert(&record).second)
            return;
        const std::string& path = object.runtimeMaterial->name;
        const std::optional<std::string> file = ReadMaterialBytes(path);
        if (EditorCore::IsFileReadOnly(path.c_str()) || ChangedOutside(file, record.fileBytes))
            return;
        const std::optional<std::string> text = WriteMaterialText(record);
        // A refused record is not put in `unwritten`, so SaveMaterials still backs up its file and
        // this alone does not make the save fail.
        if (!text) {
            problems.refused.push_back(record.materialName);
            return;
        }
        if (file == text)
            return;
        const WriteResult write = WriteMaterialBytes(path, *text);
        // The result is ignored, but the note keeps the once-per-file state right: a success here
        // lets TellWriteFailure tell the next failure again.
        NoteMaterialWrite(path, write); // Save Materials tells its own list below
        NoteFailure(problems.failed, path, write);
        if (write.ok)
            record.fileBytes = text;
        else
            problems.unwritten.insert(path);
    });
}

void FreeSceneArrays(SceneObject& object)
{
    // The pointers are not cleared, so the table has to be freed afterwards, as ReleaseMesh does.
    delete[] object.faces;
    delete[] object.projections;
    delete[] object.vertexMarks;
    delete[] object.influenceCounts;
    FreeUvUndoHistory(object);
}

} // namespace

// Works in two passes: all records are written first, then each file is copied to its backup,
// which so becomes the new saved state. The changed flag is cleared only when no file or backup
// failed and no read-only file differs from its backup.
bool EditorCore::SaveMaterials()
{
    const BackupWarnings warnings; // the backups kept in memory, in one box
    SaveProblems problems;
    WriteAllRecords(problems);
    ShowMaterialWarningList("The shader of these materials has wrong parameters; their files were saved as they "
                            "stand:",
                            problems.refused);
    ForEachMaterialObject([&](SceneObject& object) {
        if (!object.runtimeMaterial)
            return;
        const std::string& path = object.runtimeMaterial->name;
        if (IsFileReadOnly(path.c_str())) {
            ShowMaterialWarning("Material " + PathAsOnDisk(path) + " is read-only. You should check-out it");
            problems.readOnlyUnsaved = problems.readOnlyUnsaved || HasUnsavedEdits(object.material->backup);
            return;
        }
        // After a failed write the file on disk lacks the record's edits; copying it would replace
        // the last saved state that a revert needs.
        if (!problems.unwritten.contains(path))
            NoteFailure(problems.failed, BackupName(path), SaveMaterialBackup(object.material->backup));
    });
    ShowMaterialWarningList("These material files could not be written; their materials stay unsaved:",
                            problems.failed);
    if (!problems.failed.empty() || problems.readOnlyUnsaved)
        return false;
    materialsChanged = 0;
    return true;
}

void EditorCore::ReleaseMesh()
{
    CancelBrowseWindow();
    meshReady = 0;
    proceduralMaterialPresent = 0;
    DropTestTexture();
    ClearDeformedVertices();
    if (animationManager && animationManager->HasContent())
        animationManager->ReleaseAll();
    meshChanged = 0;
    texturesChanged = 0;
    materialsChanged = 0;
    undoCounter = -1;
    undoTop = -1;

    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        MaterialRecord* record = object.material;
        if ((object.flags & kSceneHeaderRow) || !record)
            continue;
        // Must come before the record is deleted, as it holds the paths and the known bytes. After
        // a save, file and backup are equal and only the backup goes; without one, the file
        // returns to its last saved state.
        if (object.runtimeMaterial)
            PutBackMaterialBackup(record->backup, record->fileBytes);
        // This also clears matching images in other records by walking the table, so the rows must
        // still be in place.
        ReleaseMaterialImages(*record);
        // Clears the record from every row before the delete. If rows 1 and 3 share it, row 1
        // deletes it and row 3 is then skipped, so it is freed once.
        for (int k = 0; k < SceneObjectTable.count; ++k)
            if (SceneObjectTable.records[k].material == record)
                SceneObjectTable.records[k].material = nullptr;
        delete record;
    }
    // A separate loop, because rows without a material record own arrays too.
    for (int i = 0; i < SceneObjectTable.count; ++i)
        if (!(SceneObjectTable.records[i].flags & kSceneHeaderRow))
            FreeSceneArrays(SceneObjectTable.records[i]);
    // Both may point to a record deleted above.
    g_currentMaterial = nullptr;
    g_materialWindow.material = nullptr;
    FreeSceneObjectTable();

    // Stopped while the emitters still exist; the loop below deletes them.
    if (AttachmentTable.count > 0)
        g_advancedEmitDlg.StopAllParticleSystems();
    for (int a = 0; a < AttachmentTable.count; ++a)
        DeleteAttachmentEmitters(AttachmentTable.records[a]);
    delete[] AttachmentTable.records;
    AttachmentTable = {};
    ForgetSavedParticleSystems();

    MaterialCache::Clear();
    MeshCache::ReleaseAll();
    mesh = nullptr;
    if (animationLoaded)
        FreeAnimationClips();
    animationClip = nullptr;
    animationLoaded = 0;
    animationTime = 0;
    animationLength = 0;
    animationStart = 0;
    ResetUvUndo(*this);
}

void EditorCore::PutBackMaterialBackups()
{
    // Does the file step of ReleaseMesh alone: records, images and the table stay.
    ForEachMaterialObject([](SceneObject& object) {
        if (object.runtimeMaterial)
            PutBackMaterialBackup(object.material->backup, object.material->fileBytes);
    });
}

void EditorCore::ScanMaterialDirectory(const char* meshPath)
{
    // A null path keeps the folder of an earlier call and scans it again.
    if (meshPath)
        meshFolder = FolderOf(meshPath);
    if (!oneDirectory)
        return;
    SetCurrentDirectoryA(meshFolder.c_str());
    textureFolder = meshFolder + "\\Textures";
    FileFinder textures(textureFolder.c_str(), "*.tga", kFindFiles, false);
    while (const char* name = textures.FindNext()) {
        // "brick.tga" leads to "brick.mtl" in the mesh folder, with "\brick" as its diffuse name.
        // A material file that exists is left alone.
        const std::string stem = StemOf(name);
        const std::string material = meshFolder + "\\" + stem + ".mtl";
        if (!FileExists(material.c_str()))
            WriteDefaultMaterial(material.c_str(), ("\\" + stem).c_str());
    }
}

Material* LoadEditorMaterialForTexture(const char* path)
{
    std::string file = path;
    const std::string& brushes = g_editorCore.brushesFolder;
    // The folder must end at a separator: with "d:\brushes", the file "d:\brushes\wood\a.mtl"
    // becomes "wood\a.mtl" under the material folder, while "d:\brushes2\a.mtl" stays as it is.
    // The size test comes first, so that indexing past the prefix stays inside the string.
    if (!brushes.empty() && file.size() > brushes.size() && _strnicmp(file.c_str(), brushes.c_str(), brushes.size()) == 0 &&
        (brushes.back() == '\\' || file[brushes.size()] == '\\')) {
        std::string rest = file.substr(brushes.size());
        if (!rest.empty() && rest.front() == '\\')
            rest.erase(0, 1);
        file = g_editorCore.materialFolder + "\\" + rest;
    }
    if (!FileExists(file.c_str()))
        EditorCore::WriteDefaultMaterial(file.c_str(), ("\\" + StemOf(file)).c_str());
    // Folded, so that spellings differing only in case ask the cache for one name.
    return MaterialCache::GetOrLoad(FoldCase(file).c_str());
}
