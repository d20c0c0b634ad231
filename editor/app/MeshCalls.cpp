/*
 * Passes the calls of mesh opening and saving on to the global tool windows, the deformed-vertex
 * cache and the application object. Nothing is kept here: the state changed belongs to those
 * globals or to the EditorCore handed in, so the order of calls is the caller's to choose.
 */
#include "editor/app/MeshCalls.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorCore.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/animation/DeformedVertexCache.h"
#include "platform/mfc/WinApp.h"

void AddRecentFile(const char* path)
{
    // Without an application object the path is dropped silently.
    if (CWinApp* app = AfxGetApp())
        app->AddToRecentFileList(path);
}

void ClearDeformedVertices()
{
    GetDeformedVertexCache().Clear();
}

void CancelBrowseWindow()
{
    // A hidden window is left as it is, so callers need not know whether browsing is under way.
    if (g_browseImagesWindow.IsWindowVisible())
        g_browseImagesWindow.OnCancel();
}

// The row index is passed on unchecked; OpenFile makes sure the table has a row before it names
// and loads row 0.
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

void ClearPendingCylinderMapping()
{
    g_textureWindow.cylinderMapped = 0;
}

void RefreshEmitterWindow()
{
    g_emitterWindow.Refresh(false, true);
}

void UpdateFunctionWindowAnimationTime()
{
    g_functionWindow.UpdateAnimationTime();
}

void FillAnimationTree()
{
    g_animationDlg.FillTree();
}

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

// The shader window's visibility is set after its ShowNoMaterial, so the work mode has the last
// word on it.
void ShowNoMesh()
{
    g_projectionWindow.ShowObject(-1);
    g_textureWindow.ShowNoTexture();
    g_materialWindow.ShowNoMaterial();
    g_shaderWindow.ShowNoMaterial();
    // shown in Meshes, as the work mode shows it without a current material
    g_shaderWindow.ShowWindow(g_editorCore.workMode == kWorkModeMeshes ? SW_SHOW : SW_HIDE);
    g_3dViewWindow.ClearPreview();
}
