#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/QtMessageBoxHost.h"
#include "platform/win32/MessageBox.h"
#include "testing/QtModalSteps.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

// The common dialogs hand their requests to the installed host and take its
// answers; Cancel leaves the dialog's value as it was.
TEST(CommonDialogHostTest, DialogsAskTheHost)
{
    TestApplication();
    ScriptedDialogs dialogs;
    dialogs.AnswerFile(std::string("C:\\data\\bg.tga"));
    dialogs.AnswerFile(std::nullopt);
    dialogs.AnswerColor(0x00102030u);
    dialogs.AnswerColor(std::nullopt);
    dialogs.AnswerFolder(std::string("\\games\\x"));
    dialogs.AnswerFolder(std::nullopt);

    CFileDialog open(TRUE, ".tga", nullptr, OFN_FILEMUSTEXIST, "TGA picture (*.tga)|*.tga||");
    open.m_ofn.lpstrInitialDir = "\\start";
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "C:\\data\\bg.tga");
    EXPECT_EQ(open.GetFileName(), "bg.tga");
    CFileDialog save(FALSE);
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    ASSERT_EQ(dialogs.FileRequests().size(), 2u);
    const FileDialogRequest& first = dialogs.FileRequests()[0];
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.defaultExtension, "tga");
    EXPECT_EQ(first.filter, "TGA picture (*.tga)|*.tga||");
    EXPECT_EQ(first.initialFolder, "\\start");
    EXPECT_EQ(first.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST));
    EXPECT_FALSE(dialogs.FileRequests()[1].open);

    CColorDialog color(0x00AABBCCu, CC_FULLOPEN | CC_RGBINIT);
    ASSERT_EQ(color.DoModal(), IDOK);
    EXPECT_EQ(color.GetColor(), 0x00102030u);
    CColorDialog cancelled(0x00445566u);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), 0x00445566u);
    EXPECT_EQ(dialogs.ColorRequests(), (std::vector<COLORREF>{0x00AABBCCu, 0x00445566u}));

    std::string folder = "\\old";
    ASSERT_TRUE(BrowseForFolder(nullptr, "Select Game directory", folder));
    EXPECT_EQ(folder, "\\games\\x");
    EXPECT_FALSE(BrowseForFolder(nullptr, "Again", folder));
    EXPECT_EQ(folder, "\\games\\x");
    ASSERT_EQ(dialogs.FolderRequests().size(), 2u);
    EXPECT_EQ(dialogs.FolderRequests()[0].title, "Select Game directory");
    EXPECT_EQ(dialogs.FolderRequests()[0].start, "\\old");
}

// Without a host the Qt dialog asks; a path pasted as this system writes it
// comes back in the Windows form.
TEST(CommonDialogHostTest, TheFileDialogTakesAPathPastedWithSlashes)
{
    TestApplication();
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Models");
    const std::filesystem::path mesh = dir.Path() / "Models" / "crate.msh";
    WriteFileBytes(mesh, "mesh");
    bool pasted = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name) {
            if (dialog)
                dialog->reject();
            return;
        }
        name->insert(QString::fromStdString(mesh.string())); // as a paste puts it in
        pasted = true;
        QMetaObject::invokeMethod(dialog, "accept"); // as Open does; a refused name leaves it open
        if (dialog->isVisible())
            dialog->reject();
    });
    CFileDialog open(TRUE, ".msh", nullptr, OFN_FILEMUSTEXIST, "Meshes (*.msh)|*.msh||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_TRUE(pasted);
    EXPECT_EQ(open.GetPathName(), WindowsForm(mesh));
}

// The Qt dialog takes a folder typed in another case as that folder and
// opens it; a name typed there in another case is the file on disk. The
// flags say whether the dialog asks before replacing a file and whether the
// file must exist.
TEST(CommonDialogHostTest, TheFileDialogFindsFoldersAndFilesInAnyCaseAndAsksAsItsFlagsSay)
{
    TestApplication();
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Models");
    WriteFileBytes(dir.Path() / "Models" / "crate.msh", "mesh");
    const std::string start = WindowsForm(dir.Path());
    QtMessageBoxHost realBoxes;
    MessageBoxHost* previous = SetMessageBoxHost(&realBoxes);
    const struct {
        const char* what;
        BOOL open;
        DWORD flags;
        const char* typed;
        const char* question; // none: the dialog takes the name at once
    } cases[] = {
        {"Save, asking", FALSE, OFN_OVERWRITEPROMPT, "CRATE.MSH", "crate.msh already exists.\nDo you want to replace it?"},
        {"Save, not asking", FALSE, 0, "CRATE.MSH", nullptr},
        {"Open, the file must exist", TRUE, OFN_FILEMUSTEXIST, "CRATE.MSH", nullptr},
        {"Open, a missing file must exist", TRUE, OFN_FILEMUSTEXIST, "CRATE",
         "CRATE\nFile not found.\nCheck the file name and try again."},
        {"Open, any name", TRUE, 0, "CRATE", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModalSteps steps;
        steps.TypeFileName("models");
        steps.TypeFileName(c.typed);
        if (c.question) {
            steps.AnswerBox(c.open ? QMessageBox::Ok : QMessageBox::Yes);
            if (c.open)
                steps.CancelFileDialog();
        }
        CFileDialog dialog(c.open, nullptr, nullptr, c.flags, "Meshes (*.msh)|*.msh||");
        dialog.m_ofn.lpstrInitialDir = start.c_str();
        const INT_PTR answer = dialog.DoModal();
        EXPECT_TRUE(steps.Done());
        ASSERT_EQ(steps.Boxes().size(), c.question ? 1u : 0u);
        if (c.question) {
            EXPECT_EQ(steps.Boxes()[0].text, c.question);
            EXPECT_TRUE(steps.Boxes()[0].ownedByFileDialog);
        }
        if (c.open && c.question) {
            EXPECT_EQ(answer, IDCANCEL);
        } else {
            EXPECT_EQ(answer, IDOK);
            EXPECT_EQ(dialog.GetPathName(), WindowsForm(dir.Path() / "Models" / c.typed));
        }
    }
    SetMessageBoxHost(previous);
}

// The Qt folder chooser takes a folder typed in another case than the
// disk's, as the file layer resolves it, and gives it back as the disk names
// it; nothing typed chooses the folder shown. A name that is no folder keeps
// the dialog up.
TEST(CommonDialogHostTest, TheFolderChooserTakesAFolderTypedInAnyCase)
{
    TestApplication();
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Textures" / "Walls");
    WriteFileBytes(dir.Path() / "ReadMe.txt", "text");
    const struct {
        const char* what;
        const char* typed;
        const char* chosen; // below the start folder; none: the dialog stays up
    } cases[] = {
        {"the disk's case", "Textures", "Textures"},
        {"another case", "textures", "Textures"},
        {"a path in other cases", "TEXTURES/walls", "Textures/Walls"},
        {"nothing typed", "", ""},
        {"a missing folder", "sounds", nullptr},
        {"a file", "readme.txt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModalSteps steps;
        steps.TypeFileName(c.typed);
        if (!c.chosen)
            steps.CancelFileDialog();
        const std::string start = WindowsForm(dir.Path());
        std::string folder = start;
        const bool chosen = BrowseForFolder(nullptr, "Select Texture directory", folder);
        EXPECT_TRUE(steps.Done());
        EXPECT_TRUE(steps.Boxes().empty());
        if (c.chosen) {
            EXPECT_TRUE(chosen);
            EXPECT_EQ(folder, WindowsForm(*c.chosen ? dir.Path() / c.chosen : dir.Path()));
        } else {
            EXPECT_FALSE(chosen);
            EXPECT_EQ(folder, start);
        }
    }
}
