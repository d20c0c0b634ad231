/*
 * Shows part of a texture in a window by drawing one quad that needs no vertex buffer. The
 * constructor makes the program, sampler and vertex array, so a GL context must be current from
 * then until destruction. Draw sets its state through the caller's cache, which keeps later device
 * draws correct; the uniform and the vertex array binding go straight to GL.
 */
#include "platform/d3d8/gl/GLPresenter.h"

#include "platform/d3d8/gl/GLProgram.h"

namespace {
// A quad over the viewport from the vertex index; the source rectangle's
// top-left at the viewport's top-left.
constexpr const char* kVertexShader = R"(#version 330 core
uniform vec4 uSource; // left, top, right, bottom in texture coordinates
out vec2 vCoord;
void main()
{
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    vCoord = vec2(mix(uSource.x, uSource.z, corner.x), mix(uSource.w, uSource.y, corner.y));
}
)";
constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vCoord;
out vec4 fragColour;
void main()
{
    fragColour = texture(uTexture, vCoord);
}
)";
}

GLPresenter::GLPresenter()
{
    program_ = LinkProgram(kVertexShader, kFragmentShader);
    source_ = glGetUniformLocation(program_, "uSource");
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &vertexArray_);
}

GLPresenter::~GLPresenter()
{
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteSamplers(1, &sampler_);
    glDeleteProgram(program_);
}

void GLPresenter::Draw(GLStateCache& gl, GLuint texture, SIZE textureSize, const RECT& source, SIZE windowSize,
                       const RECT& dest)
{
    gl.BindFramebuffer(0);
    // GL counts window rows from the bottom, so the rectangle is flipped: bottom 110 in a window
    // 480 high gives y = 480 - 110 = 370.
    gl.Viewport(dest.left, windowSize.cy - dest.bottom, dest.right - dest.left, dest.bottom - dest.top);
    for (GLenum test : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST})
        gl.Enable(test, false);
    gl.ColorMask(true, true, true, true);
    gl.PolygonMode(GL_FILL);
    gl.UseProgram(program_);
    const float w = static_cast<float>(textureSize.cx), h = static_cast<float>(textureSize.cy);
    // Sets the uniform of the program in use, so it must follow UseProgram.
    glUniform4f(source_, source.left / w, source.top / h, source.right / w, source.bottom / h);
    gl.BindTexture(0, GL_TEXTURE_2D, texture);
    gl.BindSampler(0, sampler_);
    // The core profile draws nothing without a bound vertex array, even an empty one.
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
