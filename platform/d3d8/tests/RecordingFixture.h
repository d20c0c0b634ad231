/*
 * Gives each test its own recording backend, Direct3D object and device, and checks afterwards
 * that no reference is left. Tests act through `device` and look at the outcome through
 * `Recording()` and the backend's log.
 */
#pragma once
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/d3d8/recording/RecordingDevice.h"
#include "platform/d3d8/tests/PresentParameters.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

// A recording backend with a windowed 640 x 640 X8R8G8B8 device and a D24S8
// depth buffer, presenting into a headless window.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        params = WindowedParameters();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK)
            << backend.Log().Text();
        // Drops the calls made while creating the device, so that a test starts with an empty log.
        backend.Log().Clear();
    }

    // The device goes first, since it holds the Direct3D object. A test that releases the device
    // itself must set `device` to null.
    void TearDown() override
    {
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "the test left references on the device";
        }
        EXPECT_EQ(d3d->Release(), 0u);
    }

    D3DPRESENT_PARAMETERS WindowedParameters() { return WindowedPresentParameters(&window, 640, 640, D3DSWAPEFFECT_FLIP); }

    // Only valid while the device exists; the backend's pointer is null after its last release.
    RecordingDevice& Recording() { return *backend.Device(); }

    RecordingBackend backend;
    HWND__ window = MakeHeadlessWindow(640, 640, 100, 50);
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS params;
};
