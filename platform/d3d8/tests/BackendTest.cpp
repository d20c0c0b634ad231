/*
 * Checks that the D3D8_BACKEND environment variable picks the backend, and that installing the
 * recording backend makes Direct3DCreate8 hand out recording objects.
 */
#include "platform/d3d8/Backend.h"
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/gl/GLDirect3D8.h"
#include "platform/d3d8/recording/RecordingDirect3D8.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
TEST(Direct3DBackend, TheSettingChoosesRecordingOtherwiseOpenGL)
{
    struct Case {
        const char* setting; // null: unset
        Direct3DBackend expected;
    };
    const Case cases[] = {{nullptr, Direct3DBackend::OpenGL},
                          {"opengl", Direct3DBackend::OpenGL},
                          {"", Direct3DBackend::OpenGL},
                          {"recording", Direct3DBackend::Recording}};
    for (const Case& c : cases) {
        if (c.setting)
            setenv("D3D8_BACKEND", c.setting, 1);
        else
            unsetenv("D3D8_BACKEND");
        EXPECT_EQ(ConfiguredDirect3DBackend(), c.expected) << (c.setting ? c.setting : "unset");
    }
    // The variable belongs to the whole process, so it is removed again; otherwise "recording"
    // from the last case would still be set for later tests.
    unsetenv("D3D8_BACKEND");
}

TEST(Direct3DBackend, InstalledRecordingBackendMakesRecordingObjects)
{
    std::string error;
    ASSERT_TRUE(InstallDirect3DBackend(Direct3DBackend::Recording, error));
    EXPECT_EQ(error, "");
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_NE(dynamic_cast<RecordingDirect3D8*>(d3d), nullptr);
    EXPECT_EQ(dynamic_cast<GLDirect3D8*>(d3d), nullptr);
    d3d->Release();
    // The factory outlives the test too: an empty one replaces the recording one, after the object
    // it made has been released.
    SetDirect3DFactory({});
}
}
