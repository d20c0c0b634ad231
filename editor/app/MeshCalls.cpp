#include "editor/app/MeshCalls.h"

#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/UvUndo.h"
#include "platform/mfc/WinApp.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"

#include <unordered_set>

void AddRecentFile(const char* path)
{
    if (CWinApp* app = AfxGetApp())
        app->AddToRecentFileList(path);
}

void ReleaseEditorMesh(EditorCore& core)
{
    std::unordered_set<MaterialRecord*> materials;
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        if (object.flags & kSceneHeaderRow)
            continue;
        delete[] object.faces;
        delete[] object.projections;
        delete[] object.vertexMarks;
        delete[] object.influenceCounts;
        FreeUvUndoHistory(object);
        if (object.material)
            materials.insert(object.material);
    }
    for (MaterialRecord* material : materials)
        delete material;
    g_currentMaterial = nullptr;
    g_materialWindow.material = nullptr;
    FreeSceneObjectTable();
    if (AttachmentTable.count > 0)
        g_advancedEmitDlg.StopAllParticleSystems();
    for (int i = 0; i < AttachmentTable.count; ++i)
        DeleteAttachmentEmitters(AttachmentTable.records[i]);
    delete[] AttachmentTable.records;
    AttachmentTable = {};
    MaterialCache::Clear();
    MeshCache::ReleaseAll();
    core.mesh = nullptr;
    core.meshReady = 0;
    ResetUvUndo(core);
}

// The material scan, reading a record from its material and the texture
// check arrive with the material lifecycle.
void ScanMeshFolderMaterials(EditorCore&, const char*) {}
void LoadSharedMaterialRecord(EditorCore&, MaterialRecord&, Material*) {}
void CheckRecordTextures(EditorCore&, MaterialRecord&) {}

void LoadAttachmentParticleSystem(EditorCore& core, int attachment)
{
    core.LoadParticleSystem(attachment);
}

void NameAttachmentParticleSystem(EditorCore& core, int attachment, const std::string& name)
{
    core.SetObjectParticleSystem(attachment, name.c_str());
}

void ClearProjectionRemapVectors()
{
    g_projectionWindow.vectorsDetected = 0;
}

void UpdateObjectWindowScrollBar()
{
    g_objectWindow.UpdateScrollBar();
}

void RepaintObjectWindow()
{
    g_objectWindow.Invalidate();
}

// Window refreshes arrive with their windows.
void ClearPendingCylinderMapping() {}
void RefreshEmitterWindow() {}
void FillAnimationTree() {}
void UpdateFunctionWindowAnimationTime() {}

void UpdateEmitterArrows()
{
    g_3dViewWindow.UpdateEmitterArrows();
}

void SetFirstStandardView()
{
    g_3dViewWindow.SetStandardView(0);
}

void ShowFaceCount()
{
    g_3dViewWindow.ShowFaceCount();
}
