/*
 * Runs the view's commands with a real preview window on a recording backend, and checks both the
 * state they change and whether a frame was presented. SetUp opens the window and TearDown closes
 * it, then restores its switches, because window, editor core, render device and tables are
 * globals shared by the tests. The backend's log counts the frames, so tests compare the count
 * before and after a command. Tests that point a global table at local records rely on it being
 * cleared before those records are used again: TearDown does it for the attachments, the last test
 * itself for the scene objects.
 */
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/WindowLayout.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/RegistryKey.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Resources.h"
#include "render/RenderDeviceState.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>

namespace {

// The 3D view created as start-up makes it, on the recording backend; the
// commands run through the view's command map.
class ViewCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        // Start-up must not find device state from an earlier test.
        g_renderDevice = RenderDeviceState{};
        C3DViewWindow& v = g_3dViewWindow;
        // Filled by position, so the order must match the members of saved_; two swapped
        // neighbours of the same type would still compile. Taken before CreateAtStart, so that
        // whatever start-up changes is undone too.
        saved_ = {v.wireframeOn, v.emittersShown, v.texturedObjectsOnly, v.selectedProjectionsOnly,
                  v.restartOnWrapAround, v.cylinderMapping, v.centreOnObject, v.centreOnProjections,
                  v.lightOn, v.backgroundPictureOn, v.colourMode, v.backgroundColour, v.previewVisible};
        ASSERT_TRUE(v.CreateAtStart({300, 200, 308, 328, 1}));
        // Lets the pending show and paint events run now, so that a frame they cause is not
        // counted for a command.
        QApplication::processEvents();
        g_editorCore.meshReady = 1; // no mesh: a frame clears and presents
    }
    void TearDown() override
    {
        C3DViewWindow& v = g_3dViewWindow;
        // The window closes before the switches are restored, so nothing done while closing can
        // overwrite the restored values.
        v.DestroyWindow();
        v.renderer.reset(); // the next test's start-up opens the device again
        v.wireframeOn = saved_.wireframe;
        v.emittersShown = saved_.emitters;
        v.texturedObjectsOnly = saved_.textured;
        v.selectedProjectionsOnly = saved_.projections;
        v.restartOnWrapAround = saved_.restart;
        v.cylinderMapping = saved_.cylinder;
        v.centreOnObject = saved_.onObject;
        v.centreOnProjections = saved_.onProjections;
        v.lightOn = saved_.light;
        v.backgroundPictureOn = saved_.picture;
        v.colourMode = saved_.colourMode;
        v.backgroundColour = saved_.colour;
        v.previewVisible = saved_.visible;
        g_editorCore.meshReady = 0;
        g_editorCore.flipMaxDir = 0;
        g_editorCore.workMode = kWorkModeMeshes;
        // The emitter test points this table at a row on its own stack.
        AttachmentTable = {};
        g_emitterWindow.selectedSystem = 0;
        g_emitterWindow.selectedEmitter = 0;
        g_renderDevice = RenderDeviceState{};
        SetResourceModule(nullptr);
    }

    bool Run(UINT id) { return commands.OnCmdMsg(id, CommandPass::Execute, nullptr); }
    // The total since the backend was made; only a difference between two calls says anything
    // about a command.
    std::size_t Presents() { return backend.Log().Count("Present"); }

    TempDir dir;
    TempRegistry registry;
    // TearDown runs before the members are destroyed, so the backend is still there while the
    // window and renderer go.
    RecordingBackend backend;
    CDravolinth2000View commands;

private:
    // SetUp fills this by position: a new member needs its value at the same place there and a
    // line in TearDown.
    struct {
        std::uint8_t wireframe;
        std::int32_t emitters, textured, projections, restart, cylinder, onObject, onProjections, light, picture;
        std::uint16_t colourMode;
        std::uint32_t colour;
        std::uint8_t visible;
    } saved_{};
};

TEST_F(ViewCommandsTest, TheSwitchesAndModesOfThePreview)
{
    C3DViewWindow& v = g_3dViewWindow;
    struct Case {
        UINT id;
        const char* what;
        // Reads the switch when called. Widening to 64 bits lets members of different types share
        // the table, and the braces in the rows refuse a narrowing conversion.
        std::function<std::int64_t()> state;
        std::int64_t before, after;
        // Whether the command itself must present a frame before it returns.
        bool draws;
    };
    // The rows form a sequence: the colour mode runs 0, 1, 2, 4, 8, 0 and the work mode 1, 2, 1,
    // so a row cannot be moved without changing its neighbours.
    const Case cases[] = {
        {ID_WIRE_FRAME, "wireframe", [&] { return std::int64_t{v.wireframeOn}; }, 0, 1, true},
        {ID_VIEW_EMITTERS, "emitters", [&] { return std::int64_t{v.emittersShown}; }, 1, 0, true},
        {ID_FACES_IN_VISIBLE_OBJECTS_ONLY, "visible only", [&] { return std::int64_t{v.texturedObjectsOnly}; }, 0, 1,
         true},
        {ID_FACES_IN_PROJECTION_ONLY, "projection only", [&] { return std::int64_t{v.selectedProjectionsOnly}; }, 0,
         1, false},
        {ID_RESTART_AT_FRAME_0, "restart", [&] { return std::int64_t{v.restartOnWrapAround}; }, 1, 0, false},
        {ID_CYLINDER_MAPPING, "cylinder", [&] { return std::int64_t{v.cylinderMapping}; }, 0, 1, true},
        {ID_LIGHT, "light", [&] { return std::int64_t{v.lightOn}; }, 1, 0, true},
        {ID_COLORS_PROJECTIONS, "projections", [&] { return std::int64_t{v.colourMode}; }, 0, 1, true},
        {ID_COLORS_FACE_ID, "face id", [&] { return std::int64_t{v.colourMode}; }, 1, 2, true},
        {ID_COLORS_BONES, "bones", [&] { return std::int64_t{v.colourMode}; }, 2, 4, true},
        {ID_COLORS_OBJECT, "object", [&] { return std::int64_t{v.colourMode}; }, 4, 8, true},
        {ID_COLORS_OFF, "off", [&] { return std::int64_t{v.colourMode}; }, 8, 0, true},
        {ID_DISPLAY_BACKGROUND, "background picture", [&] { return std::int64_t{v.backgroundPictureOn}; }, 1, 0,
         false},
        {ID_EMITTERS_WORK_MODE, "emitters mode from meshes", [] { return std::int64_t{g_editorCore.workMode}; }, 1, 2,
         false},
        {ID_EMITTERS_WORK_MODE, "back to meshes", [] { return std::int64_t{g_editorCore.workMode}; }, 2, 1, false},
    };
    // The light row expects to switch from 1 to 0, so the starting value is set here.
    v.lightOn = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(c.state(), c.before) << c.what;
        const std::size_t presents = Presents();
        ASSERT_TRUE(Run(c.id)) << c.what;
        EXPECT_EQ(c.state(), c.after) << c.what;
        // Compares two truth values, so a missing frame and an unwanted one both fail; more than
        // one frame still counts as drawn.
        EXPECT_EQ(Presents() > presents, c.draws) << c.what;
    }
    // The table covered meshes to emitters and back; from the animations mode the same command
    // goes to the emitters, not to the meshes.
    g_editorCore.SetWorkMode(kWorkModeAnimations);
    Run(ID_EMITTERS_WORK_MODE);
    EXPECT_EQ(g_editorCore.workMode, kWorkModeParticles) << "from the animations mode";
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Brakmoor\\Dravolinth2000\\3DViewWindow"));
    // A value the switch does not take here, so a failed read cannot pass for a stored 0.
    std::uint32_t stored = 7;
    EXPECT_EQ(key.QueryValue("3d view bg texture", &stored, sizeof stored), 4u);
    EXPECT_EQ(stored, 0u) << "written at once";
}

TEST_F(ViewCommandsTest, TheCylinderSwitchClearsThePendingMapping)
{
    // Set by hand to stand for a mapping already made; the switch has to clear it.
    g_textureWindow.cylinderMapped = 1;
    Run(ID_CYLINDER_MAPPING);
    EXPECT_EQ(g_textureWindow.cylinderMapped, 0);
}

TEST_F(ViewCommandsTest, TheCentringSwitchesAreNeverBothOn)
{
    C3DViewWindow& v = g_3dViewWindow;
    // Each step starts from the one before: choosing the other switch moves the 1 across, and
    // choosing the one that is on gives 0, 0.
    const struct {
        UINT id;
        std::int32_t onObject, onProjections;
    } steps[] = {
        {ID_CENTER_SELECTED_OBJECT, 1, 0},
        {ID_CENTER_SELECTED_PROJECTIONS, 0, 1},
        {ID_CENTER_SELECTED_OBJECT, 1, 0},
        {ID_CENTER_SELECTED_OBJECT, 0, 0},
    };
    for (const auto& s : steps) {
        Run(s.id);
        EXPECT_EQ(v.centreOnObject, s.onObject) << s.id;
        EXPECT_EQ(v.centreOnProjections, s.onProjections) << s.id;
    }
}

TEST_F(ViewCommandsTest, StandardViewsSwapWithFlipMaxDir)
{
    C3DViewWindow& v = g_3dViewWindow;
    const float pi = 3.14159265f;
    // The flip adds a quarter turn to the yaw: left goes from pi / 2 to pi, top from 0 to pi / 2,
    // and front from pi to 3 pi / 2, which is expected as -pi / 2. The comparison is by number, so
    // the same direction written as 3 pi / 2 would fail.
    const struct {
        UINT id;
        std::uint32_t flip;
        float pitch, yaw;
    } cases[] = {
        {ID_FRONT_VIEW, 0, 0, pi},       {ID_FRONT_VIEW, 1, 0, -pi / 2}, {ID_LEFT_VIEW, 0, 0, pi / 2},
        {ID_LEFT_VIEW, 1, 0, pi},        {ID_TOP_VIEW, 0, pi / 2, 0},    {ID_TOP_VIEW, 1, pi / 2, pi / 2},
        {ID_BOTTOM_VIEW, 1, -pi / 2, pi / 2},
    };
    for (const auto& c : cases) {
        // Set before the command, which has to use the value of the moment, not one kept from an
        // earlier view.
        g_editorCore.flipMaxDir = c.flip;
        Run(c.id);
        EXPECT_NEAR(v.modelPitch, c.pitch, 1e-5) << c.id << " " << c.flip;
        EXPECT_NEAR(v.modelYaw, c.yaw, 1e-5) << c.id << " " << c.flip;
    }
}

TEST_F(ViewCommandsTest, PreviewVisibleFollowsTheWindow)
{
    C3DViewWindow& v = g_3dViewWindow;
    // stored "visible" 0: the window starts hidden though the flag says shown
    v.ShowWindow(SW_HIDE);
    // Flag and window now disagree on purpose. A command that merely inverted the flag would give
    // 0 and leave the window hidden; going by the window shows it and keeps 1.
    v.previewVisible = 1;
    Run(ID_3D_PREVIEW_VISIBLE);
    QApplication::processEvents();
    EXPECT_TRUE(v.IsWindowVisible());
    EXPECT_EQ(v.previewVisible, 1) << "shown at the first press";
    EXPECT_EQ(g_renderDevice.active, 1);
    const std::size_t presents = Presents();
    // Called directly, so the check is on the drawing itself and not on a redraw by the command.
    v.RenderFrame();
    EXPECT_GT(Presents(), presents);
    Run(ID_3D_PREVIEW_VISIBLE);
    EXPECT_FALSE(v.IsWindowVisible());
    EXPECT_EQ(v.previewVisible, 0);
    EXPECT_EQ(g_renderDevice.active, 0);
    // Taken after the hiding, so a frame presented on the way does not count.
    const std::size_t hidden = Presents();
    v.RenderFrame();
    EXPECT_EQ(Presents(), hidden) << "a hidden preview draws nothing";
    // Ends the hidden state before TearDown destroys the window and the renderer.
    g_renderDevice.active = 1;
}

TEST_F(ViewCommandsTest, TheBackgroundColourCommandUsesTheViewsDialog)
{
    ScriptedDialogs dialogs;
    // Answers are used in the order they are queued: red for the first command, Cancel for the
    // second.
    dialogs.AnswerColor(RGB(255, 0, 0));
    dialogs.AnswerColor(std::nullopt);
    Run(ID_CHANGE_BACKGROUND_COLOR);
    // RGB keeps red in the lowest byte, 0x0000FF for this colour, while the window and the device
    // hold red in the third byte, so the command has to swap red and blue.
    EXPECT_EQ(g_3dViewWindow.backgroundColour, 0xFF0000u);
    EXPECT_EQ(g_renderDevice.clearColor, 0xFF0000u);
    EXPECT_EQ(g_renderDevice.clearTarget, 1);
    // Counted after the first command, so only the cancelled one can raise it.
    const std::size_t presents = Presents();
    Run(ID_CHANGE_BACKGROUND_COLOR);
    EXPECT_EQ(g_3dViewWindow.backgroundColour, 0xFF0000u);
    EXPECT_GT(Presents(), presents) << "Cancel still redraws";
}

TEST_F(ViewCommandsTest, EmitterDirectionsTurnTheSelectedEmitterOrTheWholeSystem)
{
    std::deque<EmitterRecord> records(2);
    ParticleAttachment row;
    // The row holds pointers, so a turn shows up directly in the local records.
    row.emitters[0] = &records[0];
    row.emitters[1] = &records[1];
    row.emitterCount = 2;
    AttachmentTable.records = &row;
    AttachmentTable.count = 1;
    const Vector3 start{0, 0, 1};
    for (EmitterRecord& r : records)
        r.params.forward = start;

    // -1 means no system is selected, and the command has to stop before it draws.
    g_emitterWindow.selectedSystem = -1;
    const std::size_t presents = Presents();
    Run(ID_DIRECTION_UP);
    EXPECT_TRUE(Vec3NearlyEqual(records[0].params.forward, start)) << "no system";
    EXPECT_EQ(Presents(), presents) << "not even a redraw";

    // One system with two emitters makes 0 the only valid system and 0 and 1 the valid emitters.
    // Emitter 2 and system 1 are the first indexes past the end, where nothing may turn, while
    // emitter -1 means all of the system.
    const struct {
        const char* what;
        int system, emitter;
        bool first, second; // which turn
    } cases[] = {
        {"the selected emitter", 0, 1, false, true},
        {"no emitter selected: all of them", 0, -1, true, true},
        {"an emitter past the system", 0, 2, false, false},
        {"a system past the table", 1, -1, false, false},
    };
    for (const auto& c : cases) {
        // Puts the direction back, so that a turn from the case before cannot pass for one of this
        // case.
        for (EmitterRecord& r : records)
            r.params.forward = start;
        g_emitterWindow.selectedSystem = c.system;
        g_emitterWindow.selectedEmitter = c.emitter;
        Run(ID_DIRECTION_UP);
        EXPECT_EQ(Vec3NearlyEqual(records[0].params.forward, {0, 1, 0}), c.first) << c.what;
        EXPECT_EQ(Vec3NearlyEqual(records[1].params.forward, {0, 1, 0}), c.second) << c.what;
    }
    // The loop resets only forward, so right and up still hold the last turn that reached this
    // emitter. They fit that turn's forward: (1, 0, 0) cross (0, 0, -1) is (0, 1, 0).
    EXPECT_TRUE(Vec3NearlyEqual(records[1].params.right, {1, 0, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(records[1].params.up, {0, 0, -1}));
    g_editorCore.flipMaxDir = 1;
    g_emitterWindow.selectedSystem = 0;
    g_emitterWindow.selectedEmitter = 0;
    // The standard views change with flipMaxDir; the emitter directions must not, so front stays
    // (0, 0, -1) with the flag set.
    Run(ID_DIRECTION_FRONT);
    EXPECT_TRUE(Vec3NearlyEqual(records[0].params.forward, {0, 0, -1})) << "flipmaxdir does not apply";
}

TEST_F(ViewCommandsTest, RemovingSelectedProjectionsTakesAnUndoStepAndUnmapsOnlyThem)
{
    std::vector<ProjectionRecord> projections(3);
    for (ProjectionRecord& p : projections)
        p.flags = kProjectionMapped;
    projections[0].flags |= kProjectionSelected;
    // This projection belongs to the header row only, as the object row's count stops at two. It
    // is selected and mapped, so its unchanged flags below show that header rows are passed over.
    projections[2].flags |= kProjectionSelected;
    std::vector<SceneObject> rows(2);
    rows[0].flags = kHeaderRowFlags;
    rows[0].projections = &projections[2]; // a header row keeps whatever it points at
    rows[0].projectionCount = 1;
    rows[1].flags = kObjectWithMaterialFlags;
    rows[1].projections = projections.data();
    rows[1].projectionCount = 2;
    // The global table now points into local vectors and has to be emptied before they go.
    SceneObjectTable.records = rows.data();
    SceneObjectTable.count = 2;
    const std::int32_t undo = g_editorCore.undoCounter;
    Run(ID_REMOVE_SELECTED_PROJECTIONS);
    EXPECT_EQ(g_editorCore.undoCounter, undo + 1) << "one undo step";
    // Removal clears only the mapped bit; the projection stays selected.
    EXPECT_EQ(projections[0].flags, kProjectionSelected);
    EXPECT_EQ(projections[1].flags, kProjectionMapped);
    EXPECT_EQ(projections[2].flags, kProjectionMapped | kProjectionSelected);

    projections[0].flags = 0;
    projections[1].flags = kProjectionSelected;
    // projections[2] is still selected, so the header row's count goes to 0 to keep it out of the
    // search.
    rows[0].projectionCount = 0;
    g_objectWindow.currentRow = 0;
    Run(ID_OBJECT_OF_SELECTED_PROJECTION);
    EXPECT_EQ(g_objectWindow.currentRow, 1) << "the first selected projection's object";
    projections[1].flags = 0;
    // Back to row 0, since a row left at 1 by the search before would hide a wrong move.
    g_objectWindow.currentRow = 0;
    Run(ID_OBJECT_OF_SELECTED_PROJECTION);
    EXPECT_EQ(g_objectWindow.currentRow, 0) << "none selected: nothing";
    // Empties the table while the vectors behind it still exist, so TearDown and later tests do
    // not meet dangling pointers.
    SceneObjectTable = {};
    g_objectWindow.currentRow = 1;
    g_editorCore.undoCounter = g_editorCore.undoTop = g_editorCore.undoFloor = 0;
}

} // namespace
