/*
 * Runs the editor's real start-up under prepared conditions and checks what it leaves behind:
 * window places, visibility flags, message boxes, the current folder and the opened document. Each
 * test first writes its settings, layouts, screens or files, then calls Start(), which takes them
 * into account, and then reads the global windows and tables. Answers to expected message boxes
 * are queued before the call that raises them. Describe turns a window's state into one string, so
 * that place, size and visibility can be compared together or by prefix.
 */
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/StartFolder.h"
#include "editor/app/StartupGlobals.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/win32/Window.h"
#include "testing/MeshFixture.h"
#include "testing/PermissionChecks.h"
#include "testing/PsfFixture.h"

#include <QApplication>
#include <QWidget>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The result reads "left,top widthxheight shown" or "... hidden", in screen coordinates. Tests cut
// prefixes out of it by character count and SizeOf splits it at its spaces, so a change of the
// format breaks both.
std::string Describe(CWnd& window)
{
    RECT r;
    window.GetWindowRect(&r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x"
         + std::to_string(r.bottom - r.top) + (window.IsWindowVisible() ? " shown" : " hidden");
}

FixtureMesh MeshOf(std::vector<FixtureMeshObject> objects)
{
    FixtureMesh mesh;
    mesh.objects = std::move(objects);
    return mesh;
}

// Takes the text between the first two spaces of a Describe result: in "30,40 255x261 shown" they
// stand at 5 and 13, so 13 - 5 - 1 = 7 characters from index 6 give "255x261". Use it only on
// strings in that format.
std::string SizeOf(const std::string& described)
{
    const size_t space = described.find(' ');
    return described.substr(space + 1, described.find(' ', space + 1) - space - 1);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class StartupTest : public EditorStartTest {};

// Screens in force while it lives.
class ScreensFor {
public:
    // SetScreenMetrics hands back the metrics it replaces; they are kept for the destructor. As a
    // local of the test body, the object restores them even when a failed ASSERT returns early.
    explicit ScreensFor(const ScreenMetrics& metrics) : previous_(SetScreenMetrics(metrics)) {}
    ~ScreensFor() { SetScreenMetrics(previous_); }
    // A copy would put the previous screens back a second time, possibly while another object's
    // screens should still be in force.
    ScreensFor(const ScreensFor&) = delete;
    ScreensFor& operator=(const ScreensFor&) = delete;

private:
    ScreenMetrics previous_;
};

} // namespace

TEST_F(StartupTest, EmptyRegistryPlacesEveryWindowAtItsDefaults)
{
    // a screen whose work area holds every default place
    ScreenMetrics large;
    // The work area ends at 1040, and the lowest window with a full size checked below, the 3D
    // view, ends at 671 + 328 = 999, so nothing has to move.
    large.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
    const ScreensFor screens(large);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Describe(g_objectWindow), "3,71 185x267 shown");
    EXPECT_EQ(Describe(g_textureWindow), "445,71 690x600 shown");
    EXPECT_EQ(Describe(g_3dViewWindow), "970,671 308x328 shown");
    EXPECT_EQ(Describe(g_materialWindow), "3,339 255x261 shown");
    EXPECT_EQ(Describe(g_shaderWindow), "3,601 255x372 shown");
    // only moved: their templates give the sizes
    EXPECT_EQ(Describe(g_functionWindow).substr(0, 8), "1135,71 ");
    EXPECT_TRUE(g_functionWindow.IsWindowVisible());
    // The prefix includes the space after the top coordinate; without it a top of 710 would pass
    // for 71.
    EXPECT_EQ(Describe(g_browseImagesWindow).substr(0, 7), "445,71 ");
    EXPECT_FALSE(g_browseImagesWindow.IsWindowVisible());
    EXPECT_EQ(Describe(g_advancedEmitDlg).substr(0, 7), "189,71 ");
    EXPECT_EQ(Describe(g_animationDlg).substr(0, 7), "189,71 ");
    EXPECT_FALSE(g_advancedEmitDlg.IsWindowVisible() || g_animationDlg.IsWindowVisible());
    EXPECT_EQ(Describe(g_projectionWindow).substr(0, 7), "259,72 ");
    EXPECT_FALSE(g_emitterWindow.IsWindowVisible());
    // The emitter window's flag is 1 although the window itself was just found hidden: the flags
    // are kept apart from what is on the screen at this moment.
    for (std::int32_t flag : {g_objectWindowVisible, g_projectionWindowVisible, g_textureWindowVisible,
                              g_emitterWindowVisible, g_3dViewWindowVisible})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(g_3dViewWindow.GetWindowText(), "3D View <topmost>");
    EXPECT_EQ(g_objectWindow.GetWindowText(), "Objects");
    EXPECT_EQ(g_objectWindow.GetOwner(), AfxGetMainWnd());
    // Unlike the object window, the 3D view is not owned by the main window.
    EXPECT_EQ(g_3dViewWindow.GetOwner(), nullptr);
    EXPECT_EQ(g_startFolder, WindowsForm(start));
    for (HCURSOR cursor : g_editorCursors)
        EXPECT_NE(cursor, nullptr);
    // the splash and the wait cursor are gone
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && widget->windowTitle().isEmpty() && !widget->inherits("QMenu"))
            << "a window without a title is still shown";
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StartupTest, OnASmallScreenTheDefaultPlacesAreWholeInTheWorkAreaAndStoredOnesStay)
{
    ScreenMetrics small; // 1366 x 768 with a 40-pixel panel
    small.screens = {{{0, 0, 1366, 768}, {0, 0, 1366, 728}}};
    const ScreensFor screens(small);
    // This stored place ends at 500 + 267 = 767, below the work area's end at 728. It shows that
    // only default places are fitted, not stored ones.
    SetLayout("ObjectWindow", {{"x", 3}, {"y", 500}, {"width", 185}, {"height", 267}});
    ASSERT_TRUE(Start());
    EXPECT_EQ(Describe(g_objectWindow), "3,500 185x267 shown") << "stored: as it was";
    EXPECT_EQ(Describe(g_materialWindow), "3,339 255x261 shown");
    // The default top of 601 would end at 973, so the window moves up until its bottom touches the
    // work area: 728 - 372 = 356.
    EXPECT_EQ(Describe(g_shaderWindow), "3,356 255x372 shown") << "moved up";
    EXPECT_EQ(Describe(g_textureWindow), "445,71 690x600 shown");
    // Same rule: 671 + 328 = 999 is too low, so the top becomes 728 - 328 = 400.
    EXPECT_EQ(Describe(g_3dViewWindow), "970,400 308x328 shown") << "moved up";
    RECT projections;
    g_projectionWindow.GetWindowRect(&projections);
    EXPECT_EQ(projections.left, 259);
    EXPECT_EQ(projections.top, 71) << "under the bars";
    // Moving up stops at 71, one pixel above the default top of 72. The window is still too tall
    // there, so its height is cut to 728 - 71 = 657.
    EXPECT_EQ(projections.bottom, 728) << "shortened";
    // only moved: their templates give the sizes (the modes' dialogs too)
    for (CWnd* dialog : {static_cast<CWnd*>(&g_functionWindow), static_cast<CWnd*>(&g_advancedEmitDlg),
                         static_cast<CWnd*>(&g_animationDlg)}) {
        RECT rect;
        dialog->GetWindowRect(&rect);
        // No exact sizes are known here, so the test checks only that each rectangle lies wholly
        // inside the work area.
        EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= 1366 && rect.bottom <= 728) << Describe(*dialog);
    }
    EXPECT_EQ(Describe(g_functionWindow).substr(0, 8), "1135,71 ");
}

// Nearly every stored "visible" value is the opposite of the default, to show which windows obey
// it. The object, 3D view and projection windows do hide on 0. The material, shader and function
// windows are shown in spite of 0, and the image browser, the advanced emit dialog and the emitter
// window stay hidden in spite of 1.
TEST_F(StartupTest, StoredPlacesAndTheShownAndHiddenRules)
{
    SetLayout("ObjectWindow", {{"x", 10}, {"y", 20}, {"width", 100}, {"height", 200}, {"visible", 0}});
    // A stored size of zero must not be applied: the place is taken, but the window must end up
    // with some other size.
    SetLayout("MaterialWindow", {{"x", 30}, {"y", 40}, {"width", 0}, {"height", 0}, {"visible", 0}});
    SetLayout("ShaderWindow", {{"x", 50}, {"y", 60}, {"width", 200}, {"height", 300}, {"visible", 0}});
    SetLayout("ProjectionWindow", {{"x", 70}, {"y", 80}, {"height", 500}, {"visible", 0}});
    // Only the place counts for this window; the 50x60 must have no effect. The same holds for the
    // image browser's width of 300.
    SetLayout("FunctionWindow", {{"x", 90}, {"y", 100}, {"width", 50}, {"height", 60}, {"visible", 0}});
    SetLayout("BrowseImagesWindow", {{"x", 110}, {"y", 120}, {"width", 300}, {"visible", 1}});
    SetLayout("AdvancedEmitDlg", {{"x", 130}, {"y", 140}, {"visible", 1}});
    SetLayout("EmitterWindow", {{"x", 150}, {"y", 160}, {"visible", 1}});
    SetLayout("3DViewWindow", {{"x", 170}, {"y", 180}, {"width", 400}, {"height", 300}, {"visible", 0}});
    ASSERT_TRUE(Start());

    EXPECT_EQ(Describe(g_objectWindow), "10,20 100x200 hidden");
    EXPECT_EQ(Describe(g_shaderWindow), "50,60 200x300 shown");
    EXPECT_EQ(Describe(g_3dViewWindow), "170,180 400x300 hidden");
    const std::string material = Describe(g_materialWindow);
    EXPECT_EQ(material.substr(0, 6), "30,40 ");
    EXPECT_NE(SizeOf(material), "0x0");
    EXPECT_TRUE(g_materialWindow.IsWindowVisible());
    const std::string functions = Describe(g_functionWindow);
    EXPECT_EQ(functions.substr(0, 7), "90,100 ");
    EXPECT_NE(SizeOf(functions), "50x60");
    EXPECT_TRUE(g_functionWindow.IsWindowVisible());
    EXPECT_EQ(Describe(g_browseImagesWindow).substr(0, 8), "110,120 ");
    EXPECT_NE(SizeOf(Describe(g_browseImagesWindow)).substr(0, 4), "300x");
    EXPECT_FALSE(g_browseImagesWindow.IsWindowVisible());
    EXPECT_EQ(Describe(g_advancedEmitDlg).substr(0, 8), "130,140 ");
    // No layout is stored under this dialog's own name: it takes the place stored for the advanced
    // emit dialog.
    EXPECT_EQ(Describe(g_animationDlg).substr(0, 8), "130,140 ");
    EXPECT_FALSE(g_advancedEmitDlg.IsWindowVisible() || g_animationDlg.IsWindowVisible());
    EXPECT_EQ(Describe(g_projectionWindow).substr(0, 6), "70,80 ");
    EXPECT_FALSE(g_projectionWindow.IsWindowVisible());
    EXPECT_EQ(Describe(g_emitterWindow).substr(0, 8), "150,160 ");
    EXPECT_FALSE(g_emitterWindow.IsWindowVisible());
    EXPECT_EQ(g_objectWindowVisible, 0);
    EXPECT_EQ(g_projectionWindowVisible, 0);
    // The stored 1 reaches the flag even though the window stays hidden.
    EXPECT_EQ(g_emitterWindowVisible, 1);
    EXPECT_EQ(g_3dViewWindowVisible, 0);
    // Nothing was stored for the texture window, so its flag has the default of 1.
    EXPECT_EQ(g_textureWindowVisible, 1);
}

TEST_F(StartupTest, MissingShaderDefinitionsEndStartUp)
{
    std::filesystem::remove(start / "dravolinth.dfo");
    boxes.Answer(IDOK);
    EXPECT_FALSE(Start());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Error opening  dravolinth.dfo  file");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    // The mask picks the icon bits out of the flags, so the button and modality bits don't matter
    // to this check.
    EXPECT_EQ(boxes.Shown()[0].flags & MB_ICONMASK, unsigned(MB_ICONSTOP));
    // The failed start must take back its wait cursor too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The exit code is 1 after a failed start; a normal run gives 0, as the next test checks.
    EXPECT_EQ(Close(), 1);
}

// A store the editor cannot read (a file of the user that only they may
// write): one box at start-up says why; the editor runs on its defaults and
// writes nothing there, not even the places of its windows at the end.
TEST_F(StartupTest, AStoreThatCannotBeReadIsToldAtStartUpAndLeftAlone)
{
    SetLayout("ObjectWindow", {{"x", 10}, {"y", 20}, {"width", 100}, {"height", 200}, {"visible", 0}});
    const std::string store = registry.File().string();
    // Taken before the mode changes, while the file can still be read normally.
    const std::string before = ReadFileBytes(store);
    chmod(store.c_str(), 0200);
    boxes.Answer(IDOK);
    {
        // The block spans both Start and Close, since either could touch the store, and ends
        // before the test reads the file again with its mode still 0200.
        PermissionChecks checks;
        ASSERT_TRUE(Start());
        // The default place, shown, and not the stored 10,20 100x200 hidden: nothing of the store
        // was used.
        EXPECT_EQ(Describe(g_objectWindow), "3,71 185x267 shown");
        EXPECT_EQ(Close(), 0);
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The settings cannot be read from " + store + ": " + std::strerror(EACCES) +
                                         ".\nThe editor runs on its default settings and saves none of them until "
                                         "the file can be read again.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Warning");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
    // Mode and bytes are both compared, because replacing the file by a new one with equal
    // contents could still change its mode.
    EXPECT_EQ(FileModeBits(store.c_str()), 0200u);
    EXPECT_EQ(ReadFileBytes(store), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(registry.File().parent_path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order. The full list also proves that no temporary or
    // backup copy was left beside the store.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(StartupTest, SettingsMakeTheGameFolderCurrentAndTheLastMeshFolder)
{
    SetSetting("game path", WindowsForm(game));
    ASSERT_TRUE(Start());
    EXPECT_EQ(std::filesystem::current_path(), game);
    // No mesh was opened, so the last mesh folder starts out as the game folder.
    EXPECT_EQ(g_editorCore.lastMeshFolder, WindowsForm(game));
}

TEST_F(StartupTest, CommandLineMeshOpensWithTheSettingsInEffect)
{
    // the particle mesh of the start folder loads the last system from the particle folder
    std::filesystem::create_directories(game / "Particles");
    WriteFileBytes(game / "Particles" / "fire.psf", MakePsfFileBytes({}));
    WriteMeshFixture((start / "def_part.msh").string(), MeshOf({MakeUntexturedObject("Ground", 4), MakeDummyObject("Emitter")}));
    SetSetting("game path", WindowsForm(game));
    SetSetting("particle path", WindowsForm(game / "Particles"));
    // The setting holds the bare name; the file in the particle folder is fire.psf.
    SetSetting("last opened particles", "fire");
    // The mesh argument is relative and must be found from here. The title checked below must name
    // this folder even though the "game path" setting makes another one current during start-up.
    std::filesystem::current_path(start);
    ASSERT_TRUE(Start({"def_part.msh"}));
    CDocument* document = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())->GetActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetTitle(), WindowsForm(start / "def_part.msh"));
    // the title bar shows the path as the system writes it
    EXPECT_EQ(AfxGetMainWnd()->GetWidget()->windowTitle().toStdString(),
              (start / "def_part.msh").string() + " - Dravolinth2000");
    // An ASSERT, because the next line reads the first record.
    ASSERT_EQ(AttachmentTable.count, 1);
    EXPECT_EQ(AttachmentTable.records[0].particleSystemName, "fire");
}

TEST_F(StartupTest, AutoOpenFileReopensTheFirstRecentFile)
{
    WriteMeshFixture((game / "hull.msh").string(), MeshOf({MakeUntexturedObject("Hull", 4)}));
    SetSetting("game path", WindowsForm(game));
    SetSettingFlag("auto open file", 1);
    RegistryKey recent;
    ASSERT_TRUE(recent.Create(HKEY_CURRENT_USER,
                              "Software\\Brakmoor\\Dravolinth2000\\Dravolinth2000\\Recent File List"));
    recent.SetString("File1", WindowsForm(game / "hull.msh").c_str());
    // The list is written and its key closed before the start that reads it.
    recent.Close();
    ASSERT_TRUE(Start());
    CDocument* document = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())->GetActiveDocument();
    EXPECT_EQ(document->GetTitle(), WindowsForm(game / "hull.msh"));
    EXPECT_EQ(SceneObjectTable.count > 0, true);
}

// Every argument that is no switch of the framework names the mesh: a
// missing one gets the same message whether its path is relative or
// absolute, and the editor starts without a mesh.
TEST_F(StartupTest, AMissingMeshOnTheCommandLineIsReported)
{
    struct Case {
        std::vector<std::string> arguments;
        bool reported;
    };
    // The cases cover a relative path, an absolute path whose folder is missing too, a mesh after
    // a switch, and a switch alone, which must not be taken for a mesh.
    const Case cases[] = {
        {{"typo.msh"}, true},
        {{(folder.Path() / "nowhere" / "typo.msh").string()}, true},
        {{"/Embedding", (folder.Path() / "typo.msh").string()}, true},
        {{"/Embedding"}, false},
    };
    for (const Case& c : cases) {
        const std::string shown = c.arguments.back();
        // One fixture serves several starts, so each round gets a new application, a cleared
        // closed flag, a reset editor core and the start folder as the current one. Otherwise the
        // state of the round before would leak into this one.
        app = std::make_unique<CEditorApp>();
        app->m_arguments = {"Dravolinth2000"};
        closed = false;
        ResetEditorCore();
        std::filesystem::current_path(start);
        // The list of shown boxes grows over the rounds, so each round compares with its own
        // starting count: the last case begins at 3 and must stay at 3.
        const std::size_t before = boxes.Shown().size();
        if (c.reported)
            boxes.Answer(IDOK);
        ASSERT_TRUE(Start(c.arguments)) << shown;
        ASSERT_EQ(boxes.Shown().size(), before + (c.reported ? 1 : 0)) << shown;
        CDocument* document = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())->GetActiveDocument();
        // Even without a mesh the frame has an active document; after a failed open its title
        // carries the error.
        ASSERT_NE(document, nullptr) << shown;
        if (c.reported) {
            EXPECT_EQ(boxes.Shown().back().text, "File not exist") << shown;
            EXPECT_EQ(document->GetTitle(), "<Error opening file>") << shown;
        }
        EXPECT_EQ(g_editorCore.mesh, nullptr) << shown;
        // Ends this round's editor before the next round replaces the application object.
        Close();
    }
}
