/*
 * Switches the editor between its work modes by showing the tool windows of the new mode and
 * hiding those of the others. The toolbar follows, then the new mode is recorded, and last the
 * Functions window, which serves all modes, changes place. That window has one stored place for
 * the Meshes mode and a second one shared by the other modes.
 */
#include "editor/app/EditorCore.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorApp.h"
#include "editor/app/MainFrame.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"

namespace {

void ShowIf(CWnd& window, bool show)
{
    window.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

const char* FunctionWindowKey(std::int32_t mode)
{
    return mode == kWorkModeMeshes ? kFunctionWindowKey : kFunctionWindow2Key;
}

// Stores the Functions window's place under the mode it leaves and moves it
// to the place stored for the mode it enters.
void MoveFunctionWindow(std::int32_t leaving, std::int32_t entering)
{
    RECT rect;
    g_functionWindow.GetWindowRect(&rect);
    CEditorApp::SaveWindowLayout(rect, 1, FunctionWindowKey(leaving));
    const WindowLayout layout = RestoreWindowLayout(FunctionWindowKey(entering));
    // Only the stored position is used; the window keeps the size it has now.
    g_functionWindow.MoveWindow(layout.x, layout.y, rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

void ShowWorkModeBars(std::int32_t mode)
{
    // the mesh-mode toolbar, once the main frame has made it
    auto* app = dynamic_cast<CEditorApp*>(AfxGetApp());
    if (app && g_mainFrame && app->m_wndMeshToolBar.GetWidget())
        g_mainFrame->ShowControlBar(&app->m_wndMeshToolBar, mode == kWorkModeMeshes, FALSE);
}

void EditorCore::SetWorkMode(std::int32_t mode)
{
    const bool meshes = mode == kWorkModeMeshes;
    ShowIf(g_objectWindow, meshes);
    ShowIf(g_textureWindow, meshes);
    ShowIf(g_projectionWindow, meshes);
    ShowIf(g_materialWindow, meshes);
    // In the Meshes mode the window also shows while no material is current; a current material
    // that is not procedural hides it.
    ShowIf(g_shaderWindow, meshes && (!g_currentMaterial || g_currentMaterial->procedural));
    ShowWorkModeBars(mode);
    ShowIf(g_emitterWindow, mode == kWorkModeParticles);
    ShowIf(g_advancedEmitDlg, mode == kWorkModeParticles);
    ShowIf(g_animationDlg, mode == kWorkModeAnimations);

    // The old mode must be read before it is overwritten, as the window's place is saved under it.
    // Between two modes other than Meshes both keys are the same, so the place just saved is read
    // back.
    const std::int32_t leaving = workMode;
    workMode = mode;
    MoveFunctionWindow(leaving, mode);
}
