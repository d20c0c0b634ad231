/*
 * Checks where a clipboard picture goes while the emitter dialog is open. With the dialog visible,
 * a picture of the preview's size changes the selected emitter's texture, and one that does not
 * qualify is dropped without touching the current texture. With the dialog hidden, the paste goes
 * to the current texture as usual. The tests hold handles to both textures, so each can see that
 * the other was left alone.
 */
#include "editor/clipboard/tests/gui/TexturePasteFixture.h"

#include "EditorResources.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Window.h"
#include "testing/TgaFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Unlike the emitter texture's pixels in colour and alpha, so a paste into the wrong texture is
// noticed.
constexpr QRgb kCurrentFill = 0xFF0A0B0C;

// The emitter dialog shown over the current material, its emitter's
// texture "tex\fire\flame": 8 x 8 pixels of 0x80102030.
class EmitterTexturePasteTest : public TexturePasteTest {
protected:
    void SetUp() override
    {
        TexturePasteTest::SetUp();
        SetResourceModule(&EditorResources());
        core.particleTextureFolder = "tex";
        std::filesystem::create_directories("tex/fire");
        std::string pixels;
        // The file stores each pixel as blue, green, red, alpha, so these bytes read back as
        // 0x80102030.
        for (int i = 0; i < 64; ++i)
            pixels += std::string{'\x30', '\x20', '\x10', '\x80'};
        WriteFileBytes("tex/fire/flame.tga", MakeTgaFile({2, 0, 8, 8, 32, 0x28, {}, pixels}));
        // Together with the core's folder "tex" these two names give the path that EmitterTexture
        // loads.
        std::strcpy(emitter.params.textureName, "flame");
        std::strcpy(emitter.params.textureDirectory, "fire");
        ASSERT_TRUE(g_advancedEmitDlg.Create(IDD_ADVANCED_EMIT));
        g_advancedEmitDlg.ShowWindow(SW_SHOW);
        g_advancedEmitDlg.currentEmitter = &emitter;
        g_advancedEmitDlg.LoadTexturePreview("tex/fire/flame.tga");
        // The size cases depend on an 8 x 8 preview, so a preview that did not load stops the test
        // here.
        ASSERT_EQ(g_advancedEmitDlg.preview.width, 8);
        g_emitterWindow.selectedEmitter = 0;
        current = MakeTexture(record, 8, kTextureColor, kCurrentFill);
    }
    void TearDown() override
    {
        // The dialog and the emitter window are globals, while the emitter is a member of the
        // fixture. The dialog therefore has to let go of it before the fixture is destroyed, and
        // the base class clears up last.
        StopEmitterRecord(emitter);
        g_advancedEmitDlg.currentEmitter = nullptr;
        g_advancedEmitDlg.DestroyWindow();
        g_advancedEmitDlg.preview = {};
        g_emitterWindow.selectedEmitter = 0;
        core.particleTextureFolder.clear();
        TexturePasteTest::TearDown();
    }
    // Loads by the emitter's own path, so the handle is expected to show what a paste wrote into
    // the emitter's texture.
    static TextureHandle EmitterTexture() { return rdLoadTexture("tex\\fire\\flame", 0, kTextureColor, -1); }

    EmitterRecord emitter;
    TextureHandle current = -1;
};

TEST_F(EmitterTexturePasteTest, WhileTheDialogShowsAPictureOfThePreviewSizeGoesIntoTheSelectedEmittersTexture)
{
    struct Case {
        const char* name;
        int pictureSide;
        int selectedEmitter;
        bool intoEmitter;
    };
    // The second and third rows each break one condition of the first.
    const Case cases[] = {
        {"the preview's size with an emitter selected", 8, 0, true},
        {"another size", 4, 0, false},
        {"the system row selected", 8, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureHandle texture = EmitterTexture();
        ASSERT_NE(texture, -1);
        g_emitterWindow.selectedEmitter = c.selectedEmitter;
        Offer(TrueColour(c.pictureSide, c.pictureSide, qRgb(0x60, 0x50, 0x40)));
        EXPECT_EQ(Texel(texture, 7, 7), c.intoEmitter ? 0x80605040u : 0x80102030u);
        // This holds for the system row too, where the 8 x 8 picture would fit the current
        // texture: a visible dialog keeps the paste away from it.
        EXPECT_EQ(Texel(current, 7, 7), kCurrentFill) << "the current texture is left alone";
        // The first turn changes the texture, yet the next one expects the file's pixels again, so
        // the handle must be given back for the load to start afresh.
        rdReleaseTexture(texture);
    }
}

// The three pastes build on one another: blue 0x40 becomes the alpha, then index 0x22 does, and
// finally the true-colour picture replaces the colours while the 0x22 stays.
TEST_F(EmitterTexturePasteTest, TheModeDecidesTheAlphaOfTheEmittersTexture)
{
    const TextureHandle texture = EmitterTexture();
    g_textureWindow.clipboardMode = 1;
    Offer(TrueColour(8, 8, qRgb(0x60, 0x50, 0x40)));
    EXPECT_EQ(Texel(texture, 2, 3), 0x40102030u);
    g_textureWindow.clipboardMode = 2;
    Offer(Indexed(8, 8, 0x22));
    EXPECT_EQ(Texel(texture, 2, 3), 0x22102030u);
    Offer(TrueColour(8, 8, qRgb(0x61, 0x51, 0x41)));
    EXPECT_EQ(Texel(texture, 2, 3), 0x22615141u);
}

TEST_F(EmitterTexturePasteTest, WithTheDialogHiddenTheCurrentTextureTakesThePicture)
{
    const TextureHandle texture = EmitterTexture();
    g_advancedEmitDlg.ShowWindow(SW_HIDE);
    Offer(TrueColour(8, 8, qRgb(0x60, 0x50, 0x40)));
    EXPECT_EQ(Texel(texture, 7, 7), 0x80102030u);
    // The current texture keeps its own alpha 0xFF and takes the colours 0x605040.
    EXPECT_EQ(Texel(current, 7, 7), 0xFF605040u);
}

} // namespace
