#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/resources/Resource.h"
#include "testing/SmallTmpfs.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>
#include <optional>

namespace {

using testing::HasSubstr;

// The editor started on the sample crate while the backup of its material
// cannot be written; the artist edits the material in the Material Editor,
// reverts, edits again and closes without saving the materials.
class UnwritableBackupTest : public SampleGameStartTest {
protected:
    std::filesystem::path Models() const { return game / "Models"; }
    std::string Crate() const { return ReadFileBytes(Models() / "crate.mtl"); }

    // The sample's Models folder moved onto a small file system of its own.
    void MoveModelsOnto(std::optional<SmallTmpfs>& disk)
    {
        const std::filesystem::path written = game / "Models-written";
        std::filesystem::rename(Models(), written);
        disk.emplace(Models(), 256 * 1024);
        if (disk->Mounted())
            std::filesystem::copy(written, Models(), std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(written);
    }

    // Ctrl+A, the text and Tab into the ambient intensity's edit, as typed.
    void TypeAmbient(const char* text)
    {
        QWidget* window = g_materialWindow.GetWidget();
        window->activateWindow();
        QApplication::processEvents();
        QWidget* edit = g_materialWindow.GetDlgItem(IDC_AMBIENT_INTENSITY)->GetWidget();
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // From the start on the crate to the release after the closing question.
    void EditRevertAndCloseWithoutSaving(const std::string& reason, const std::function<void()>& makeRoom)
    {
        const std::string saved = Crate();
        ASSERT_THAT(saved, HasSubstr("AMBIENT_INTENSITY = 1.00;"));
        boxes.Answer(IDOK);
        ASSERT_TRUE(StartOnTheCrate());
        EXPECT_EQ(boxes.Shown().size(), 1u);
        const std::string told = boxes.Shown().empty() ? std::string() : boxes.Shown()[0].text;
        EXPECT_THAT(told, HasSubstr("The backups of these materials could not be written"));
        EXPECT_THAT(told, HasSubstr("crate.mtl\" (backup \"" + WindowsForm(Models()) + "\\crate_bak.mtl\"): " + reason));
        ASSERT_NE(g_currentMaterial, nullptr);
        ASSERT_EQ(g_currentMaterial->materialName, "models\\crate");

        makeRoom();
        TypeAmbient("0.2");
        EXPECT_THAT(Crate(), HasSubstr("AMBIENT_INTENSITY = 0.20;"));
        EXPECT_EQ(g_editorCore.materialsChanged, 1);

        QTest::mouseClick(g_materialWindow.GetDlgItem(IDC_REVERT_MATERIAL)->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(Crate(), saved);
        EXPECT_EQ(g_materialWindow.GetDlgItemText(IDC_AMBIENT_INTENSITY), "1.00");

        TypeAmbient("0.2");
        EXPECT_THAT(Crate(), HasSubstr("AMBIENT_INTENSITY = 0.20;"));
        boxes.Answer(IDNO);
        Close();
        EXPECT_EQ(boxes.Shown().size(), 2u) << "told once";
        EXPECT_EQ(boxes.Shown().back().text, "Do you want to save all changed materials?");
        g_editorCore.ReleaseMesh(); // as at the exit
        EXPECT_EQ(Crate(), saved);
    }
};

} // namespace

TEST_F(UnwritableBackupTest, AFolderInTheBackupsPlaceKeepsTheSavedStateInMemory)
{
    std::filesystem::create_directory(Models() / "crate_bak.mtl");
    EditRevertAndCloseWithoutSaving(std::strerror(EACCES), [] {});
    EXPECT_TRUE(std::filesystem::is_directory(Models() / "crate_bak.mtl"));
}

TEST_F(UnwritableBackupTest, AFullDiskKeepsTheSavedStateInMemoryUntilThereIsRoom)
{
    std::optional<SmallTmpfs> disk;
    MoveModelsOnto(disk);
    if (!disk->Mounted())
        GTEST_SKIP() << "no file system can be mounted here: " << disk->Refusal();
    disk->Fill();
    EditRevertAndCloseWithoutSaving(std::strerror(ENOSPC), [&disk] { disk->Free(); });
    EXPECT_FALSE(std::filesystem::exists(Models() / "crate_bak.mtl"));
}
