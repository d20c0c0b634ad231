/*
 * Checks how the view answers an update request for a command: whether it answers, whether the
 * command is enabled and whether it is ticked. Each test sets up global state, asks the view
 * through a CCmdUI and compares the recorded answer. Tables of cases probe the limits of the rule,
 * such as the depth of undo or how near a zoom must be to its preset. The globals outlive a test,
 * so the fixture puts back what the tests change.
 */
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Resources.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Update {
    bool answered;
    bool enabled;
    int check; // -1 when not set
};

// The view's update rule over the global windows and editor core, each
// test starting with a mesh and a current material; the mesh toolbar's
// buttons come from the program's resources.
class CommandUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceModule(&EditorResources());
        // The allocation gives room for one record but leaves count at 0, so count is set here;
        // the rule treats a table without rows as having no mesh.
        AllocateSceneObjectTable(1);
        SceneObjectTable.count = 1;
        // A current material without an image disables the mesh toolbar just as no material does,
        // so an image is pointed to as well.
        material.currentImage = &material.workingBitmap;
        g_currentMaterial = &material;
    }
    void TearDown() override
    {
        SetResourceModule(nullptr);
        FreeSceneObjectTable();
        // The pointer leads into this fixture, which is about to be destroyed.
        g_currentMaterial = nullptr;
        g_editorCore.workMode = kWorkModeMeshes;
        g_editorCore.undoCounter = g_editorCore.undoTop = 0;
        g_editorCore.autoClipboard = 1;
        CTextureWindow& texture = g_textureWindow;
        texture.zoom = 1.0;
        texture.tool = 2;
        texture.selectById = 1;
        texture.lockUv = texture.lockProjectionPosition = 0;
        texture.clipboardMode = 2;
        g_projectionWindow.chosenTriangle = g_projectionWindow.chosenRecord = -1;
        g_projectionWindow.vectorsDetected = 0;
        g_3dViewWindow.colourMode = 0;
    }
    Update Ask(UINT id)
    {
        CCmdUI ui(id);
        bool answered = view.OnCmdMsg(id, CommandPass::Update, &ui);
        // A tick set to 0 and a tick not touched are told apart: 0 against -1.
        return {answered, ui.enabled, ui.checkChanged ? ui.check : -1};
    }
    void ExpectEnabled(std::initializer_list<UINT> ids, bool enabled, const std::string& why)
    {
        for (UINT id : ids) {
            // Both parts of the answer are checked, since an id the view does not answer could
            // otherwise pass as enabled.
            Update update = Ask(id);
            EXPECT_TRUE(update.answered) << id << " " << why;
            EXPECT_EQ(update.enabled, enabled) << id << " " << why;
        }
    }
    // The ids among `ids` that are ticked.
    std::vector<UINT> Ticked(std::initializer_list<UINT> ids)
    {
        // Ids are kept in the order asked, so an expected list must follow the order of the ids
        // passed in.
        std::vector<UINT> ticked;
        for (UINT id : ids)
            if (Ask(id).check > 0)
                ticked.push_back(id);
        return ticked;
    }

    CDravolinth2000View view;
    MaterialRecord material;
};

// Record 0 becomes an object of one triangle; Tab's choice is (record, triangle).
void ChooseTriangle(int record, int triangle)
{
    // Static because the scene object keeps pointing at it after this function returns.
    static std::uint16_t corners[3] = {0, 1, 2};
    SceneObject& object = SceneObjectTable.records[0];
    object.flags = kSceneObjectRow;
    object.triangles = corners;
    // One face makes triangle 0 the only valid choice. A test passes triangle 1, or record 1 of a
    // table of one, to go just past the end.
    object.faceCount = 1;
    g_projectionWindow.chosenRecord = record;
    g_projectionWindow.chosenTriangle = triangle;
}

constexpr std::initializer_list<UINT> kSaveAndManage = {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SAVE_TEXTURES,
                                                        ID_MANAGE_MATERIALS, ID_SAVE_MATERIALS,
                                                        ID_SAVE_MATERIAL_COPY_AS, ID_TEXTURE_SAVE_AS};

} // namespace

TEST_F(CommandUpdateTest, SavingNeedsAMeshWhileOpenAndNewStayOn)
{
    ExpectEnabled(kSaveAndManage, true, "with a mesh");
    FreeSceneObjectTable();
    ExpectEnabled(kSaveAndManage, false, "without a scene table");
    // This time count is not set, so the table exists with no rows in use.
    AllocateSceneObjectTable(1);
    ExpectEnabled(kSaveAndManage, false, "with an empty table");
    ExpectEnabled({ID_FILE_OPEN, ID_FILE_NEW}, true, "with an empty table");
}

TEST_F(CommandUpdateTest, WithoutCurrentMaterialMeshToolbarIsOffButKeepsTicks)
{
    g_currentMaterial = nullptr;
    // 4 is the rotate tool's bit, so the rotate button has to stay ticked while disabled.
    g_textureWindow.tool = 4;
    const std::initializer_list<UINT> bar = {
        ID_ZOOM_1, ID_ZOOM_2, ID_ZOOM_4, ID_ZOOM_0_5, ID_SELECT_BY_ID, ID_LOCK_UV, ID_LOCK_PROJECTION_POSITION,
        ID_SELECT, ID_MOVE, ID_ROTATE_SELECTION, ID_SCALE_SELECTION, ID_UNDO, ID_REDO, ID_FLIP_VERTICALLY,
        ID_FLIP_HORIZONTALLY, ID_ROTATE_90, ID_BREAK_SELECTED_VERTICES, ID_WELD_SELECTED_VERTICES,
        ID_CREATE_PROJECTION_FROM_SELECTION, ID_JOIN_SELECTED_PROJECTIONS, ID_RESET_TEXTURE_POSITION,
        ID_SELECT_CONNECTED, ID_ALIGN_UV_TO_PIXEL, ID_HIDE_PROJECTIONS_OF_HIDDEN, ID_TOGGLE_TEXTURE, ID_TILES,
        ID_FACES_IN_PROJECTION_ONLY, ID_FACES_IN_VISIBLE_OBJECTS_ONLY, ID_CYLINDER_MAPPING};
    ExpectEnabled(bar, false, "without a current material");
    EXPECT_EQ(Ticked({ID_SELECT, ID_MOVE, ID_ROTATE_SELECTION, ID_SCALE_SELECTION}),
              (std::vector<UINT>{ID_ROTATE_SELECTION}));
    EXPECT_EQ(Ticked({ID_SELECT_BY_ID, ID_ZOOM_1, ID_TOGGLE_TEXTURE}),
              (std::vector<UINT>{ID_SELECT_BY_ID, ID_ZOOM_1, ID_TOGGLE_TEXTURE}));
    // Reset projection position has no update entry: its handler keeps it on
    EXPECT_FALSE(Ask(ID_RESET_PROJECTION_POSITION).answered);
    // other commands are not touched by the material
    ExpectEnabled({ID_FILE_SAVE, ID_WIRE_FRAME, ID_WORK_MODE_MESHES}, true, "without a current material");
    material.currentImage = nullptr;
    g_currentMaterial = &material;
    ExpectEnabled({ID_MOVE}, false, "with a material without an image");
}

TEST_F(CommandUpdateTest, EnabledWhenTheirStateAllows)
{
    struct Case {
        const char* what;
        void (*set)();
        UINT id;
        bool enabled;
    };
    // Undo reaches back fewer than 32 steps: top 40 with counter 9 is 31 back and allowed, counter
    // 8 is 32 back and refused, as is a negative counter. Redo needs the counter below the top, as
    // with 4 and 5. The triangle cases use a table with one record of one face.
    const Case cases[] = {
        {"mode 1", [] { g_editorCore.workMode = 1; }, ID_SAVE_PARTICLE_SYSTEM, false},
        {"mode 2", [] { g_editorCore.workMode = 2; }, ID_SAVE_PARTICLE_SYSTEM, true},
        {"mode 3", [] { g_editorCore.workMode = 3; }, ID_SAVE_PARTICLE_SYSTEM, false},
        {"select by ID off", [] { g_textureWindow.selectById = 0; }, ID_LOCK_UV, false},
        {"select by ID off", [] { g_textureWindow.selectById = 0; }, ID_LOCK_PROJECTION_POSITION, false},
        {"select by ID on", [] { g_textureWindow.selectById = 1; }, ID_LOCK_UV, true},
        {"no chosen triangle", [] { g_projectionWindow.chosenTriangle = -1; }, ID_DETECT_VECTORS, false},
        {"chosen triangle 0", [] { ChooseTriangle(0, 0); }, ID_DETECT_VECTORS, true},
        {"triangle past the record's", [] { ChooseTriangle(0, 1); }, ID_DETECT_VECTORS, false},
        {"record gone", [] { ChooseTriangle(1, 0); }, ID_DETECT_VECTORS, false},
        {"no vectors", [] { g_projectionWindow.vectorsDetected = 0; }, ID_REMAP_TRIANGLE, false},
        {"vectors", [] { g_projectionWindow.vectorsDetected = 1; }, ID_REMAP_TRIANGLE, true},
        {"newest snapshot", [] { g_editorCore.undoCounter = g_editorCore.undoTop = 40; }, ID_UNDO, true},
        {"31 steps back", [] { g_editorCore.undoCounter = 9, g_editorCore.undoTop = 40; }, ID_UNDO, true},
        {"32 steps back", [] { g_editorCore.undoCounter = 8, g_editorCore.undoTop = 40; }, ID_UNDO, false},
        {"counter below 0", [] { g_editorCore.undoCounter = -1, g_editorCore.undoTop = 0; }, ID_UNDO, false},
        {"no undone step", [] { g_editorCore.undoCounter = g_editorCore.undoTop = 5; }, ID_REDO, false},
        {"one undone step", [] { g_editorCore.undoCounter = 4, g_editorCore.undoTop = 5; }, ID_REDO, true},
    };
    // State adds up from case to case, as TearDown runs only after the last one. The mode cases
    // leave work mode 3 behind, for example, and the later ones run in it.
    for (const Case& c : cases) {
        c.set();
        ExpectEnabled({c.id}, c.enabled, c.what);
    }
}

TEST_F(CommandUpdateTest, TicksFollowTheWindowsState)
{
    const std::initializer_list<UINT> zooms = {ID_ZOOM_1, ID_ZOOM_2, ID_ZOOM_4, ID_ZOOM_8,
                                               ID_ZOOM_0_5, ID_ZOOM_0_25, ID_ZOOM_0_75};
    struct Zoom {
        double zoom;
        std::vector<UINT> ticked;
    };
    // A preset is ticked within a margin, not only on an exact match: 0.95 still ticks 1 and 8.09
    // ticks 8, but 0.52 is too far from 0.5 and 0.7511 from 0.75. A zoom near no preset, such as
    // 1.1, ticks nothing.
    for (const Zoom& z : {Zoom{0.95, {ID_ZOOM_1}}, Zoom{0.52, {}}, Zoom{0.505, {ID_ZOOM_0_5}},
                          Zoom{0.2505, {ID_ZOOM_0_25}}, Zoom{0.7495, {ID_ZOOM_0_75}}, Zoom{8.09, {ID_ZOOM_8}},
                          Zoom{1.1, {}}, Zoom{0.7511, {}}}) {
        g_textureWindow.zoom = z.zoom;
        EXPECT_EQ(Ticked(zooms), z.ticked) << z.zoom;
    }

    // Two bits at once, 9 in all, show that a tool's tick tests its own bit rather than comparing
    // the whole value.
    g_textureWindow.tool = 1 | 8;
    EXPECT_EQ(Ticked({ID_SELECT, ID_MOVE, ID_ROTATE_SELECTION, ID_SCALE_SELECTION}),
              (std::vector<UINT>{ID_SELECT, ID_SCALE_SELECTION}));
    g_textureWindow.lockUv = 1;
    EXPECT_EQ(Ticked({ID_LOCK_UV, ID_LOCK_PROJECTION_POSITION}), (std::vector<UINT>{ID_LOCK_UV}));
    g_textureWindow.clipboardMode = 1;
    EXPECT_EQ(Ticked({ID_CLIPBOARD_RGB, ID_CLIPBOARD_ALPHA, ID_CLIPBOARD_AUTOMATIC}),
              (std::vector<UINT>{ID_CLIPBOARD_ALPHA}));

    const std::initializer_list<UINT> colours = {ID_COLORS_PROJECTIONS, ID_COLORS_FACE_ID, ID_COLORS_BONES,
                                                 ID_COLORS_OBJECT, ID_COLORS_OFF};
    // Off has no bit of its own: it is ticked for mode 0 and not for 10 below, which ticks the two
    // modes whose bits are set.
    EXPECT_EQ(Ticked(colours), (std::vector<UINT>{ID_COLORS_OFF}));
    g_3dViewWindow.colourMode = 2 | 8;
    EXPECT_EQ(Ticked(colours), (std::vector<UINT>{ID_COLORS_FACE_ID, ID_COLORS_OBJECT}));

    const std::initializer_list<UINT> modes = {ID_WORK_MODE_MESHES, ID_WORK_MODE_PARTICLES, ID_WORK_MODE_ANIMATIONS,
                                               ID_EMITTERS_WORK_MODE};
    EXPECT_EQ(Ticked(modes), (std::vector<UINT>{ID_WORK_MODE_MESHES}));
    // The emitters command is ticked by particles mode too, so two ticks are expected.
    g_editorCore.workMode = kWorkModeParticles;
    EXPECT_EQ(Ticked(modes), (std::vector<UINT>{ID_WORK_MODE_PARTICLES, ID_EMITTERS_WORK_MODE}));
}

TEST_F(CommandUpdateTest, AutoClipboardIsTheMaterialsInMeshesModeAndTheCoresElsewhere)
{
    struct Case {
        std::int32_t mode;
        std::uint16_t materialFlags;
        bool withImage;
        std::uint32_t coreFlag;
        int ticked;
    };
    // In mode 1 the material's flag decides even with the core's flag opposite, and without an
    // image the tick is off though both flags are set. Modes 2 and 3 follow the core's flag and
    // ignore the material's.
    const Case cases[] = {
        {1, kMaterialAutoClipboard, true, 0, 1}, {1, 0, true, 1, 0},   {1, kMaterialAutoClipboard, false, 1, 0},
        {2, 0, true, 1, 1},                      {3, kMaterialAutoClipboard, true, 0, 0},
    };
    for (const Case& c : cases) {
        g_editorCore.workMode = c.mode;
        material.flags = c.materialFlags;
        material.currentImage = c.withImage ? &material.workingBitmap : nullptr;
        g_editorCore.autoClipboard = c.coreFlag;
        Update update = Ask(ID_AUTO_CLIPBOARD);
        EXPECT_TRUE(update.enabled);
        EXPECT_EQ(update.check, c.ticked) << c.mode << " " << c.materialFlags;
    }
}

TEST_F(CommandUpdateTest, EntriesWithoutRowAreOnAndUnticked)
{
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_OPEN_ANIMATION, ID_DIRECTION_UP, ID_DIRECTION_BACK,
                    ID_ROTATE_BY_SELECTED_EDGE, ID_SHOW_ALL_PROJECTIONS, ID_JOIN_SELECTED_PROJECTIONS}) {
        Update update = Ask(id);
        EXPECT_TRUE(update.answered && update.enabled) << id;
        // Expected 0 and not -1: the rule clears the tick for these ids instead of leaving it
        // untouched.
        EXPECT_EQ(update.check, 0) << id;
    }
}

TEST_F(CommandUpdateTest, AnIdNobodyAnswersIsDisabled)
{
    CCmdUI ui(ID_REMAP_3D_VIEW);
    // The second argument asks for an id without a handler to be disabled; the false result says
    // that nothing answered.
    EXPECT_FALSE(ui.DoUpdate(&view, true));
    EXPECT_FALSE(ui.enabled);
}
