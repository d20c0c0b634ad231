#pragma once
#include <epoxy/egl.h>

#include <string>

// The process's OpenGL 3.3 core context through EGL, bound without a surface:
// on the X11 display when the GUI layer announced X11 windows (so that
// window surfaces can be made on it), else surfaceless Mesa when available,
// else the default display. Made on first use and current on the calling
// thread from then on.
struct GLContextStatus {
    bool ready = false;
    std::string error; // why there is no context
    std::string renderer;
    // Window surfaces can be made: an X11 display and a config that draws
    // into windows and keeps their contents across a swap.
    bool windows = false;
};

// Makes the context current, creating it the first time.
const GLContextStatus& MakeGLContextCurrent();

// The EGL objects behind the context, for window surfaces.
struct GLContextHandles {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
};
const GLContextHandles& CurrentGLContextHandles();
