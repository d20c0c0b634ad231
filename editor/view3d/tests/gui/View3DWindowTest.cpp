/*
 * Exercises the 3D view window through a live Qt widget: stored settings, placement, mouse and
 * keyboard handling, animation timing and face picking. The base fixture creates the window on
 * request and destroys it again, while drawing goes to a recording backend whose log can be
 * counted. A derived fixture adds a loaded mesh and hand-made scene objects, renders a frame and
 * then clicks to see which triangle is picked. Much of the state is global (editor core, render
 * device, scene tables, tool windows), so tests and fixtures must put back what they change or
 * later tests start from it.
 */
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/WindowLayout.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/view3d/tests/TestObjects.h"
#include "effects/scene/ObjectOverlay.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/RegistryKey.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/mfc/CursorDisplay.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "render/RenderDeviceState.h"
#include "effects/PlaybackClock.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/FakeClock.h"
#include "testing/MeshFixture.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtScriptedPopupMenus.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

Material g_squareMaterial;
// Ignores the texture name and hands out the same address each time; the material is a global, so
// a mesh may keep the pointer as long as it likes.
Material* SquareMaterial(const char*)
{
    return &g_squareMaterial;
}

// A textured square mesh, loaded for the test.
struct MeshSquare {
    MeshSquare()
    {
        // The hook goes in before the load below, so that materials looked up while loading
        // resolve to the shared one.
        SetMaterialForTextureHook(SquareMaterial);
        FixtureMeshObject square = MakeRigidObject("square", 4);
        square.positions = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        // Two triangles share the diagonal from corner 0 to corner 2; the level-of-detail test
        // relies on this count when it expects the face count text "2".
        square.faces = {{{0, 1, 2}}, {{0, 2, 3}}};
        FixtureMesh fixture;
        fixture.objects = {square};
        WriteMeshFixture("square.msh", fixture);
        mesh = MeshCache::FindOrLoad("square.msh", kMeshLoadMaterials, 1);
    }
    // Releases the whole cache, so the mesh pointer must not be used afterwards. Whoever stores it
    // in g_editorCore.mesh has to clear that global before the square goes out of scope.
    ~MeshSquare()
    {
        MeshCache::ReleaseAll();
        SetMaterialForTextureHook(nullptr);
    }
    Mesh* mesh = nullptr;
};

// Relative to HKEY_CURRENT_USER. Tests fill this key before constructing a window object and read
// it again once one is gone.
constexpr const char* kKey = "Software\\Brakmoor\\Dravolinth2000\\3DViewWindow";

class View3DWindowTest : public testing::Test {
protected:
    // The application object comes first because Qt widgets cannot be created without one. The
    // device state is global and is reset here as well as in TearDown, so a test starts from
    // default values.
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        g_renderDevice = RenderDeviceState{};
    }
    // Runs while the fixture's members still exist, which matters because destroying the view
    // object writes its settings to the registry.
    void TearDown() override
    {
        // The application keeps the modifiers of the last key or click, which
        // the view reads as the keys held down: a key released without any
        // lets go of those a test's click held.
        if (view && Widget())
            QTest::keyRelease(Widget(), Qt::Key_Alt);
        // The overlay test has already destroyed its window by this point, so the call also runs
        // on a view without one; the placement test has reset the pointer itself, hence the null
        // check.
        if (view)
            view->DestroyWindow();
        view.reset();
        g_functionWindow.DestroyWindow();
        g_renderDevice = RenderDeviceState{};
        // These fields and the attachment table are set by the timer and animation tests. Other
        // editor globals, such as the mesh and its ready flag, are not reset here and are left to
        // the tests that set them.
        g_editorCore.animationLoaded = 0;
        g_editorCore.proceduralMaterialPresent = 0;
        AttachmentTable = {};
    }

    // The window as start-up makes it.
    void Create(const WindowLayout& layout = {300, 200, 308, 328, 1})
    {
        view = std::make_unique<C3DViewWindow>();
        ASSERT_TRUE(view->CreateAtStart(layout));
        QApplication::processEvents();
    }
    // Dereferences the view, so Create must have run first; TearDown tests the pointer before
    // calling this.
    QWidget* Widget() const { return view->GetWidget(); }

    TempDir dir;
    TempRegistry registry;
    RecordingBackend backend;
    // Declared last and therefore destroyed first, before the backend and the registry, should it
    // still be set when the fixture goes away.
    std::unique_ptr<C3DViewWindow> view;
};

TEST_F(View3DWindowTest, TheOwnValuesAreReadWhateverTheirTypeAndWrittenBack)
{
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
        const std::int32_t seven = 7, zero = 0;
        // Stored as binary here and expected back as a DWORD below: reading accepts either type,
        // while writing uses the type of its own.
        key.SetBinary("emitter arrow scale", &seven, 4);
        key.SetDword("3d view bg texture", &zero);
        key.SetDword("3d light on", &zero);
        // Stored as 0, yet topmost is expected to be 1 below, so this stored value does not decide
        // how the window starts.
        key.SetBinary("topmost", &zero, 4);
        key.SetString("zbuffer", "not ours");
    }
    // No window is created: the constructor alone reads the values. This object outlives the
    // checks below, so what its own destructor saves cannot overwrite the values of the second
    // object before they are read.
    C3DViewWindow read;
    EXPECT_EQ(read.emitterArrowScale, 7);
    EXPECT_FLOAT_EQ(read.moveStep, 1.0f) << "a missing move step leaves 1.0";
    EXPECT_EQ(read.backgroundPictureOn, 0);
    EXPECT_EQ(read.lightOn, 0);
    EXPECT_EQ(read.topmost, 1) << "the window starts top-most";
    EXPECT_EQ(read.farDistance, 4096);

    {
        // The destructor does the saving, so the inner scope has to end before the key is queried.
        C3DViewWindow written;
        written.moveStep = 2.5f;
        written.emitterArrowScale = 9;
        written.lightOn = 0;
    }
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
    float step = 0;
    DWORD type = 0;
    EXPECT_EQ(key.QueryValue("3d move step", &step, 4, &type), 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_FLOAT_EQ(step, 2.5f);
    // The starting values differ from the expected ones (0 against 9, 1 against 0, 0 against 308),
    // so a query that finds nothing makes the test fail.
    std::int32_t scale = 0, light = 1, width = 0;
    key.QueryValue("emitter arrow scale", &scale, 4, &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(scale, 9);
    key.QueryValue("3d light on", &light, 4);
    EXPECT_EQ(light, 0);
    key.QueryValue("width", &width, 4);
    EXPECT_EQ(width, 308) << "the default placement without a window";
}

TEST_F(View3DWindowTest, ThePlacementOfTheLastRectangleIsSavedWithTheVisibleReadAtStart)
{
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
        const std::int32_t zero = 0;
        key.SetDword("visible", &zero);
    }
    Create({100, 120, 308, 328, 0});
    view->MoveWindow(150, 160, 300, 319);
    // Both the window and the view object are gone before the key is read, so the numbers found
    // there are what they saved: the rectangle of the MoveWindow call, not the one passed to
    // Create.
    view->DestroyWindow();
    view.reset();
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
    // Visible starts at 1 because the expected value is 0; a missing value would otherwise pass
    // unnoticed.
    std::int32_t x = 0, y = 0, width = 0, visible = 1;
    key.QueryValue("x", &x, 4);
    key.QueryValue("y", &y, 4);
    key.QueryValue("width", &width, 4);
    key.QueryValue("visible", &visible, 4);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 160);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(visible, 0);
}

TEST_F(View3DWindowTest, TopmostTogglesTheTitleAndKeepsThePlace)
{
    Create();
    EXPECT_EQ(view->GetWindowText(), "3D View <topmost>");
    EXPECT_TRUE(view->GetExStyle() & WS_EX_TOPMOST);
    // An assertion rather than an expectation, since the next line dereferences the renderer.
    ASSERT_NE(view->renderer, nullptr);
    EXPECT_TRUE(view->renderer->deviceReady);
    CRect before;
    view->GetWindowRect(&before);
    view->ToggleTopmost();
    EXPECT_EQ(view->GetWindowText(), "3D View");
    EXPECT_FALSE(view->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(view->topmost, 0);
    CRect after;
    view->GetWindowRect(&after);
    EXPECT_EQ(after, before);
    // The second toggle shows that the title and the extended style follow the state both ways.
    view->ToggleTopmost();
    EXPECT_EQ(view->GetWindowText(), "3D View <topmost>");
    EXPECT_TRUE(view->GetExStyle() & WS_EX_TOPMOST);
}

// Resizing the widget stands in for the drag. The handler has to work out which edge moved from
// the change in geometry and adjust the other dimension to match.
TEST_F(View3DWindowTest, DraggingAnEdgeKeepsTheClientAreaSquare)
{
    Create();
    const QRect g = Widget()->geometry();
    Widget()->setGeometry(g.x(), g.y(), g.width() + 40, g.height()); // the right edge
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), client.Height());
    EXPECT_EQ(client.Width(), g.width() + 40);
    // Read afresh because the first resize also changed the height. Moving y up by 30 while adding
    // 30 to the height leaves the bottom edge where it was, which is what makes this a top-edge
    // drag.
    const QRect h = Widget()->geometry();
    Widget()->setGeometry(h.x(), h.y() - 30, h.width(), h.height() + 30); // the top edge
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), client.Height());
    EXPECT_EQ(client.Width(), h.width() + 30) << "the top edge changes the width";
}

TEST_F(View3DWindowTest, ARightClickWithoutMovementOffersTheTitleBarActions)
{
    Create();
    ScriptedPopupMenus menus;
    // Answers are queued before the clicks because the menu is shown and answered while the mouse
    // event is still being handled. The 0 for the second menu chooses nothing.
    menus.Answer(1); // "On top"
    menus.Answer(0);
    QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_EQ(menus.Shown().size(), 1u);
    ASSERT_EQ(menus.Shown()[0].size(), 2u);
    EXPECT_EQ(menus.Shown()[0][0].text, "On top");
    // The flags are those recorded when the menu was shown, before the answer took effect: the
    // entry was still checked, although the title has since lost its top-most mark.
    EXPECT_TRUE(menus.Shown()[0][0].flags & MF_CHECKED);
    EXPECT_EQ(menus.Shown()[0][1].text, "Change background color...");
    EXPECT_EQ(view->GetWindowText(), "3D View");
    // a drag with the right button is no click
    QTest::mousePress(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    // A move of 10 by 5 pixels is enough to count as a drag, so the release that follows must not
    // open a menu.
    QTest::mouseMove(Widget(), QPoint(60, 55));
    QTest::mouseRelease(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(60, 55));
    EXPECT_EQ(menus.Shown().size(), 1u);
    QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(menus.Shown().size(), 2u);
    EXPECT_FALSE(menus.Shown()[1][0].flags & MF_CHECKED);
}

TEST_F(View3DWindowTest, TheRendererDrawsTheViewsOverlayOverAnimatedPartsWhileTheWindowLives)
{
    Create();
    const ObjectOverlayHooks& hooks = GetObjectOverlayHooks();
    EXPECT_NE(hooks.draw, nullptr);
    // The hooks hold the addresses of the view's own fields, so a changed setting is seen without
    // installing them again. It also means they must be cleared when the window is destroyed, or
    // drawing would read through stale pointers.
    EXPECT_EQ(hooks.wireframe, &view->wireframeOn);
    EXPECT_EQ(hooks.colourOverlayMode, &view->colourMode);
    view->DestroyWindow();
    EXPECT_EQ(GetObjectOverlayHooks().draw, nullptr);
    EXPECT_EQ(GetObjectOverlayHooks().wireframe, nullptr);
}

// Notes the focus-follows-mouse flag while the colour dialog is open.
class FocusNotingDialogs : public ScriptedDialogs {
public:
    // Notes the flag before passing the request on, so the entry shows the value in force as the
    // dialog opens; the base class supplies the scripted answer.
    bool ChooseColor(COLORREF initial, DWORD flags, COLORREF& chosen) override
    {
        focusWhileOpen.push_back(g_editorCore.autoFocus);
        return ScriptedDialogs::ChooseColor(initial, flags, chosen);
    }
    std::vector<std::uint32_t> focusWhileOpen;
};

TEST_F(View3DWindowTest, TheBackgroundColourDialogSetsTheClearColourOnOkAndRedrawsEitherWay)
{
    Create();
    g_editorCore.meshReady = 1; // no mesh: a frame clears and presents
    g_editorCore.autoFocus = 1;
    // The view keeps red in the high byte, whereas a COLORREF keeps it in the low byte. So
    // 0x102030 reaches the dialog as RGB(0x10, 0x20, 0x30), numerically 0x302010, and the answer
    // RGB(255, 0, 0) is stored as 0xFF0000.
    view->backgroundColour = 0x102030;
    FocusNotingDialogs dialogs;
    ScriptedPopupMenus menus;
    dialogs.AnswerColor(RGB(255, 0, 0));
    // An empty answer stands for Cancel.
    dialogs.AnswerColor(std::nullopt);
    menus.Answer(2); // "Change background color..."
    menus.Answer(2);
    // Creating the window may already have presented frames, so later counts are compared with
    // this one rather than with zero.
    const std::size_t presents = backend.Log().Count("Present");
    QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_EQ(dialogs.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs.ColorRequests()[0], RGB(0x10, 0x20, 0x30)) << "starts from the current colour";
    EXPECT_EQ(view->backgroundColour, 0xFF0000u);
    EXPECT_EQ(g_renderDevice.clearColor, 0xFF0000u);
    EXPECT_EQ(g_renderDevice.clearTarget, 1);
    const std::size_t afterOk = backend.Log().Count("Present");
    EXPECT_GT(afterOk, presents) << "redrawn";

    // Set to 0 by hand, so that a Cancel which wrongly requested a new clear colour would show as
    // a 1.
    g_renderDevice.clearTarget = 0;
    QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_EQ(dialogs.ColorRequests().size(), 2u);
    EXPECT_EQ(dialogs.ColorRequests()[1], RGB(255, 0, 0));
    EXPECT_EQ(view->backgroundColour, 0xFF0000u) << "Cancel keeps the colour";
    EXPECT_EQ(g_renderDevice.clearTarget, 0);
    EXPECT_GT(backend.Log().Count("Present"), afterOk) << "Cancel still redraws";
    // One entry for each of the two dialogs: the flag was 0 while they were open, although it was
    // 1 before the clicks.
    EXPECT_EQ(dialogs.focusWhileOpen, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(g_editorCore.autoFocus, 1u) << "restored afterwards";
    g_editorCore.meshReady = 0;
}

TEST_F(View3DWindowTest, EachButtonHidesTheCursorOnceAndShowsWhatItHid)
{
    Create();
    // The checks are relative to this starting count. Left down gives -1, right down as well gives
    // -2, left up returns to -1 and right up to the start.
    const int start = GetCursorDisplayCount();
    QWidget* w = Widget();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(GetCursorDisplayCount(), start - 1);
    // Built by hand so that the button state states plainly that the left button is still held
    // while the right one goes down.
    QMouseEvent rightDown(QEvent::MouseButtonPress, QPointF(30, 30), w->mapToGlobal(QPointF(30, 30)), Qt::RightButton,
                          Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &rightDown);
    EXPECT_EQ(GetCursorDisplayCount(), start - 2);
    // For a release, Qt's button state leaves out the button just released, so only the right one
    // is listed.
    QMouseEvent leftUp(QEvent::MouseButtonRelease, QPointF(30, 30), w->mapToGlobal(QPointF(30, 30)), Qt::LeftButton,
                       Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &leftUp);
    EXPECT_EQ(GetCursorDisplayCount(), start - 1);
    ScriptedPopupMenus menus;
    // The right button goes up where it went down, which counts as a click and opens the menu, so
    // an answer has to be waiting.
    menus.Answer(0);
    QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(GetCursorDisplayCount(), start);
    // with Shift the left button does not hide it, and its release shows nothing
    QTest::mousePress(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));
    EXPECT_EQ(GetCursorDisplayCount(), start);
    // losing the focus mid-drag ends the drag and shows the cursor
    QTest::mousePress(w, Qt::MiddleButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(GetCursorDisplayCount(), start - 1);
    view->OnKillFocus(nullptr);
    EXPECT_EQ(GetCursorDisplayCount(), start);
    EXPECT_EQ(view->middleDown, 0);
    // The button was already given up when the focus went, so this late release must not show the
    // cursor a second time.
    QTest::mouseRelease(w, Qt::MiddleButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(GetCursorDisplayCount(), start);
}

// A step is 4 units plain, 16 with Shift and 1 with Control, and Control wins when both are held.
// Starting from -64, plus gives -60, -48 or -63.
TEST_F(View3DWindowTest, TheNumpadZoomsByItsModifiersAndLeavesTheLight)
{
    Create();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers held;
        float z;
    };
    const Case cases[] = {
        {Qt::Key_Plus, Qt::NoModifier, -64 + 4},
        {Qt::Key_Minus, Qt::NoModifier, -64 - 4},
        {Qt::Key_Plus, Qt::ShiftModifier, -64 + 16},
        {Qt::Key_Plus, Qt::ControlModifier, -64 + 1},
        {Qt::Key_Plus, Qt::ShiftModifier | Qt::ControlModifier, -64 + 1},
        {Qt::Key_A, Qt::NoModifier, -64},
    };
    for (const Case& c : cases) {
        // Put back for each case, since the key changes the offset relative to its current value.
        view->cameraOffset = {0, 0, -64};
        view->renderer->lightPosition = {9, 9, 9};
        // The keypad modifier goes with all the keys, including A, which shows that the modifier
        // alone does not zoom.
        QTest::keyClick(Widget(), c.key, c.held | Qt::KeypadModifier);
        EXPECT_FLOAT_EQ(view->cameraOffset.z, c.z) << c.key << " " << c.held;
        // The renderer's camera must have followed by the time the key event has been handled, not
        // just the stored offset.
        EXPECT_NEAR(view->renderer->GetCamera()->position.z, c.z, 1e-4);
        EXPECT_TRUE(Vec3Equal(view->renderer->lightPosition, {9, 9, 9}));
    }
}

// A redraw is due when an animation is loaded and "Animated" is checked, or when effects are
// switched on and there is an attachment or a procedural material. The last two rows show that
// neither effects without the switch nor the switch without effects is enough.
TEST_F(View3DWindowTest, TheTimerRedrawsForAPlayingAnimationOrShownEffects)
{
    Create();
    // The check boxes tested below live in this window, so it has to exist before they are set.
    ASSERT_TRUE(g_functionWindow.Create(IDD_FUNCTIONS, nullptr));
    ParticleAttachment row;
    struct Case {
        std::uint32_t animationLoaded;
        bool animated;
        int attachments;
        std::uint32_t procedural;
        bool effectsOn;
        bool redraw;
    };
    const Case cases[] = {
        {0, false, 0, 0, false, false}, {1, true, 0, 0, false, true},  {1, false, 0, 0, false, false},
        {0, true, 0, 0, false, false},  {0, false, 1, 0, true, true},  {0, false, 0, 1, true, true},
        {0, false, 1, 1, false, false}, {0, false, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        g_editorCore.animationLoaded = c.animationLoaded;
        g_functionWindow.CheckDlgButton(IDC_ANIMATED, c.animated ? BST_CHECKED : BST_UNCHECKED);
        g_functionWindow.CheckDlgButton(IDC_SHADERS_AND_PARTICLES, c.effectsOn ? BST_CHECKED : BST_UNCHECKED);
        AttachmentTable.records = &row;
        AttachmentTable.count = c.attachments;
        g_editorCore.proceduralMaterialPresent = c.procedural;
        EXPECT_EQ(view->TimerRedrawDue(), c.redraw)
            << c.animationLoaded << c.animated << c.attachments << c.procedural << c.effectsOn;
    }
}

TEST_F(View3DWindowTest, TheAnimationTimeWrapsAndRestartsAtTheClipLength)
{
    // Declared before the window is created and before the global clock is reset, so that the
    // clock counts from a known 0.
    FakeClock time(0);
    Create();
    ASSERT_TRUE(g_functionWindow.Create(IDD_FUNCTIONS, nullptr));
    MeshSquare square;
    g_editorCore.mesh = square.mesh;
    g_editorCore.meshReady = 1;
    g_editorCore.animationLoaded = 1;
    g_editorCore.animationLength = 2.0f;
    g_editorCore.animationStart = 0.0f;
    GetGlobalClock().Reset(0.0f);
    struct Step {
        std::uint64_t ms;
        bool animated;
        std::int32_t restart;
        float time;
    };
    // Times are counted from the last restart. At 2250 ms the time 2.25 passes the length 2 and
    // restarts at 0, so 2750 ms gives 0.5. At 4500 ms, 2.25 seconds after that restart, the time
    // has passed 2 again; without restarting, the remainder 0.25 is kept.
    const Step steps[] = {
        {1500, true, 1, 1.5f},   // plays
        {2250, true, 1, 0.0f},   // wrapped: restarted at 0
        {2750, true, 1, 0.5f},   // counting from the restart
        {3000, false, 1, 0.5f},  // "Animated" off: frozen
        {4500, true, 0, 0.25f},  // wrapped without restart: the plain remainder
    };
    for (const Step& s : steps) {
        time.SetMilliseconds(s.ms);
        g_functionWindow.CheckDlgButton(IDC_ANIMATED, s.animated ? BST_CHECKED : BST_UNCHECKED);
        view->restartOnWrapAround = s.restart;
        view->RenderFrame();
        EXPECT_NEAR(g_editorCore.animationTime, s.time, 1e-4) << s.ms;
        EXPECT_FLOAT_EQ(view->lastAnimationTime, g_editorCore.animationTime);
    }
    // A length of 0 has no usable remainder, so the frame has to treat it as a case of its own.
    g_editorCore.animationLength = 0.0f;
    g_functionWindow.CheckDlgButton(IDC_ANIMATED, BST_CHECKED);
    view->RenderFrame();
    EXPECT_EQ(g_editorCore.animationTime, 0.0f) << "a clip of length 0 stays at 0";
    g_editorCore.mesh = nullptr;
    g_editorCore.meshReady = 0;
    g_editorCore.animationTime = 0.0f;
}

TEST_F(View3DWindowTest, AnAutomaticLevelBeyondTwoLeavesEveryLevelButtonOff)
{
    Create();
    ASSERT_TRUE(g_functionWindow.Create(IDD_FUNCTIONS, nullptr));
    // Checked beforehand, so that finding it off afterwards proves that the frame cleared it.
    g_functionWindow.CheckDlgButton(IDC_LEVEL_0, BST_CHECKED);
    MeshSquare square;
    g_editorCore.mesh = square.mesh;
    g_editorCore.meshReady = 1;
    // Far enough away for the automatic choice to go past level 2, the last one with a button.
    // Writing the offset directly does not move the camera, hence the PlaceCamera call.
    view->cameraOffset = {0, 0, -100000};
    view->PlaceCamera();
    view->RenderFrame();
    EXPECT_GT(view->levelOfDetail, 2);
    for (int id : {IDC_LEVEL_0, IDC_LEVEL_1, IDC_LEVEL_2})
        EXPECT_EQ(g_functionWindow.IsDlgButtonChecked(id), 0u) << id;
    EXPECT_EQ(g_functionWindow.GetDlgItemText(IDC_FACE_COUNT), "2") << "the face count";
    g_editorCore.mesh = nullptr;
    g_editorCore.meshReady = 0;
}

// Scene records of the picking tests: triangles given by their corners, each
// object one projection; the camera at (0, 0, -64) looks along +z.
class PickTest : public View3DWindowTest {
protected:
    // The base fixture leaves window creation to its tests; here it is done up front. Automatic
    // level of detail is off, so the level does not change with the camera's distance.
    void SetUp() override
    {
        View3DWindowTest::SetUp();
        Create();
        g_editorCore.mesh = square_.mesh;
        g_editorCore.meshReady = 1;
        view->backgroundPictureOn = 0;
        view->autoLevelOfDetail = 0;
    }
    void TearDown() override
    {
        // The published table refers to the fixture's own objects, so it is emptied before they
        // are destroyed.
        SceneObjectTable = {};
        g_editorCore.mesh = nullptr;
        g_editorCore.meshReady = 0;
        View3DWindowTest::TearDown();
    }

    // A triangle on the plane z, facing the camera unless flipped.
    static std::vector<Vector3> Triangle(float x0, float y0, float x1, float y1, float z, bool facing = true)
    {
        // The right angle lies at (x0, y0). Triangle(-2, -2, 4, 4, z) has its centroid at x = 0, y
        // = 0, so a click in the middle of the view hits it. Swapping the last two corners
        // reverses the winding and turns the triangle away.
        std::vector<Vector3> t = {{x0, y0, z}, {x0, y1, z}, {x1, y0, z}};
        if (!facing)
            std::swap(t[1], t[2]);
        return t;
    }
    // An object of the given triangles, one projection per entry of `split` (triangle counts).
    void AddObject(const std::vector<std::vector<Vector3>>& triangles, std::vector<int> split = {})
    {
        TestObject& o = objects_.emplace_back();
        for (const auto& t : triangles)
            for (const Vector3& p : t) {
                // Positions are a flat list of floats, three to a corner, so the index is the size
                // divided by 3 before the corner is appended: after one triangle there are 9
                // floats and the next index is 3. Corners are not shared between triangles.
                o.triangles.push_back(static_cast<std::uint16_t>(o.positions.size() / 3));
                o.positions.insert(o.positions.end(), {p.x, p.y, p.z});
            }
        o.faces.resize(triangles.size());
        // Without a split the whole object becomes one projection.
        if (split.empty())
            split = {static_cast<int>(triangles.size())};
        int first = 0;
        // Projections take consecutive runs of triangles: a split of {1, 1} starts them at 0 and
        // 1. The counts must add up to the number of triangles, which is not checked here.
        for (int count : split) {
            ProjectionRecord& p = o.projections.emplace_back();
            p.firstTriangle = static_cast<std::uint16_t>(first);
            p.triangleCount = static_cast<std::uint16_t>(count);
            first += count;
        }
        SceneObject& r = records_.emplace_back();
        r.flags = kObjectWithMaterialFlags;
        r.objectFlags = 4;
        // Published again after each addition, since growing the record vector can move its
        // elements.
        Publish();
    }
    void Publish() { PublishTestObjects(objects_, records_); }
    CPoint Centre() const
    {
        CRect client;
        view->GetClientRect(&client);
        return {client.Width() / 2, client.Height() / 2};
    }
    // A Shift-drag move over the point, as the mouse handler runs it.
    void PickAt(CPoint point, Qt::KeyboardModifiers modifiers = Qt::ShiftModifier)
    {
        view->RenderFrame(); // the near plane of this camera
        QTest::mouseClick(Widget(), Qt::LeftButton, modifiers, QPoint(point.x, point.y));
    }
    // Object index, projection index within that object, and triangle index within that
    // projection, not within the object.
    std::array<int, 3> Picked() const { return {view->pickedObject, view->pickedProjection, view->pickedTriangle}; }
    // True only when all three corners are marked, so a false result also covers a partly marked
    // triangle.
    bool Marked(int object, int triangle) const
    {
        const std::uint8_t* m = objects_[static_cast<std::size_t>(object)].faces[static_cast<std::size_t>(triangle)].cornerMarks;
        return m[0] && m[1] && m[2];
    }

    // Loaded when the fixture is constructed, ahead of SetUp, and released after TearDown has
    // cleared the global mesh pointer.
    MeshSquare square_;
    // A deque keeps existing elements in place when another is appended at the end.
    std::deque<TestObject> objects_;
    std::vector<SceneObject> records_;
};

TEST_F(PickTest, TheNearestFacingTriangleWinsAndATieKeepsTheFirst)
{
    const struct {
        const char* what;
        // The camera sits at z = -64 looking along +z, so the smaller z is nearer: 2 beats 5. At
        // equal depth the later triangle does not replace the earlier one.
        float zFirst, zSecond;
        bool firstFacing;
        std::array<int, 3> picked;
    } cases[] = {
        {"second nearer", 5, 2, true, {1, 0, 0}},
        {"first nearer", 2, 5, true, {0, 0, 0}},
        {"a tie keeps the first", 3, 3, true, {0, 0, 0}},
        {"the first's back face", 2, 5, false, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // The table still refers to the old elements after these two calls, so objects are added
        // and published again before the next frame or click.
        objects_.clear();
        records_.clear();
        AddObject({Triangle(-2, -2, 4, 4, c.zFirst, c.firstFacing)});
        AddObject({Triangle(-2, -2, 4, 4, c.zSecond)});
        PickAt(Centre());
        EXPECT_EQ(Picked(), c.picked) << c.what;
        EXPECT_TRUE(Marked(c.picked[0], 0)) << c.what;
        EXPECT_FALSE(Marked(1 - c.picked[0], 0)) << c.what;
    }
}

// "Nothing" means the marks and the selection; the picked object itself is reset, so the stale 5
// set below must become -1.
TEST_F(PickTest, EmptySpaceAndBackFacesChangeNothing)
{
    AddObject({Triangle(-2, -2, 4, 4, 0, false), Triangle(10, 10, 12, 12, 0)});
    view->target = {7, 8, 9};
    view->pickedObject = 5;
    PickAt(Centre());
    EXPECT_EQ(view->pickedObject, -1);
    EXPECT_FALSE(Marked(0, 0));
    EXPECT_FALSE(Marked(0, 1));
    EXPECT_EQ(objects_[0].projections[0].flags, 0) << "nothing selected";
}

TEST_F(PickTest, TheUpperOfTwoStackedTrianglesIsPickedInTheTopHalf)
{
    // mirror images about y = 0, both facing the camera
    const std::vector<Vector3> lower = {{-100, -0.01f, 0}, {100, -0.01f, 0}, {-100, -100, 0}};
    // Mirroring reverses the winding, so the lower triangle lists its corners in the other order
    // to keep facing the camera. Each gets its own projection, which lets the result tell them
    // apart.
    AddObject({Triangle(-100, 0.01f, 100, 100, 0), lower}, {1, 1});
    const CPoint centre = Centre();
    view->RenderFrame();
    // Client y grows downwards while world y grows upwards. With a client height of 300, centre.y
    // is 150, so the points tested are 75 for the upper triangle and 225 for the lower one.
    view->pickPoint = {centre.x, centre.y / 2};
    view->PickFace(view->worldMatrix);
    EXPECT_EQ(Picked(), (std::array<int, 3>{0, 0, 0}));
    view->pickPoint = {centre.x, centre.y + centre.y / 2};
    view->PickFace(view->worldMatrix);
    EXPECT_EQ(Picked(), (std::array<int, 3>{0, 1, 0})) << "the triangle counts within its projection";
    EXPECT_TRUE(Marked(0, 1));

    // the same through Shift-clicks, whose points are the widget's (also at a scale factor of 2)
    for (FaceRecord& f : objects_[0].faces)
        f.cornerMarks[0] = f.cornerMarks[1] = f.cornerMarks[2] = 0;
    // The marks left by the direct calls were wiped above, so those checked from here on come from
    // the clicks.
    PickAt({centre.x, centre.y / 2});
    EXPECT_EQ(Picked(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(Marked(0, 0));
    EXPECT_FALSE(Marked(0, 1));
    PickAt({centre.x, centre.y + centre.y / 2});
    EXPECT_EQ(Picked(), (std::array<int, 3>{0, 1, 0}));
    // Holds in the child process started by the scale test below, and confirms that the run there
    // is really scaled.
    if (const char* scale = std::getenv("QT_SCALE_FACTOR"); scale && std::string(scale) == "2") {
        EXPECT_EQ(Widget()->devicePixelRatioF(), 2.0) << "the scale factor is in effect";
    }
}

// The stacked-triangles case in a process of its own whose Qt scales by 2
// (the factor is read once, when the application starts).
TEST(PickScaleTest, StackedTrianglesPickTheSameAtTwiceTheScale)
{
    if (std::getenv("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "already scaled";
    // Resolved here rather than in the command, because inside the shell /proc/self would name the
    // shell and not this program.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The variable is set for the child alone, and the single quotes keep a path containing spaces
    // in one piece.
    const std::string command = "QT_SCALE_FACTOR=2 '" + program +
                                "' --gtest_filter=PickTest.TheUpperOfTwoStackedTrianglesIsPickedInTheTopHalf"
                                " > /dev/null 2>&1";
    // Google Test exits with 0 only when the tests it ran did not fail. The child's output is
    // discarded, so to see the reason for a failure, run the same filter by hand with the variable
    // set.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(PickTest, AltTakesThePickedTriangleOutOfTheSelection)
{
    AddObject({Triangle(-2, -2, 4, 4, 0), Triangle(10, 10, 12, 12, 0)});
    // Both triangles start out marked, so the click has to clear the one under it and leave the
    // other alone.
    for (FaceRecord& f : objects_[0].faces)
        f.cornerMarks[0] = f.cornerMarks[1] = f.cornerMarks[2] = 1;
    PickAt(Centre(), Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(Marked(0, 0));
    const std::uint8_t* kept = objects_[0].faces[1].cornerMarks;
    EXPECT_TRUE(kept[0] && kept[1] && kept[2]) << "the rest stays selected";
}

TEST_F(PickTest, SelectByIdSelectsThePickedProjection)
{
    // The triangle in the middle of the view is the second one and has projection 1 to itself.
    AddObject({Triangle(10, 10, 12, 12, 0), Triangle(-2, -2, 4, 4, 0)}, {1, 1});
    for (std::uint8_t byId : {0, 1}) {
        g_textureWindow.selectById = byId;
        // Cleared for each round so that a selection cannot carry over. Comparing the masked flag
        // directly with byId works because the selected bit has the value 1.
        objects_[0].projections[1].flags = 0;
        PickAt(Centre());
        EXPECT_EQ(objects_[0].projections[1].flags & kProjectionSelected, byId) << int{byId};
        EXPECT_EQ(objects_[0].projections[0].flags, 0);
    }
    // The texture window is global and TearDown does not touch it, so the switch is left on for
    // later tests.
    g_textureWindow.selectById = 1;
}

TEST_F(PickTest, AHiddenObjectIsSkippedWhileFacesOnlyInVisibleObjectsIsOn)
{
    // object 0 in front, its mesh object hidden in the objects window
    AddObject({Triangle(-2, -2, 4, 4, 0)});
    AddObject({Triangle(-2, -2, 4, 4, 5)});
    records_[0].meshObjectIndex = 0;
    const std::uint32_t shown = square_.mesh->GetObjectFlags(0);
    // Clearing this bit hides the mesh object. Both records are tied to mesh object 0 or an index
    // past it, and they are edited in place without publishing again.
    square_.mesh->SetObjectFlags(0, shown & ~4u);
    view->texturedObjectsOnly = 0;
    PickAt(Centre());
    EXPECT_EQ(view->pickedObject, 0) << "hidden objects count while the switch is off";
    view->texturedObjectsOnly = 1;
    // The square mesh has a single object, so index 1 does not exist. With object 0 hidden as
    // well, no candidate remains and the pick is -1.
    records_[1].meshObjectIndex = 1; // past the mesh's objects: skipped too
    PickAt(Centre());
    EXPECT_EQ(view->pickedObject, -1);
    records_[1].meshObjectIndex = 0;
    square_.mesh->SetObjectFlags(0, shown);
    PickAt(Centre());
    EXPECT_EQ(view->pickedObject, 0);
}

TEST_F(PickTest, AShiftClickMakesThePickedObjectCurrent)
{
    AddObject({Triangle(10, 10, 12, 12, 0)});
    // Thirty triangles away from the middle come first and the one in the middle last, with a
    // projection for each of the 31, so the expected pick is projection 30, triangle 0.
    std::vector<std::vector<Vector3>> many(30, Triangle(10, 10, 12, 12, 0));
    g_objectWindow.currentRow = 0;
    many.push_back(Triangle(-2, -2, 4, 4, 0));
    AddObject(many, std::vector<int>(31, 1));
    // Starts on the other object, so that a current row of 1 after the click can only come from
    // the pick.
    g_objectWindow.currentRow = 0;
    PickAt(Centre());
    EXPECT_EQ(Picked(), (std::array<int, 3>{1, 30, 0}));
    EXPECT_EQ(g_objectWindow.currentRow, 1);
    g_objectWindow.currentRow = 1;
}

TEST_F(PickTest, CentringGoesToTheSelectionOrTheMeshCentre)
{
    // The two triangles have centroids (1, 1, 0) and (2, 2, 6). Their average is (1.5, 1.5, 3),
    // the target for the whole object, while the second alone gives (2, 2, 6).
    AddObject({Triangle(0, 0, 3, 3, 0), Triangle(0, 0, 6, 6, 6)}, {1, 1});
    AddObject({Triangle(9, 9, 12, 12, 3)});
    // Matters for the colour mode part at the end. In the table of cases it must not count: its
    // triangle would pull the target away from the current object's centre.
    records_[1].flags |= kSceneMultiSelected;
    AddObject({Triangle(20, 20, 21, 21, 0)});
    g_objectWindow.currentRow = 0;
    const Vector3 meshCentre = square_.mesh->GetBoundsCentre();
    objects_[0].projections[1].flags = kProjectionSelected;
    const struct {
        const char* what;
        std::int32_t onObject, onProjections;
        Vector3 target;
    } cases[] = {
        {"neither: the mesh centre", 0, 0, meshCentre},
        {"the current object's triangles", 1, 0, {1.5f, 1.5f, 3}},
        {"the selected projections", 0, 1, {2, 2, 6}},
    };
    for (const auto& c : cases) {
        view->centreOnObject = c.onObject;
        view->centreOnProjections = c.onProjections;
        // A point that none of the cases expects, so a call that leaves the target alone is
        // noticed.
        view->target = {99, 99, 99};
        view->CenterOnSelection();
        EXPECT_TRUE(Vec3NearlyEqual(view->target, c.target)) << c.what;
    }
    // Centring on projections is still switched on from the last case, but with none selected the
    // target falls back to the mesh centre.
    objects_[0].projections[1].flags = 0;
    view->target = {99, 99, 99};
    view->CenterOnSelection();
    EXPECT_TRUE(Vec3NearlyEqual(view->target, meshCentre)) << "none selected";

    view->centreOnProjections = 0;
    // In this mode centring also rewrites the selection: projections of the current and
    // multi-selected objects become selected and the rest lose their flag. With both centring
    // switches off, the target is still the mesh centre.
    view->colourMode = kColourModeObject;
    objects_[2].projections[0].flags = kProjectionSelected;
    view->CenterOnSelection();
    EXPECT_EQ(objects_[0].projections[0].flags & kProjectionSelected, kProjectionSelected) << "current";
    EXPECT_EQ(objects_[0].projections[1].flags & kProjectionSelected, kProjectionSelected) << "current";
    EXPECT_EQ(objects_[1].projections[0].flags & kProjectionSelected, kProjectionSelected) << "multi-selected";
    EXPECT_EQ(objects_[2].projections[0].flags & kProjectionSelected, 0) << "others deselected";
    EXPECT_TRUE(Vec3NearlyEqual(view->target, meshCentre));
    view->colourMode = kColourModeOff;
    g_objectWindow.currentRow = 1;
}

} // namespace
