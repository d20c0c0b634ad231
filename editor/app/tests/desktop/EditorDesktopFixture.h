/*
 * Gives the desktop tests a table of the editor's tool windows, a check that the window manager
 * has put them where the editor believes they are, and a fixture that ends and restarts the editor
 * in one process. A test calls Start, then pairs of Exit and Restart. The windows are globals that
 * outlive each application object, so the table's pointers serve every run.
 */
#pragma once
#include "editor/animation/AnimationDlg.h"
#include "editor/app/MainFrame.h"
#include "editor/app/tests/gui/EditorStartFixture.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/CommandIds.h"
#include "testing/QtDesktop.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

struct ToolWindow {
    const char* name;
    CWnd* window;
};

// Every tool window and dialog that start-up makes.
inline const ToolWindow kToolWindows[] = {
    {"Objects", &g_objectWindow},
    {"Material Editor", &g_materialWindow},
    {"Shader Editor", &g_shaderWindow},
    {"Projections", &g_projectionWindow},
    {"Textures", &g_textureWindow},
    {"Browse Images", &g_browseImagesWindow},
    {"Functions", &g_functionWindow},
    {"Particle Systems", &g_emitterWindow},
    {"particle emitter dialog", &g_advancedEmitDlg},
    {"Animation", &g_animationDlg},
    {"3D View", &g_3dViewWindow},
};

// Whether every shown tool window is framed by the window manager where the
// editor has it.
inline bool ShownToolWindowsFramed()
{
    // Hidden windows are skipped, so the result is true when none is shown. The window manager
    // acts in its own time, so callers poll this through WaitForDesktop rather than call it once.
    for (const ToolWindow& tool : kToolWindows) {
        if (!tool.window->IsWindowVisible())
            continue;
        RECT rect;
        tool.window->GetWindowRect(&rect);
        QWidget* widget = tool.window->GetWidget();
        if (!FramedByWindowManager(widget) || PlaceText(FrameOnScreen(widget)) != PlaceText(rect))
            return false;
    }
    return true;
}

// The editor ended with File > Exit and started again in the same registry.
class EditorRestartTest : public EditorStartTest {
protected:
    static QMenu* Menu(const char* title)
    {
        // The title must include its mnemonic mark, as in "&File", because it is compared with the
        // action's raw text.
        for (QAction* top : g_mainFrame->MainWindow()->menuBar()->actions())
            if (top->menu() && top->text() == QString::fromUtf8(title))
                return top->menu();
        return nullptr;
    }
    static QAction* Item(QMenu* menu, UINT id)
    {
        // An action without the property reads as 0, so an id of 0 would match the first such
        // action, a separator for instance.
        for (QAction* action : menu->actions())
            if (action->property("commandId").toUInt() == id)
                return action;
        return nullptr;
    }
    // File > Exit chosen, then the application's exit.
    bool Exit()
    {
        QMenu* file = Menu("&File");
        QAction* exit = file ? Item(file, ID_APP_EXIT) : nullptr;
        if (!exit)
            return false;
        exit->trigger();
        // Close must wait until the main window is gone; on a timeout the function returns false
        // without calling it.
        if (!WaitForDesktop([] { return AfxGetMainWnd() == nullptr; }))
            return false;
        Close();
        return true;
    }
    bool Restart(std::vector<std::string> arguments = {})
    {
        // The new application is constructed before the assignment destroys the old one, so both
        // exist for a moment. The flag and the global core still hold the last run's state, and
        // are reset before Start.
        app = std::make_unique<CEditorApp>();
        app->m_arguments = {"Dravolinth2000"};
        closed = false;
        ResetEditorCore();
        std::filesystem::current_path(start); // started again from its folder
        return Start(std::move(arguments));
    }
};
