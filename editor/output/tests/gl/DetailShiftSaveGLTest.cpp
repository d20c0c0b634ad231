// A texture the device holds shrunk by the material's detail setting is
// saved from the editor's full-size picture.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "platform/win32/StringCompare.h"
#include "render/TextureTable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

class DetailShiftSaveGLTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        // the crate's material as the editor writes it, so its refresh changes nothing
        MaterialRecord crate;
        crate.ambientIntensity = 1.0f;
        crate.specularPower = 1.0f;
        // A detail of 1 makes the device hold the texture at half of each side, which the width
        // and height checks of the test count on.
        crate.forcedTextureDetail = 1;
        crate.maps[kMapDiffuse].name = "crate\\crate";
        crate.maps[kMapBump].name = "common\\default_bump";
        crate.maps[kMapGloss].name = "common\\default_gloss";
        crate.maps[kMapReflection].name = "common\\default_reflection";
        const std::optional<std::string> text = WriteMaterialText(crate);
        ASSERT_TRUE(text);
        // The material has to be on disk before the editor starts on the crate below.
        WriteFileBytes(game / "Models" / "crate.mtl", *text);
        ASSERT_TRUE(StartOnTheCrate());
    }

    static TextureEntry* CrateDiffuse()
    {
        // Rows may have no material, so the pointer is tested before the name. The first match
        // wins, and null means that no object uses the texture.
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            MaterialRecord* material = SceneObjectTable.records[i].material;
            if (material && EqualsNoCase(material->maps[kMapDiffuse].name, "crate\\crate"))
                return &material->maps[kMapDiffuse];
        }
        return nullptr;
    }
};

std::uint16_t TgaSide(const std::string& tga, int at)
{
    // TGA numbers are stored low byte first: the bytes 0x40 0x01 give 0x0140, or 320. The unsigned
    // casts keep a byte of 0x80 or more from filling the upper bits with its sign.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(tga.at(at)) |
                                      static_cast<std::uint8_t>(tga.at(at + 1)) << 8);
}

TEST_F(DetailShiftSaveGLTest, ShrunkDeviceTextureSavesAtTheFileSize)
{
    const std::filesystem::path file = game / "Textures" / "crate" / "crate.tga";
    const std::string before = ReadFileBytes(file);
    TextureEntry* diffuse = CrateDiffuse();
    ASSERT_NE(diffuse, nullptr);
    ASSERT_GE(diffuse->textureHandle, 0);
    // A TGA header holds the width at byte 12 and the height at byte 14.
    EXPECT_EQ(GetTextureWidth(diffuse->textureHandle), TgaSide(before, 12) / 2u);
    EXPECT_EQ(GetTextureHeight(diffuse->textureHandle), TgaSide(before, 14) / 2u);
    ASSERT_TRUE(diffuse->image);
    EXPECT_EQ(diffuse->image->image.width(), TgaSide(before, 12));

    // Marks the entry as changed while its pixels stay as they were, so the saved file must equal
    // the one read before.
    diffuse->flags |= kTextureChanged;
    g_editorCore.texturesChanged = 1;
    // With the file gone, the comparison below can pass only if the save writes it again.
    std::filesystem::remove(file);
    g_editorCore.SaveChangedTextures();

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ReadFileBytes(file), before); // same size, same pixels
    EXPECT_EQ(diffuse->flags & kTextureChanged, 0);
}

} // namespace
