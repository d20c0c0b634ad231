/*
 * Forwards each call to the global 3D view or functions window, so callers need only these free
 * functions; CenterViewOnSelectedProjections does nothing while centreOnProjections is off.
 */
#include "editor/uv/UvCalls.h"

#include "editor/app/EditorCore.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"

void CenterViewOnSelection()
{
    g_3dViewWindow.CenterOnSelection();
}

void UpdateFunctionWindowCursorInfo()
{
    g_functionWindow.UpdateCursorInfo();
}

void ShowFunctionWindowPixelsPerMeter()
{
    g_functionWindow.ShowPixelsPerMeter(g_editorCore.pixelsPerMetreU, g_editorCore.pixelsPerMetreV);
}

void CenterViewOnSelectedProjections()
{
    if (g_3dViewWindow.centreOnProjections)
        g_3dViewWindow.CenterOnSelection();
}

bool IsFunctionWindowDocked()
{
    return g_functionWindow.docked;
}
