/*
 * Runs commands that open modal dialogs and checks the title, that auto focus is off while the
 * dialog is up and on again afterwards, and which current directory is left. The command does not
 * return until its dialog closes, so RunModalCommand queues a timer beforehand that looks at the
 * dialog and closes it from within the dialog's event loop.
 */
#include "editor/app/EditorCore.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/WindowsForm.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include "EditorResources.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <string>

namespace {

struct Seen {
    std::string title;
    // Neither 0 nor 1, so a dialog that was never seen cannot pass for one with auto focus off.
    std::uint32_t autoFocus = 7;
};

// Carries out a command whose modal dialog the timer looks at and closes.
Seen RunModalCommand(CDravolinth2000View& view, UINT id)
{
    Seen seen;
    QTimer::singleShot(0, [&] {
        // With no dialog up, the title stays empty and the caller's comparison fails.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen.title = modal->windowTitle().toStdString();
        seen.autoFocus = g_editorCore.autoFocus;
        modal->close();
    });
    EXPECT_TRUE(view.OnCmdMsg(id, CommandPass::Execute, nullptr));
    return seen;
}

} // namespace

TEST(DialogCommandsTest, OptionsAndHelpRunTheirDialogsWithAutoFocusOff)
{
    TestApplication();
    SetResourceModule(&EditorResources());
    TempDir dir;
    TempRegistry registry;
    CDravolinth2000View view;
    g_editorCore.autoFocus = 1;
    g_editorCore.gameFolder = dir.Path().string();
    g_editorCore.oneDirectory = 0;
    const struct {
        UINT id;
        const char* title;
    } commands[] = {{ID_OPTIONS, "Directory Settings"}, {ID_DRAVOLINTH_HELP, "Help"}, {ID_BEAM_HELP, "Help"}};
    for (const auto& c : commands) {
        // Starting from the root each time means the check after the loop sees only the effect of
        // the last command, a help one.
        SetCurrentDirectoryA("/");
        const Seen seen = RunModalCommand(view, c.id);
        EXPECT_EQ(seen.title, c.title) << c.id;
        EXPECT_EQ(seen.autoFocus, 0u) << c.id;
        EXPECT_EQ(g_editorCore.autoFocus, 1u) << c.id;
    }
    char current[1024] = {};
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(std::string(current), "\\") << "help leaves the current directory";
    SetCurrentDirectoryA("/");
    RunModalCommand(view, ID_OPTIONS);
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(std::string(current), WindowsFormOf(dir.Path().string())) << "Options ends in the game folder";
    SetResourceModule(nullptr);
}
