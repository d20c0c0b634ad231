#include "editor/app/EditorCore.h"

#include "editor/app/EditorMessages.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/FatalRefusal.h"
#include "editor/app/MeshCalls.h"
#include "editor/app/SceneBuilding.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/StartFolder.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "foundation/FileStream.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"

#include <cstdio>
#include <cstring>

namespace {

// The cached mesh, named as the disk names its file, so that the reader's
// messages and log lines name it so; a file the reader refuses shows the
// reader's message and gives null instead of ending the program.
Mesh* LoadMeshReportingRefusal(const char* path)
{
    const std::string file = PathAsOnDisk(path);
    Mesh* mesh = nullptr;
    const std::optional<std::string> refusal = RunRefusingFatalErrors(
        [&] { mesh = MeshCache::FindOrLoad(file.c_str(), kMeshLoadEditorData | kMeshLoadMaterials, 2); });
    if (refusal)
        ShowEditorError(*refusal);
    return mesh;
}

bool IsStartFolderParticleMesh(const char* path)
{
    const std::string particleMesh = std::string(g_startFolder) + "\\def_part.msh";
    return EqualsNoCase(ToPosixPath(path), ToPosixPath(particleMesh));
}

std::string LastOpenedParticles()
{
    RegistryKey settings;
    char buffer[kSettingTextSize] = {};
    if (settings.Create(HKEY_CURRENT_USER, kSettingsKey))
        settings.QueryValue("last opened particles", buffer, sizeof buffer - 1);
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// The tool windows that show the loaded scene, refreshed from the records.
void RefreshSceneWindows(EditorCore& core)
{
    ClearPendingCylinderMapping();
    UpdateObjectWindowScrollBar();
    RefreshEmitterWindow();
    FillAnimationTree();
    core.SelectCurrentObject();
    UpdateFunctionWindowAnimationTime();
}

} // namespace

bool EditorCore::OpenFile(const char* givenPath)
{
    // The mesh's folder, its materials' paths and the recent files all
    // expect the backslash form, whatever form the caller had.
    const std::string windowsPath = WindowsFormOf(givenPath);
    const char* path = windowsPath.c_str();
    if (!FileExists(path)) {
        ShowEditorError("File not exist");
        return false;
    }
    g_materialWindow.CheckDlgButton(IDC_DIFFUSE_MAP, 1);
    g_objectWindow.currentRow = 1;
    if (!LoadMesh(path))
        return false;

    std::snprintf(meshPath, sizeof meshPath, "%s", path);
    ClearProjectionRemapVectors();
    meshReady = 1;
    AddRecentFile(path);
    const std::size_t slash = windowsPath.rfind('\\');
    lastMeshFolder = slash == std::string::npos ? std::string() : windowsPath.substr(0, slash);

    if (IsStartFolderParticleMesh(path)) {
        const std::string name = LastOpenedParticles();
        SetWorkMode(kWorkModeParticles);
        if (AttachmentTable.count > 0 && FileExists(GetParticleFilePath(name).c_str())) {
            NameAttachmentParticleSystem(*this, 0, name);
            AttachmentTable.records[0].objectName = "1.";
            LoadAttachmentParticleSystem(*this, 0);
            RefreshEmitterWindow();
        }
    }
    return true;
}

bool EditorCore::LoadMesh(const char* path)
{
    ReleaseMesh();
    ScanMaterialDirectory(path);
    mesh = LoadMeshReportingRefusal(path);
    if (!mesh || mesh->GetObjectCount() == 0) {
        // the previous scene is gone: no window goes on showing it
        RefreshSceneWindows(*this);
        ShowNoMesh();
        ShowFaceCount();
        return false;
    }

    const BackupWarnings warnings; // one box for all the mesh's materials
    BuildScene(*this);
    UpdateEmitterArrows();
    SortObjectsByName();
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        if (!(object.flags & kSceneHeaderRow) && object.material)
            CheckMaterialTextures(*object.material, object.runtimeMaterial);
    }

    RefreshSceneWindows(*this);
    meshReady = 1;
    SetFirstStandardView();
    ShowFaceCount();
    return true;
}
