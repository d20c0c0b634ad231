/*
 * Draws frames made of nothing but clears and checks the presented picture exactly, with no colour
 * tolerance. The pixels are read through the fixture's window, as a rectangle copied to memory,
 * and from a captured TGA image. The checks follow rdEndFrame because they look at the presented
 * picture.
 */
#include "render/RenderDeviceFrame.h"
#include "render/ScreenCapture.h"
#include "testing/GLDeviceFixture.h"

#include "foundation/TgaImage.h"

#include <cstdint>
#include <vector>

namespace {

using FrameGLTest = GLDeviceTest;

TEST_F(FrameGLTest, ClearedFrameIsPresentedIntoTheWindow)
{
    rdSetClearColor(0x00336699); // alpha 0: the default clear includes the colour buffer
    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    rdEndFrame();
    ASSERT_EQ(window.front.width, kSide);
    ASSERT_EQ(window.front.height, kSide);
    for (int y : {0, 31, 63})
        for (int x : {0, 32, 63})
            EXPECT_TRUE(NearColour(Pixel(x, y), 0x336699, 0)) << x << ", " << y;

    rdSetClearColor(0x00C08040);
    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    // Right and bottom edges are exclusive: this covers x 0 to 7 and y 0 to 3, so (7, 3) is its
    // last pixel while (8, 3) and (7, 4) keep the frame's clear colour.
    D3DRECT corner{0, 0, 8, 4};
    rdClear(0xFF102030, 1.0f, 0, D3DCLEAR_TARGET, &corner);
    rdEndFrame();
    EXPECT_TRUE(NearColour(Pixel(7, 3), 0x102030, 0));
    EXPECT_TRUE(NearColour(Pixel(8, 3), 0xC08040, 0));
    EXPECT_TRUE(NearColour(Pixel(7, 4), 0xC08040, 0));
}

TEST_F(FrameGLTest, PresentedPictureIsReadBackAndCaptured)
{
    rdSetClearColor(0x00C08040);
    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    D3DRECT topLeft{0, 0, 2, 1};
    rdClear(0xFF010203, 1.0f, 0, D3DCLEAR_TARGET, &topLeft);
    rdEndFrame();

    // Two rows of 3 pixels at 3 bytes make 18 bytes, with no padding between rows; a byte left
    // unwritten keeps 0xEE and fails the comparison.
    std::vector<std::uint8_t> block(3 * 3 * 2, 0xEE);
    rdReadScreenRect(block.data(), 0, 0, 3, 2);
    const std::vector<std::uint8_t> expected{3, 2, 1, 3, 2, 1, 0x40, 0x80, 0xC0, // blue, green, red
                                             0x40, 0x80, 0xC0, 0x40, 0x80, 0xC0, 0x40, 0x80, 0xC0};
    EXPECT_EQ(block, expected);

    rdCaptureScreen("shot.tga");
    TgaImage shot;
    ASSERT_EQ(shot.Load("shot.tga"), kTgaOk);
    TgaImageInfo info;
    ASSERT_EQ(shot.GetInfo(info), kTgaOk);
    EXPECT_EQ(info.width, kSide);
    EXPECT_EQ(info.height, kSide);
    EXPECT_EQ(info.pixelDepth, 24);
    ASSERT_NE(info.pixels, nullptr);
    EXPECT_EQ(info.pixels[0], 3);
    EXPECT_EQ(info.pixels[2], 1);
    const std::uint8_t* last = info.pixels + (std::size_t{kSide} * kSide - 1) * 3;
    EXPECT_EQ(last[0], 0x40);
    EXPECT_EQ(last[2], 0xC0);
}

} // namespace
