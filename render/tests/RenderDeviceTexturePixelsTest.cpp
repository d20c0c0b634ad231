/*
 * Checks locking a texture, writing single pixels into it and unlocking it, and the packing of
 * colours and normals into words. The fixture builds one small texture record in slot 1, and the
 * tests then follow the order the calls need: lock, put pixels, unlock. Written pixels are read
 * back as raw bytes from the locked memory, so byte order and row pitch are tested too.
 */
#include "platform/d3d8/Texture.h"
#include "render/RenderDeviceTexturePixels.h"
#include "testing/RenderDeviceFixture.h"

#include <cstring>
#include <vector>

namespace {

class RenderDeviceTexturePixelsTest : public RenderDeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenWindowed()); }

    // A 4 x 4 texture record of one entry of the pixel-format table in slot 1.
    TextureRecord& AddTexture(PixelFormatEntry entry, bool dynamic = false)
    {
        auto t = std::make_unique<TextureRecord>();
        t->pixelFormat = g_renderDevice.pixelFormats[entry];
        t->width = t->height = 4;
        t->levelCount = 1;
        t->dynamic = dynamic ? 1 : 0;
        const DWORD usage = dynamic ? DWORD{D3DUSAGE_DYNAMIC} : 0;
        // Direct3D 8 does not allow dynamic usage in the managed pool, hence the default pool for
        // dynamic textures.
        EXPECT_EQ(g_renderDevice.device->CreateTexture(4, 4, 1, usage, t->pixelFormat.format,
                                                       dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &t->texture),
                  D3D_OK);
        // Replaces the record of an earlier call, so a reference returned before is no longer
        // valid after this.
        g_renderDevice.textures[1] = std::move(t);
        return *g_renderDevice.textures[1];
    }

    // Valid between lock and unlock, because lockedBits is null outside that span.
    std::vector<std::uint8_t> PixelBytes(const TextureRecord& t, int x, int y)
    {
        const std::uint8_t* at = static_cast<const std::uint8_t*>(t.lockedBits) + y * t.rowPitch +
            x * static_cast<int>(t.pixelFormat.bytesPerPixel);
        return {at, at + t.pixelFormat.bytesPerPixel};
    }
};

TEST_F(RenderDeviceTexturePixelsTest, PixelsArePackedIntoTheTextureFormat)
{
    // Channels lose their low bits and are stored low byte first. For R5G6B5, 255, 128, 64 become
    // 31, 32, 8, which pack to 0xFC08 and so to bytes 08 FC. Without the alpha call an A8R8G8B8
    // pixel gets alpha 0, whatever the case's a says.
    const struct {
        PixelFormatEntry entry;
        bool alpha;
        std::uint32_t r, g, b, a;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {kPixelFormatR5G6B5, false, 255, 128, 64, 0, {0x08, 0xFC}},
        {kPixelFormatA8R8G8B8, false, 1, 2, 3, 255, {3, 2, 1, 0}},
        {kPixelFormatA8R8G8B8, true, 1, 2, 3, 255, {3, 2, 1, 0xFF}},
        {kPixelFormatR8G8B8, false, 1, 2, 3, 0, {3, 2, 1}},
        {kPixelFormatA4R4G4B4, true, 0xF0, 0x80, 0x10, 0xA0, {0x81, 0xAF}},
    };
    for (const auto& c : cases) {
        TextureRecord& t = AddTexture(c.entry);
        ASSERT_EQ(rdLockTexture(1, 0), 0);
        EXPECT_EQ(t.lockRect[0], -1);
        // The alpha form takes one more coordinate, the slice, which is 0 for a 2D texture.
        const int result = c.alpha ? rdPutPixelRgba(1, 2, 3, 0, c.r, c.g, c.b, c.a) : rdPutPixelRgb(1, 2, 3, c.r, c.g, c.b);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(PixelBytes(t, 2, 3), c.bytes) << "entry " << c.entry;
        EXPECT_EQ(rdUnlockTexture(1, 0), 0);
        EXPECT_EQ(t.lockedBits, nullptr);
        SafeRelease(t.texture);
    }
}

TEST_F(RenderDeviceTexturePixelsTest, LockStateAndCoordinatesAreChecked)
{
    TextureRecord& t = AddTexture(kPixelFormatA8R8G8B8);
    EXPECT_EQ(rdPutPixelRgb(1, 0, 0, 1, 2, 3), -1) << "not locked";
    EXPECT_EQ(rdUnlockTexture(1, 0), -1);
    ASSERT_EQ(rdLockTexture(1, 0), 0);
    // A second lock is refused while the first is held, and the first stays usable for the writes
    // below.
    EXPECT_EQ(rdLockTexture(1, 0), -1);
    // The texture is 4 x 4, so 4 is the first coordinate past the edge and 3, 3 below is the last
    // good pixel.
    for (auto [x, y] : {std::pair{4, 0}, {0, 4}, {-1, 0}, {0, -1}})
        EXPECT_EQ(rdPutPixelRgb(1, x, y, 1, 2, 3), -1) << x << "," << y;
    EXPECT_EQ(rdPutPixelRgba(1, 0, 0, 1, 1, 2, 3, 4), -1) << "a 2D texture has one slice";
    EXPECT_EQ(rdPutPixelRgb(1, 3, 3, 1, 2, 3), 0);
    for (TextureHandle bad : {-1, 0, 2048})
        EXPECT_EQ(rdLockTexture(bad, 0), -1);
    EXPECT_EQ(rdUnlockTexture(1, 0), 0);
    SafeRelease(t.texture);
}

TEST_F(RenderDeviceTexturePixelsTest, DynamicTexturesLockWithDiscardAndRefusedLocksAreReported)
{
    TextureRecord& t = AddTexture(kPixelFormatX8R8G8B8, true);
    Log().Clear();
    ASSERT_EQ(rdLockTexture(1, 0), 0);
    // The last LockRect argument holds the flags; 0x2000 is D3DLOCK_DISCARD.
    EXPECT_EQ(Log().Find("LockRect")[0]->args.back(), "0x2000");
    rdUnlockTexture(1, 0);
    SafeRelease(t.texture);

    TextureRecord& target = AddTexture(kPixelFormatA8R8G8B8);
    // The texture is swapped under a record that does not mark it as a render target, so the
    // refusal comes from the device's own lock call.
    SafeRelease(target.texture);
    ASSERT_EQ(g_renderDevice.device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                   &target.texture),
              D3D_OK);
    EXPECT_EQ(rdLockTexture(1, 0), -1) << "render targets cannot be locked";
    EXPECT_EQ(target.lockedBits, nullptr);
    EXPECT_EQ(rdPutPixelRgb(1, 0, 0, 1, 2, 3), -1);
    SafeRelease(target.texture);
}

TEST(RenderDeviceColourPacking, ColourToArgbAndNormals)
{
    // Halves are cut, not rounded: 0.5 x 255 = 127.5 gives 0x7F. The first field has no effect on
    // the result.
    EXPECT_EQ(rdColorToArgb({0x12345678, 1.0f, 0.5f, 0.0f, 1.0f}), 0xFFFF7F00u);
    EXPECT_EQ(rdColorToArgb({0, 1.5f, -0.2f, 2.0f, 0.5f}), 0x7FFF00FFu) << "each channel clamps to 0..255";
    // Components map from -1..1 to 0..255 with x in the red byte, y in green and z in blue; 0
    // lands on 0x7F and the top byte stays 0.
    EXPECT_EQ(rdiPackNormal(0, 0, 1), 0x007F7FFFu);
    EXPECT_EQ(rdiPackNormal(-1, 1, 0), 0x0000FF7Fu);
}

} // namespace
