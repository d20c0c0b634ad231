// The tool windows of start-up, each at its stored place.
#include "editor/app/ToolWindows.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorApp.h"
#include "editor/app/StartupGlobals.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/WindowManagerHints.h"
#include "platform/win32/Window.h"

namespace {

constexpr DWORD kListStyle = WS_CAPTION | WS_VSCROLL | WS_THICKFRAME;
constexpr DWORD kPlainStyle = WS_CAPTION | WS_THICKFRAME;
constexpr DWORD kEdges = WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE;

enum class Shown { kStored, kAlways, kNever };

void Show(CWnd& window, Shown shown, std::int32_t visible)
{
    const bool show = shown == Shown::kAlways || (shown == Shown::kStored && visible != 0);
    window.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// A framework window of the tool-window class; its stored visible value
// goes to `visibleFlag`.
void CreateFrameWindow(CWnd& window, const char* key, const char* title, DWORD style, bool fixedWidth,
                       Shown shown, std::int32_t& visibleFlag, CWnd* owner, DWORD extraExStyle = 0)
{
    const WindowLayout layout = RestoreWindowLayout(key);
    visibleFlag = layout.visible;
    const int width = fixedWidth ? 1 : layout.width; // the window fixes its own width
    window.CreateEx(kEdges | extraExStyle, title, style, layout.x, layout.y, width, layout.height, owner, 0,
                    CS_DBLCLKS | CS_NOCLOSE, static_cast<long>(GetSysColor(COLOR_MENU)));
    Show(window, shown, layout.visible);
}

// The frame a window manager is to draw around a captioned dialog whose
// place counts none yet: a captioned window's, as estimated until one is
// drawn.
RECT FrameToCome(const CDialog& dialog)
{
    const RECT own = WindowFrame(*dialog.m_hWnd);
    const bool counted = own.left != 0 || own.top != 0 || own.right != 0 || own.bottom != 0;
    if (counted || !WindowManagerDecides() || (dialog.m_hWnd->style & WS_CAPTION) != WS_CAPTION)
        return {};
    HWND__ captioned;
    captioned.style = static_cast<LONG>(WS_OVERLAPPED | WS_CAPTION);
    return WindowFrame(captioned);
}

// A modeless dialog moved to its stored place; a stored width or height of
// 0 (or `moveOnly`) keeps the template's. Returns the layout as loaded, at
// the place the dialog went to.
WindowLayout CreateToolDialog(CDialog& dialog, UINT templateId, const char* key, bool moveOnly, Shown shown,
                              CWnd* parent)
{
    bool stored = false;
    WindowLayout layout = LoadStartLayout(key, stored);
    if (stored)
        MoveTitleBarOnScreen(layout);
    dialog.Create(templateId, parent);
    RECT rect;
    dialog.GetWindowRect(&rect);
    const int width = moveOnly || layout.width == 0 ? rect.right - rect.left : layout.width;
    const int height = moveOnly || layout.height == 0 ? rect.bottom - rect.top : layout.height;
    // defaults fit at the size the dialog gets; one of its template's size
    // gets the window manager's frame around it
    const bool keepsSize = moveOnly || layout.width == 0 || layout.height == 0;
    const RECT frame = keepsSize ? FrameToCome(dialog) : RECT{};
    WindowLayout place{layout.x, layout.y, width + frame.left + frame.right, height + frame.top + frame.bottom,
                       layout.visible};
    if (!stored)
        FitIntoWorkArea(place, keepsSize);
    dialog.MoveWindow(place.x, place.y, keepsSize ? width : place.width, keepsSize ? height : place.height);
    Show(dialog, shown, layout.visible);
    layout.x = place.x;
    layout.y = place.y;
    return layout;
}

} // namespace

void CreateToolWindows(CWnd* mainFrame)
{
    CreateFrameWindow(g_objectWindow, "ObjectWindow", "Objects", kListStyle, false, Shown::kStored,
                      g_objectWindowVisible, mainFrame);
    CreateToolDialog(g_materialWindow, IDD_MATERIALWINDOW, "MaterialWindow", false, Shown::kAlways, mainFrame);
    CreateToolDialog(g_shaderWindow, IDD_SHADERWINDOW, "ShaderWindow", false, Shown::kAlways, mainFrame);
    CreateFrameWindow(g_projectionWindow, "ProjectionWindow", "Projections", kListStyle, true, Shown::kStored,
                      g_projectionWindowVisible, mainFrame);
    CreateFrameWindow(g_textureWindow, "TextureWindow", "Textures", kPlainStyle, false, Shown::kStored,
                      g_textureWindowVisible, mainFrame);
    CreateToolDialog(g_browseImagesWindow, IDD_BROWSEIMAGES, "BrowseImagesWindow", true, Shown::kNever, mainFrame);
    const WindowLayout functions =
        CreateToolDialog(g_functionWindow, IDD_FUNCTIONS, kFunctionWindowKey, true, Shown::kAlways, mainFrame);
    RECT snap{functions.x, functions.y, functions.x + functions.width, functions.y + functions.height};
    g_functionWindow.OnMoving(0, &snap);
    CreateToolDialog(g_advancedEmitDlg, IDD_ADVANCED_EMIT, "AdvancedEmitDlg", true, Shown::kNever, mainFrame);
    CreateFrameWindow(g_emitterWindow, "EmitterWindow", "Particle Systems", kListStyle, true, Shown::kNever,
                      g_emitterWindowVisible, mainFrame);
    g_emitterWindow.Refresh(false, true);
    // the Animation dialog shares the particle dialog's place
    CreateToolDialog(g_animationDlg, IDD_ANIMATION, "AdvancedEmitDlg", true, Shown::kNever, mainFrame);
    CreateFrameWindow(g_3dViewWindow, "3DViewWindow", "3D View", kPlainStyle, false, Shown::kStored,
                      g_3dViewWindowVisible, nullptr, WS_EX_CONTROLPARENT);
}
