/*
 * Switches the test texture on and off through the editor core and checks that nothing of it stays
 * behind. The first toggle gives the current material another bitmap and writes a pattern into its
 * device texture; the second restores both along with the edited flag. The saved state belongs to
 * the material it was taken from, even if another one is current by then. Releasing the mesh has
 * to drop that state, because the material goes with it.
 */
#include "editor/clipboard/tests/gui/TexturePasteFixture.h"

#include "editor/app/StartFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The alpha is neither 0 nor 0xFF, so restoring the colours alone would not pass for a texture
// with alpha.
constexpr QRgb kToggleFill = 0x40A0B0C0;

class TestTextureToggleTest : public TexturePasteTest {
protected:
    void SetUp() override
    {
        TexturePasteTest::SetUp();
        g_startFolder = dir.Path().string(); // without a tile.tga
        core.testTextureShown = 0;
    }
    void TearDown() override
    {
        // The start folder is a global, so it must not go on naming this test's directory.
        g_startFolder.clear();
        TexturePasteTest::TearDown();
    }
};

TEST_F(TestTextureToggleTest, TogglingTwicePutsBackTheBitmapThePixelsAndTheFlags)
{
    // a 64 x 64 device texture behind a 128 x 128 picture
    const TextureHandle diffuse = MakeTexture(record, 64, kTextureColorAlpha, kToggleFill, 128);
    // A second reference keeps the original picture alive, so it can be examined while the test
    // texture shows and compared by identity afterwards.
    const ImageRef before = record.currentImage;
    record.maps[kMapDiffuse].flags = 0;

    core.ToggleTestTexture();
    EXPECT_EQ(core.testTextureShown, 1u);
    // The toggle must install a new image object. Painting into the old one would destroy the
    // picture that the second toggle brings back.
    ASSERT_NE(record.currentImage.get(), before.get());
    EXPECT_EQ(record.currentImage->GetSize(), CSize(128, 128));
    EXPECT_EQ(Shown(3, 5) & 0xFFFFFF, 0x00800Au);
    EXPECT_EQ(Shown(99, 100) & 0xFFFFFF, 0x00800Au) << "the bitmap has the picture's size";
    EXPECT_EQ(Texel(diffuse, 1, 9), 0x0080000Au) << "the device gets the pattern at its own size, alpha 0";
    EXPECT_EQ(Texel(diffuse, 63, 62), 0u);
    EXPECT_EQ(before->image.pixel(3, 5), kToggleFill) << "the texture's own picture is untouched";
    // Showing the pattern is no edit, so the texture must not be marked as changed.
    EXPECT_EQ(record.maps[kMapDiffuse].flags & kTextureChanged, 0);

    core.ToggleTestTexture();
    EXPECT_EQ(core.testTextureShown, 0u);
    // The same object is expected, not an equal copy.
    EXPECT_EQ(record.currentImage.get(), before.get());
    EXPECT_EQ(Texel(diffuse, 1, 9), kToggleFill) << "colours and alpha come back";
    EXPECT_EQ(Texel(diffuse, 63, 62), kToggleFill);
    EXPECT_EQ(record.maps[kMapDiffuse].flags & kTextureChanged, 0);
    EXPECT_EQ(core.texturesChanged, 0);
}

// A paste reaches the device while the pattern shows, but switching off returns to the state saved
// before the pattern, so the pasted colours, the changed flag and the counter all go back.
TEST_F(TestTextureToggleTest, APasteWhileTheTestTextureShowsIsUndoneWithItsEditedFlag)
{
    const TextureHandle diffuse = MakeTexture(record, 16, kTextureColorAlpha, kToggleFill);
    core.ToggleTestTexture();
    Offer(TrueColour(16, 16, qRgb(1, 2, 3)));
    EXPECT_EQ(Texel(diffuse, 0, 0) & 0xFFFFFF, 0x010203u);
    core.ToggleTestTexture();
    EXPECT_EQ(Texel(diffuse, 0, 0), kToggleFill);
    EXPECT_EQ(Shown(0, 0), kToggleFill);
    EXPECT_EQ(record.maps[kMapDiffuse].flags & kTextureChanged, 0);
    EXPECT_EQ(core.texturesChanged, 0);
}

TEST_F(TestTextureToggleTest, TurningOffInAnotherMaterialPutsBackTheFirst)
{
    const TextureHandle first = MakeTexture(record, 16, kTextureColor, kToggleFill);
    MaterialRecord other;
    const TextureHandle second = MakeTexture(other, 16, kTextureColor, 0xFF010101);
    core.ToggleTestTexture(); // in record
    g_currentMaterial = &other;
    // Turns off, although the current material never had the pattern: the shown state is the
    // core's, not the material's.
    core.ToggleTestTexture();
    EXPECT_EQ(core.testTextureShown, 0u);
    EXPECT_EQ(Texel(first, 3, 5) & 0xFFFFFF, kToggleFill & 0xFFFFFF);
    EXPECT_EQ(record.currentImage.get(), record.maps[kMapDiffuse].image.get());
    EXPECT_EQ(Texel(second, 3, 5), 0xFF010101u) << "the other material is left alone";
    EXPECT_EQ(other.currentImage.get(), other.maps[kMapDiffuse].image.get());
}

TEST_F(TestTextureToggleTest, ReleasingTheMeshDropsTheStateAndTheFlag)
{
    // The fixture's entry points at record, a member that must not be deleted. The table is
    // rebuilt around a material from the heap before the mesh is released.
    FreeSceneObjectTable();
    AllocateSceneObjectTable(1);
    auto* released = new MaterialRecord; // the release deletes it
    SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
    object.material = released;
    object.flags = kObjectWithMaterialFlags;
    g_currentMaterial = released;
    MakeTexture(*released, 16, kTextureColor, kToggleFill);
    core.ToggleTestTexture();
    ASSERT_EQ(core.testTextureShown, 1u);

    core.ReleaseMesh();
    EXPECT_EQ(core.testTextureShown, 0u);

    AllocateSceneObjectTable(1);
    SceneObjectTable.records[SceneObjectTable.count++].material = &record;
    g_currentMaterial = &record;
    // A state left over from the deleted material would turn the first of these two toggles into a
    // switch-off. With a clean start they go on and off again.
    const TextureHandle texture = MakeTexture(record, 16, kTextureColor, kToggleFill);
    core.ToggleTestTexture();
    core.ToggleTestTexture();
    // A kTextureColor texture reads back as opaque: 0x40A0B0C0 becomes 0xFFA0B0C0.
    EXPECT_EQ(Texel(texture, 3, 5), kToggleFill | 0xFF000000u);
    EXPECT_EQ(record.currentImage.get(), record.maps[kMapDiffuse].image.get());
}

// Without a material there is no bitmap to replace, so the toggle must not report the test texture
// as shown.
TEST_F(TestTextureToggleTest, WithoutACurrentMaterialNothingHappens)
{
    g_currentMaterial = nullptr;
    core.ToggleTestTexture();
    EXPECT_EQ(core.testTextureShown, 0u);
}

} // namespace
