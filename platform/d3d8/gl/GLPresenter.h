#pragma once
#include "platform/d3d8/gl/GLStateCache.h"
#include "platform/win32/WinTypes.h"

#include <epoxy/gl.h>

// Draws a rectangle of a colour texture stretched over a rectangle of the
// bound window surface, with nearest sampling: the texture's row 0 at the top
// of the window (surfaces are rendered upside down, windows are not). A
// textured quad costs Mesa's software rasterizer about half of what a
// scaling glBlitFramebuffer does.
class GLPresenter {
public:
    GLPresenter();
    ~GLPresenter();
    GLPresenter(const GLPresenter&) = delete;
    GLPresenter& operator=(const GLPresenter&) = delete;

    // `source` in the texture of `textureSize`, `dest` in the window of `windowSize` (rows from the top).
    void Draw(GLStateCache& gl, GLuint texture, SIZE textureSize, const RECT& source, SIZE windowSize,
              const RECT& dest);

private:
    GLuint program_ = 0;
    GLint source_ = -1;
    GLuint sampler_ = 0;
    GLuint vertexArray_ = 0;
};
