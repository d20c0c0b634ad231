/*
 * Drives the browse window as a user would and checks what a choice does to the current material,
 * the particle attachment and the files on disk. The fixture builds a small tree of textures and
 * materials, points the editor's global folders at it and creates the one global window; the tests
 * then open it in a mode, select a row and send a notification or key. Message boxes are answered
 * from a script that has to be filled before the action showing them. Since window, folders and
 * tables are global, each test has to leave them as it found them.
 */
#include "EditorResources.h"
#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/resources/Resource.h"
#include "effects/particles/ParticleSystems.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "testing/PsfFixture.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string SmallTga()
{
    TgaFixture tga;
    tga.width = 2;
    tga.height = 2;
    tga.descriptor = 0x20;
    // Four pixels of three bytes are 12, so the whole file has 30 bytes with its header.
    tga.pixels.assign(12, '\x10');
    return MakeTgaFile(tga);
}

// Textures T with walls\Mossy.tga and walls\brick.tga; materials M with stone.mtl.
class BrowseChoiceTest : public testing::Test {
protected:
    BrowseChoiceTest()
    {
        // Qt needs its application object before the first widget is made, so this comes ahead of
        // the window.
        TestApplication();
        SetResourceModule(&EditorResources());
        fs::create_directories(folder.Path() / "T" / "walls");
        fs::create_directories(folder.Path() / "M");
        WriteFileBytes(folder.Path() / "T" / "walls" / "Mossy.tga", SmallTga());
        WriteFileBytes(folder.Path() / "T" / "walls" / "brick.tga", SmallTga());
        WriteFileBytes(folder.Path() / "M" / "stone.mtl", "#Basic Material Properties\n{\nDIFFUSE_MAP = x;\n}\n");
        // The editor's folders are held in Windows form, while the files above are written through
        // the native path.
        g_editorCore.gameFolder = WindowsForm(folder.Path());
        g_editorCore.textureFolder = WindowsForm(folder.Path() / "T");
        g_editorCore.materialFolder = WindowsForm(folder.Path() / "M");
        g_editorCore.particleFolder = WindowsForm(folder.Path());
        // Mode 2 edits map slot 2. Its starting name lies in walls, so opening in that mode lists
        // this folder, and it is also the name a Cancel must bring back.
        record.maps[2].name = "walls\\brick";
        record.stageCount = 1;
        record.stages[0].textureCount = 1;
        record.stages[0].textures[0].name = "walls\\brick";
        // The window works on the material through this global pointer, so record must stay alive
        // until the destructor resets it.
        g_currentMaterial = &record;
        EXPECT_TRUE(window().Create(IDD_BROWSEIMAGES));
        window().CheckDlgButton(IDC_THUMBNAILS_PREVIEW, 0);
    }
    ~BrowseChoiceTest() override
    {
        // Workers may still be reading files of the temporary folder, so they finish before the
        // window and the folder go.
        window().Loader().WaitUntilIdle();
        window().DestroyWindow();
        // Members are destroyed after this body, so the pointer is cleared while record still
        // exists.
        g_currentMaterial = nullptr;
        g_editorCore.gameFolder.clear();
        g_editorCore.textureFolder.clear();
        g_editorCore.materialFolder.clear();
        g_editorCore.particleFolder.clear();
        // The process has one current directory for all tests. It is set to the temporary folder,
        // which still exists at this point, wherever the test left it.
        SetCurrentDirectoryA(WindowsForm(folder.Path()).c_str());
    }
    static CBrowseImagesWindow& window() { return g_browseImagesWindow; }
    // Calls the handler directly, so the effect is complete on return and no event loop has to
    // run.
    static void Click(int id) { window().OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    // Selects the row with that title. An unknown title leaves the selection as it was, and of
    // several equal titles the last one wins.
    static void Select(const std::string& title)
    {
        for (int row = 0; row < window().fileList.GetCount(); ++row)
            if (window().files.title[window().fileList.GetItemData(row)] == title)
                window().fileList.SetCurSel(row);
    }
    // Opens the window in the mode and chooses the row of that title by
    // double-click or OK.
    static void Choose(int mode, const std::string& title, bool byDoubleClick)
    {
        window().OpenForMode(mode, -1);
        Select(title);
        if (byDoubleClick)
            window().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
        else
            window().OnOK();
    }
    // The titles in the order of the rows, so comparing the whole vector checks the sorting as
    // well as the content.
    static std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (int row = 0; row < window().fileList.GetCount(); ++row)
            titles.push_back(window().files.title[window().fileList.GetItemData(row)]);
        return titles;
    }

    TempRegistry registry;
    TempDir folder;
    MaterialRecord record;
};

TEST_F(BrowseChoiceTest, AnImageChoiceStoresTheLowerCaseRelativeName)
{
    window().OpenForMode(2, -1);
    Select("Mossy");
    // A double-click only tries the image: the name reaches the record at once, but the window
    // stays open and can still take it back.
    window().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
    EXPECT_EQ(record.maps[2].name, "walls\\mossy");
    EXPECT_TRUE(window().IsWindowVisible());
    window().OnCancel();
    EXPECT_EQ(record.maps[2].name, "walls\\brick"); // Cancel goes back to the name at opening
    EXPECT_FALSE(window().IsWindowVisible());

    // The same choice again, now confirmed with OK. The name at opening is brick once more, so
    // mossy can only come from this round.
    window().OpenForMode(2, -1);
    Select("Mossy");
    Click(IDC_BROWSE_OK);
    EXPECT_EQ(record.maps[2].name, "walls\\mossy");
    // The flag asks for the texture behind the new name to be loaded; a changed name alone would
    // leave the old one shown.
    EXPECT_TRUE(record.maps[2].flags & kTextureNeedsRefresh);
    EXPECT_FALSE(window().IsWindowVisible());

    // OK without a row is Cancel
    window().OpenForMode(2, -1);
    // The slot already held mossy when the window opened, so going back to the name at opening
    // changes nothing.
    window().fileList.SetCurSel(-1);
    window().OnOK();
    EXPECT_EQ(record.maps[2].name, "walls\\mossy");
    EXPECT_FALSE(window().IsWindowVisible());
}

TEST_F(BrowseChoiceTest, ADamagedImageIsRefusedAndTheSlotKeepsItsTexture)
{
    // Of the 30 bytes 20 are kept: the complete header and two of the twelve pixel bytes. The
    // header looks right, so only a check of the pixel data can refuse the file.
    const std::string cut = SmallTga().substr(0, 20);
    // Two copies are needed, because map slot 2 opens in walls while a new stage entry opens in
    // the texture folder itself.
    WriteFileBytes(folder.Path() / "T" / "walls" / "cracked.tga", cut);
    WriteFileBytes(folder.Path() / "T" / "cracked.tga", cut);
    ScriptedMessageBoxes boxes;
    // Both ways of choosing must refuse the file, and the order does not matter because each round
    // leaves the record unchanged.
    for (const bool byDoubleClick : {true, false}) {
        SCOPED_TRACE(byDoubleClick ? "double-click" : "OK");
        // The box appears inside the call to Choose, so its answer has to be waiting before.
        boxes.Answer(IDOK);
        Choose(2, "cracked", byDoubleClick);
        ASSERT_FALSE(boxes.Shown().empty());
        // The regular expression has to match the whole text; the open part stands for the
        // temporary folder, which differs from run to run.
        EXPECT_THAT(boxes.Shown().back().text, testing::MatchesRegex("Can't read texture \".*cracked\\.tga\""));
        EXPECT_EQ(boxes.Shown().back().caption, "Error");
        EXPECT_EQ(record.maps[2].name, "walls\\brick");
        EXPECT_FALSE(record.maps[2].flags & kTextureNeedsRefresh);
        // Cancel after a refused choice has to end at the same name, whether or not it has
        // anything to undo.
        window().OnCancel();
        EXPECT_EQ(record.maps[2].name, "walls\\brick");
    }
    // Nor is it added to a stage.
    window().OpenForMode(kBrowseStageTexture, 1);
    Select("cracked");
    boxes.Answer(IDOK);
    window().OnOK();
    // Two boxes came from the loop and one from this choice.
    EXPECT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(record.stages[0].textureCount, 1);
    // Slot 1 lies beyond the count of 1. It must stay empty too, so that no half-added entry is
    // left behind.
    EXPECT_EQ(record.stages[0].textures[1].name, "");
}

TEST_F(BrowseChoiceTest, EnterActsAsOkAndEscapeAsCancel)
{
    window().OpenForMode(2, -1);
    Select("Mossy");
    window().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
    // The double-click has already changed the record, so this shows that Escape undoes as Cancel
    // does and does not merely close the window.
    window().OnDialogKey(VK_ESCAPE);
    EXPECT_EQ(record.maps[2].name, "walls\\brick");
    EXPECT_FALSE(window().IsWindowVisible());
    window().OpenForMode(2, -1);
    Select("Mossy");
    // No double-click comes first here: Return alone has to store the name and close.
    window().OnDialogKey(VK_RETURN);
    EXPECT_EQ(record.maps[2].name, "walls\\mossy");
    EXPECT_FALSE(window().IsWindowVisible());
}

TEST_F(BrowseChoiceTest, InsertingAStageTextureAddsOneEntry)
{
    // a new entry has no name yet: the texture folder itself is listed
    WriteFileBytes(folder.Path() / "T" / "Mossy.tga", SmallTga());
    // A leftover handle in the unused slot. The new entry must reset it to -1, or it would show
    // the texture of some earlier entry.
    record.stages[0].textures[1].textureHandle = 5;
    // The second argument is the entry's index. The stage has one texture, so index 1 means adding
    // behind it.
    window().OpenForMode(kBrowseStageTexture, 1);
    Select("Mossy");
    window().OnOK();
    EXPECT_EQ(record.stages[0].textureCount, 2);
    EXPECT_EQ(record.stages[0].textures[1].name, "mossy");
    EXPECT_EQ(record.stages[0].textures[1].textureHandle, -1);
    // The entry before the new one must not be touched by the insertion.
    EXPECT_EQ(record.stages[0].textures[0].name, "walls\\brick");
}

// The stage's count is no longer the entry's index when OK comes (a reload
// of a material file changed outside the editor leaves its own stages):
// the choice counts no texture the stage has no room for, nor one it has.
TEST_F(BrowseChoiceTest, AStageTextureChoiceNeverGivesTheStageMoreThanItsRoom)
{
    WriteFileBytes(folder.Path() / "T" / "Mossy.tga", SmallTga());
    // The first case fills the last free slot and counts up by one. In the second the stage is
    // full by the time OK comes, and the count must stop at the limit. In the third, entry 1
    // already lies within the three textures, so nothing is added to the count.
    const struct {
        int countAtOpening;
        int countAtOk;
        int countAfter;
    } cases[] = {
        {kMaxStageTextures - 1, kMaxStageTextures - 1, kMaxStageTextures},
        {kMaxStageTextures - 1, kMaxStageTextures, kMaxStageTextures},
        {1, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.countAtOk);
        record.stages[0].textureCount = c.countAtOpening;
        // The count at opening doubles as the index of the entry to add, which is the first slot
        // behind the existing ones.
        window().OpenForMode(kBrowseStageTexture, c.countAtOpening);
        ASSERT_TRUE(window().IsWindowVisible());
        // Changes the stage while the window is open, so the index it was opened with no longer
        // matches the count.
        record.stages[0].textureCount = c.countAtOk;
        Select("Mossy");
        window().OnOK();
        EXPECT_EQ(record.stages[0].textureCount, c.countAfter);
    }
}

TEST_F(BrowseChoiceTest, TheMaterialModeWithoutARowOnlyCloses)
{
    window().OpenForMode(kBrowseMaterial, -1);
    window().OnOK();
    EXPECT_FALSE(window().IsWindowVisible());
}

TEST_F(BrowseChoiceTest, TheParticleNameGoesIntoTheAnimationDialogAndTheAttachmentStays)
{
    // The content is no particle system. This mode needs just the file's name, which is why the
    // attachment below keeps its name and no emitter appears.
    WriteFileBytes(folder.Path() / "smoke.psf", "psf");
    ParticleAttachment attachment;
    attachment.particleSystemName = "fire";
    // The global table points at a local variable, so it has to be emptied again before the test
    // returns.
    AttachmentTable = {&attachment, 1};
    g_emitterWindow.selectedSystem = 0;
    // The chosen name is written into a control of this dialog, so the dialog must exist before
    // OK.
    ASSERT_TRUE(g_animationDlg.Create(IDD_ANIMATION));
    window().OpenForMode(kBrowseParticleName, -1);
    Select("smoke");
    Click(IDC_BROWSE_OK);
    EXPECT_EQ(g_animationDlg.GetDlgItemText(IDC_ENTRY_FILE), "smoke");
    EXPECT_EQ(attachment.particleSystemName, "fire");
    EXPECT_EQ(attachment.emitterCount, 0);
    EXPECT_FALSE(window().IsWindowVisible());
    g_animationDlg.DestroyWindow();
    AttachmentTable = {};
}

TEST_F(BrowseChoiceTest, AParticleSystemIsTriedByDoubleClickAndTakenBackByCancel)
{
    PsfEmitterFixture emitter;
    emitter.params = DefaultPsfParams();
    // spark gets two emitters and smoke one, so the emitter count alone tells which system is
    // loaded.
    PsfEmitterFixture second = emitter;
    second.id = 1;
    WriteFileBytes(folder.Path() / "spark.psf", MakePsfFileBytes({emitter, second}));
    WriteFileBytes(folder.Path() / "smoke.psf", MakePsfFileBytes({emitter}));
    // Starts from no running systems, whatever an earlier test has left.
    DestroyAllParticleSystems();
    ParticleAttachment attachment;
    attachment.particleSystemName = "spark";
    AttachmentTable = {&attachment, 1};
    g_emitterWindow.selectedSystem = 0;
    g_editorCore.LoadParticleSystem(0);
    ASSERT_EQ(attachment.emitterCount, 2);

    // Cancel without a double-click reloads nothing: the emitters stay as edited
    attachment.emitters[0]->name = "edited";
    window().OpenForMode(kBrowseParticleSystem, -1);
    window().OnCancel();
    EXPECT_EQ(attachment.emitters[0]->name, "edited");

    // Trying another system asks about the edit first: Cancel keeps it, No drops it
    ScriptedMessageBoxes questions;
    window().OpenForMode(kBrowseParticleSystem, -1);
    Select("smoke");
    // The first answer stops the change and the mark stays. With the second the edit is given up,
    // and smoke takes the place of spark.
    questions.Answer(IDCANCEL);
    window().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
    EXPECT_EQ(attachment.emitters[0]->name, "edited");
    questions.Answer(IDNO);
    window().OnChildNotify(IDC_FILE_LIST, LBN_DBLCLK, nullptr, nullptr);
    ASSERT_EQ(questions.Shown().size(), 2u);
    // The question names the system being left, not the one just chosen.
    EXPECT_EQ(questions.Shown()[1].text, "Do you want to save the changes to the particle system \"spark.psf\"?");
    EXPECT_EQ(attachment.particleSystemName, "smoke");
    EXPECT_EQ(attachment.emitterCount, 1);
    // Cancel loads spark again from its file, because its emitters were replaced when smoke was
    // tried.
    window().OnCancel();
    EXPECT_EQ(attachment.particleSystemName, "spark");
    EXPECT_EQ(attachment.emitterCount, 2);

    window().OpenForMode(kBrowseParticleSystem, -1);
    Select("smoke");
    // OK without a double-click has to load the system itself, not just close on one already
    // tried.
    window().OnOK();
    EXPECT_EQ(attachment.particleSystemName, "smoke");
    EXPECT_EQ(attachment.emitterCount, 1);
    EXPECT_FALSE(window().IsWindowVisible());

    // Still two questions: spark came fresh from its file after the Cancel, so switching away from
    // it had no edit to ask about.
    EXPECT_EQ(questions.Shown().size(), 2u);

    // The emitters are released through the attachment, so this comes before the table is emptied
    // and the attachment goes out of scope.
    DeleteAttachmentEmitters(attachment);
    AttachmentTable = {};
    ForgetSavedParticleSystems();
    DestroyAllParticleSystems();
}

TEST_F(BrowseChoiceTest, ADamagedParticleSystemIsRefusedAndTheAttachmentKeepsItsOwn)
{
    PsfEmitterFixture emitter;
    emitter.params = DefaultPsfParams();
    WriteFileBytes(folder.Path() / "spark.psf", MakePsfFileBytes({emitter}));
    WriteFileBytes(folder.Path() / "broken.psf", "no chunks here");
    DestroyAllParticleSystems();
    ParticleAttachment attachment;
    attachment.particleSystemName = "spark";
    AttachmentTable = {&attachment, 1};
    g_emitterWindow.selectedSystem = 0;
    ASSERT_TRUE(g_editorCore.LoadParticleSystem(0));
    // The address is kept, not just the name. A reload of spark would give equal values in another
    // object, and the checks below would notice it.
    const EmitterRecord* loaded = attachment.emitters[0];

    ScriptedMessageBoxes boxes;
    for (const bool byDoubleClick : {true, false}) {
        SCOPED_TRACE(byDoubleClick ? "double-click" : "OK");
        // One answer for each round, since each refused choice shows one box.
        boxes.Answer(IDOK);
        Choose(kBrowseParticleSystem, "broken", byDoubleClick);
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_THAT(boxes.Shown().back().text, testing::MatchesRegex("Particle file \".*broken\\.psf\" is damaged"));
        EXPECT_EQ(attachment.particleSystemName, "spark");
        ASSERT_EQ(attachment.emitterCount, 1);
        // The file must be judged before the old emitters are given up, or this pointer would no
        // longer be the one in the table.
        EXPECT_EQ(attachment.emitters[0], loaded);
        window().OnCancel();
        EXPECT_EQ(attachment.particleSystemName, "spark");
        EXPECT_EQ(attachment.emitters[0], loaded);
    }
    // One box for each choice; neither Cancel added a message or a question.
    EXPECT_EQ(boxes.Shown().size(), 2u);

    DeleteAttachmentEmitters(attachment);
    AttachmentTable = {};
    ForgetSavedParticleSystems();
    DestroyAllParticleSystems();
}

// What is typed for a new image and what must come out. The depth is a row of the list: 0 for 8
// bits, 1 for 24 and 2 for 32.
struct NewImageCase {
    const char* name;
    const char* width;
    const char* height;
    int depth; // list entry
    const char* file;
    std::uint64_t bytes; // 0: refused
    std::uint8_t type;
};

class NewImages : public BrowseChoiceTest, public testing::WithParamInterface<NewImageCase> {};

TEST_P(NewImages, ABlankImageIsWrittenWithTheExactHeaderOrRefused)
{
    const NewImageCase& c = GetParam();
    ScriptedMessageBoxes boxes;
    window().OpenForMode(2, -1);
    window().lockCheck.SetCheck(0);
    // SetCheck changes only the mark and sends no notification, so the handler is called by hand.
    // It comes before the sizes are typed, as the Alpha case needs a width and height that differ.
    window().OnLock();
    window().widthEdit.SetWindowText(c.width);
    window().heightEdit.SetWindowText(c.height);
    window().depthList.SetCurSel(c.depth);
    window().nameEdit.SetWindowText(c.file);
    // An answer is queued just for the refused cases; a good image is written without a box.
    if (!c.bytes)
        boxes.Answer(IDOK);
    Click(IDC_CREATE_TEXTURE);
    // The slot's current name lies in walls, so this is the folder shown and the one the new file
    // goes to.
    const fs::path written = folder.Path() / "T" / "walls" / (std::string(c.file) + ".tga");
    if (!c.bytes) {
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Wrong filename / parameters");
        EXPECT_EQ(boxes.Shown()[0].caption, "Error");
        EXPECT_EQ(boxes.Shown()[0].flags & MB_ICONMASK, static_cast<unsigned>(MB_ICONSTOP));
        // Refusing must come before the file is opened for writing, or an empty file would stay
        // behind.
        EXPECT_FALSE(fs::exists(written));
        return;
    }
    ASSERT_TRUE(fs::exists(written));
    const std::string bytes = ReadFileBytes(written);
    ASSERT_EQ(bytes.size(), c.bytes);
    // The 18-byte TGA header: type in byte 2, width and height in bytes 12 to 15 with the low byte
    // first, then depth and descriptor. Width 256 is stored as 0x00, 0x01.
    const unsigned char header[18] = {0, 0, c.type, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      static_cast<unsigned char>(std::atoi(c.width) & 0xFF),
                                      static_cast<unsigned char>(std::atoi(c.width) >> 8),
                                      static_cast<unsigned char>(std::atoi(c.height) & 0xFF),
                                      static_cast<unsigned char>(std::atoi(c.height) >> 8),
                                      static_cast<unsigned char>(c.depth == 0 ? 8 : c.depth == 2 ? 32 : 24), 0x20};
    EXPECT_EQ(bytes.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    // From byte 18 on there must be nothing but zeros, which means black pixels and no footer with
    // text in it.
    EXPECT_EQ(bytes.find_first_not_of('\0', 18), std::string::npos);
    EXPECT_NE(std::find(Titles().begin(), Titles().end(), c.file), Titles().end());
}

// The sizes are header plus pixels: 256 * 256 * 3 + 18 = 196626 and 256 * 256 + 18 = 65554. Grey
// also needs header type 3 in place of 2. Width 65536 does not fit the 16-bit field, where it
// would be stored as 0, so it is refused like an empty one.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NewImages,
    testing::Values(NewImageCase{"Defaults", "256", "256", 1, "stone01", 196626, 2},
                    NewImageCase{"Grey", "256", "256", 0, "grey01", 65554, 3},
                    NewImageCase{"Alpha", "128", "64", 2, "alpha01", 18 + 128 * 64 * 4, 2},
                    NewImageCase{"EmptyWidth", "", "256", 1, "none", 0, 0},
                    NewImageCase{"LowBitsZero", "65536", "256", 1, "none", 0, 0},
                    NewImageCase{"NoName", "256", "256", 1, "", 0, 0}),
    [](const testing::TestParamInfo<NewImageCase>& info) { return std::string(info.param.name); });

// The ways a typed name becomes a file: a blank image, a default material, or a copied material
// pasted under the name.
enum class NewFile { kImage, kMaterial, kPastedMaterial };

// A typed name and the file it must create. A null path means the name is refused with a message.
struct TypedNameCase {
    const char* name;
    NewFile kind;
    const char* typed;
    const char* written; // below the temporary folder; null: refused
};

class TypedNames : public BrowseChoiceTest, public testing::WithParamInterface<TypedNameCase> {};

// Images are made in T\walls, materials in M: a name may go into a subfolder
// there, but never out of the folder shown.
TEST_P(TypedNames, ANameThatLeavesTheFolderShownIsRefusedLikeAnEmptyOne)
{
    const TypedNameCase& c = GetParam();
    ScriptedMessageBoxes boxes;
    // The subfolders are made beforehand, so a good name such as sub\deep01 does not depend on
    // folders being created on the way.
    fs::create_directories(folder.Path() / "T" / "walls" / "sub");
    fs::create_directories(folder.Path() / "M" / "sub");
    const bool image = c.kind == NewFile::kImage;
    window().OpenForMode(image ? 2 : kBrowseMaterial, -1);
    // Pasting needs a material copied earlier, or the button would do nothing and show no box.
    if (c.kind == NewFile::kPastedMaterial) {
        Select("stone");
        Click(IDC_COPY_MATERIAL);
    }
    window().nameEdit.SetWindowText(c.typed);
    if (!c.written)
        boxes.Answer(IDOK);
    // Image and material share one create button; the mode the window was opened in decides which
    // is made.
    Click(c.kind == NewFile::kPastedMaterial ? IDC_PASTE_MATERIAL_AS : IDC_CREATE_TEXTURE);

    std::vector<std::string> escapees;
    // Searches the whole temporary tree by stem, so a file that climbed out is found in whichever
    // folder it landed and with whatever extension.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Path()))
        if (entry.path().stem() == "escapee")
            escapees.push_back(entry.path().string());
    EXPECT_THAT(escapees, testing::IsEmpty());
    if (c.written) {
        EXPECT_THAT(boxes.Shown(), testing::IsEmpty());
        EXPECT_TRUE(fs::is_regular_file(folder.Path() / c.written));
        return;
    }
    // Exactly one box: the name is refused once, and no overwrite question comes before it.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, image ? "Wrong filename / parameters" : "Wrong filename");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedNames,
    testing::Values(TypedNameCase{"ImageUpTwoFolders", NewFile::kImage, "..\\..\\escapee", nullptr},
                    TypedNameCase{"ImageUpWithSlashes", NewFile::kImage, "../escapee", nullptr},
                    TypedNameCase{"ImageUpFromASubfolder", NewFile::kImage, "sub\\..\\..\\escapee", nullptr},
                    TypedNameCase{"ImageFromTheRoot", NewFile::kImage, "\\escapee", nullptr},
                    TypedNameCase{"ImageFromTheRootWithASlash", NewFile::kImage, "/escapee", nullptr},
                    TypedNameCase{"ImageOnADrive", NewFile::kImage, "C:\\escapee", nullptr},
                    TypedNameCase{"ImageInASubfolder", NewFile::kImage, "sub\\deep01", "T/walls/sub/deep01.tga"},
                    TypedNameCase{"ImageWithDotsInItsName", NewFile::kImage, "two..dots", "T/walls/two..dots.tga"},
                    TypedNameCase{"ImageInTheSameFolder", NewFile::kImage, ".\\here01", "T/walls/here01.tga"},
                    TypedNameCase{"MaterialUpOneFolder", NewFile::kMaterial, "..\\escapee", nullptr},
                    TypedNameCase{"MaterialFromTheRoot", NewFile::kMaterial, "/escapee", nullptr},
                    TypedNameCase{"MaterialInASubfolder", NewFile::kMaterial, "sub\\fresh", "M/sub/fresh.mtl"},
                    TypedNameCase{"PasteUpOneFolder", NewFile::kPastedMaterial, "sub/../../escapee", nullptr},
                    TypedNameCase{"PasteInASubfolder", NewFile::kPastedMaterial, "sub\\copy", "M/sub/copy.mtl"}),
    [](const testing::TestParamInfo<TypedNameCase>& info) { return std::string(info.param.name); });

TEST_F(BrowseChoiceTest, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysYes)
{
    ScriptedMessageBoxes boxes;
    window().OpenForMode(2, -1);
    window().nameEdit.SetWindowText("brick");
    // The bytes are kept for comparison, so the No case shows that the file was not even
    // rewritten.
    const std::string before = ReadFileBytes(folder.Path() / "T" / "walls" / "brick.tga");
    boxes.Answer(IDNO);
    Click(IDC_CREATE_TEXTURE);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "File already exist. Overwrite?");
    EXPECT_EQ(boxes.Shown()[0].caption, "File exist");
    EXPECT_EQ(boxes.Shown()[0].flags & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "T" / "walls" / "brick.tga"), before);
    boxes.Answer(IDYES);
    Click(IDC_CREATE_TEXTURE);
    // The old file had 30 bytes. A blank 256 x 256 image at 24 bits has 196626, so the size alone
    // proves that it was replaced.
    EXPECT_EQ(ReadFileBytes(folder.Path() / "T" / "walls" / "brick.tga").size(), 196626u);
}

TEST_F(BrowseChoiceTest, NewMaterialsCopiesAndPastes)
{
    ScriptedMessageBoxes boxes;
    window().OpenForMode(kBrowseMaterial, -1);
    const fs::path m = folder.Path() / "M";
    // nothing to copy, nothing pasted
    window().fileList.SetCurSel(-1);
    Click(IDC_COPY_MATERIAL);
    window().nameEdit.SetWindowText("copy1");
    Click(IDC_PASTE_MATERIAL_AS);
    EXPECT_FALSE(fs::exists(m / "copy1.mtl"));
    EXPECT_TRUE(boxes.Shown().empty());

    Select("stone");
    // One Copy serves all the pastes that follow; copy1 is still in the name box for the first of
    // them.
    Click(IDC_COPY_MATERIAL);
    Click(IDC_PASTE_MATERIAL_AS);
    window().nameEdit.SetWindowText("copy2");
    Click(IDC_PASTE_MATERIAL_AS);
    EXPECT_EQ(ReadFileBytes(m / "copy1.mtl"), ReadFileBytes(m / "stone.mtl"));
    EXPECT_EQ(ReadFileBytes(m / "copy2.mtl"), ReadFileBytes(m / "stone.mtl"));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"copy1", "copy2", "stone"}));

    // a read-only source gives a writable copy; a read-only target is refused
    fs::permissions(m / "stone.mtl", fs::perms::owner_write, fs::perm_options::remove);
    window().nameEdit.SetWindowText("copy3");
    // The remembered material is still stone, now read-only, so the attribute has to be removed
    // from the copy.
    Click(IDC_PASTE_MATERIAL_AS);
    EXPECT_FALSE(EditorCore::IsFileReadOnly(WindowsForm(m / "copy3.mtl").c_str()));
    fs::permissions(m / "copy1.mtl", fs::perms::owner_write, fs::perm_options::remove);
    WriteFileBytes(m / "other.mtl", "other");
    window().nameEdit.SetWindowText("COPY1"); // the box names the file as the disk does
    // Two boxes come in this order: the question about overwriting, answered with Yes, and then
    // the read-only message. The answers have to be queued in the same order.
    boxes.Answer(IDYES);
    boxes.Answer(IDOK);
    Click(IDC_PASTE_MATERIAL_AS);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "Material " + WindowsForm(m / "copy1.mtl") + " is read-only. You should check-out it");
    EXPECT_EQ(boxes.Shown()[1].caption, "Dravolinth2000");
    EXPECT_EQ(ReadFileBytes(m / "copy1.mtl"), ReadFileBytes(m / "stone.mtl"));
    fs::permissions(m / "stone.mtl", fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(m / "copy1.mtl", fs::perms::owner_write, fs::perm_options::add);

    // a new default material; an empty name is refused
    window().nameEdit.SetWindowText("fresh");
    Click(IDC_CREATE_TEXTURE);
    // The new material starts from a default text with this texture in it; finding the line shows
    // that the file was really filled.
    EXPECT_NE(ReadFileBytes(m / "fresh.mtl").find("DIFFUSE_MAP = common\\default_bump;"), std::string::npos);
    window().nameEdit.SetWindowText("");
    boxes.Answer(IDOK);
    Click(IDC_CREATE_TEXTURE);
    EXPECT_EQ(boxes.Shown().back().text, "Wrong filename");
}

TEST_F(BrowseChoiceTest, MaterialsFromTexturesWritesTheMissingOnes)
{
    fs::create_directories(folder.Path() / "mesh" / "Textures");
    WriteFileBytes(folder.Path() / "mesh" / "Textures" / "stone.tga", SmallTga());
    WriteFileBytes(folder.Path() / "mesh" / "Textures" / "wood.tga", SmallTga());
    // The text is no valid material, so any attempt to write or complete the file would show.
    WriteFileBytes(folder.Path() / "mesh" / "wood.mtl", "kept");
    // With this switch on, materials are looked for and written in the mesh folder and the
    // textures come from its Textures subfolder. Both values have to be set before the window
    // opens.
    g_editorCore.oneDirectory = 1;
    g_editorCore.meshFolder = WindowsForm(folder.Path() / "mesh");
    window().OpenForMode(kBrowseMaterial, -1);
    Click(IDC_MATERIALS_FROM_TEXTURES);
    // The texture name is written with a leading backslash and without the extension.
    EXPECT_NE(ReadFileBytes(folder.Path() / "mesh" / "stone.mtl").find("DIFFUSE_MAP = \\stone;"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(folder.Path() / "mesh" / "wood.mtl"), "kept");
    // wood.mtl exists but is not listed, because its text has no section with basic properties.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"stone"}));
    // The fixture's destructor does not reset these two, so the test does it itself.
    g_editorCore.oneDirectory = 0;
    g_editorCore.meshFolder.clear();
}

} // namespace
