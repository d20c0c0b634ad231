// The program's file dialogs as Qt shows them, on the sample game: a name
// typed in another letter case than the disk's is the same file, asked about
// before it is replaced and found where it must exist; the question names
// the file as the disk has it and shows over the dialog.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/MainFrame.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/QtMessageBoxHost.h"
#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"
#include "testing/OtherProgram.h"
#include "testing/QtModalSteps.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void RunCommand(UINT id)
{
    ASSERT_TRUE(g_mainFrame->OnCmdMsg(id, CommandPass::Execute, nullptr)) << id;
}

struct DialogCase {
    const char* testName;
    const char* mesh;                                    // the sample mesh the editor starts on
    void (*prepare)(const std::filesystem::path& game); // brings the dialog within reach
    void (*show)();                                     // the command or button that opens it
    const char* folder;                                 // where it starts, below the game folder
    const char* onDisk;                                 // the file there that the typed names mean
    bool open;                                          // an Open dialog: the file must exist
};

void PrintTo(const DialogCase& dialog, std::ostream* out)
{
    *out << dialog.testName;
}

void NoPreparation(const std::filesystem::path&) {}

void OpenTheWalk(const std::filesystem::path& game)
{
    RunCommand(ID_WORK_MODE_ANIMATIONS);
    ScriptedDialogs dialogs;
    dialogs.AnswerFile(WindowsForm(game / "Models" / "walk.ani"));
    RunCommand(ID_OPEN_ANIMATION);
    ASSERT_EQ(g_editorCore.animationLoaded, 1u);
}

const DialogCase kDialogs[] = {
    {"SaveMeshAs", "crate.msh", NoPreparation, [] { RunCommand(ID_FILE_SAVE_AS); }, "Models", "kept.msh", false},
    {"SaveCopyOfMaterialAs", "crate.msh", NoPreparation, [] { RunCommand(ID_SAVE_MATERIAL_COPY_AS); }, "Models",
     "kept.mtl", false},
    {"ParticleSaveAs", "crate.msh", NoPreparation,
     [] { g_advancedEmitDlg.OnChildNotify(IDC_SAVE_SYSTEM_AS, BN_CLICKED, nullptr, nullptr); },
     "Models/Particles", "kept.psf", false},
    {"AnimationSaveAs", "character.msh", OpenTheWalk,
     [] { g_animationDlg.OnChildNotify(IDC_SAVE_ANIMATION_AS, BN_CLICKED, nullptr, nullptr); }, "Models",
     "kept.ani", false},
    {"OpenMesh", "crate.msh", NoPreparation, [] { RunCommand(ID_FILE_OPEN); }, "Models", "character.msh", true},
};

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The names in a folder that equal `name` without regard to case.
std::vector<std::string> NamesFolding(const std::filesystem::path& folder, const std::string& name)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (UpperCase(entry.path().filename().string()) == UpperCase(name))
            names.push_back(entry.path().filename().string());
    return names;
}

class FileDialogCaseTest : public SampleGameStartTest, public testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        ASSERT_TRUE(Start({(game / "Models" / GetParam().mesh).string()}));
        GetParam().prepare(game);
    }

    // Opens the dialog with real boxes; the steps answer both.
    static void Show(ModalSteps& steps)
    {
        QtMessageBoxHost realBoxes;
        MessageBoxHost* scripted = SetMessageBoxHost(&realBoxes);
        GetParam().show();
        SetMessageBoxHost(scripted);
        EXPECT_TRUE(steps.Done()) << "a step found no window";
    }
    static void ExpectAskedOverTheDialog(const ModalSteps& steps, const std::string& text)
    {
        ASSERT_EQ(steps.Boxes().size(), 1u);
        const ModalSteps::Box& box = steps.Boxes()[0];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, GetParam().open ? "Open" : "Save As");
        EXPECT_TRUE(box.ownedByFileDialog);
        EXPECT_TRUE(box.overFileDialog);
    }
};

TEST_P(FileDialogCaseTest, ANameInAnyCaseIsTheFileOnDisk)
{
    const DialogCase& dialog = GetParam();
    const std::filesystem::path folder = game / dialog.folder;
    const std::string onDisk = dialog.onDisk;
    const std::string extension = onDisk.substr(onDisk.find('.'));
    const struct {
        const char* what;
        std::string typed;
        bool exists;
    } names[] = {
        {"another case", UpperCase(onDisk), true},
        {"the disk's case", onDisk, true},
        {"a missing name", "fresh" + extension, false},
    };
    const std::string kept = "kept by hand\n";
    for (const auto& name : names) {
        SCOPED_TRACE(name.what);
        if (dialog.open && name.exists) {
            ModalSteps steps;
            steps.TypeFileName(name.typed);
            Show(steps);
            EXPECT_TRUE(steps.Boxes().empty());
            ASSERT_NE(g_editorCore.mesh, nullptr);
            EXPECT_EQ(ShownPathOf(g_editorCore.meshPath), ShownFormOf(WindowsForm(folder / onDisk)));
        } else if (dialog.open) {
            const std::string before = g_editorCore.meshPath;
            ModalSteps steps;
            steps.TypeFileName(name.typed);
            steps.AnswerBox(QMessageBox::Ok);
            steps.CancelFileDialog(); // the dialog is still up
            Show(steps);
            ExpectAskedOverTheDialog(steps, name.typed + "\nFile not found.\nCheck the file name and try again.");
            EXPECT_EQ(g_editorCore.meshPath, before);
        } else if (name.exists) {
            const std::string question = onDisk + " already exists.\nDo you want to replace it?";
            WriteFileBytes(folder / onDisk, kept);
            {
                ModalSteps refused;
                refused.TypeFileName(name.typed);
                refused.AnswerBox(QMessageBox::No);
                refused.CancelFileDialog(); // the dialog is still up
                Show(refused);
                ExpectAskedOverTheDialog(refused, question);
                EXPECT_EQ(ReadFileBytes(folder / onDisk), kept);
            }
            ModalSteps replaced;
            replaced.TypeFileName(name.typed);
            replaced.AnswerBox(QMessageBox::Yes);
            Show(replaced);
            ExpectAskedOverTheDialog(replaced, question);
            EXPECT_NE(ReadFileBytes(folder / onDisk), kept);
            EXPECT_EQ(NamesFolding(folder, onDisk), std::vector<std::string>{onDisk});
        } else {
            ModalSteps steps;
            steps.TypeFileName(name.typed);
            Show(steps);
            EXPECT_TRUE(steps.Boxes().empty());
            EXPECT_TRUE(std::filesystem::exists(folder / name.typed));
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
    g_editorCore.meshChanged = 0; // closing asks nothing of these tests
    g_editorCore.materialsChanged = 0;
}

// Another program changed the folder after it was listed: a save dialog asks
// about the file as the disk names it now and the save replaces that file;
// an Open dialog does not take a file that went away for one that exists.
TEST_P(FileDialogCaseTest, AFileAnotherProgramChangedSinceTheFolderWasListed)
{
    const DialogCase& dialog = GetParam();
    const std::filesystem::path folder = game / dialog.folder;
    const std::string kept = "kept by hand\n";
    if (dialog.open) {
        WriteFileBytes(folder / "gone.msh", ReadFileBytes(folder / dialog.onDisk));
        ASSERT_TRUE(ResolvePath(WindowsForm(folder / "gone.msh")).exists);
        ASSERT_EQ(RunOtherProgram({"rm", (folder / "gone.msh").string()}), "");
        const std::string before = g_editorCore.meshPath;
        ModalSteps steps;
        steps.TypeFileName("gone.msh");
        steps.AnswerBox(QMessageBox::Ok);
        steps.CancelFileDialog(); // the dialog is still up
        Show(steps);
        ExpectAskedOverTheDialog(steps, "gone.msh\nFile not found.\nCheck the file name and try again.");
        EXPECT_EQ(g_editorCore.meshPath, before);
    } else {
        const std::string onDisk = dialog.onDisk;
        const std::string renamed = UpperCase(onDisk);
        WriteFileBytes(folder / onDisk, kept);
        ASSERT_TRUE(ResolvePath(WindowsForm(folder / onDisk)).exists);
        ASSERT_EQ(RunOtherProgram({"mv", (folder / onDisk).string(), (folder / renamed).string()}), "");
        ModalSteps steps;
        steps.TypeFileName(renamed);
        steps.AnswerBox(QMessageBox::Yes);
        Show(steps);
        ExpectAskedOverTheDialog(steps, renamed + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(NamesFolding(folder, onDisk), std::vector<std::string>{renamed});
        EXPECT_NE(ReadFileBytes(folder / renamed), kept);
    }
    EXPECT_TRUE(boxes.Shown().empty());
    g_editorCore.meshChanged = 0; // closing asks nothing of these tests
    g_editorCore.materialsChanged = 0;
}

INSTANTIATE_TEST_SUITE_P(ProgramDialogs, FileDialogCaseTest, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<DialogCase>& info) { return info.param.testName; });

} // namespace
