#pragma once
#include <string>

// The process's OpenGL 3.3 core context through EGL, without a window
// surface: surfaceless Mesa when available, else the default display. Made on
// first use and current on the calling thread from then on.
struct GLContextStatus {
    bool ready = false;
    std::string error; // why there is no context
    std::string renderer;
};

// Makes the context current, creating it the first time.
const GLContextStatus& MakeGLContextCurrent();
