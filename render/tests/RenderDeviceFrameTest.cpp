/*
 * Checks a frame from begin to end: what gets cleared, what happens when the device is inactive,
 * lost or needs a reset, and how the result is presented and timed. Beginning a frame is also
 * where a reset takes place; it releases device objects, resets, then restores buffers, states and
 * transforms from the layer's own records. The simulated backend chooses the device's condition
 * and can make a named call fail, and its call log shows what was sent and in which order. The log
 * is cleared just before the step being checked.
 */
#include "platform/d3d8/VertexBuffer.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceQueries.h"
#include "render/RenderDeviceReset.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceTransforms.h"
#include "testing/RenderDeviceFixture.h"

#include <string>
#include <vector>

namespace {

class RenderDeviceFrameTest : public RenderDeviceTest {
protected:
    // A dynamic vertex buffer in slot 0 with some streamed bytes.
    void AddStreamedBuffer()
    {
        // The stream position is set by hand below, so a reset has something other than zero to
        // clear.
        ASSERT_EQ(rdCreateVertexBuffer(0x42, 16, true, 0), 0);
        g_renderDevice.vertexBuffers[0]->used = 96;
    }

    const VertexBufferRecord& Buffer() const { return *g_renderDevice.vertexBuffers[0]; }
};

// Flags of -1 ask for the default: depth, plus stencil if the device has it, plus colour unless
// the clear colour is 0xFFFFFFFF. Explicit flags ignore that colour rule but still lose stencil on
// a device without it, so 7 becomes 0x3, while 5 passes unchanged with 8 stencil bits.
TEST_F(RenderDeviceFrameTest, DefaultClearFlagsFollowStencilAndClearColour)
{
    const struct {
        int depth, stencil;
        D3DCOLOR colour;
        int flags;
        const char* cleared;
    } cases[] = {
        {32, 0, 0xFFFFFFFF, -1, "0x2"}, {32, 0, 0x00123456, -1, "0x3"}, {32, 0, 0xFFFFFFFF, 7, "0x3"},
        {24, 8, 0xFFFFFFFF, -1, "0x6"}, {24, 8, 0x0000FFFF, -1, "0x7"}, {24, 8, 0xFFFFFFFF, 5, "0x5"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenWindowed(c.depth, c.stencil));
        rdSetClearColor(c.colour);
        Log().Clear();
        EXPECT_EQ(rdBeginFrame(c.flags), kFrameReady);
        const std::vector<const CallRecord*> clears = Log().Find("Clear");
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_EQ(clears[0]->args[2], c.cleared) << "stencil " << c.stencil << " colour " << std::hex << c.colour;
        EXPECT_EQ(clears[0]->result, D3D_OK);
        EXPECT_TRUE(Device().InScene());
        rdEndFrame();
        // Each case needs its own device, because the depth and stencil formats differ.
        rdShutdown();
    }
}

TEST_F(RenderDeviceFrameTest, InactiveAndLostDevicesDoNothing)
{
    ASSERT_TRUE(OpenWindowed());
    rdSetActive(false);
    Log().Clear();
    EXPECT_EQ(rdBeginFrame(-1), kFrameInactive);
    // An inactive layer makes no device call, not even to ask for the device's condition.
    EXPECT_TRUE(Log().Records().empty());

    rdSetActive(true);
    backend.SetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(rdBeginFrame(-1), kFrameDeviceLost);
    // Asked twice, since a lost device must keep waiting without trying a reset.
    EXPECT_EQ(rdBeginFrame(-1), kFrameDeviceLost);
    EXPECT_EQ(Log().Count("Reset"), 0u);
    EXPECT_EQ(Log().Count("BeginScene"), 0u);
}

TEST_F(RenderDeviceFrameTest, NotResetDeviceIsResetWithStatesReplayedInOrder)
{
    ASSERT_TRUE(OpenWindowed());
    AddStreamedBuffer();
    // Stage 1 is set before stage 0, but the replay below starts with stage 0: it follows the
    // stored tables, not the order of the calls.
    rdSetColorOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 1);
    rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Matrix4 view;
    Matrix4Identity(view);
    // Element 14 of the flat matrix is row 3, column 2, which is checked as m[3][2] after the
    // reset.
    view[14] = 64.0f;
    rdSetTransform(kTransformView, view);
    // Set so that the test can show a texture transform is not replayed.
    rdSetTransform(kTransformTexture0, view);

    backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    Log().Clear();
    EXPECT_EQ(rdBeginFrame(-1), kFrameWasReset) << Log().Text();
    EXPECT_EQ(Log().Lines({"SetRenderState", "SetTextureStageState"}),
              (std::vector<std::string>{
                  "SetRenderState(D3DRS_ZENABLE, 1)",
                  "SetRenderState(D3DRS_ZWRITEENABLE, 1)",
                  "SetRenderState(D3DRS_CULLMODE, 1)",
                  "SetRenderState(D3DRS_LIGHTING, 0)",
                  "SetRenderState(D3DRS_COLORVERTEX, 0)",
                  "SetTextureStageState(0, D3DTSS_ALPHAOP, 2)",
                  "SetTextureStageState(0, D3DTSS_ALPHAARG1, 2)",
                  "SetTextureStageState(0, D3DTSS_ALPHAARG2, 0)",
                  "SetTextureStageState(1, D3DTSS_COLOROP, 4)",
                  "SetTextureStageState(1, D3DTSS_COLORARG1, 2)",
                  "SetTextureStageState(1, D3DTSS_COLORARG2, 0)",
              }));
    const std::vector<const CallRecord*> transforms = Log().Find("SetTransform");
    ASSERT_EQ(transforms.size(), 3u) << "only WORLD, VIEW and PROJECTION";
    EXPECT_EQ(transforms[0]->args[0], "D3DTS_WORLD");
    EXPECT_EQ(transforms[1]->args[0], "D3DTS_VIEW");
    EXPECT_EQ(transforms[2]->args[0], "D3DTS_PROJECTION");
    EXPECT_EQ(Device().State().transforms[D3DTS_VIEW].m[3][2], 64.0f);
    // In a flat 4x4 matrix the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) // never set: the shadow holds what a new device has
        EXPECT_EQ(Device().State().transforms[D3DTS_WORLD].m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(Buffer().used, 0u) << "the stream starts over";
    ASSERT_NE(Buffer().buffer, nullptr);
    EXPECT_TRUE(Device().InScene());
    // The record must name the back buffer the device has now, as the earlier one was given up for
    // the reset.
    EXPECT_EQ(g_renderDevice.currentTarget.color, Device().BackBuffer());
    rdEndFrame();

    // The reset is reported once; the next frame is an ordinary one.
    EXPECT_EQ(rdBeginFrame(-1), kFrameReady);
    rdEndFrame();
}

TEST_F(RenderDeviceFrameTest, FailedResetLeavesNoReleasedPointerAndIsRetried)
{
    ASSERT_TRUE(OpenWindowed());
    AddStreamedBuffer();
    backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    backend.FailNext("Reset", D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(rdBeginFrame(-1), kFrameDeviceLost);
    // The record stays in its slot with a null buffer, so a later reset can create it again.
    EXPECT_EQ(Buffer().buffer, nullptr);
    EXPECT_FALSE(Device().InScene());

    EXPECT_EQ(rdBeginFrame(-1), kFrameWasReset) << Log().Text();
    EXPECT_NE(Buffer().buffer, nullptr);
    rdEndFrame();
}

// The reset itself succeeds and only the buffer's recreation fails. The frame is refused, but the
// next one finds a working device and reports ready instead of another reset.
TEST_F(RenderDeviceFrameTest, FailedRecreationIsReportedAndLeavesNoPointer)
{
    ASSERT_TRUE(OpenWindowed());
    AddStreamedBuffer();
    backend.SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    backend.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(rdBeginFrame(-1), kFrameDeviceLost);
    EXPECT_EQ(Buffer().buffer, nullptr);
    EXPECT_EQ(rdBeginFrame(-1), kFrameReady);
    rdEndFrame();
}

TEST_F(RenderDeviceFrameTest, DynamicBuffersComeBackWithTheirCreationUsage)
{
    ASSERT_TRUE(OpenWindowed(24, 8, D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    // 0x218 is D3DUSAGE_DYNAMIC (0x200), D3DUSAGE_SOFTWAREPROCESSING (0x10) and D3DUSAGE_WRITEONLY
    // (0x8).
    ASSERT_EQ(rdiBufferUsage(true), 0x218u);
    AddStreamedBuffer();
    Log().Clear();
    ASSERT_TRUE(rdResetDevice()) << Log().Text();
    const std::vector<const CallRecord*> created = Log().Find("CreateVertexBuffer");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->args[1], "0x218");
}

TEST_F(RenderDeviceFrameTest, PresentRectanglePairs)
{
    ASSERT_TRUE(OpenWindowed());
    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    // A rectangle without area stands for the whole surface and is passed as null. Here the source
    // has left and right both 5; in the next pair the target is the empty one.
    rdAddPresentRect({5, 5, 5, 9}, {0, 0, 320, 320});
    rdAddPresentRect({0, 0, 64, 64}, {7, 0, 7, 0});
    Log().Clear();
    rdEndFrame();
    EXPECT_EQ(Log().Lines({"Present"}), (std::vector<std::string>{"Present(null, {0,0,320,320}, null, null)",
                                                                  "Present({0,0,64,64}, null, null, null)"}));
    // Ending the frame makes eight SetTexture calls, the number of texture stages in Direct3D 8.
    ASSERT_EQ(Log().Find("SetTexture").size(), 8u);

    // The list holds 32 pairs and the 33rd is dropped.
    for (int i = 0; i < 33; ++i)
        rdAddPresentRect({0, 0, 1, 1}, {0, 0, 1, 1});
    EXPECT_EQ(g_renderDevice.presentRectCount, 32);
    rdBeginFrame(-1);
    rdEndFrame();
    EXPECT_EQ(g_renderDevice.presentRectCount, 0);
    rdBeginFrame(-1);
    Log().Clear();
    rdEndFrame();
    // With no pairs left there is still one Present, for the whole window.
    EXPECT_EQ(Log().Lines({"Present"}), (std::vector<std::string>{"Present(null, null, null, null)"}));
}

TEST_F(RenderDeviceFrameTest, FpsChangesOnlyAfterMoreThanASecond)
{
    ASSERT_TRUE(OpenWindowed());
    rdEndFrame(); // at 5000 ms: the first update, 0 frames counted
    const FrameStatistics& s = g_renderDevice.statistics;
    EXPECT_EQ(s.updateTick, 5000u);
    // 25 frames of 40 ms reach exactly 1000 ms, which is not yet enough for an update.
    for (int i = 1; i <= 25; ++i) {
        clock.AdvanceMilliseconds(40);
        rdEndFrame();
    }
    EXPECT_EQ(s.framesSinceUpdate, 25u) << "1000 ms is not more than a second";
    EXPECT_EQ(s.fps, 0.0f);
    clock.AdvanceMilliseconds(40);
    rdEndFrame();
    // The frame that triggers the update is not counted itself: 25 frames over 1.04 s give about
    // 24.04. The count then restarts at 0 from tick 6040.
    EXPECT_NEAR(s.fps, 25.0f / 1.04f, 1e-4);
    EXPECT_EQ(s.framesSinceUpdate, 0u);
    EXPECT_EQ(s.updateTick, 6040u);
    // One frame at the start, 25 in the loop and the one that triggered the update.
    EXPECT_EQ(s.framesEnded, 27u);
    EXPECT_FLOAT_EQ(s.maxFps, s.fps);
}

// Only the stencil bit is taken out, so 0x5 becomes 0x1 and 0x6 becomes 0x2; the stencil value is
// still passed on. A rectangle goes out with a count of 1, a null one with 0.
TEST_F(RenderDeviceFrameTest, ClearDropsStencilWithoutStencilBits)
{
    ASSERT_TRUE(OpenWindowed(32, 0));
    Log().Clear();
    D3DRECT rect{1, 2, 3, 4};
    rdClear(0xFF00FF00, 0.5f, 3, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, &rect);
    rdClear(0xFF00FF00, 1.0f, 0, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, nullptr);
    EXPECT_EQ(Log().Lines({"Clear"}), (std::vector<std::string>{"Clear(1, {1,2,3,4}, 0x1, 0xFF00FF00, 0.5, 3)",
                                                                "Clear(0, null, 0x2, 0xFF00FF00, 1, 0)"}));
}

TEST_F(RenderDeviceFrameTest, SwitchModeResetsIntoTheNewSizeAndCentresTheWindow)
{
    ASSERT_TRUE(OpenWindowed());
    Log().Clear();
    // 16 bits are asked for, but a windowed device has to match the desktop format.
    rdSwitchMode(800, 600, 16, 85, true);
    const std::vector<std::string> resets = Log().Lines({"Reset"});
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0], "Reset(800, 600, D3DFMT_X8R8G8B8, TRUE)") << "windowed takes the desktop depth";
    EXPECT_EQ(Log().Lines({"SetViewport"}).back(), "SetViewport(0, 0, 800, 600, 0, 1)");
    EXPECT_EQ(rdGetBackBufferWidth(), 800u);
    EXPECT_EQ(g_renderDevice.previousViewport.width, 800) << "the switch makes both viewports the new size";
    RECT clip;
    // The switch confines the cursor to the window, so the clip rectangle must equal the window's.
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, window.rect.left);
    EXPECT_EQ(clip.bottom, window.rect.bottom);
    // The clip belongs to the whole desktop, so it is lifted here or it would outlast the test.
    ClipCursor(nullptr);
}

} // namespace
