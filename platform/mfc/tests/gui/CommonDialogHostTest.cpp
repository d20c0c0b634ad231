#include "platform/mfc/CommonDialogs.h"
#include "platform/win32/MessageBox.h"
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
