#pragma once
#include "foundation/LogChannels.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/d3d8/recording/RecordingDevice.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceStartup.h"
#include "render/RenderDeviceState.h"
#include "testing/FakeClock.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The device layer on the recording backend, with a headless 640 x 640
// window, a fake clock and a temporary folder for the error log. Every test
// starts from the module's start state.
class RenderDeviceTest : public ::testing::Test {
protected:
    RenderDeviceTest() { g_renderDevice = RenderDeviceState{}; }
    ~RenderDeviceTest() override
    {
        rdShutdown();
        g_renderDevice = RenderDeviceState{};
        CloseLogFiles();
    }

    // The scene renderer's first request: windowed 640 x 640, depth 24, stencil 8, hardware.
    bool OpenWindowed(int depthBits = 24, int stencilBits = 8, DWORD vertexProcessing = 0x40)
    {
        return rdInitialize() && rdSetMode(&window, 640, 640, 32, 75, depthBits, stencilBits, true, vertexProcessing);
    }

    std::string ErrorLog() const
    {
        return std::filesystem::exists("!.log") ? ReadFileBytes("!.log") : std::string();
    }

    RecordingDevice& Device() { return *backend.Device(); }
    CallLog& Log() { return backend.Log(); }

    TempDir dir;
    CapturedDebugOutput debugOutput;
    FakeClock clock{5000};
    RecordingBackend backend;
    HWND__ window = MakeHeadlessWindow(640, 640, 10, 10);
};
