#pragma once
#include <epoxy/egl.h>

#include <cstdint>

// An EGL surface over a window system's window, on the context's display.
// Made current, it is the context's default framebuffer (the device's own
// drawing goes to framebuffer objects and is not affected). Its swaps keep
// the contents, so the frame last swapped can be shown again and read back.
class GLWindowSurface {
public:
    // Invalid when the context's display has no windows or the window refuses a surface.
    explicit GLWindowSurface(std::uintptr_t nativeWindow);
    ~GLWindowSurface();
    GLWindowSurface(const GLWindowSurface&) = delete;
    GLWindowSurface& operator=(const GLWindowSurface&) = delete;

    bool Valid() const { return surface_ != EGL_NO_SURFACE; }
    std::uintptr_t NativeWindow() const { return window_; }
    // Binds it as the default framebuffer; its size as the window system has it.
    void MakeCurrent();
    int Width() const;
    int Height() const;
    void Swap();

private:
    std::uintptr_t window_;
    EGLSurface surface_ = EGL_NO_SURFACE;
};
