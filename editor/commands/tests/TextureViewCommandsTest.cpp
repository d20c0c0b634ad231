/*
 * Sends command ids through the view's OnCmdMsg and checks what they do to the global texture
 * window and to the texture coordinates of the current material's object. The fixture keeps a copy
 * of the window's UvEditState part, because the commands write straight to the global. The first
 * two tests are sequences in which a row starts from what the rows before it left, while the flip
 * test puts its coordinates back before each case.
 */
#include "editor/app/EditorCore.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/tests/UvScene.h"
#include "platform/mfc/DC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// The texture window's state, put back after each test.
class TextureViewCommandsTest : public ::testing::Test {
protected:
    // Slices the window down to its UvEditState base; TearDown writes back through the same base,
    // so the rest of the window stays untouched.
    void SetUp() override { saved_ = g_textureWindow; }
    void TearDown() override
    {
        static_cast<UvEditState&>(g_textureWindow) = saved_;
        // The flip test points this at a material on its own stack, so the pointer must not
        // outlive the test.
        g_currentMaterial = nullptr;
        g_editorCore.undoCounter = g_editorCore.undoTop = g_editorCore.undoFloor = 0;
    }

    bool Run(UINT id) { return view.OnCmdMsg(id, CommandPass::Execute, nullptr); }

    CDravolinth2000View view;

private:
    UvEditState saved_;
};

TEST_F(TextureViewCommandsTest, ToolsZoomsSwitchesAndTheTexturePosition)
{
    CTextureWindow& t = g_textureWindow;
    struct Case {
        UINT id;
        const char* what;
        std::function<double()> state;
        double before, after;
    };
    const auto tool = [&] { return static_cast<double>(t.tool); };
    const auto zoom = [&] { return t.zoom; };
    // Gives a closure that reads the member from the global window at each call; f is captured by
    // value because the parameter is gone by then.
    const auto flag = [](std::uint8_t UvEditState::*f) { return [f] { return static_cast<double>(g_textureWindow.*f); }; };
    // Row order matters: "before" is what an earlier row left, as in zoom 1, 0.25, 0.5, 0.75, 2,
    // 4, 8, 1. Moving or adding a row means adjusting its neighbours.
    const Case cases[] = {
        {ID_SELECT, "select", tool, 2, 1},
        {ID_ROTATE_SELECTION, "rotate", tool, 1, 4},
        {ID_SCALE_SELECTION, "scale", tool, 4, 8},
        {ID_MOVE, "move", tool, 8, 2},
        {ID_ZOOM_0_25, "zoom 0.25", zoom, 1, 0.25},
        {ID_ZOOM_0_5, "zoom 0.5", zoom, 0.25, 0.5},
        {ID_ZOOM_0_75, "zoom 0.75", zoom, 0.5, 0.75},
        {ID_ZOOM_2, "zoom 2", zoom, 0.75, 2},
        {ID_ZOOM_4, "zoom 4", zoom, 2, 4},
        {ID_ZOOM_8, "zoom 8", zoom, 4, 8},
        {ID_ZOOM_1, "zoom 1", zoom, 8, 1},
        {ID_SELECT_CONNECTED, "connected", flag(&UvEditState::selectConnected), 0, 1},
        {ID_SELECT_BY_ID, "by id", flag(&UvEditState::selectById), 1, 0},
        {ID_SELECT_BY_ID, "by id again", flag(&UvEditState::selectById), 0, 1},
        {ID_ALIGN_UV_TO_PIXEL, "align", flag(&UvEditState::alignToPixel), 0, 1},
        {ID_HIDE_PROJECTIONS_OF_HIDDEN, "hide hidden", flag(&UvEditState::hideHidden), 0, 1},
        {ID_TILES, "tiles", flag(&UvEditState::tiles), 0, 1},
        {ID_TOGGLE_TEXTURE, "texture", flag(&UvEditState::showTexture), 1, 0},
    };
    for (const Case& c : cases) {
        // Without this check a command that does nothing could pass when the value was already
        // there.
        EXPECT_EQ(c.state(), c.before) << c.what;
        ASSERT_TRUE(Run(c.id)) << c.what;
        EXPECT_EQ(c.state(), c.after) << c.what;
    }
    t.panX = 40;
    t.panY = -12;
    const double zoomed = t.zoom;
    Run(ID_RESET_TEXTURE_POSITION);
    EXPECT_EQ(t.panX, 0);
    EXPECT_EQ(t.panY, 0);
    EXPECT_EQ(t.zoom, zoomed) << "only the position";
}

TEST_F(TextureViewCommandsTest, TheTwoLocksAreNeverBothOn)
{
    CTextureWindow& t = g_textureWindow;
    // Steps build on each other: from 1, 0 the projection lock gives 0, 1, and pressing the lock
    // that is already on gives 0, 0.
    const struct {
        UINT id;
        std::uint8_t lockUv, lockProjection;
    } steps[] = {
        {ID_LOCK_UV, 1, 0},
        {ID_LOCK_PROJECTION_POSITION, 0, 1},
        {ID_LOCK_UV, 1, 0},
        {ID_LOCK_UV, 0, 0},
        {ID_LOCK_PROJECTION_POSITION, 0, 1},
        {ID_LOCK_PROJECTION_POSITION, 0, 0},
    };
    for (const auto& s : steps) {
        Run(s.id);
        EXPECT_EQ(t.lockUv, s.lockUv) << s.id;
        EXPECT_EQ(t.lockProjectionPosition, s.lockProjection) << s.id;
    }
}

// One object of two triangles on a 256 x 256 texture; the first triangle's
// corners are selected, the second's not.
TEST_F(TextureViewCommandsTest, FlipsAndTheQuarterTurnMoveTheSelectionAboutItsCentreInOneUndoStep)
{
    // Pairs of u and v: floats 0 to 5 are the first triangle, 6 to 11 the second.
    const std::vector<float> start = {0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.5f, 0.9f, 0.9f, 0.95f, 0.9f, 0.9f, 0.95f};
    MaterialRecord material;
    CBitmap image;
    image.CreateBitmap(256, 256);
    material.currentImage = &image;
    g_currentMaterial = &material;
    UvScene scene;
    SceneObject& object = scene.AddObject("plate", nullptr, &material, {2}, start);
    for (std::uint8_t& mark : object.faces[0].cornerMarks)
        mark = 1;
    // the selection's centre is (0.5, 0.375)
    const struct {
        UINT id;
        // The centre is that of the bounds, u 0.25 to 0.75 and v 0.25 to 0.5, not the mean of the
        // corners. The vertical flip mirrors u to 1 - u, the horizontal one v to 0.75 - v. The
        // turn takes an offset (du, dv) to (dv, -du): corner (0.25, 0.25) has offset (-0.25,
        // -0.125) and lands on (0.375, 0.625).
        std::vector<float> firstTriangle;
    } cases[] = {
        {ID_FLIP_VERTICALLY, {0.75f, 0.25f, 0.25f, 0.25f, 0.75f, 0.5f}},
        {ID_FLIP_HORIZONTALLY, {0.25f, 0.5f, 0.75f, 0.5f, 0.25f, 0.25f}},
        {ID_ROTATE_90, {0.375f, 0.625f, 0.375f, 0.125f, 0.625f, 0.625f}},
    };
    for (const auto& c : cases) {
        std::copy(start.begin(), start.end(), object.uvs);
        const std::int32_t undo = g_editorCore.undoCounter;
        ASSERT_TRUE(Run(c.id));
        EXPECT_EQ(g_editorCore.undoCounter, undo + 1) << c.id;
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(object.uvs[i], c.firstTriangle[i], 1e-6) << c.id << " " << i;
        // Compared exactly, since unselected corners must not even pick up a rounding error.
        for (std::size_t i = 6; i < 12; ++i)
            EXPECT_EQ(object.uvs[i], start[i]) << c.id << " unselected " << i;
    }
}

} // namespace
