/*
 * Runs the started editor through opening, closing and saving meshes, and checks document titles,
 * recent files, message boxes and files on disk. A test queues its answers for file dialogs and
 * message boxes first, then issues a command or calls the document, then reads back what was
 * shown. The editor's state lives in globals such as g_editorCore, AttachmentTable and
 * g_animationDlg, which outlast a test. Tests that mark something changed therefore clear it again
 * before they end, because the fixture's tear-down closes the main window and closing asks about
 * changes.
 */
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "effects/animation/KeyframeAnimation.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/win32/StringCompare.h"
#include "render/MaterialCache.h"
#include "testing/FileSizeLimit.h"
#include "testing/MaterialFixture.h"
#include "testing/MeshFixture.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// A started editor with two meshes in its game folder.
class DocumentTest : public EditorStartTest {
protected:
    // The base set-up has to come first, as it creates the game folder and the application. The
    // game path setting goes into the registry before Start, so that start-up finds it. Both
    // meshes have the same content, so a test tells them apart by path.
    void SetUp() override
    {
        EditorStartTest::SetUp();
        FixtureMesh mesh;
        mesh.objects = {MakeUntexturedObject("Hull", 4)};
        WriteMeshFixture((game / "hull.msh").string(), mesh);
        WriteMeshFixture((game / "deck.msh").string(), mesh);
        SetSetting("game path", WindowsForm(game));
        // A fatal failure here makes googletest skip the test body, so tests can rely on a running
        // editor.
        ASSERT_TRUE(Start());
    }
    // Needs a live main window, since the result of the cast is dereferenced unchecked. Tests that
    // might have closed the editor assert AfxGetMainWnd() before they use this or Document().
    CFrameWnd& Frame() { return *dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }
    CDocument& Document() { return *Frame().GetActiveDocument(); }
    std::vector<std::string> RecentFiles() { return app->RecentFiles()->Files(); }
    // Compares the whole path exactly, so the same file spelled in another case does not count as
    // found.
    bool Recent(const std::string& path)
    {
        const std::vector<std::string> files = RecentFiles();
        return std::find(files.begin(), files.end(), path) != files.end();
    }
    // With the mesh changed: Cancel to the first closing question keeps the
    // mesh open, No to it goes on to the mesh's own question. Returns that
    // first question.
    std::string QuestionAskedBeforeTheMesh()
    {
        g_editorCore.meshChanged = 1;
        // A list of its own, so that the three boxes counted below leave out what the fixture's
        // boxes have shown. The answers are used in order: Cancel ends the first SaveModified at
        // box 0, then No to the same question at box 1 leads to the mesh question at box 2.
        ScriptedMessageBoxes questions;
        questions.Answer(IDCANCEL);
        EXPECT_FALSE(Document().SaveModified());
        questions.Answer(IDNO);
        questions.Answer(IDNO);
        EXPECT_TRUE(Document().SaveModified());
        g_editorCore.meshChanged = 0;
        const std::vector<ScriptedMessageBoxes::Box>& shown = questions.Shown();
        // The indexes 0 to 2 below need three boxes. ADD_FAILURE with a return stands in for
        // ASSERT_EQ, which cannot be used in a function that returns a value.
        if (shown.size() != 3u) {
            ADD_FAILURE() << shown.size() << " questions, not 3";
            return {};
        }
        EXPECT_EQ(shown[1].text, shown[0].text);
        EXPECT_EQ(shown[2].caption, "Save File Confirmation");
        return shown[0].text;
    }
    // Reads the fixture's own boxes, from the start of the test on; boxes answered by a local
    // ScriptedMessageBoxes are not looked up here.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const ScriptedMessageBoxes::Box& box : boxes.Shown())
            captions.push_back(box.caption);
        return captions;
    }

    ScriptedDialogs dialogs;
    // The base class is constructed before these members, so game is already set when they are
    // initialised.
    const std::string hull = WindowsForm(game / "hull.msh");
    const std::string deck = WindowsForm(game / "deck.msh");
};

} // namespace

TEST_F(DocumentTest, OpenMeshShowsTheMeshDialogAndTitlesTheFullPath)
{
    dialogs.AnswerFile(hull);
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_OPEN));
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const FileDialogRequest& request = dialogs.FileRequests()[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.filter, "Mesh files (*.msh)|*.msh||");
    EXPECT_EQ(request.defaultExtension, "msh");
    EXPECT_TRUE(request.flags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(request.initialFolder, WindowsForm(game));
    EXPECT_EQ(Document().GetTitle(), hull);
    EXPECT_TRUE(Recent(hull));
    EXPECT_EQ(g_editorCore.autoFocus, 1u);
    // the exit writes the recent files
    EXPECT_EQ(Close(), 0);
    // The registry can be read after the exit because the application object stays until TearDown.
    // The Close made there returns the stored code without closing a second time.
    EXPECT_EQ(app->GetProfileString("Recent File List", "File1"), hull);
}

TEST_F(DocumentTest, EveryWayOfOpeningTitlesThePathAndAFailureAddsNoRecentFile)
{
    EXPECT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    EXPECT_EQ(Document().GetTitle(), hull);
    // Puts deck ahead of hull in the list, so the first recent file command opens deck although
    // hull was the last mesh opened.
    app->AddToRecentFileList(deck.c_str());
    EXPECT_TRUE(app->OnCmdMsg(ID_FILE_MRU_FILE1, CommandPass::Execute, nullptr));
    EXPECT_EQ(Document().GetTitle(), deck);

    const std::string missing = WindowsForm(game / "missing.msh");
    boxes.Answer(IDOK);
    // The result is not null even for a missing file. The failure shows in the title and in the
    // unchanged recent files, not in the returned pointer.
    EXPECT_NE(app->OpenDocumentFile(missing.c_str()), nullptr);
    EXPECT_EQ(Document().GetTitle(), "<Error opening file>");
    EXPECT_FALSE(Recent(missing));
    EXPECT_EQ(RecentFiles().front(), deck);
}

// A mesh asked for in another case is titled as the disk names it; the
// recent files keep it as it was asked for.
TEST_F(DocumentTest, TheTitleNamesTheMeshAsTheDiskDoes)
{
    const std::string asked = WindowsForm(game) + "\\HULL.MSH";
    ASSERT_NE(app->OpenDocumentFile(asked.c_str()), nullptr);
    EXPECT_EQ(Document().GetTitle(), hull);
    // The Qt window shows the host's form of the path, whereas the document's title holds the
    // Windows form.
    EXPECT_EQ(Frame().GetWidget()->windowTitle().toStdString(), (game / "hull.msh").string() + " - Dravolinth2000");
    EXPECT_EQ(RecentFiles().front(), asked);
}

TEST_F(DocumentTest, CancelledOpenKeepsTheFolderAndTheMesh)
{
    ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    // Gives the working folder a known value after the open, so the check below can tell whether
    // the cancelled dialog moved it.
    std::filesystem::current_path(start);
    dialogs.AnswerFile(std::nullopt);
    Frame().ExecuteCommand(ID_FILE_OPEN);
    EXPECT_EQ(std::filesystem::current_path(), start);
    EXPECT_EQ(Document().GetTitle(), hull);
    EXPECT_GT(SceneObjectTable.count, 0);
    EXPECT_EQ(g_editorCore.autoFocus, 1u);
}

TEST_F(DocumentTest, ClosingQuestionsAndNoSaveMesh)
{
    struct Case {
        std::uint32_t noSaveMesh;
        std::vector<std::string> captions;
    };
    // With noSaveMesh set the mesh question drops out, while textures and materials are still
    // asked about, in the same order. All three changed flags are set in both cases, so the
    // difference comes from noSaveMesh alone.
    const Case cases[] = {
        {0, {"Save File Confirmation", "Save Textures Confirmation", "Save Materials Confirmation"}},
        {1, {"Save Textures Confirmation", "Save Materials Confirmation"}},
    };
    for (const Case& c : cases) {
        // A new list for each case keeps the boxes of the first case out of the second one's
        // captions.
        ScriptedMessageBoxes questions;
        g_editorCore.noSaveMesh = c.noSaveMesh;
        g_editorCore.meshChanged = g_editorCore.texturesChanged = g_editorCore.materialsChanged = 1;
        for (size_t i = 0; i < c.captions.size(); ++i)
            questions.Answer(IDNO);
        EXPECT_TRUE(Document().SaveModified());
        std::vector<std::string> captions;
        for (const ScriptedMessageBoxes::Box& box : questions.Shown()) {
            captions.push_back(box.caption);
            // Masking checks that these three flags are set together and leaves other bits free.
            EXPECT_EQ(box.flags & (MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL),
                      unsigned(MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL));
        }
        EXPECT_EQ(captions, c.captions) << c.noSaveMesh;
        // The emptiness check keeps the index valid when the caption check above has already
        // failed, as that one does not stop the test.
        if (!questions.Shown().empty() && c.noSaveMesh == 0) {
            EXPECT_EQ(questions.Shown()[0].text, "Model has been changed !! Do you want\nto save changes ?");
        }
    }
    g_editorCore.meshChanged = g_editorCore.texturesChanged = g_editorCore.materialsChanged = 0;
    g_editorCore.noSaveMesh = 0;
}

// Changed animation events are asked for before the mesh's own questions:
// Cancel keeps the mesh open, No goes on to them.
TEST_F(DocumentTest, ChangedAnimationEventsAreAskedForFirst)
{
    KeyframeAnimation clip("walk.ani", 0);
    // The dialog gets a pointer to a clip on this test's stack, so the pointer has to be cleared
    // before the test returns.
    g_animationDlg.clip = &clip;
    g_animationDlg.clipChanged = true;
    EXPECT_NE(QuestionAskedBeforeTheMesh().find("animation"), std::string::npos);
    g_animationDlg.clip = nullptr;
    g_animationDlg.clipChanged = false;
}

// A changed particle system is asked for after the animation and before the
// mesh's own questions: Cancel keeps the mesh open, No goes on to them.
TEST_F(DocumentTest, ChangedParticleSystemsAreAskedForBeforeTheMesh)
{
    // The global table is pointed at one local row for the length of the test. The copy taken here
    // puts the real rows back before that local row goes out of scope.
    const AttachmentTableData meshRows = AttachmentTable;
    ParticleAttachment row;
    row.particleSystemName = "fire";
    row.emitters[0] = new EmitterRecord;
    row.emitterCount = 1;
    AttachmentTable = {&row, 1};
    // Must come before the renaming below. The state remembered here has an unnamed emitter, and
    // no changed flag is set: the later name \"sparks\" is what makes the system differ from its
    // saved state.
    RememberParticleSystemAsSaved(0);
    row.emitters[0]->name = "sparks";
    EXPECT_EQ(QuestionAskedBeforeTheMesh(), "Do you want to save the changes to the particle system \"fire.psf\"?");
    // Frees the emitter allocated above, while the row still holds it.
    DeleteAttachmentEmitters(row);
    AttachmentTable = meshRows;
    ForgetSavedParticleSystems();
}

// Yes to saving a read-only mesh shows why it was not saved; the editor then
// neither closes nor opens another mesh over the changes.
TEST_F(DocumentTest, ARefusedSaveKeepsTheChangedMeshOpen)
{
    ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    const std::filesystem::path file = game / "hull.msh";
    // Takes away the write permission of owner, group and others, so the file is read-only
    // whichever of them applies.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const std::string bytes = ReadFileBytes(file);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // Three ways to leave the open mesh: closing the window, opening a path directly, and the Open
    // command with its file dialog. Each has to stop at the refused save.
    const Case cases[] = {
        {"close", [this] { Frame().OnClose(); }},
        {"recent file", [this] { app->OpenDocumentFile(deck.c_str()); }},
        {"open mesh", [this] {
             dialogs.AnswerFile(deck);
             Frame().ExecuteCommand(ID_FILE_OPEN);
         }},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes answers;
        g_editorCore.meshChanged = 1;
        // Yes asks for the save, and OK dismisses the box that tells why it was refused. Those are
        // the two boxes counted below.
        answers.Answer(IDYES);
        answers.Answer(IDOK);
        c.act();
        ASSERT_EQ(answers.Shown().size(), 2u) << c.what;
        EXPECT_EQ(answers.Shown()[1].text, "Mesh file \"" + hull + "\" is read-only. You should check-out it") << c.what;
        // Asserted before Document() is used, which would dereference a null pointer if the close
        // had gone through.
        ASSERT_NE(AfxGetMainWnd(), nullptr) << c.what;
        ASSERT_TRUE(AfxGetMainWnd()->GetSafeHwnd()) << c.what;
        EXPECT_EQ(Document().GetTitle(), hull) << c.what;
        EXPECT_STREQ(g_editorCore.meshPath, hull.c_str()) << c.what;
        EXPECT_EQ(g_editorCore.meshChanged, 1u) << c.what;
    }
    EXPECT_EQ(ReadFileBytes(file), bytes);
    // Cleared before the tear-down closes the window, so that the close does not ask about the
    // mesh again.
    g_editorCore.meshChanged = 0;
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// Yes to saving a changed texture or material that cannot be written
// (read-only, a full disk) shows why; the editor then neither closes nor opens
// another mesh, and the change stays marked. Once they can be written, the
// opening goes on.
TEST_F(DocumentTest, AnUnsavedTextureOrMaterialKeepsTheEditorOpen)
{
    ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    g_editorCore.textureFolder = WindowsForm(game);
    // one material record: a painted texture, and an edit written through to its file
    const std::filesystem::path materialFile = game / "paint.mtl";
    WriteFileBytes(materialFile,
                   MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.5;", "}"}));
    const std::string materialName = FoldCase(WindowsForm(materialFile));
    auto* material = new MaterialRecord; // the mesh's release deletes it
    // Loading the record also makes the backup file, whose content is read just below as the saved
    // state.
    Material* runtime = g_editorCore.LoadMaterialRecord(*material, MaterialCache::GetOrLoad(materialName.c_str()));
    const std::filesystem::path backupFile = BackupName(materialFile.string());
    const std::string saved = ReadFileBytes(backupFile);
    // A reference into the material record. It ends with the record when another mesh is opened,
    // so neither paint nor material may be used after the last open in this test.
    TextureEntry& paint = material->maps[kMapDiffuse];
    paint.name = "paint";
    paint.image = ImageRef::Make();
    paint.image->image = QImage(2, 2, QImage::Format_ARGB32);
    paint.image->image.fill(qRgb(1, 2, 3));
    paint.flags = kTextureChanged;
    paint.bitsPerPixel = 24;
    material->ambientIntensity = 0.75f;
    // Keeps three copies in step: the record's value 0.75, the bytes in the file and the bytes the
    // record remembers as last written. An edit written through looks like this, while the backup
    // still holds 0.5.
    const std::string edited = *WriteMaterialText(*material);
    WriteFileBytes(materialFile, edited);
    material->fileBytes = edited;
    // Header rows carry no object of their own to take the material, so the first other row is
    // used. The loop has no end check and relies on the hull having such a row.
    SceneObject* object = SceneObjectTable.records;
    while (object->flags & kSceneHeaderRow)
        ++object;
    object->material = material;
    object->runtimeMaterial = runtime;
    const std::filesystem::path texture = game / "paint.tga";
    // The file has to exist for its permissions to be changed, and its short content shows whether
    // a failed save touched it.
    WriteFileBytes(texture, "old");

    // the box that tells why, by what was not saved and why not; the folded
    // material name as the disk names its file
    const std::string messages[2][2] = {
        {"Texture \"paint\" is read-only. You should check-out it",
         "File: \"" + WindowsForm(texture) + "\" could not be saved."},
        {"Material " + WindowsForm(materialFile) + " is read-only. You should check-out it",
         "These material files could not be written; their materials stay unsaved:\n" +
             WindowsForm(materialFile) + ": " + std::strerror(EFBIG)},
    };
    const std::pair<const char*, std::function<void()>> acts[] = {
        {"close", [this] { Frame().OnClose(); }},
        {"recent file", [this] { app->OpenDocumentFile(deck.c_str()); }},
        {"open mesh", [this] {
             dialogs.AnswerFile(deck);
             Frame().ExecuteCommand(ID_FILE_OPEN);
         }},
    };
    // on the full disk the material has an edit not yet written through, so
    // its file is what cannot be written (a backup that cannot be written is
    // kept in memory, and the save goes through)
    for (const bool isMaterial : {false, true})
        for (const bool fullDisk : {false, true})
            for (const auto& [how, act] : acts) {
                SCOPED_TRACE(std::string(isMaterial ? "material" : "texture") +
                             (fullDisk ? ", full disk, " : ", read-only, ") + how);
                const auto mode = fullDisk ? std::filesystem::perms(0644) : std::filesystem::perms(0444);
                std::filesystem::permissions(isMaterial ? materialFile : texture, mode);
                // Picks the flag of the kind under test, so that one question is asked: the other
                // flag stays 0.
                std::uint8_t& changed = isMaterial ? g_editorCore.materialsChanged : g_editorCore.texturesChanged;
                changed = 1;
                // On a full disk the material's value 0.25 differs from the 0.75 in its file, so a
                // save has to write the file and fails. In the other passes the record matches its
                // file.
                material->ambientIntensity = isMaterial && fullDisk ? 0.25f : 0.75f;
                ScriptedMessageBoxes answers;
                answers.Answer(IDYES);
                answers.Answer(IDOK);
                {
                    // The limit lasts for the action alone: the optional is destroyed at the end
                    // of this block, before the checks and the next pass.
                    std::optional<FileSizeLimit> fullDiskLimit;
                    if (fullDisk)
                        fullDiskLimit.emplace(8);
                    act();
                }
                ASSERT_EQ(answers.Shown().size(), 2u);
                EXPECT_EQ(answers.Shown()[0].caption,
                          isMaterial ? "Save Materials Confirmation" : "Save Textures Confirmation");
                EXPECT_EQ(answers.Shown()[1].text, messages[isMaterial][fullDisk]);
                ASSERT_NE(AfxGetMainWnd(), nullptr);
                ASSERT_TRUE(AfxGetMainWnd()->GetSafeHwnd());
                EXPECT_EQ(Document().GetTitle(), hull);
                EXPECT_EQ(changed, 1u);
                EXPECT_EQ(paint.flags & kTextureChanged, kTextureChanged);
                EXPECT_EQ(ReadFileBytes(texture), "old");
                EXPECT_EQ(ReadFileBytes(materialFile), edited);
                EXPECT_EQ(ReadFileBytes(backupFile), saved);
                // Cleared so that the next pass starts with neither flag set. The loops make 2 * 2
                // * 3 = 12 passes.
                changed = 0;
            }
    // The last pass left 0.25 in the record. Putting 0.75 back makes it agree with the edited
    // file, whose bytes are compared after the save.
    material->ambientIntensity = 0.75f;

    std::filesystem::permissions(texture, std::filesystem::perms(0644));
    std::filesystem::permissions(materialFile, std::filesystem::perms(0644));
    g_editorCore.texturesChanged = g_editorCore.materialsChanged = 1;
    // One Yes for the texture question and one for the material question.
    boxes.Answer(IDYES);
    boxes.Answer(IDYES);
    app->OpenDocumentFile(deck.c_str());
    // An 18-byte TGA header and 2 * 2 pixels of 3 bytes at 24 bits make 30 bytes, in place of the
    // 3 bytes of \"old\".
    EXPECT_EQ(ReadFileBytes(texture).size(), 18u + 2 * 2 * 3);
    EXPECT_EQ(ReadFileBytes(materialFile), edited) << "the edit stays";
    // After a successful save the edited file is the saved state, and the backup is gone.
    EXPECT_FALSE(std::filesystem::exists(backupFile));
    EXPECT_EQ(Document().GetTitle(), deck);
    g_editorCore.textureFolder.clear();
}

TEST_F(DocumentTest, OpenMeshAsksTheClosingQuestionsFirstWhenSomethingChanged)
{
    ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    g_editorCore.materialsChanged = 1;
    dialogs.AnswerFile(deck);
    // One answer is enough, as materials are the one thing marked changed; the caption list below
    // confirms that no other box came up.
    boxes.Answer(IDNO);
    Frame().ExecuteCommand(ID_FILE_OPEN);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Save Materials Confirmation"});
    EXPECT_EQ(Document().GetTitle(), deck);
    g_editorCore.materialsChanged = 0;
}

// Changed animation events alone are asked for too: Cancel keeps the mesh.
TEST_F(DocumentTest, OpenMeshAsksAboutChangedAnimationEventsAlone)
{
    ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    KeyframeAnimation clip("walk.ani", 0);
    g_animationDlg.clip = &clip;
    g_animationDlg.clipChanged = true;
    dialogs.AnswerFile(deck);
    boxes.Answer(IDCANCEL);
    Frame().ExecuteCommand(ID_FILE_OPEN);
    // This question carries the application's name as its caption, unlike the three save
    // confirmations of the mesh.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Dravolinth2000"});
    EXPECT_EQ(Document().GetTitle(), hull);
    g_animationDlg.clip = nullptr;
    g_animationDlg.clipChanged = false;
}

TEST_F(DocumentTest, SaveAsWithoutAMeshShowsNoDialog)
{
    // States the starting point: start-up without a mesh argument leaves none open.
    ASSERT_EQ(g_editorCore.mesh, nullptr);
    Document().OnCmdMsg(ID_FILE_SAVE_AS, CommandPass::Execute, nullptr);
    EXPECT_TRUE(dialogs.FileRequests().empty());
}

TEST_F(DocumentTest, SaveAsStartsInTheMeshFolder)
{
    ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    // No value stands for a cancelled dialog. The request is still recorded, so its folder and
    // flags can be checked without saving anything.
    dialogs.AnswerFile(std::nullopt);
    Frame().ExecuteCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_FALSE(dialogs.FileRequests()[0].open);
    EXPECT_EQ(dialogs.FileRequests()[0].initialFolder, WindowsForm(game));
    EXPECT_TRUE(dialogs.FileRequests()[0].flags & OFN_OVERWRITEPROMPT);
}

TEST_F(DocumentTest, NewParticleMeshOpensTheStartFoldersDefaultMeshInTheEmittersMode)
{
    FixtureMesh particles;
    particles.objects = {MakeUntexturedObject("base", 3), MakeDummyObject("part_fire")};
    // Written to the start folder, not the game folder, because the New command looks for its
    // default mesh there.
    WriteMeshFixture((start / "def_part.msh").string(), particles);
    ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
    g_editorCore.materialsChanged = 1;
    boxes.Answer(IDNO);
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Save Materials Confirmation"}) << "asked first";
    EXPECT_EQ(Document().GetTitle(), WindowsForm(start) + "\\def_part.msh");
    // The fixture sets the meshes mode before start-up, so the particles mode comes from a later
    // step.
    EXPECT_EQ(g_editorCore.workMode, kWorkModeParticles);
    g_editorCore.materialsChanged = 0;
}

// An open that the mesh reader refused leaves no mesh: no input in the
// empty windows marks it changed, and the next Open goes on without a
// question. A changed flag left without a mesh has nothing to save: Yes
// lets the open go on.
TEST_F(DocumentTest, WithoutAMeshNoInputChangesItAndOpeningGoesOn)
{
    const std::string broken = WindowsForm(game / "broken.msh");
    WriteFileBytes(game / "broken.msh", "not a mesh");
    // Opens a good mesh first, so that the refused one has something to replace. An ASSERT that
    // fails in here leaves the lambda, not the test.
    const auto refusedOpen = [&] {
        ASSERT_NE(app->OpenDocumentFile(hull.c_str()), nullptr);
        boxes.Answer(IDOK);
        app->OpenDocumentFile(broken.c_str());
        ASSERT_EQ(g_editorCore.mesh, nullptr);
        ASSERT_EQ(Document().GetTitle(), "<Error opening file>");
    };
    refusedOpen();
    // The refused open has shown a box of its own, so the later check compares with this count
    // instead of zero.
    const std::size_t boxesBefore = boxes.Shown().size();
    QWidget* textures = g_textureWindow.GetWidget();
    QTest::mouseClick(textures, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // A drag from (40, 40) to (80, 60), on top of a plain click and an arrow key, tries several
    // kinds of input that could edit a mesh.
    QTest::mousePress(textures, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(textures, QPoint(80, 60));
    QTest::mouseRelease(textures, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    QTest::keyClick(textures, Qt::Key_Left);
    QTest::mouseClick(g_projectionWindow.GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(g_editorCore.meshChanged, 0u);
    dialogs.AnswerFile(deck);
    Frame().ExecuteCommand(ID_FILE_OPEN);
    EXPECT_EQ(boxes.Shown().size(), boxesBefore) << "no question";
    EXPECT_EQ(Document().GetTitle(), deck);

    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"open mesh", [this] {
             dialogs.AnswerFile(deck);
             Frame().ExecuteCommand(ID_FILE_OPEN);
         }},
        {"recent file", [this] { app->OpenDocumentFile(deck.c_str()); }},
    };
    for (const Case& c : cases) {
        refusedOpen();
        g_editorCore.meshChanged = 1;
        boxes.Answer(IDYES);
        c.open();
        // The fixture's list also holds the boxes of earlier opens, so the question is looked for
        // at the end.
        EXPECT_EQ(boxes.Shown().back().caption, "Save File Confirmation") << c.what;
        EXPECT_EQ(Document().GetTitle(), deck) << c.what;
        // The title alone could be set without a load; scene rows show that the mesh was read.
        EXPECT_GT(SceneObjectTable.count, 0) << c.what;
    }
}
