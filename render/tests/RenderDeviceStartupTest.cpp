/*
 * Covers the life of the render device from reading the adapters to shutdown, against a backend
 * whose adapters, modes and failures the tests set up. A test first edits the adapter description,
 * then calls rdInitialize and rdSetMode, or OpenWindowed for the usual windowed device. Results
 * are read from the present parameters, the call log, the error log and the global g_renderDevice.
 * The order matters, because initialization reads the adapter data, so later edits need a new
 * rdInitialize.
 */
#include "render/RenderDevicePixelFormats.h"
#include "render/RenderDeviceQueries.h"
#include "render/RenderDeviceStartup.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceUtilities.h"
#include "render/TextureSettings.h"
#include "testing/RenderDeviceFixture.h"

#include <string>
#include <vector>

namespace {

// Replaces just the mode list of the default adapter, so its capabilities and formats stay usable.
RecordingAdapter AdapterWithModes(std::vector<D3DDISPLAYMODE> modes)
{
    RecordingAdapter a = DefaultRecordingAdapter();
    a.modes = std::move(modes);
    return a;
}

TEST_F(RenderDeviceTest, InitializeReadsEveryAdapterAndSelectsTheFirst)
{
    backend.Config().adapters.push_back(AdapterWithModes({{800, 600, 60, D3DFMT_X8R8G8B8}}));
    ASSERT_TRUE(rdInitialize());
    EXPECT_EQ(g_renderDevice.adapterCount, 2);
    EXPECT_EQ(g_renderDevice.adapterIndex, 0);
    EXPECT_EQ(g_renderDevice.adapter.modes.size(), DefaultRecordingAdapter().modes.size());
    EXPECT_EQ(g_renderDevice.device, nullptr);

    // With two adapters, -1 and 2 lie just outside the valid indices 0 and 1. A refused index must
    // leave the current selection alone.
    for (int bad : {-1, 2}) {
        EXPECT_FALSE(rdSelectAdapter(bad));
        EXPECT_EQ(g_renderDevice.adapterIndex, 0);
    }
    ASSERT_TRUE(rdSelectAdapter(1));
    EXPECT_EQ(g_renderDevice.adapter.modes.size(), 1u);
    // Index 0 counts within the newly selected adapter's own list, which has this one mode.
    EXPECT_EQ(rdGetModeIndex(800, 600, 32, 60), 0);
}

TEST_F(RenderDeviceTest, InitializeFailsWithoutHardwareDevice)
{
    backend.Config().adapters[0].hasHal = false;
    EXPECT_FALSE(rdInitialize());
    // A failed initialization must not leave a Direct3D object behind.
    EXPECT_EQ(g_renderDevice.direct3d, nullptr);

    backend.Config().adapters.clear();
    EXPECT_FALSE(rdInitialize());
}

TEST_F(RenderDeviceTest, ModeIndexMatchesSizeRefreshAndFormatOfTheDepth)
{
    backend.Config().adapters[0] = AdapterWithModes({{640, 480, 60, D3DFMT_R5G6B5},
                                                     {640, 480, 60, D3DFMT_X8R8G8B8},
                                                     {640, 480, 75, D3DFMT_X8R8G8B8}});
    ASSERT_TRUE(rdInitialize());
    EXPECT_EQ(rdGetModeIndex(640, 480, 16, 60), 0);
    EXPECT_EQ(rdGetModeIndex(640, 480, 32, 60), 1);
    EXPECT_EQ(rdGetModeIndex(640, 480, 24, 60), 1) << "any depth but 16 looks for X8R8G8B8";
    EXPECT_EQ(rdGetModeIndex(640, 480, 32, 75), 2);
    // 640x480 at 75 Hz exists, but in X8R8G8B8. Size, rate and format must match in the same
    // entry, so a 16-bit request finds nothing.
    EXPECT_EQ(rdGetModeIndex(640, 480, 16, 75), -1);
    EXPECT_EQ(rdGetModeIndex(800, 600, 32, 60), -1);
}

TEST_F(RenderDeviceTest, ZBufferFormatNeedsExactBitCounts)
{
    // Both counts must match one format exactly. A request for 24/2 is not rounded up to D24X4S4,
    // and 16/8 does not drop its stencil to become D16.
    const struct {
        int depth, stencil;
        D3DFORMAT format;
    } cases[] = {
        {16, 0, D3DFMT_D16},   {15, 1, D3DFMT_D15S1},    {32, 0, D3DFMT_D32},      {24, 8, D3DFMT_D24S8},
        {24, 0, D3DFMT_D24X8}, {24, 4, D3DFMT_D24X4S4}, {24, 2, D3DFMT_UNKNOWN}, {16, 8, D3DFMT_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rdiGetZBufferFormat(c.depth, c.stencil), c.format) << c.depth << "/" << c.stencil;
}

TEST_F(RenderDeviceTest, UnknownDepthFormatFailsInBothModes)
{
    ASSERT_TRUE(rdInitialize());
    EXPECT_FALSE(rdSetMode(&window, 640, 640, 32, 75, 24, 2, true, 0x40));
    EXPECT_FALSE(rdSetMode(&window, 640, 480, 32, 60, 24, 2, false, 0x40));
    // Each message begins with a line break. Both attempts log this failure, windowed as well as
    // full-screen, while a failed device check stays silent in a window.
    EXPECT_EQ(ErrorLog(), "\nrdiGetZBufferFormat failed\nrdiGetZBufferFormat failed");
    EXPECT_EQ(g_renderDevice.device, nullptr);
}

TEST_F(RenderDeviceTest, FullScreenRefreshFallsBackInOrder)
{
    // With 75 Hz asked for and not listed, 60 is taken first, and 100 goes ahead of 85. A request
    // for 120 takes 85 although 60 is listed too. A rate of 0 is accepted as a last resort in the
    // fourth row, where the listed 72 is passed over.
    const struct {
        std::vector<UINT> rates;
        int asked;
        UINT chosen;
    } cases[] = {
        {{60, 72, 75}, 72, 72},
        {{60, 72}, 75, 60},
        {{72, 85, 100}, 75, 100},
        {{0, 72}, 75, 0},
        {{60, 85}, 120, 85},
    };
    for (const auto& c : cases) {
        std::vector<D3DDISPLAYMODE> modes;
        for (UINT rate : c.rates)
            modes.push_back({800, 600, rate, D3DFMT_X8R8G8B8});
        backend.Config().adapters[0] = AdapterWithModes(modes);
        ASSERT_TRUE(rdInitialize());
        ASSERT_TRUE(rdSetMode(&window, 800, 600, 32, c.asked, 24, 8, false, 0x40)) << Log().Text();
        EXPECT_EQ(Device().PresentParameters().FullScreen_RefreshRateInHz, c.chosen) << "asked " << c.asked;
        EXPECT_EQ(window.style, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
        // The next case installs another mode list, which takes effect through a new rdInitialize.
        rdShutdown();
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(RenderDeviceTest, FullScreenWithoutModeLogsSize)
{
    backend.Config().adapters[0] = AdapterWithModes({{800, 600, 72, D3DFMT_X8R8G8B8}});
    ASSERT_TRUE(rdInitialize());
    // 72 Hz is no fallback for 75, so the first call fails. The second asks for the listed rate,
    // but 16 bits means R5G6B5, which this adapter lacks. The message names size and depth and
    // leaves out the rate.
    EXPECT_FALSE(rdSetMode(&window, 800, 600, 32, 75, 24, 8, false, 0x40));
    EXPECT_FALSE(rdSetMode(&window, 800, 600, 16, 72, 24, 8, false, 0x40));
    EXPECT_EQ(ErrorLog(), "\nrdGetModeIndex failed (800x600 32bpp)\nrdGetModeIndex failed (800x600 16bpp)");
}

TEST_F(RenderDeviceTest, CheckAndCreationFailuresAreLoggedOnlyInFullScreen)
{
    // The log prints the HRESULT as a signed decimal, hence the cast to int before the conversion
    // to text.
    const std::string code = std::to_string(static_cast<int>(D3DERR_NOTAVAILABLE));
    const struct {
        const char* call;
        bool windowed;
        std::string message;
    } cases[] = {
        {"CheckDeviceType", false, "\nCheckDeviceType failed"},
        {"CheckDepthStencilMatch", false, "\nCheckDepthStencilMatch failed"},
        {"CreateDevice", false, "\nCreateDevice error code = " + code},
        {"CheckDeviceType", true, ""},
        {"CheckDepthStencilMatch", true, ""},
        {"CreateDevice", true, ""},
    };
    ASSERT_TRUE(rdInitialize());
    for (const auto& c : cases) {
        // One initialization serves the six cases, so a failed rdSetMode must leave Direct3D ready
        // for another attempt.
        backend.FailNext(c.call, D3DERR_NOTAVAILABLE);
        EXPECT_FALSE(rdSetMode(&window, 640, 480, 32, 60, 24, 8, c.windowed, 0x40)) << c.call;
        EXPECT_EQ(ErrorLog(), c.message) << c.call << (c.windowed ? " windowed" : " full-screen");
        EXPECT_EQ(g_renderDevice.device, nullptr);
        // ErrorLog is compared as a whole, so each case needs a fresh file. It is closed first
        // because Windows refuses to delete a file that is still open in the usual way.
        CloseLogFiles();
        std::filesystem::remove("!.log");
    }
}

TEST_F(RenderDeviceTest, WindowedModeIgnoresDepthAndRefreshAndFollowsTheDesktop)
{
    // The desktop's 16-bit format must win over the 32 bits passed to rdSetMode. The 85 Hz request
    // becomes 0, the value Direct3D 8 requires for a windowed device.
    backend.Config().adapters[0].desktop.Format = D3DFMT_R5G6B5;
    ASSERT_TRUE(rdInitialize());
    ASSERT_TRUE(rdSetMode(&window, 512, 256, 32, 85, 16, 0, true, 0x40)) << Log().Text();
    const D3DPRESENT_PARAMETERS& p = Device().PresentParameters();
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.FullScreen_PresentationInterval, 0u);
    EXPECT_EQ(p.BackBufferWidth, 512u);
    EXPECT_EQ(p.BackBufferHeight, 256u);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(g_renderDevice.displayFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(rdGetBackBufferWidth(), 512u);
    EXPECT_EQ(rdGetBackBufferHeight(), 256u);
    EXPECT_EQ(rdGetStencilBits(), 0);
}

TEST_F(RenderDeviceTest, SwapEffectFollowsMultisampling)
{
    ASSERT_TRUE(OpenWindowed());
    EXPECT_EQ(Device().PresentParameters().SwapEffect, D3DSWAPEFFECT_FLIP);
    rdShutdown();

    // The sample type is set before the device is opened, as it goes into the present parameters.
    // Direct3D 8 allows multisampling just with the discard swap effect, so FLIP has to give way.
    rdSetMultiSampleType(D3DMULTISAMPLE_2_SAMPLES);
    ASSERT_TRUE(OpenWindowed());
    EXPECT_EQ(Device().PresentParameters().SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(Device().PresentParameters().MultiSampleType, D3DMULTISAMPLE_2_SAMPLES);
}

TEST_F(RenderDeviceTest, AlphaBackBufferOption)
{
    rdSetAlphaBackBuffer(true);
    ASSERT_TRUE(OpenWindowed());
    EXPECT_EQ(Device().PresentParameters().BackBufferFormat, D3DFMT_A8R8G8B8);
}

TEST_F(RenderDeviceTest, FirstCreationSetsStartStatesClearsAndCentresTheWindow)
{
    // Starts from 16 so that the check for 32 below proves that creation itself sets the value.
    TextureBitDepth = 16;
    ASSERT_TRUE(OpenWindowed());
    EXPECT_EQ(Log().Lines({"SetRenderState"}),
              (std::vector<std::string>{"SetRenderState(D3DRS_LIGHTING, 0)", "SetRenderState(D3DRS_COLORVERTEX, 0)",
                                        "SetRenderState(D3DRS_ZENABLE, 1)", "SetRenderState(D3DRS_ZWRITEENABLE, 1)"}));
    const std::vector<std::string> clears = Log().Lines({"Clear"});
    ASSERT_EQ(clears.size(), 1u);
    // Flags 0x7 combine target (1), depth buffer (2) and stencil (4). The clear uses white, depth
    // 1 and stencil 0.
    EXPECT_EQ(clears[0], "Clear(0, null, 0x7, 0xFFFFFFFF, 1, 0)");
    EXPECT_EQ(Log().Lines({"SetViewport"}).back(), "SetViewport(0, 0, 640, 640, 0, 1)");

    EXPECT_EQ(g_renderDevice.active, 1);
    EXPECT_EQ(g_renderDevice.firstCreation, 0);
    EXPECT_EQ(g_renderDevice.clearColor, 0xFFFFFFFFu);
    EXPECT_EQ(g_renderDevice.clearTarget, 0u);
    EXPECT_EQ(TextureBitDepth, 32);
    EXPECT_TRUE(TextureBuildMipmaps);
    EXPECT_EQ(g_renderDevice.currentTarget.color, Device().BackBuffer());
    EXPECT_EQ(g_renderDevice.previousTarget.depth, Device().AutoDepthStencil());
    EXPECT_EQ(ReferenceCount(Device().BackBuffer()), 0u) << "the layer keeps no reference of its own";

    const ScreenMetrics& screen = GetScreenMetrics();
    const int width = window.rect.right - window.rect.left;
    const int height = window.rect.bottom - window.rect.top;
    EXPECT_EQ(g_renderDevice.windowWidth, width);
    EXPECT_EQ(window.rect.left, (screen.fullScreenWidth - width) / 2);
    EXPECT_EQ(window.rect.top, (screen.fullScreenHeight - height) / 2);
    EXPECT_TRUE(window.visible);
}

TEST_F(RenderDeviceTest, LaterCreationKeepsCachesAndReappliesTransforms)
{
    ASSERT_TRUE(OpenWindowed());
    // Blending adds three cached states (enable, source, destination) to the four start states,
    // which gives the seven replays expected below.
    rdSetBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    Log().Clear();
    // Runs without a shutdown in between, so this counts as a later creation and the cached states
    // survive it.
    ASSERT_TRUE(rdSetMode(&window, 640, 640, 32, 75, 24, 8, true, 0x40));
    std::vector<std::string> states = Log().Lines({"SetRenderState"});
    EXPECT_EQ(states.size(), 7u) << "the seven valid states are replayed on the new device:\n" << Log().Text();
    EXPECT_EQ(Log().Count("SetTransform"), 6u) << "three by the restore, three by the creation";
}

TEST_F(RenderDeviceTest, ChannelShiftsAndPixelFormatTable)
{
    // The shift is the position of the mask's highest bit minus 7, which lines the channel up with
    // an 8-bit value. For 0x07E0 the top bit is 10, giving 3; for 0x001F it is 4, giving -3. An
    // empty mask needs its own case, since rdiLog2(0) is -1 and the formula would give -8 instead
    // of 0.
    const struct {
        std::uint32_t mask;
        int shift;
    } cases[] = {{0, 0}, {0xFF, 0}, {0xFF00, 8}, {0x07E0, 3}, {0x001F, -3}, {0xF000, 8}, {0xFFFF0000, 24}, {0x1, -7}};
    for (const auto& c : cases)
        EXPECT_EQ(rdiChannelShift(c.mask), c.shift) << std::hex << c.mask;
    EXPECT_EQ(rdiLog2(0), -1);
    EXPECT_EQ(rdiLog2(0x80000000u), 31);

    backend.Config().adapters[0].textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_V16U16};
    backend.Config().adapters[0].renderTargetFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    ASSERT_TRUE(OpenWindowed());
    const auto& table = g_renderDevice.pixelFormats;
    EXPECT_EQ(table[kPixelFormatR5G6B5].greenShift, 3);
    EXPECT_EQ(table[kPixelFormatR5G6B5].blueShift, -3);
    EXPECT_EQ(table[kPixelFormatA4R4G4B4].alphaShift, 8);
    EXPECT_EQ(table[kPixelFormatV16U16].greenShift, 24);
    EXPECT_EQ(table[kPixelFormatA8R8G8B8].redShift, 16);
    // R8G8B8 is in neither format list above, yet its size is filled in: an entry's layout does
    // not depend on adapter support.
    EXPECT_EQ(table[kPixelFormatR8G8B8].bytesPerPixel, 3u);
    const bool expected[kPixelFormatCount] = {true, false, false, false, true, true, false, true, true, false};
    for (int i = 0; i < kPixelFormatCount; ++i)
        EXPECT_EQ(table[i].supported, expected[i]) << "entry " << i;
}

TEST_F(RenderDeviceTest, QueriesReadTheCurrentAdapter)
{
    // Lowering the width alone shows that width and height are reported from separate
    // capabilities, here 1024 by 2048.
    backend.Config().adapters[0].caps.MaxTextureWidth = 1024;
    backend.Config().adapters[0].caps.TextureCaps &= ~static_cast<DWORD>(D3DPTEXTURECAPS_CUBEMAP);
    ASSERT_TRUE(OpenWindowed());
    std::uint32_t width = 0, height = 0;
    rdGetMaxTextureSize(&width, &height);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 2048u);
    EXPECT_EQ(rdHasCubeMaps(), 0);
    EXPECT_EQ(rdGetMaxSimultaneousTextures(), 8u);
    EXPECT_EQ(rdGetMaxVolumeExtent(), 256u);
    EXPECT_EQ(rdGetStencilBits(), 8);
}

TEST_F(RenderDeviceTest, ShutdownReleasesDeviceAndDirect3D)
{
    ASSERT_TRUE(OpenWindowed());
    rdShutdown();
    EXPECT_EQ(g_renderDevice.device, nullptr);
    EXPECT_EQ(g_renderDevice.direct3d, nullptr);
    // The backend has no device left either, so more than the layer's own pointer was cleared.
    EXPECT_EQ(backend.Device(), nullptr);
}

} // namespace
