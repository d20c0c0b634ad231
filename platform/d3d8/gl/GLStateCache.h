#pragma once
#include <epoxy/gl.h>

#include <array>
#include <optional>

// The GL state the device set last, so that a draw sends only what changed.
// Everything starts unknown; code that changes GL state behind the cache's
// back (uploads bind textures on the active unit) calls a Forget function.
class GLStateCache {
public:
    void ForgetAll() { *this = GLStateCache(); }
    // The texture bindings of the active unit (an upload or a copy bound one there).
    void ForgetActiveUnit();
    // Every texture binding (a deleted texture's name may come back for another).
    void ForgetTextures() { textures_ = {}; }
    // The framebuffer binding, and the viewport and scissor box: a present
    // and a window surface set them to the window's.
    void ForgetFramebuffer() { framebuffer_.reset(); }
    void ForgetRectangles()
    {
        viewport_.reset();
        scissor_.reset();
    }

    void Enable(GLenum capability, bool on);
    void DepthFunc(GLenum func);
    void DepthMask(bool on);
    void CullFace(GLenum face);
    void PolygonMode(GLenum mode);
    void BlendFunc(GLenum source, GLenum dest);
    void BlendEquation(GLenum equation);
    void ColorMask(bool red, bool green, bool blue, bool alpha);
    void StencilFunc(GLenum func, GLint ref, GLuint mask);
    void StencilMask(GLuint mask);
    void StencilOp(GLenum fail, GLenum depthFail, GLenum pass);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void DepthRange(float nearZ, float farZ);
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void BindFramebuffer(GLuint framebuffer);
    void UseProgram(GLuint program);
    void ActiveTexture(GLuint unit);
    // Binds on `unit` (made active when the binding changes).
    void BindTexture(GLuint unit, GLenum target, GLuint texture);
    void BindSampler(GLuint unit, GLuint sampler);

private:
    enum Capability { kDepthTest, kCullFace, kBlend, kStencilTest, kScissorTest, kCapabilities };
    enum Target { k2D, kCube, k3D, kTargets };
    static constexpr GLuint kUnits = 8;

    std::array<std::optional<bool>, kCapabilities> enabled_;
    std::optional<GLenum> depthFunc_, cullFace_, polygonMode_, blendEquation_;
    std::optional<bool> depthMask_;
    std::optional<std::array<GLenum, 2>> blendFunc_;
    std::optional<std::array<bool, 4>> colorMask_;
    std::optional<std::array<GLuint, 3>> stencilFunc_;
    std::optional<GLuint> stencilMask_;
    std::optional<std::array<GLenum, 3>> stencilOp_;
    std::optional<std::array<GLint, 4>> viewport_, scissor_;
    std::optional<std::array<float, 2>> depthRange_;
    std::optional<GLuint> framebuffer_, program_, activeUnit_;
    std::array<std::array<std::optional<GLuint>, kTargets>, kUnits> textures_;
    std::array<std::optional<GLuint>, kUnits> samplers_;
};
