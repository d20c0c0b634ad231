/*
 * Opens an EGL display and makes one desktop OpenGL 3.3 core context, current without any surface.
 * An X11 display is tried first and a headless one second, and the status records whether windows
 * can be used. The first call to MakeGLContextCurrent does the setup; later calls only bind the
 * same context again if the calling thread has another or none. The handles are shared by all
 * callers and are complete only when the status says ready.
 */
#include "platform/d3d8/gl/GLContext.h"

#include "platform/win32/Window.h"

#include <epoxy/gl.h>

namespace {
EGLDisplay Initialised(EGLDisplay display)
{
    return display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) ? display : EGL_NO_DISPLAY;
}

// The X11 display named by DISPLAY, on a connection of EGL's own.
EGLDisplay OpenWindowDisplay()
{
    if (GetWindowSystem() != WindowSystem::X11 || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_KHR_platform_x11"))
        return EGL_NO_DISPLAY;
    return Initialised(eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY, nullptr));
}

EGLDisplay OpenHeadlessDisplay()
{
    // Client extensions are queried with EGL_NO_DISPLAY, before any display is open. If the
    // surfaceless platform is absent or does not initialise, the default display gets a try.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display =
            Initialised(eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
        if (display != EGL_NO_DISPLAY)
            return display;
    }
    return Initialised(eglGetDisplay(EGL_DEFAULT_DISPLAY));
}

EGLConfig ChooseConfig(EGLDisplay display, bool windows)
{
    const EGLint windowAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_SURFACE_TYPE, EGL_WINDOW_BIT | EGL_SWAP_BEHAVIOR_PRESERVED_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                       EGL_NONE};
    const EGLint anyAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with a count of 0 when nothing matches, so both are tested.
    if (eglChooseConfig(display, windows ? windowAttributes : anyAttributes, &config, 1, &count) && count > 0)
        return config;
    return nullptr;
}

GLContextStatus Create(GLContextHandles& gl)
{
    GLContextStatus status;
    gl.display = OpenWindowDisplay();
    status.windows = gl.display != EGL_NO_DISPLAY;
    if (!status.windows)
        gl.display = OpenHeadlessDisplay();
    if (gl.display == EGL_NO_DISPLAY) {
        status.error = "no EGL display can be opened (is Mesa's libegl-mesa0 installed?)";
        return status;
    }
    // EGL starts with OpenGL ES as the current API, so this has to come before the context is
    // created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        status.error = "the EGL display offers no desktop OpenGL";
        return status;
    }
    gl.config = ChooseConfig(gl.display, status.windows);
    // The X11 display is kept but windows are given up: any config that renders OpenGL will do.
    // Failing that too, the context is requested without a config.
    if (!gl.config && status.windows) {
        status.windows = false;
        gl.config = ChooseConfig(gl.display, false);
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    gl.context = eglCreateContext(gl.display, gl.config ? gl.config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                  contextAttributes);
    if (gl.context == EGL_NO_CONTEXT) {
        status.error = "no OpenGL 3.3 core context can be created on the EGL display";
        return status;
    }
    if (!eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl.context)) {
        status.error = "the OpenGL context cannot be made current without a surface";
        return status;
    }
    status.ready = true;
    // glGetString needs a current context, so the name is read only after eglMakeCurrent.
    status.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return status;
}

GLContextHandles g_handles;
}

const GLContextStatus& MakeGLContextCurrent()
{
    // A function-local static is initialised once, so a failed setup is remembered and not tried
    // again.
    static const GLContextStatus status = Create(g_handles);
    if (status.ready && eglGetCurrentContext() != g_handles.context)
        eglMakeCurrent(g_handles.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_handles.context);
    return status;
}

const GLContextHandles& CurrentGLContextHandles()
{
    return g_handles;
}
