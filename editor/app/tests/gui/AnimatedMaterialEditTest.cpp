// The sample's character walking in the preview while its skin is edited in
// the Material Editor: each edit writes the material through and loads it
// again, as Revert and Reload Material do, and the browse window's choice
// drops it; the walking character's next frame draws the material loaded
// last.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/MainFrame.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/animation/AnimationManager.h"
#include "effects/scene/SceneRenderer.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/win32/WindowsForm.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"

#include <string>

#include <gmock/gmock.h>

namespace {

class AnimatedMaterialEditTest : public SampleGameStartTest {
protected:
    static bool Run(UINT id) { return g_mainFrame->OnCmdMsg(id, CommandPass::Execute, nullptr); }
    static void Click(int id) { g_materialWindow.OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    // One tick of the view's frame timer; the material it drew the animated
    // body with, from the draw record every animated object goes into (null:
    // nothing drawn).
    static const Material* Tick()
    {
        DrawRecord& animated = g_3dViewWindow.renderer->records[1];
        animated.material = nullptr;
        g_3dViewWindow.OnTimer(1);
        return animated.material;
    }

    ScriptedDialogs dialogs;
};

TEST_F(AnimatedMaterialEditTest, TheWalkingCharacterDrawsItsSkinAsLoadedLast)
{
    ASSERT_TRUE(Start({(game / "Models" / "character.msh").string()}));
    EditorCore& core = g_editorCore;
    const SceneObject& body = SceneObjectTable.records[g_objectWindow.currentRow];
    ASSERT_EQ(body.name, "body");
    const std::string skin = body.runtimeMaterial->name;
    const float saved = body.runtimeMaterial->properties.ambientIntensity;
    ASSERT_TRUE(Run(ID_WORK_MODE_ANIMATIONS));
    dialogs.AnswerFile(WindowsForm(game / "Models" / "walk.ani"));
    ASSERT_TRUE(Run(ID_OPEN_ANIMATION));
    ASSERT_EQ(core.animationLoaded, 1u);
    ASSERT_EQ(core.animationManager->GetMesh(0), core.mesh);
    g_functionWindow.CheckDlgButton(IDC_ANIMATED, BST_CHECKED); // "Animated"
    g_functionWindow.OnChildNotify(IDC_ANIMATED, BN_CLICKED, nullptr, nullptr);
    ASSERT_EQ(Tick(), body.runtimeMaterial);
    ASSERT_TRUE(Run(ID_WORK_MODE_MESHES));

    const auto expectSkinDrawn = [&](const char* after, float ambient) {
        const Material* drawn = Tick();
        const int cached = MaterialCache::GetCount();
        Material* loaded = MaterialCache::GetOrLoad(skin.c_str());
        EXPECT_EQ(MaterialCache::GetCount(), cached) << after;
        EXPECT_EQ(drawn, loaded) << after;
        EXPECT_EQ(core.mesh->GetObjectMaterial(body.meshObjectIndex), loaded) << after;
        EXPECT_EQ(body.runtimeMaterial, loaded) << after;
        EXPECT_FLOAT_EQ(loaded->properties.ambientIntensity, ambient) << after;
    };
    const auto typeAmbient = [](const char* text) {
        g_materialWindow.SetDlgItemText(IDC_AMBIENT_INTENSITY, text);
        g_materialWindow.OnChildNotify(IDC_AMBIENT_INTENSITY, EN_KILLFOCUS, nullptr, nullptr);
    };
    typeAmbient("0.25");
    expectSkinDrawn("an edit, written through", 0.25f);
    Click(IDC_REVERT_MATERIAL);
    expectSkinDrawn("Revert", saved);
    typeAmbient("0.5");
    Click(IDC_RELOAD_MATERIAL);
    expectSkinDrawn("Reload Material", 0.5f);

    // the browse window's choice drops the skin for the crate's material
    CBrowseImagesWindow& browse = g_browseImagesWindow;
    browse.OpenForMode(kBrowseMaterial, -1);
    for (int row = 0; row < browse.fileList.GetCount(); ++row)
        if (browse.files.title[browse.fileList.GetItemData(row)] == "crate")
            browse.fileList.SetCurSel(row);
    browse.OnOK();
    const SceneObject& chosen = SceneObjectTable.records[g_objectWindow.currentRow];
    ASSERT_EQ(chosen.name, "body");
    EXPECT_THAT(chosen.runtimeMaterial->name, testing::EndsWith("crate.mtl"));
    EXPECT_EQ(Tick(), chosen.runtimeMaterial);
    EXPECT_TRUE(boxes.Shown().empty());
    boxes.Answer(IDNO); // closing: the changed mesh is not saved,
    boxes.Answer(IDNO); // nor the changed materials
}

} // namespace
