/*
 * Checks reading texels back as 8-bit channels, saving a texture as a TGA file, and capturing the
 * window's picture. The texel tests go round the render calls on one side, either by planting raw
 * bytes in the backend's memory or by reading them there, so that reader and writer are not tested
 * against each other alone. The capture test paints a front image whose pixels encode their own
 * position.
 */
#include "render/ScreenCapture.h"
#include "render/TexelAccess.h"
#include "render/TextureConversion.h"
#include "render/RenderDeviceTexturePixels.h"
#include "render/tests/TextureFixture.h"

#include <vector>

namespace {

class TexelAccessTest : public TextureTest {
protected:
    void SetUp() override { Open(); }
};

TEST_F(TexelAccessTest, TexelsReadAsEightBitChannels)
{
    struct Case {
        std::uint32_t kind;
        std::int32_t bitDepth;
        std::uint32_t stored;
        std::uint32_t r, g, b, a;
    };
    // Narrow channels are widened with zero low bits: 31 in five bits reads as 248 and 0xA in four
    // bits as 0xA0. Alpha reads as 255 unless the kind is 1.
    const Case cases[] = {
        {0, 32, 0x00332211, 0x33, 0x22, 0x11, 255}, // R8G8B8: bytes blue, green, red
        {1, 32, 0x80112233, 0x11, 0x22, 0x33, 0x80},
        {5, 32, 0x80112233, 0x11, 0x22, 0x33, 255}, // alpha only for kind 1
        {1, 16, 0xF0A5, 0x00, 0xA0, 0x50, 0xF0},
        {0, 16, 0xF800, 248, 0, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.bitDepth << " bits");
        TextureHandle h = rdCreateTexture(4, 4, c.bitDepth, 0, c.kind, false, -1);
        ASSERT_GE(h, 0);
        PixelStore& p = Level(h, 0);
        const std::uint32_t bytes = Record(h).pixelFormat.bytesPerPixel;
        // Plants the texel at x 3, y 2 without a lock. Copying the low bytes of the word fits
        // formats of 2, 3 and 4 bytes because they are stored low byte first.
        std::memcpy(p.Bytes().data() + p.RowPitch() * 2 + 3 * bytes, &c.stored, bytes);
        std::uint32_t r = 1, g = 1, b = 1, a = 1;
        EXPECT_EQ(GetTexturePixel(h, 3, 2, &r, &g, &b, &a), -1); // not locked
        ASSERT_EQ(rdLockTexture(h, 0), 0);
        EXPECT_EQ(GetTexturePixel(h, 3, 2, &r, &g, &b, &a), 0);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(GetTexturePixel(h, 4, 0, &r, &g, &b, &a), -1);
        EXPECT_EQ(GetTexturePixel(h, 0, -1, &r, &g, &b, &a), -1);
        rdUnlockTexture(h, 0);
        rdReleaseTexture(h);
    }
    std::uint32_t r = 7, g = 7, b = 7, a = 7;
    EXPECT_EQ(GetTexturePixel(2048, 0, 0, &r, &g, &b, &a), -1);
    // A bad handle leaves the outputs untouched: four sevens make 28.
    EXPECT_EQ(r + g + b + a, 28u);
}

TEST_F(TexelAccessTest, SavedTextureLoadsWithTheSameTexels)
{
    TextureHandle h = rdCreateTexture(8, 4, 32, 0, 1, false, -1);
    std::vector<std::uint32_t> image(8 * 4);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint32_t>(i * 0x01030507u);
    // Compared later in place of image, so the check holds even if the call works inside the
    // buffer it is given.
    std::vector<std::uint32_t> copy = image;
    rdSetTexturePixels(h, image.data(), false);
    rdSaveTextureTga(h, "saved.tga");
    EXPECT_EQ(Record(h).lockedBits, nullptr);
    TextureHandle loaded = rdLoadTexture("saved", 0, 0, -1);
    ASSERT_GE(loaded, 0);
    // Kind 1 shows that the alpha channel came back from the file.
    EXPECT_EQ(GetTextureKind(loaded), 1u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Texel32(loaded, 0, x, y), copy[static_cast<std::size_t>(y) * 8 + x]);
    rdSaveTextureTga(-1, "nothing.tga");
    EXPECT_FALSE(std::filesystem::exists("nothing.tga"));
}

TEST_F(TexelAccessTest, CaptureTakesTheWindowsPresentedPicture)
{
    FrontImage& front = window.front;
    front.width = 640;
    front.height = 640;
    front.pixels.resize(640 * 640);
    // Stores x in the low bits and y from bit 12 up, so a pixel tells where it came from.
    for (std::size_t i = 0; i < front.pixels.size(); ++i)
        front.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i % 640) | static_cast<std::uint32_t>(i / 640) << 12;
    // The 646 x 665 window holds a 640 x 640 picture; moving it sideways must not change the
    // capture.
    for (LONG left : {10, 300}) {
        window.rect = {left, 20, left + 646, 20 + 665};
        rdCaptureScreen("shot.tga");
        const std::string file = ReadFileBytes("shot.tga");
        // An 18-byte TGA header, then three bytes per pixel. Byte 16 is the pixel depth, and 0x20
        // in byte 17 means rows run from the top.
        ASSERT_EQ(file.size(), 18u + 640 * 640 * 3);
        EXPECT_EQ(file[16], 24);
        EXPECT_EQ(file[17], 0x20);
        auto pixel = [&](int x, int y) {
            const std::size_t at = 18 + (static_cast<std::size_t>(y) * 640 + x) * 3;
            return static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8 |
                   static_cast<std::uint8_t>(file[at + 2]) << 16;
        };
        EXPECT_EQ(pixel(0, 0), 0);
        EXPECT_EQ(pixel(5, 7), (7 << 12) | 5);
        EXPECT_EQ(pixel(639, 639) & 0xFF, 639 & 0xFF);
    }
    std::vector<std::uint8_t> block(3 * 2 * 3, 0xEE);
    // The right and bottom edges are exclusive, so this is 3 x 2 pixels packed without row
    // padding. Byte 15 is the blue of the last pixel, at x = 4.
    rdReadScreenRect(block.data(), 2, 3, 5, 5);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[1], (3 << 4) & 0xFF);
    EXPECT_EQ(block[3 * 3 + 3 * 2], 4);
    rdReadScreenRect(block.data(), 5, 5, 5, 9); // empty: nothing written
}

} // namespace
