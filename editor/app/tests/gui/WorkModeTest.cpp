/*
 * Exercises g_editorCore.SetWorkMode against the editor's global tool windows, created here as
 * real but plain windows. The fixture's table of eight windows drives their creation, the
 * visibility string the tests compare, and their destruction. The Functions window is created
 * apart from that table because the tests expect it to stay visible and check its position
 * instead. One test looks at which windows each mode shows, the other at where the Functions
 * window stands after a chain of switches.
 */
#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "testing/QtTestApplication.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct ModeWindow {
    const char* name;
    CWnd* window;
};

// The windows a work mode shows or hides, made as plain tool windows.
class WorkModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // The style lacks WS_VISIBLE, so these windows start hidden and a '1' in Visible() has to
        // come from a mode switch.
        for (const ModeWindow& w : windows)
            ASSERT_TRUE(w.window->CreateEx(0, w.name, WS_CAPTION, 10, 10, 120, 80, nullptr)) << w.name;
        // The position 100, 200 matters: the placement test expects it again on its first return
        // to mode 1.
        ASSERT_TRUE(g_functionWindow.CreateEx(0, "Functions", WS_CAPTION | WS_VISIBLE, 100, 200, 141, 406, nullptr));
        g_editorCore.workMode = kWorkModeMeshes;
    }
    void TearDown() override
    {
        for (const ModeWindow& w : windows)
            w.window->DestroyWindow();
        g_functionWindow.DestroyWindow();
        // The tests point this global at materials on their own stack, which are gone by now.
        g_currentMaterial = nullptr;
    }
    std::string Visible() const
    {
        std::string shown;
        // One digit per table row, in table order: "00000110" means that rows 5 and 6, Particle
        // Systems and Emitter, are visible.
        for (const ModeWindow& w : windows)
            shown += w.window->IsWindowVisible() ? '1' : '0';
        return shown;
    }
    POINT FunctionPlace() const
    {
        RECT rect;
        g_functionWindow.GetWindowRect(&rect);
        return {rect.left, rect.top};
    }

    TempRegistry registry;
    const ModeWindow windows[8] = {
        {"Objects", &g_objectWindow},       {"Textures", &g_textureWindow},
        {"Projections", &g_projectionWindow}, {"Material Editor", &g_materialWindow},
        {"Shader Editor", &g_shaderWindow}, {"Particle Systems", &g_emitterWindow},
        {"Emitter", &g_advancedEmitDlg},    {"Animation", &g_animationDlg},
    };
};

} // namespace

TEST_F(WorkModeTest, EachModeShowsItsWindows)
{
    MaterialRecord procedural, plain;
    procedural.procedural = 1;
    struct Case {
        std::int32_t mode;
        MaterialRecord* current;
        const char* visible; // Objects, Textures, Projections, Material, Shader, Particle Systems, Emitter, Animation
    };
    // In mode 1 the fifth digit, the Shader Editor, is 0 only for a current material that is not
    // procedural. The last row repeats such a material after mode 3, so four windows have to come
    // back from hidden.
    const Case cases[] = {
        {1, nullptr, "11111000"}, {1, &procedural, "11111000"}, {1, &plain, "11110000"},
        {2, nullptr, "00000110"}, {2, &procedural, "00000110"}, {3, &procedural, "00000001"},
        {3, nullptr, "00000001"}, {1, &plain, "11110000"},
    };
    for (const Case& c : cases) {
        g_currentMaterial = c.current;
        g_editorCore.SetWorkMode(c.mode);
        EXPECT_EQ(g_editorCore.workMode, c.mode);
        EXPECT_EQ(Visible(), c.visible) << "mode " << c.mode;
        EXPECT_TRUE(g_functionWindow.IsWindowVisible()) << "the Functions window is not touched";
    }
}

TEST_F(WorkModeTest, FunctionsWindowKeepsOnePlacePerModeGroup)
{
    struct Step {
        std::int32_t mode;
        LONG x, y;         // expected place after the switch
        LONG moveX, moveY; // where the user then puts it (-1: nowhere)
    };
    // The rows form one continuous run, each starting from the state the previous one left, so
    // they can't be reordered. For example, the move to 150, 250 in mode 1 is expected again three
    // switches later, after modes 2 and 3 have shared 400, 50.
    const Step steps[] = {
        {2, 1135, 71, 300, 300}, // defaults of the other modes' place
        {1, 100, 200, -1, -1},   // back where it stood in mode 1
        {1, 100, 200, 150, 250}, // 1 -> 1 stays
        {2, 300, 300, 400, 50},
        {3, 400, 50, -1, -1},    // 2 -> 3 stays
        {1, 150, 250, -1, -1},
        {3, 400, 50, -1, -1},
    };
    for (const Step& s : steps) {
        g_editorCore.SetWorkMode(s.mode);
        const POINT place = FunctionPlace();
        EXPECT_EQ(place.x, s.x) << "mode " << s.mode;
        EXPECT_EQ(place.y, s.y) << "mode " << s.mode;
        RECT rect;
        g_functionWindow.GetWindowRect(&rect);
        EXPECT_EQ(rect.right - rect.left, 141) << "the size stays";
        if (s.moveX >= 0)
            g_functionWindow.MoveWindow(s.moveX, s.moveY, 141, 406);
    }
}
