/*
 * Creates the emitter dialog for each test and gives short ways to read its controls and drive
 * them. The constructor sets the folders before it creates the dialog, because the texture folder
 * list is filled then. The dialog and the editor core are globals, so the destructor resets what
 * was set. Choose and Press hand the notification straight to the dialog's handler.
 */
#pragma once
#include "editor/particles/tests/ParticleFilesFixture.h"

#include "EditorResources.h"
#include "editor/app/StartFolder.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/CurrentDirectory.h"
#include "testing/QtTestApplication.h"

#include <QWidget>
#include <filesystem>

// The emitter dialog made from its template, with "tex" as the particle
// texture folder holding "Standard" and "fire".
class AdvancedEmitDlgTest : public ParticleFilesTest {
protected:
    AdvancedEmitDlgTest()
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        char current[4096] = {};
        GetCurrentDirectoryA(sizeof current, current);
        g_startFolder = current;
        core.particleTextureFolder = "tex";
        g_editorCore.particleTextureFolder = "tex";
        std::filesystem::create_directories("tex/Standard");
        std::filesystem::create_directories("tex/fire");
        EXPECT_TRUE(dialog().Create(IDD_ADVANCED_EMIT));
    }
    ~AdvancedEmitDlgTest() override
    {
        dialog().DestroyWindow();
        // The dialog keeps a pointer to the loaded record, so it is dropped before the next test.
        dialog().LoadObjectParticleSystem(nullptr);
        g_startFolder.clear();
        g_editorCore.particleTextureFolder.clear();
    }
    static CAdvancedEmitDlg& dialog() { return g_advancedEmitDlg; }
    static std::string Text(int id) { return dialog().GetDlgItemText(id); }
    static bool Enabled(int id) { return dialog().GetDlgItem(id)->IsWindowEnabled(); }
    // isVisibleTo does not depend on the dialog itself being shown, so this also works on a hidden
    // dialog.
    static bool Shown(int id) { return dialog().GetDlgItem(id)->GetWidget()->isVisibleTo(dialog().GetWidget()); }
    static CComboBox& List(int id) { return *static_cast<CComboBox*>(dialog().GetDlgItem(id)); }
    static void Choose(int id, int entry)
    {
        // In MFC SetCurSel sends no CBN_SELCHANGE, so the notification follows by hand.
        List(id).SetCurSel(entry);
        dialog().OnChildNotify(static_cast<UINT>(id), CBN_SELCHANGE, nullptr, nullptr);
    }
    static void Press(int id) { dialog().OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
};
