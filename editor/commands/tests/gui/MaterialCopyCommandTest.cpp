/*
 * Runs the save-a-copy command with scripted answers in place of the file dialog and the message
 * boxes. The first test checks what the dialog is asked for, the file that results, and the cases
 * that end without one; the second checks the messages for targets that cannot be written. An
 * answer has to be queued before the command that uses it runs.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win32/MessageBox.h"
#include "render/Material.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// A header row and the current object with its material, from
// "Models\crate.mtl"; the game folder is a subfolder of the test's.
class MaterialCopyCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        std::filesystem::create_directories(game);
        g_editorCore.gameFolder = game.string();
        // The folder part of this name is where the dialog is expected to start: "Models".
        runtime.name = "Models\\crate.mtl";
        material.ambientIntensity = 0.25f;
        AllocateSceneObjectTable(2);
        SceneObjectTable.count = 2;
        SceneObjectTable.records[0].flags = kHeaderRowFlags;
        // The header row has a runtime material too, so that pointer alone does not make a row one
        // to save.
        SceneObjectTable.records[0].runtimeMaterial = &runtime;
        SceneObject& object = SceneObjectTable.records[1];
        object.flags = kObjectWithMaterialFlags;
        object.material = &material;
        object.runtimeMaterial = &runtime;
        g_objectWindow.currentRow = 1;
    }
    void TearDown() override
    {
        FreeSceneObjectTable();
        g_editorCore.gameFolder.clear();
        g_objectWindow.currentRow = 1;
    }
    // True means handled, not saved: it also holds for Cancel and for rows that have nothing to
    // copy.
    void SaveCopy() { ASSERT_TRUE(commands.OnCmdMsg(ID_SAVE_MATERIAL_COPY_AS, CommandPass::Execute, nullptr)); }
    // The expected bytes come from WriteMaterialText itself, so the comparison shows that this
    // text reaches the file, not that the text is right.
    std::string Written() { return *WriteMaterialText(material); }

    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    // Must stay below dir: members are initialised in the order of declaration and this path is
    // built from it.
    const std::filesystem::path game = dir.Path() / "game";
    Material runtime;
    MaterialRecord material;
    CDravolinth2000View commands;
};

} // namespace

TEST_F(MaterialCopyCommandTest, TheChosenFileGetsTheMaterialFromTheGameFolder)
{
    // A relative name, which lands in the game folder only because the command makes that the
    // current directory, as checked below.
    dialogs.AnswerFile("copy.mtl");
    SaveCopy();
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const FileDialogRequest& request = dialogs.FileRequests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExtension, "mtl");
    EXPECT_EQ(request.filter, "Material (*.mtl)|*.mtl||");
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.initialFolder, "Models");
    EXPECT_TRUE(request.flags & OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(request.flags & OFN_HIDEREADONLY) << "the dialog shows its read-only box";
    EXPECT_EQ(std::filesystem::current_path(), game);
    EXPECT_EQ(ReadFileBytes(game / "copy.mtl"), Written());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(g_editorCore.autoFocus, 1u);

    // No value stands for Cancel: the dialog does appear, so the request count rises to 2, but no
    // message follows.
    dialogs.AnswerFile(std::nullopt);
    SaveCopy();
    EXPECT_EQ(dialogs.FileRequests().size(), 2u) << "Cancel writes nothing";
    EXPECT_TRUE(boxes.Shown().empty());

    g_objectWindow.currentRow = 0;
    // No answer is queued here; the count staying at 2 shows that the dialog was not opened.
    SaveCopy();
    EXPECT_EQ(dialogs.FileRequests().size(), 2u) << "a header row asks nothing";
    // Back on the object row, so that only the missing runtime material can stop the next save.
    g_objectWindow.currentRow = 1;
    SceneObjectTable.records[1].runtimeMaterial = nullptr;
    SaveCopy();
    EXPECT_EQ(dialogs.FileRequests().size(), 2u) << "no runtime material";
}

TEST_F(MaterialCopyCommandTest, AReadOnlyTargetIsRefusedAndAFailedWriteIsReported)
{
    const struct {
        const char* what;
        // The answer as the dialog returns it. "LOCKED.MTL" must still find locked.mtl, and the
        // message then shows the lower-case name, which is the one on disk.
        const char* path;
        const char* message;
    } cases[] = {
        {"read-only", "locked.mtl", "Material file \"locked.mtl\" is read-only. You should check-out it"},
        {"read-only, named in another case", "LOCKED.MTL",
         "Material file \"locked.mtl\" is read-only. You should check-out it"},
        {"no such folder", "missing\\copy.mtl", "Material file \"missing\\copy.mtl\" could not be written"},
    };
    WriteFileBytes(game / "locked.mtl", "kept");
    // 0444 leaves read permission only; the content check after the loop shows that neither
    // spelling got through to the file.
    chmod((game / "locked.mtl").c_str(), 0444);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of shown boxes grows over the cases, so this case's box is the one at the old
        // size.
        const std::size_t seen = boxes.Shown().size();
        dialogs.AnswerFile(c.path);
        boxes.Answer(IDOK);
        SaveCopy();
        ASSERT_EQ(boxes.Shown().size(), seen + 1);
        EXPECT_EQ(boxes.Shown()[seen].text, c.message);
        EXPECT_EQ(boxes.Shown()[seen].caption, "Dravolinth2000");
        EXPECT_EQ(boxes.Shown()[seen].flags, unsigned(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
    }
    EXPECT_EQ(ReadFileBytes(game / "locked.mtl"), "kept");
    // A failed save must not leave the folder behind.
    EXPECT_FALSE(std::filesystem::exists(game / "missing"));
}
