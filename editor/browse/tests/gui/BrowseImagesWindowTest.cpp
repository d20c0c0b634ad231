/*
 * Checks the image browsing window against a real folder tree on disk. The fixture builds a small
 * game folder, points the editor's global state at it and creates the shared window; a test then
 * opens it in a mode, drives it through direct handler calls and reads back tree, list, control
 * and thumbnail state. Pictures are sampled in the background, so a test that looks at one must
 * first wait for the loader and have the results delivered. The window and editor core are globals
 * that outlive each test, which is why the fixture's destructor puts back what the tests change.
 */
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Registry.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidgetItem>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

namespace fs = std::filesystem;

namespace {

// The controls whose visibility is compared for each mode. EachModeShowsItsTextsAndTools collects
// the visible ones from this array only, so a mode-dependent control that is not listed here goes
// unchecked.
constexpr int kModeTools[] = {
    IDC_MATERIAL_ICON,     IDC_IMAGE_ICON,      IDC_PARTICLES_ICON,     IDC_COPY_MATERIAL,
    IDC_PASTE_MATERIAL_AS, IDC_NEW_WIDTH_LABEL, IDC_NEW_HEIGHT_LABEL,   IDC_NEW_WIDTH,
    IDC_NEW_HEIGHT,        IDC_NEW_WIDTH_SPIN,  IDC_NEW_HEIGHT_SPIN,    IDC_SIZE_LOCK,
    IDC_COLOR_DEPTH_LABEL, IDC_COLOR_DEPTH,     IDC_CREATE_TEXTURE,     IDC_NEW_NAME_LABEL,
    IDC_NEW_NAME,          IDC_BROWSE_STOP_ALL, IDC_BROWSE_RESTART_ALL, IDC_MATERIALS_FROM_TEXTURES};

// Builds an uncompressed picture whose bytes are all 0x55. Every channel then has the same value,
// so a drawn pixel can be compared with RGB(0x55, 0x55, 0x55) whatever the channel order.
std::string Tga(int width, int height, int depth = 24)
{
    TgaFixture tga;
    // In the TGA format type 3 is uncompressed greyscale and type 2 uncompressed true colour, so
    // the type has to follow the depth.
    tga.imageType = depth == 8 ? 3 : 2;
    tga.width = static_cast<std::uint16_t>(width);
    tga.height = static_cast<std::uint16_t>(height);
    tga.pixelDepth = static_cast<std::uint8_t>(depth);
    // Bit 5 of the descriptor says that the rows run from top to bottom.
    tga.descriptor = 0x20;
    // Depth is in bits: 512 x 256 at 24 bits gives 512 * 256 * 3 = 393216 bytes.
    tga.pixels.assign(static_cast<std::size_t>(width) * height * (depth / 8), '\x55');
    return MakeTgaFile(tga);
}

// Wraps the given properties in the basic section of a material file. Further sections go in rest,
// with their own headings and braces, because it is appended after the closing brace.
std::string MaterialText(const char* basic, const char* rest = "")
{
    return std::string("#Basic Material Properties\n{\n") + basic + "\n}\n" + rest;
}

// The game folder G: Textures (T), Materials, Particles.
class BrowseWindowTest : public testing::Test {
protected:
    BrowseWindowTest()
    {
        // Qt needs its application object before the first widget exists, and the resource module
        // must be set before Create looks up the dialog template.
        TestApplication();
        SetResourceModule(&EditorResources());
        const fs::path g = folder.Path() / "G";
        fs::create_directories(g / "Textures" / "walls" / "old");
        fs::create_directories(g / "Materials");
        fs::create_directories(g / "Particles" / "sub");
        WriteFileBytes(g / "Textures" / "walls" / "brick.tga", Tga(512, 256));
        WriteFileBytes(g / "Textures" / "walls" / "stone.tga", Tga(64, 32));
        WriteFileBytes(g / "Textures" / "walls" / "readme.txt", "no picture");
        // A link from walls back to its own ancestor makes the folder tree endless, so a fill that
        // followed it blindly would never finish.
        fs::create_directory_symlink(g / "Textures", g / "Textures" / "walls" / "loop");
        WriteFileBytes(g / "Textures" / "grey.tga", Tga(4, 4, 8));
        WriteFileBytes(g / "Textures" / "bad.tga", "not an image");
        WriteFileBytes(g / "Textures" / "fire01.tga", Tga(32, 32));
        WriteFileBytes(g / "Textures" / "fire02.tga", Tga(32, 32));
        // The map name has no extension and uses a backslash; it has to lead to
        // Textures/walls/brick.tga.
        WriteFileBytes(g / "Materials" / "brick.mtl", MaterialText("DIFFUSE_MAP = walls\\brick;"));
        WriteFileBytes(g / "Materials" / "fire.mtl",
                       MaterialText("DIFFUSE_MAP = PROCEDURAL_SHADER;",
                                "#Procedural Shader\n{\n}\n#Stage0\n{\nAnimTexture = 0.100, fire01, fire02;\n}\n"));
        // These two names differ only in case, so the file system must tell them apart. The
        // material list drops the lower-case one and keeps wood_BAK.
        WriteFileBytes(g / "Materials" / "wood_bak.mtl", MaterialText("DIFFUSE_MAP = wood;"));
        WriteFileBytes(g / "Materials" / "wood_BAK.mtl", MaterialText("DIFFUSE_MAP = wood;"));
        // Has a DIFFUSE_MAP but no basic properties section, so it must not appear as a material.
        WriteFileBytes(g / "Materials" / "junk.mtl", "#Other\n{\nDIFFUSE_MAP = x;\n}\n");
        WriteFileBytes(g / "Materials" / "swatch.tga", Tga(8, 8));
        WriteFileBytes(g / "Particles" / "smoke.psf", "psf");
        WriteFileBytes(g / "Particles" / "sub" / "spark.psf", "psf");
        game = WindowsForm(g);
        textures = game + "\\Textures";
        core().gameFolder = game;
        core().textureFolder = textures;
        core().materialFolder = game + "\\Materials";
        core().particleFolder = game + "\\Particles";
        core().autoFocus = 1;
        // The window reads the material and the attachment through globals that refer to members
        // of this fixture; the destructor clears both before those members are gone.
        g_currentMaterial = &record;
        // Slot 1 names a picture in a subfolder, so opening mode 1 has a folder to select. Tests
        // that need another slot fill it in themselves.
        record.maps[1].name = "walls\\brick";
        attachment.particleSystemName = "sub\\spark";
        AttachmentTable = {&attachment, 1};
        g_emitterWindow.selectedSystem = 0;
        EXPECT_TRUE(window().Create(IDD_BROWSEIMAGES));
    }
    // Background sampling must end before the window is destroyed. The globals are then reset, so
    // that the next test does not start with dangling references or with folders that were
    // removed.
    ~BrowseWindowTest() override
    {
        window().Loader().WaitUntilIdle();
        window().DestroyWindow();
        g_currentMaterial = nullptr;
        AttachmentTable = {};
        g_emitterWindow.selectedSystem = 0;
        core().gameFolder.clear();
        core().textureFolder.clear();
        core().materialFolder.clear();
        core().particleFolder.clear();
        core().meshFolder.clear();
        core().oneDirectory = 0;
        core().autoFocus = 1;
        // Closing the window makes the game folder the current directory of the whole process, so
        // it is moved out of there again.
        SetCurrentDirectoryA(WindowsForm(folder.Path()).c_str());
    }
    static EditorCore& core() { return g_editorCore; }
    static CBrowseImagesWindow& window() { return g_browseImagesWindow; }
    // Asks whether the control would be visible if the window were, so the answer also holds while
    // the window itself is closed.
    static bool Shown(int id) { return window().GetDlgItem(id)->GetWidget()->isVisibleTo(window().GetWidget()); }
    static bool Enabled(int id) { return window().GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static std::string Text(int id) { return window().GetDlgItemText(id); }
    // Waits first and delivers second; the other way round, pictures still being sampled would be
    // missing from the rows.
    static void Drain()
    {
        window().Loader().WaitUntilIdle();
        window().DeliverThumbnails();
    }
    static void Click(int id) { window().OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    // Sets the new state before sending the click, so that the handler finds it when it reads the
    // check box.
    static void SetCheck(int id, int check)
    {
        window().CheckDlgButton(id, static_cast<UINT>(check));
        Click(id);
    }

    // The tree, depth first: one dot per level, "*" selected, "+" expanded.
    static std::vector<std::string> TreeLines()
    {
        std::vector<std::string> lines;
        CTreeCtrl& tree = window().folderTree;
        // The lambda receives itself as self because it cannot name itself. Each call walks one
        // level of siblings and recurses into the children, so ".walls*+" is a selected, expanded
        // folder one level below the top.
        auto walk = [&](auto&& self, HTREEITEM item, int depth) -> void {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                std::string line = std::string(static_cast<std::size_t>(depth), '.') + tree.GetItemText(item);
                if (tree.GetSelectedItem() == item)
                    line += "*";
                // The tree handle is the address of the Qt item, which gives access to its
                // expanded state.
                auto* entry = reinterpret_cast<QTreeWidgetItem*>(item);
                if (entry->isExpanded())
                    line += "+";
                lines.push_back(line);
                self(self, tree.GetChildItem(item), depth + 1);
            }
        };
        walk(walk, tree.GetRootItem(), 0);
        return lines;
    }
    // Goes in the order of the list rows. Each row's item data is the index of its entry in the
    // files arrays, which need not equal the row number.
    static std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (int row = 0; row < window().fileList.GetCount(); ++row)
            titles.push_back(window().files.title[window().fileList.GetItemData(row)]);
        return titles;
    }
    // Returns an index into the files arrays, not a list row, or -1 if no entry has the title.
    static int Entry(const std::string& title)
    {
        for (int e = 0; e < window().entryCount; ++e)
            if (window().files.title[static_cast<std::size_t>(e)] == title)
                return e;
        return -1;
    }
    static int MeasuredRow()
    {
        MEASUREITEMSTRUCT measure;
        window().OnMeasureItem(IDC_FILE_LIST, &measure);
        return static_cast<int>(measure.itemHeight);
    }
    // Uses client coordinates of the window, so places taken at different times compare equal even
    // if the window has moved on the screen.
    static CRect Place(int id)
    {
        CRect rect;
        window().GetDlgItem(id)->GetWindowRect(&rect);
        window().ScreenToClient(&rect);
        return rect;
    }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the temporary registry and folder are there for the whole life of the window.
    TempRegistry registry;
    TempDir folder;
    std::string game, textures;
    MaterialRecord record;
    ParticleAttachment attachment;
};

TEST_F(BrowseWindowTest, OpeningForAMapSlotSelectsTheFolderOfItsImage)
{
    window().OpenForMode(1, -1);
    EXPECT_TRUE(window().IsWindowVisible());
    // no ".", "..", files, or a way back into a folder being filled
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Textures+", ".walls*+", "..loop", "..old"}));
    EXPECT_EQ(window().currentFolder, textures + "\\walls");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"brick", "stone"}));
    EXPECT_EQ(window().files.path[0], textures + "\\walls\\brick.tga");
    EXPECT_EQ(window().nameAtOpening, "walls\\brick");
    // The open window holds autoFocus at 0; closing gives the old value back.
    EXPECT_EQ(core().autoFocus, 0u);

    // a name without a folder part: the root item and the root folder with a backslash
    record.maps[0].name = "grey";
    window().OpenForMode(0, -1);
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Textures*+", ".walls", "..loop", "..old"}));
    EXPECT_EQ(window().currentFolder, textures + "\\");
    // bad.tga is listed although it is no picture: the fill goes by the extension and leaves the
    // contents to the sampling.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"bad", "fire01", "fire02", "grey"}));
    EXPECT_EQ(window().files.path[3], textures + "\\grey.tga");
}

TEST_F(BrowseWindowTest, TheMaterialModeListsTheGameFoldersAndReadableMaterials)
{
    window().OpenForMode(kBrowseMaterial, -1);
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Materials*+", "Particles", ".sub", "Textures", ".walls",
                                                     "..loop", "..old"}));
    EXPECT_EQ(window().currentFolder, game + "\\Materials");
    // Left out are wood_bak, junk with its missing section, and swatch, which is no material file.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"brick", "fire", "wood_BAK"}));
    const auto brick = static_cast<std::size_t>(Entry("brick")), fire = static_cast<std::size_t>(Entry("fire"));
    // A material row shows its diffuse map: the name as written in the file, and the path
    // completed with the texture folder and the extension.
    EXPECT_EQ(window().files.displayName[brick], "walls\\brick");
    EXPECT_EQ(window().files.path[brick], textures + "\\walls\\brick.tga");
    EXPECT_EQ(window().files.procedural[brick], 0);
    // A procedural material has no picture of its own, so the first frame of its AnimTexture
    // stands for it.
    EXPECT_EQ(window().files.displayName[fire], "fire01");
    EXPECT_EQ(window().files.procedural[fire], 1);
    Drain();
    // 512 x 256 is reduced to a width of 120, and the height follows in proportion: 256 * 120 /
    // 512 = 60.
    EXPECT_EQ(window().files.rowBitmap[brick].size(), QSize(120, 60));
    EXPECT_EQ(window().files.sizeText[fire], "32x32x24b");

    // a procedural material's text band is drawn in the button-shadow colour
    QImage canvas(180, 147, QImage::Format_RGB32);
    {
        // The inner block ends the painting before the canvas is read.
        QPainter painter(&canvas);
        CDC dc(&painter);
        DRAWITEMSTRUCT item;
        item.CtlID = IDC_FILE_LIST;
        item.itemID = 1;
        item.itemData = fire;
        item.hDC = &dc;
        item.rcItem = {0, 0, 180, 147};
        // The procedural row is painted over the full 180 pixels and brick afterwards over the
        // left 90, so one canvas holds both: x = 170 shows the first, x = 80 the second.
        window().OnDrawItem(IDC_FILE_LIST, &item);
        item.itemData = brick;
        item.rcItem = {0, 0, 90, 147};
        window().OnDrawItem(IDC_FILE_LIST, &item);
    }
    EXPECT_EQ(FromQColor(canvas.pixelColor(170, 1)), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(FromQColor(canvas.pixelColor(80, 1)), GetSysColor(COLOR_MENU));
    // The picture starts below a text band of 27 pixels. With 60 rows it covers y = 27 to 86, so y
    // = 37 is inside it and y = 97 is below.
    EXPECT_EQ(FromQColor(canvas.pixelColor(10, 27 + 10)), RGB(0x55, 0x55, 0x55)); // brick's picture
    EXPECT_EQ(FromQColor(canvas.pixelColor(10, 27 + 70)), GetSysColor(COLOR_BTNFACE)); // below its 60 rows
}

// One opening and what it must show. The tools have to be in ascending order of control id,
// because the test sorts what it finds before comparing.
struct ModeCase {
    const char* name;
    std::int32_t mode;
    std::int32_t index;
    bool oneDirectory;
    const char* title;
    const char* listText;
    const char* createText;
    const char* frameText;
    std::vector<int> tools;
    bool checksEnabled;
};

class BrowseModes : public BrowseWindowTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(BrowseModes, EachModeShowsItsTextsAndTools)
{
    const ModeCase& c = GetParam();
    // The StageTexture case opens mode 4, the first stage, which is refused unless the material
    // has at least one stage.
    record.stageCount = 1;
    core().oneDirectory = c.oneDirectory ? 1 : 0;
    core().meshFolder = textures + "\\walls";
    window().OpenForMode(c.mode, c.index);
    ASSERT_TRUE(window().IsWindowVisible());
    EXPECT_EQ(window().GetWindowText(), c.title);
    EXPECT_EQ(Text(IDC_LIST_CAPTION), c.listText);
    EXPECT_EQ(Text(IDC_CREATE_TEXTURE), c.createText);
    EXPECT_EQ(Text(IDC_NEW_TEXTURE_FRAME), c.frameText);
    std::vector<int> shown;
    for (int id : kModeTools)
        if (Shown(id))
            shown.push_back(id);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.tools);
    EXPECT_EQ(Enabled(IDC_THUMBNAILS_PREVIEW), c.checksEnabled);
    EXPECT_EQ(Enabled(IDC_PREVIEW), c.checksEnabled);
}

// The two material cases differ only in the one-directory setting, which adds the
// materials-from-textures button. The particle case is the one with disabled check boxes; it still
// compares the caption of the create button, which is hidden there. The lambda turns the case name
// into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Modes, BrowseModes,
    testing::Values(
        ModeCase{"Diffuse", 0, -1, false, "Select Image for Material", "Image (*.tga)", "Create New Image", "New Image",
                 {IDC_SIZE_LOCK, IDC_NEW_WIDTH, IDC_NEW_HEIGHT, IDC_NEW_NAME, IDC_NEW_WIDTH_SPIN, IDC_NEW_HEIGHT_SPIN,
                  IDC_COLOR_DEPTH, IDC_CREATE_TEXTURE, IDC_IMAGE_ICON, IDC_COLOR_DEPTH_LABEL, IDC_NEW_WIDTH_LABEL,
                  IDC_NEW_HEIGHT_LABEL, IDC_NEW_NAME_LABEL},
                 true},
        ModeCase{"StageTexture", 4, 0, false, "Select Image for Material", "Image (*.tga)", "Create New Image",
                 "New Image",
                 {IDC_SIZE_LOCK, IDC_NEW_WIDTH, IDC_NEW_HEIGHT, IDC_NEW_NAME, IDC_NEW_WIDTH_SPIN, IDC_NEW_HEIGHT_SPIN,
                  IDC_COLOR_DEPTH, IDC_CREATE_TEXTURE, IDC_IMAGE_ICON, IDC_COLOR_DEPTH_LABEL, IDC_NEW_WIDTH_LABEL,
                  IDC_NEW_HEIGHT_LABEL, IDC_NEW_NAME_LABEL},
                 true},
        ModeCase{"Material", -1, -1, false, "Select Material for Object", "Material (*.mtl)", "Create New Material",
                 "New Material",
                 {IDC_NEW_NAME, IDC_CREATE_TEXTURE, IDC_COPY_MATERIAL, IDC_PASTE_MATERIAL_AS, IDC_MATERIAL_ICON,
                  IDC_NEW_NAME_LABEL},
                 true},
        ModeCase{"MaterialOneDirectory", -1, -1, true, "Select Material for Object", "Material (*.mtl)",
                 "Create New Material", "New Material",
                 {IDC_NEW_NAME, IDC_CREATE_TEXTURE, IDC_COPY_MATERIAL, IDC_PASTE_MATERIAL_AS,
                  IDC_MATERIALS_FROM_TEXTURES, IDC_MATERIAL_ICON, IDC_NEW_NAME_LABEL},
                 true},
        ModeCase{"ParticleSystem", -2, -1, false, "Select Particle System File", "Particle (*.psf)",
                 "Create new texture", "Particle System File",
                 {IDC_PARTICLES_ICON, IDC_BROWSE_RESTART_ALL, IDC_BROWSE_STOP_ALL}, false}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(BrowseWindowTest, OneDirectoryRootsTheTreeAtTheMeshFolder)
{
    core().oneDirectory = 1;
    core().meshFolder = textures + "\\walls";
    window().OpenForMode(kBrowseMaterial, -1);
    // Here the link leads out of the root and up to Textures, so its subfolder walls is shown once
    // more. That one stays without children, because walls is already being filled.
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"walls*+", ".loop", "..walls", ".old"}));
    EXPECT_EQ(window().currentFolder, textures + "\\walls\\");
}

TEST_F(BrowseWindowTest, ParticleModesOpenAtTheAttachmentsSystem)
{
    window().OpenForMode(kBrowseParticleSystem, -1);
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Particles+", ".sub*+"}));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"spark"}));
    EXPECT_EQ(window().nameAtOpening, "sub\\spark");
    // Particle rows carry no picture and are lower than image rows in either thumbnail setting.
    EXPECT_EQ(MeasuredRow(), 19);
    window().CloseWindow();

    // no system selected: the particle folder, nothing to go back to
    g_emitterWindow.selectedSystem = -1;
    window().OpenForMode(kBrowseParticleName, -1);
    EXPECT_EQ(window().currentFolder, core().particleFolder + "\\");
    EXPECT_EQ(window().nameAtOpening, "");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"smoke"}));
}

TEST_F(BrowseWindowTest, TheParticleDialogOpensTheSystemModeForASelectedSystem)
{
    // Without a selected system the button must not open the window at all.
    g_emitterWindow.selectedSystem = -1;
    g_advancedEmitDlg.OnChildNotify(IDC_OPEN_SYSTEM, BN_CLICKED, nullptr, nullptr);
    EXPECT_FALSE(window().IsWindowVisible());
    g_emitterWindow.selectedSystem = 0;
    g_advancedEmitDlg.OnChildNotify(IDC_OPEN_SYSTEM, BN_CLICKED, nullptr, nullptr);
    EXPECT_TRUE(window().IsWindowVisible());
    EXPECT_EQ(window().browseMode, kBrowseParticleSystem);
}

TEST_F(BrowseWindowTest, OpeningsThatNameNoEntryDoNothing)
{
    record.stageCount = 2;
    // With two stages, modes 4 and 5 address stages 0 and 1, and an index must lie between 0 and
    // 12. Refused here are an index one past the end, a negative one, the first stage beyond
    // stageCount and a stage beyond the array.
    const std::pair<std::int32_t, std::int32_t> refused[] = {{4, 13}, {4, -1}, {6, 0}, {4 + kMaxShaderStages, 0}};
    for (const auto& [mode, index] : refused) {
        window().OpenForMode(mode, index);
        EXPECT_FALSE(window().IsWindowVisible()) << mode << " " << index;
        // A refused opening must leave autoFocus alone, since no closing will follow to restore
        // it.
        EXPECT_EQ(core().autoFocus, 1u);
    }
    g_currentMaterial = nullptr;
    window().OpenForMode(0, -1);
    EXPECT_FALSE(window().IsWindowVisible());
    g_currentMaterial = &record;
    window().OpenForMode(5, 12);
    EXPECT_TRUE(window().IsWindowVisible());
    // Mode 5 minus 4 is stage 1, and 12 is the last index accepted.
    EXPECT_EQ(window().targetEntry, &record.stages[1].textures[12]);
}

TEST_F(BrowseWindowTest, AFolderWithoutTreeItemIsListedAllTheSame)
{
    window().OpenForMode(1, -1);
    // Makes sure that the list was filled with something else before, so the later result cannot
    // be a leftover.
    ASSERT_EQ(Titles().size(), 2u);
    // The name climbs out of the texture folder, so its folder has no item in the tree and nothing
    // can be selected.
    record.maps[2].name = "..\\Materials\\swatch";
    window().OpenForMode(2, -1);
    EXPECT_EQ(window().folderTree.GetSelectedItem(), nullptr);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"swatch"}));
}

TEST_F(BrowseWindowTest, ClosingGivesBackWhatOpeningTookOnceEvenWhenOpenedTwice)
{
    const CRect list = Place(IDC_FILE_LIST);
    window().OpenForMode(kBrowseParticleSystem, -1);
    EXPECT_FALSE(Shown(IDC_PREVIEW_AREA));
    // Particle modes hide the preview area and the list takes over its 260 pixels.
    EXPECT_EQ(Place(IDC_FILE_LIST).Height(), list.Height() + 260);
    // The second opening finds autoFocus at 0 and the list already enlarged. If it saved these as
    // the state to return to, closing would restore the wrong values, and a second enlargement
    // would leave the list too tall.
    window().OpenForMode(kBrowseParticleName, -1);
    EXPECT_EQ(core().autoFocus, 0u);
    window().OnCancel();
    EXPECT_FALSE(window().IsWindowVisible());
    EXPECT_EQ(core().autoFocus, 1u);
    EXPECT_EQ(window().previewCheck.GetCheck(), 1);
    EXPECT_TRUE(Shown(IDC_PREVIEW_AREA));
    EXPECT_EQ(Place(IDC_FILE_LIST), list);
    char current[4096] = {};
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(std::string(current), game);

    window().OpenForMode(0, -1);
    window().OnOK();
    EXPECT_FALSE(window().IsWindowVisible());
    EXPECT_EQ(core().autoFocus, 1u);
}

TEST_F(BrowseWindowTest, SpinsStepBy128AndLockMakesTheHeightFollow)
{
    window().OpenForMode(0, -1);
    EXPECT_EQ(Text(IDC_NEW_WIDTH), "256");
    EXPECT_EQ(Text(IDC_NEW_HEIGHT), "256");
    EXPECT_FALSE(Enabled(IDC_NEW_HEIGHT));
    EXPECT_EQ(window().depthList.GetCurSel(), 1);
    // Sends the notification a spin control gives before it moves: iPos is the present position
    // and iDelta the wanted step.
    auto spin = [](int id, int position, int delta) {
        NMUPDOWN change;
        change.iPos = position;
        change.iDelta = delta;
        window().OnChildNotify(static_cast<UINT>(id), UDN_DELTAPOS, &change.hdr, nullptr);
    };
    // Positions count steps of 128 and run from 1 to 11. 11 + 1 is held at 11, which gives 11 *
    // 128 = 1408; further down 1 - 1 is held at 1, which gives 128.
    spin(IDC_NEW_WIDTH_SPIN, 11, 1);
    EXPECT_EQ(Text(IDC_NEW_WIDTH), "1408");
    EXPECT_EQ(Text(IDC_NEW_HEIGHT), "1408");
    EXPECT_EQ(window().heightSpin.GetPos(), 11);
    spin(IDC_NEW_WIDTH_SPIN, 1, -1);
    EXPECT_EQ(Text(IDC_NEW_WIDTH), "128");
    EXPECT_EQ(Text(IDC_NEW_HEIGHT), "128");
    // Unlocking frees the height field but keeps its value; from then on a change of the width no
    // longer touches it.
    SetCheck(IDC_SIZE_LOCK, 0);
    EXPECT_TRUE(Enabled(IDC_NEW_HEIGHT));
    EXPECT_EQ(Text(IDC_NEW_HEIGHT), "128");
    spin(IDC_NEW_WIDTH_SPIN, 3, 1);
    EXPECT_EQ(Text(IDC_NEW_WIDTH), "512");
    EXPECT_EQ(Text(IDC_NEW_HEIGHT), "128");
    spin(IDC_NEW_HEIGHT_SPIN, 1, 1);
    EXPECT_EQ(Text(IDC_NEW_HEIGHT), "256");
    // every opening in an image mode starts from 256 x 256, locked
    window().OpenForMode(1, -1);
    EXPECT_EQ(Text(IDC_NEW_WIDTH), "256");
    EXPECT_EQ(Text(IDC_NEW_HEIGHT), "256");
    EXPECT_EQ(window().lockCheck.GetCheck(), 1);
}

TEST_F(BrowseWindowTest, PreviewOffAndOnPutsTheListAndButtonsBack)
{
    const int ids[] = {IDC_FILE_LIST, IDC_BROWSE_SEPARATOR, IDC_BROWSE_OK, IDCANCEL};
    std::vector<CRect> before;
    for (int id : ids)
        before.push_back(Place(id));
    SetCheck(IDC_PREVIEW, 0);
    EXPECT_FALSE(Shown(IDC_PREVIEW_AREA));
    // The list grows downwards with its top fixed, while the separator and the buttons below it
    // move down by the same 260 pixels.
    EXPECT_EQ(Place(IDC_FILE_LIST).bottom, before[0].bottom + 260);
    EXPECT_EQ(Place(IDC_FILE_LIST).top, before[0].top);
    for (std::size_t i = 1; i < std::size(ids); ++i) {
        EXPECT_EQ(Place(ids[i]).top, before[i].top + 260);
        EXPECT_EQ(Place(ids[i]).left, before[i].left);
    }
    SetCheck(IDC_PREVIEW, 1);
    EXPECT_TRUE(Shown(IDC_PREVIEW_AREA));
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(Place(ids[i]), before[i]);
}

TEST_F(BrowseWindowTest, TheChecksAreStoredAndAnAbsentPreviewFollowsThumbnails)
{
    const CRect list = Place(IDC_FILE_LIST);
    SetCheck(IDC_THUMBNAILS_PREVIEW, 0);
    window().DestroyWindow();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brakmoor\\Dravolinth2000\\BrowseImagesWindow", 0, KEY_ALL_ACCESS,
                            &key),
              ERROR_SUCCESS);
    auto value = [&](const char* name) {
        // Starts from 7, a value neither check box can have, so a read that stores nothing cannot
        // pass for a 0 or 1.
        DWORD data = 7, size = sizeof data;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size), ERROR_SUCCESS);
        return data;
    };
    EXPECT_EQ(value("browse thumb"), 0u);
    EXPECT_EQ(value("browse preview"), 1u);
    // Leaves only the thumbnail value, which is 0. The window created next must take that for the
    // preview as well and start with the area hidden and the list enlarged.
    RegDeleteValueA(key, "browse preview");
    RegCloseKey(key);

    ASSERT_TRUE(window().Create(IDD_BROWSEIMAGES));
    EXPECT_EQ(window().thumbnailsCheck.GetCheck(), 0);
    EXPECT_EQ(window().previewCheck.GetCheck(), 0);
    EXPECT_FALSE(Shown(IDC_PREVIEW_AREA));
    EXPECT_EQ(Place(IDC_FILE_LIST).Height(), list.Height() + 260);
}

TEST_F(BrowseWindowTest, RowsAreSizedByModeAndThumbnailsAreSampledAway)
{
    window().OpenForMode(1, -1);
    EXPECT_EQ(MeasuredRow(), 147);
    // the fill itself opened no picture; the rows wait with empty areas
    EXPECT_TRUE(window().files.rowBitmap[0].isNull());
    Drain();
    EXPECT_EQ(window().files.rowBitmap[0].size(), QSize(120, 60));
    EXPECT_EQ(window().files.sizeText[0], "512x256x24b");
    // A picture that already fits keeps its size; sampling only ever makes these smaller.
    EXPECT_EQ(window().files.rowBitmap[1].size(), QSize(64, 32));
    EXPECT_EQ(window().files.sizeText[1], "64x32x24b");

    record.maps[0].name = "grey";
    window().OpenForMode(0, -1);
    Drain();
    EXPECT_EQ(window().files.sizeText[static_cast<std::size_t>(Entry("grey"))], "4x4x8b");
    // A file that cannot be read as a picture ends with no bitmap and no size text, and its row
    // stays in the list.
    EXPECT_EQ(window().files.sizeText[static_cast<std::size_t>(Entry("bad"))], "");
    EXPECT_TRUE(window().files.rowBitmap[static_cast<std::size_t>(Entry("bad"))].isNull());

    SetCheck(IDC_THUMBNAILS_PREVIEW, 0);
    // Switching thumbnails off lowers the rows at once and drops the pictures and size texts.
    EXPECT_EQ(MeasuredRow(), 28);
    Drain();
    EXPECT_TRUE(window().files.rowBitmap[0].isNull());
    EXPECT_EQ(window().files.sizeText[0], "");
}

// With the focus in the list, the row the arrow keys move from shows a
// dotted frame on its text band, before any row is selected.
TEST_F(BrowseWindowTest, TheListShowsItsFocusRow)
{
    window().OpenForMode(1, -1);
    Drain();
    // A widget gets the keyboard focus only in an active window, and the activation takes effect
    // while events are processed.
    window().GetWidget()->activateWindow();
    QApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(window().GetDlgItem(IDC_FILE_LIST)->GetWidget());
    ASSERT_NE(list, nullptr);
    // Takes the focus away from the list first, so that the first grab shows the row without its
    // frame.
    window().GetDlgItem(IDC_NEW_NAME)->GetWidget()->setFocus();
    const QImage plain = list->viewport()->grab().toImage();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    // The row the keys move from and the selected row are separate: the first is row 0 while
    // nothing is selected yet.
    ASSERT_EQ(list->currentRow(), 0);
    ASSERT_EQ(window().fileList.GetCurSel(), -1);
    const QImage focused = list->viewport()->grab().toImage();
    // The corner pixel changes and its neighbour does not, which tells a dotted frame from a solid
    // one.
    EXPECT_NE(plain.pixel(0, 0), focused.pixel(0, 0));
    EXPECT_EQ(plain.pixel(1, 0), focused.pixel(1, 0)) << "a dotted frame";
}

TEST_F(BrowseWindowTest, ARefillSamplesOnlyWhatChanged)
{
    window().OpenForMode(1, -1);
    Drain();
    const int loads = window().Loader().LoadCount();
    window().FillFileList(window().currentFolder);
    Drain();
    // A refill of an unchanged folder reuses the sampled pictures, so the load count stands still.
    EXPECT_EQ(window().Loader().LoadCount(), loads);
    EXPECT_EQ(window().files.rowBitmap[1].size(), QSize(64, 32));
    WriteFileBytes(folder.Path() / "G" / "Textures" / "walls" / "stone.tga", Tga(16, 8));
    window().OpenForMode(1, -1);
    Drain();
    // One load more, not two: brick is unchanged and must not be read again.
    EXPECT_EQ(window().Loader().LoadCount(), loads + 1);
    EXPECT_EQ(window().files.rowBitmap[1].size(), QSize(16, 8));
    EXPECT_EQ(window().files.sizeText[1], "16x8x24b");
}

TEST_F(BrowseWindowTest, ClosingKeepsThePicturesBeingSampledOffTheRows)
{
    window().OpenForMode(1, -1);
    window().fileList.SetCurSel(0);
    window().OnListSelChange();
    // Closes before anything was delivered, so the results arrive for a window that no longer
    // wants them.
    window().CloseWindow();
    Drain();
    EXPECT_TRUE(window().files.rowBitmap[0].isNull());
    EXPECT_TRUE(window().files.rowBitmap[1].isNull());
    EXPECT_TRUE(window().PreviewPicture().image.isNull());
    // what was sampled meanwhile serves the reopening, each row its own picture
    window().OpenForMode(1, -1);
    Drain();
    EXPECT_EQ(window().files.rowBitmap[0].size(), QSize(120, 60));
    EXPECT_EQ(window().files.rowBitmap[1].size(), QSize(64, 32));
}

TEST_F(BrowseWindowTest, TheSelectedRowsPreviewIsKeptForThePreviewArea)
{
    window().OpenForMode(1, -1);
    window().fileList.SetCurSel(0);
    window().OnListSelChange();
    Drain();
    // 512 x 256 into a 260-pixel-high area: 260 x 130
    EXPECT_EQ(window().PreviewPicture().image.size(), QSize(260, 130));
    EXPECT_EQ(window().PreviewPicture().sizeText, "512x256x24b");
    window().fileList.SetCurSel(1);
    window().OnListSelChange();
    Drain();
    // The new selection replaces the kept preview, and at 64 x 32 it is not enlarged to fill the
    // area.
    EXPECT_EQ(window().PreviewPicture().image.size(), QSize(64, 32));
}

TEST_F(BrowseWindowTest, AFolderOfManyImagesListsTheFirst2000WithoutRegardToCase)
{
    SetCheck(IDC_THUMBNAILS_PREVIEW, 0);
    const fs::path many = folder.Path() / "G" / "Textures" / "many";
    fs::create_directories(many);
    for (int i = 0; i < 2500; ++i) {
        char name[32];
        // Even numbers start with "img" and odd ones with "Img". An order that minded case would
        // put all of one spelling first; here they must alternate by number.
        std::snprintf(name, sizeof name, "%s%04d.tga", i % 2 ? "Img" : "img", i);
        WriteFileBytes(many / name, "");
    }
    // Only the folder part matters for the listing; no file named x exists.
    record.maps[0].name = "many\\x";
    window().OpenForMode(0, -1);
    const std::vector<std::string> titles = Titles();
    ASSERT_EQ(titles.size(), 2000u);
    EXPECT_EQ(titles[0], "img0000");
    EXPECT_EQ(titles[1], "Img0001");
    // Entry 1999 being number 1999 shows that the limit cuts off the end of the sorted order and
    // not whatever the directory returned last.
    EXPECT_EQ(titles[1999], "Img1999");
    EXPECT_EQ(MeasuredRow(), 28);
}

TEST_F(BrowseWindowTest, TheTemplateCarriesTheModeIcons)
{
    for (int id : {IDC_MATERIAL_ICON, IDC_IMAGE_ICON, IDC_PARTICLES_ICON}) {
        auto* label = qobject_cast<QLabel*>(window().GetDlgItem(id)->GetWidget());
        ASSERT_NE(label, nullptr) << id;
        EXPECT_EQ(label->pixmap().size(), QSize(32, 32)) << id;
    }
    EXPECT_EQ(window().folderImages.GetImageCount(), 2);
    EXPECT_EQ(window().depthList.GetCount(), 3);
}

} // namespace
