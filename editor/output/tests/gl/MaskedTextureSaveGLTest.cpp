// A 16-bit texture with a mask, changed through the clipboard as the artist
// does it and saved with Save Textures: its depth and its mask stay.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/MainFrame.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "platform/win32/StringCompare.h"
#include "testing/TgaFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <cstdint>
#include <string>

namespace {

// 4 x 2 pixels of A1R5G5B5, top row first; the top bit clear is the mask.
const std::uint16_t kMaskedWords[] = {0x7C00, 0x83E0, 0x801F, 0x0421, 0xFFFF, 0x0000, 0x8000, 0x7FFF};

std::string Words(const std::uint16_t (&words)[8])
{
    std::string bytes;
    for (std::uint16_t word : words) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes;
}

class MaskedTextureSaveGLTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        TgaFixture tga;
        tga.width = 4;
        tga.height = 2;
        tga.pixelDepth = 16;
        tga.descriptor = 0x21; // rows from the top, one alpha bit
        tga.pixels = Words(kMaskedWords);
        WriteFileBytes(texture, MakeTgaFile(tga));
        ASSERT_TRUE(StartOnTheCrate());
    }

    const std::filesystem::path texture = game / "Textures" / "crate" / "crate.tga";
};

TEST_F(MaskedTextureSaveGLTest, APastedPictureIsSavedInSixteenBitsWithTheMaskAsItWas)
{
    ASSERT_NE(g_currentMaterial, nullptr);
    ASSERT_TRUE(EqualsNoCase(g_currentMaterial->currentTextureName, "crate\\crate"));
    g_textureWindow.clipboardMode = 2; // a true-colour picture replaces the colours
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0x08, 0x10, 0x18)); // five bits 1, 2, 3
    QApplication::clipboard()->setImage(picture);
    QApplication::processEvents();
    ASSERT_EQ(g_editorCore.texturesChanged, 1);

    boxes.Answer(IDYES); // "Do you want to save all changed textures?"
    ASSERT_TRUE(g_mainFrame->OnCmdMsg(ID_SAVE_TEXTURES, CommandPass::Execute, nullptr));

    const std::string saved = ReadFileBytes(texture);
    ASSERT_EQ(saved.size(), 18u + 4 * 2 * 2);
    EXPECT_EQ(saved[2], 2);     // true colour
    EXPECT_EQ(saved[16], 16);   // bits per pixel
    EXPECT_EQ(saved[17], 0x21); // rows from the top, one alpha bit
    std::uint16_t expected[8];
    for (int i = 0; i < 8; ++i)
        expected[i] = static_cast<std::uint16_t>((kMaskedWords[i] & 0x8000) | 1 << 10 | 2 << 5 | 3);
    EXPECT_EQ(saved.substr(18), Words(expected));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(g_editorCore.texturesChanged, 0);
}

} // namespace
