/*
 * Prepares a current material and connects the texture window to the clipboard, so that tests can
 * offer a picture and read the result. SetUp opens the device first, and MakeTexture needs it;
 * MakeTexture then gives a material a device texture and a bitmap of one known fill. Offer runs
 * the paste to its end, after which Shown reads the bitmap and Texel the device. Much of the state
 * is global and survives a test, so SetUp and TearDown reset it.
 */
#pragma once
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/TextureWindow.h"
#include "platform/mfc/Clipboard.h"
#include "render/RenderDeviceTexturePixels.h"
#include "render/TexelAccess.h"
#include "render/TextureConversion.h"
#include "testing/QtTestApplication.h"
#include "testing/RenderDeviceFixture.h"
#include "testing/TempRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <cstdint>
#include <vector>

// A current material on the recording backend whose diffuse map is the
// current texture; the texture window hears the clipboard.
class TexturePasteTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        // Qt's clipboard and event loop need the application object, so it comes first.
        TestApplication();
        ASSERT_TRUE(OpenWindowed());
        AllocateSceneObjectTable(1);
        SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
        object.material = &record;
        object.flags = kObjectWithMaterialFlags;
        g_currentMaterial = &record;
        record.flags = kMaterialAutoClipboard;
        core.workMode = kWorkModeMeshes;
        core.texturesChanged = 0;
        g_textureWindow.clipboardMode = 2;
        g_textureWindow.ignoreNextClipboardChange = 0;
        // The window joins last, when the material, the mode and the flags that steer a paste are
        // in place.
        SetClipboardViewer(&g_textureWindow);
    }
    void TearDown() override
    {
        // Leaving the chain comes first, so that emptying the clipboard below no longer concerns
        // the window.
        ChangeClipboardChain(&g_textureWindow, nullptr);
        QApplication::clipboard()->clear();
        // The test texture's state refers to a material, so it is dropped before the table and the
        // current material go.
        core.DropTestTexture();
        FreeSceneObjectTable();
        g_currentMaterial = nullptr;
        core.texturesChanged = 0;
        TextureDetailShift = -1;
    }

    // A texture of the kind whose every texel and bitmap pixel is `fill`;
    // the bitmap is `bitmapSide` square (0: the texture's side).
    TextureHandle MakeTexture(MaterialRecord& material, int side, std::uint32_t kind, QRgb fill, int bitmapSide = 0)
    {
        const TextureHandle handle =
            rdCreateTexture(static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side), 32, 0, kind, false, -1);
        EXPECT_NE(handle, -1);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side, fill);
        EXPECT_TRUE(rdSetTexturePixels(handle, pixels.data(), false));
        TextureEntry& diffuse = material.maps[kMapDiffuse];
        diffuse.textureHandle = handle;
        diffuse.image = ImageRef::Make();
        // A bitmap larger than the texture stands for a picture that was reduced for the device:
        // side 16 with bitmapSide 64 gives a quarter of the size.
        const int shown = bitmapSide ? bitmapSide : side;
        diffuse.image->image = QImage(shown, shown, QImage::Format_ARGB32);
        diffuse.image->image.fill(fill);
        // The map and the material share one image object, not two copies, and some tests compare
        // the two pointers.
        material.currentImage = diffuse.image;
        material.currentTextureHandle = handle;
        material.currentTextureSlot = kMapDiffuse;
        return handle;
    }

    // Level-0 texel as 0xAARRGGBB; 0x12345678 when it cannot be read.
    static QRgb Texel(TextureHandle handle, int x, int y)
    {
        // These calls return 0 on success. The lock is released before the result is judged, so a
        // failed read leaves no texture locked.
        if (rdLockTexture(handle, 0) != 0)
            return 0x12345678;
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        const int result = GetTexturePixel(handle, x, y, &r, &g, &b, &a);
        rdUnlockTexture(handle, 0);
        return result == 0 ? qRgba(int(r), int(g), int(b), int(a)) : 0x12345678;
    }

    // Reads the fixture's record only; tests with a material of their own go through that
    // material's currentImage.
    QRgb Shown(int x, int y) const { return record.currentImage->image.pixel(x, y); }

    // Another program's picture on the clipboard.
    static void Offer(const QImage& picture)
    {
        // Running the events here delivers the change notice, so the paste is done when Offer
        // returns.
        QApplication::clipboard()->setImage(picture);
        QApplication::processEvents();
    }
    static QImage TrueColour(int width, int height, QRgb fill)
    {
        // This format has no alpha of its own, so an alpha found after a paste cannot have come
        // from the picture's fill.
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(fill);
        return picture;
    }
    // An indexed picture of grey entries, every pixel index `index`.
    static QImage Indexed(int width, int height, int index)
    {
        QImage picture(width, height, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, i, i));
        picture.setColorTable(table);
        // Entry i of the table is grey i, so the index is also the value of each colour byte: 0x40
        // shows as 0x404040. It has to lie within 0 to 255.
        picture.fill(static_cast<uint>(index));
        return picture;
    }

    TempRegistry registry;
    // An alias of the global core, not a copy: what a test changes here stays changed until it is
    // reset.
    EditorCore& core = g_editorCore;
    MaterialRecord record;
};
