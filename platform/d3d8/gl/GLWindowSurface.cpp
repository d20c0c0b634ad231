/*
 * Puts an EGL window surface round a native window and shows frames in it. The constructor makes
 * the GL context current first, since the display and config come from it, and leaves surface_ at
 * EGL_NO_SURFACE on failure, which Valid() reports. Size is asked from EGL at each call, so it
 * follows the window.
 */
#include "platform/d3d8/gl/GLWindowSurface.h"

#include "platform/d3d8/gl/GLContext.h"

GLWindowSurface::GLWindowSurface(std::uintptr_t nativeWindow) : window_(nativeWindow)
{
    if (!nativeWindow || !MakeGLContextCurrent().windows)
        return;
    const GLContextHandles& gl = CurrentGLContextHandles();
    surface_ = eglCreateWindowSurface(gl.display, gl.config, static_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    if (surface_ == EGL_NO_SURFACE)
        return;
    eglSurfaceAttrib(gl.display, surface_, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
    // eglSwapInterval acts on the surface bound to the current context, so this one has to be
    // current first.
    MakeCurrent();
    // a present never waits for the display's refresh
    eglSwapInterval(gl.display, 0);
}

GLWindowSurface::~GLWindowSurface()
{
    if (surface_ == EGL_NO_SURFACE)
        return;
    const GLContextHandles& gl = CurrentGLContextHandles();
    // The context stays current without a surface, so work on framebuffer objects can go on.
    if (eglGetCurrentSurface(EGL_DRAW) == surface_)
        eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl.context);
    eglDestroySurface(gl.display, surface_);
}

void GLWindowSurface::MakeCurrent()
{
    if (eglGetCurrentSurface(EGL_DRAW) != surface_) {
        const GLContextHandles& gl = CurrentGLContextHandles();
        eglMakeCurrent(gl.display, surface_, surface_, gl.context);
    }
}

int GLWindowSurface::Width() const
{
    EGLint width = 0;
    eglQuerySurface(CurrentGLContextHandles().display, surface_, EGL_WIDTH, &width);
    return width;
}

int GLWindowSurface::Height() const
{
    EGLint height = 0;
    eglQuerySurface(CurrentGLContextHandles().display, surface_, EGL_HEIGHT, &height);
    return height;
}

void GLWindowSurface::Swap()
{
    eglSwapBuffers(CurrentGLContextHandles().display, surface_);
}
