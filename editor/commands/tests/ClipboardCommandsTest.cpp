/*
 * Tests the clipboard and test-texture commands by sending their ids through a real view and
 * reading back the global state they change. The view is built anew for each test and maps its own
 * handlers, while the editor core, the texture window and the current material are globals shared
 * by the tests, so the fixture resets them afterwards.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"

#include <gtest/gtest.h>

namespace {

class ClipboardCommandsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Tests point this at a MaterialRecord on their own stack, which is gone by now; the next
        // test must not find it.
        g_currentMaterial = nullptr;
        g_editorCore.workMode = kWorkModeMeshes;
        g_editorCore.autoClipboard = 1;
        g_editorCore.testTextureShown = 0;
        g_textureWindow.clipboardMode = 2;
    }
    bool Run(UINT id) { return view.OnCmdMsg(id, CommandPass::Execute, nullptr); }

    CDravolinth2000View view;
};

TEST_F(ClipboardCommandsTest, TheModeCommandsChooseWhereAPictureGoes)
{
    const struct {
        UINT id;
        int mode;
    } cases[] = {{ID_CLIPBOARD_ALPHA, 1}, {ID_CLIPBOARD_RGB, 0}, {ID_CLIPBOARD_AUTOMATIC, 2}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Run(c.id));
        EXPECT_EQ(g_textureWindow.clipboardMode, c.mode) << c.id;
    }
}

TEST_F(ClipboardCommandsTest, AutoClipboardTogglesTheMaterialsFlagInMeshesModeAndTheCoresElsewhere)
{
    const struct {
        const char* name;
        std::int32_t workMode;
        bool withMaterial;
        std::uint16_t materialFlags;
        std::uint32_t coreFlag;
    } cases[] = {
        {"meshes: the material's flag goes off", kWorkModeMeshes, true, 0, 1},
        {"meshes without a material: nothing", kWorkModeMeshes, false, kMaterialAutoClipboard, 1},
        {"particles: the core's flag goes off", kWorkModeParticles, true, kMaterialAutoClipboard, 0},
        {"animations: likewise", kWorkModeAnimations, false, kMaterialAutoClipboard, 0},
    };
    for (const auto& c : cases) {
        MaterialRecord material;
        // A second bit is set beside the flag, and expected back below, to show that the toggle
        // leaves it alone. In the first case the flags go from both bits to just 1.
        material.flags = kMaterialAutoClipboard | 1;
        g_currentMaterial = c.withMaterial ? &material : nullptr;
        g_editorCore.workMode = c.workMode;
        g_editorCore.autoClipboard = 1;
        EXPECT_TRUE(Run(ID_AUTO_CLIPBOARD));
        EXPECT_EQ(material.flags, c.materialFlags | 1) << c.name;
        EXPECT_EQ(g_editorCore.autoClipboard, c.coreFlag) << c.name;
    }
}

TEST_F(ClipboardCommandsTest, TestTextureFlipsItsFlagOnlyWithACurrentMaterial)
{
    // With no current material the command still counts as handled, but the flag stays 0.
    EXPECT_TRUE(Run(ID_TEST_TEXTURE));
    EXPECT_EQ(g_editorCore.testTextureShown, 0u);
    MaterialRecord material; // no picture: nothing is replaced
    g_currentMaterial = &material;
    EXPECT_TRUE(Run(ID_TEST_TEXTURE));
    EXPECT_EQ(g_editorCore.testTextureShown, 1u);
    EXPECT_TRUE(Run(ID_TEST_TEXTURE));
    EXPECT_EQ(g_editorCore.testTextureShown, 0u);
}

} // namespace
