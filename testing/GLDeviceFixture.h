#pragma once
#include "foundation/LogChannels.h"
#include "platform/d3d8/Backend.h"
#include "platform/d3d8/Types.h"
#include "platform/d3d8/tests/gl/GLFixture.h" // NearColour
#include "platform/win32/Window.h"
#include "render/RenderDeviceStartup.h"
#include "render/RenderDeviceState.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>

// The device layer on the OpenGL backend: a windowed 64 x 64 device with
// depth 24 and stencil 8, opened as the scene renderer opens it. Every test
// starts from the module's start state.
class GLDeviceTest : public ::testing::Test {
protected:
    static constexpr int kSide = 64;

    GLDeviceTest() { g_renderDevice = RenderDeviceState{}; }
    ~GLDeviceTest() override
    {
        rdShutdown();
        g_renderDevice = RenderDeviceState{};
        CloseLogFiles();
    }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) << error;
        ASSERT_TRUE(rdInitialize());
        ASSERT_TRUE(rdSetMode(&window, kSide, kSide, 32, 75, 24, 8, true, 0x40));
    }

    // The presented pixel at (x, y) as 0x00RRGGBB.
    D3DCOLOR Pixel(int x, int y) const
    {
        return window.front.pixels[static_cast<std::size_t>(y) * window.front.width + x] & 0xFFFFFF;
    }

    TempDir dir;
    HWND__ window = MakeHeadlessWindow(kSide, kSide, 100, 50);
};
