/*
 * Checks that the OpenGL backend is installed where an EGL display can be opened and refused with
 * a message where none can.
 */
#include "platform/d3d8/Backend.h"
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/gl/GLDirect3D8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Fails on a machine without an EGL display, since the installation itself is asserted.
TEST(Direct3DBackend, OpenGLIsInstalledWhenAnEglDisplayExists)
{
    std::string error;
    ASSERT_TRUE(InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) << error;
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_NE(dynamic_cast<GLDirect3D8*>(d3d), nullptr);
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u) << "named after the GL renderer";
    d3d->Release();
    // The factory outlives the test, so it is cleared for those that follow.
    SetDirect3DFactory({});
}

// Without any EGL driver the OpenGL backend is refused with a reason, and
// Direct3DCreate8 stays without a backend.
TEST(Direct3DBackend, NoEglDisplayIsAClearError)
{
    // This style runs the test program anew for the child process, so an EGL library already
    // loaded here cannot hide the changed variable. The child exits with 3 only if the
    // installation fails and Direct3DCreate8 returns null.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            std::string error;
            bool installed = InstallDirect3DBackend(Direct3DBackend::OpenGL, error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(installed || Direct3DCreate8(D3D_SDK_VERSION) ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "OpenGL is not available: no EGL display can be opened");
}
}
