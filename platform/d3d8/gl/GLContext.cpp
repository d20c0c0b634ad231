#include "platform/d3d8/gl/GLContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace {
EGLDisplay OpenDisplay()
{
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

GLContextStatus Create(EGLDisplay& display, EGLContext& context)
{
    GLContextStatus status;
    display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        status.error = "no EGL display can be opened (is Mesa's libegl-mesa0 installed?)";
        return status;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        status.error = "the EGL display offers no desktop OpenGL";
        return status;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    bool haveConfig = eglChooseConfig(display, configAttributes, &config, 1, &count) && count > 0;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    context = eglCreateContext(display, haveConfig ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        status.error = "no OpenGL 3.3 core context can be created on the EGL display";
        return status;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        status.error = "the OpenGL context cannot be made current without a surface";
        return status;
    }
    status.ready = true;
    status.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return status;
}
}

const GLContextStatus& MakeGLContextCurrent()
{
    static EGLDisplay display = EGL_NO_DISPLAY;
    static EGLContext context = EGL_NO_CONTEXT;
    static const GLContextStatus status = Create(display, context);
    if (status.ready && eglGetCurrentContext() != context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    return status;
}
