/*
 * Filters GL state calls: a setter compares its arguments with the value last sent and calls GL
 * just when they differ or the old value is unknown. This holds only while the slots match the
 * real GL state, so code that calls GL directly must forget the slots it touched before the next
 * setter runs. Texture bindings are kept per unit and target, and they depend on the tracked
 * active unit.
 */
#include "platform/d3d8/gl/GLStateCache.h"

namespace {
// Stores `value` and answers whether it differs from what `slot` held.
template <class T>
bool Changed(std::optional<T>& slot, const T& value)
{
    // An empty slot counts as different, so the first call after a Forget reaches GL even if the
    // value is the same.
    if (slot && *slot == value)
        return false;
    slot = value;
    return true;
}

GLboolean Gl(bool on)
{
    return on ? GL_TRUE : GL_FALSE;
}
}

void GLStateCache::ForgetActiveUnit()
{
    // If the active unit is unknown or beyond the tracked ones, the outside binding could have hit
    // any unit, so every binding is forgotten.
    if (activeUnit_ && *activeUnit_ < kUnits)
        textures_[*activeUnit_] = {};
    else
        textures_ = {};
}

void GLStateCache::Enable(GLenum capability, bool on)
{
    // A capability not named here lands in the scissor test's slot, so callers must keep to these
    // five.
    Capability index = capability == GL_DEPTH_TEST ? kDepthTest
        : capability == GL_CULL_FACE               ? kCullFace
        : capability == GL_BLEND                   ? kBlend
        : capability == GL_STENCIL_TEST            ? kStencilTest
                                                   : kScissorTest;
    if (!Changed(enabled_[index], on))
        return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void GLStateCache::DepthFunc(GLenum func)
{
    if (Changed(depthFunc_, func))
        glDepthFunc(func);
}

void GLStateCache::DepthMask(bool on)
{
    if (Changed(depthMask_, on))
        glDepthMask(Gl(on));
}

void GLStateCache::CullFace(GLenum face)
{
    if (Changed(cullFace_, face))
        glCullFace(face);
}

void GLStateCache::PolygonMode(GLenum mode)
{
    if (Changed(polygonMode_, mode))
        glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void GLStateCache::BlendFunc(GLenum source, GLenum dest)
{
    if (Changed(blendFunc_, {source, dest}))
        glBlendFunc(source, dest);
}

void GLStateCache::BlendEquation(GLenum equation)
{
    if (Changed(blendEquation_, equation))
        glBlendEquation(equation);
}

void GLStateCache::ColorMask(bool red, bool green, bool blue, bool alpha)
{
    if (Changed(colorMask_, {red, green, blue, alpha}))
        glColorMask(Gl(red), Gl(green), Gl(blue), Gl(alpha));
}

void GLStateCache::StencilFunc(GLenum func, GLint ref, GLuint mask)
{
    // The cast lets the reference share an array with the unsigned values; it maps distinct
    // references to distinct values (-1 becomes 0xFFFFFFFF), so no change is missed.
    if (Changed(stencilFunc_, {func, static_cast<GLuint>(ref), mask}))
        glStencilFunc(func, ref, mask);
}

void GLStateCache::StencilMask(GLuint mask)
{
    if (Changed(stencilMask_, mask))
        glStencilMask(mask);
}

void GLStateCache::StencilOp(GLenum fail, GLenum depthFail, GLenum pass)
{
    if (Changed(stencilOp_, {fail, depthFail, pass}))
        glStencilOp(fail, depthFail, pass);
}

void GLStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Changed(viewport_, {x, y, width, height}))
        glViewport(x, y, width, height);
}

void GLStateCache::DepthRange(float nearZ, float farZ)
{
    if (Changed(depthRange_, {nearZ, farZ}))
        glDepthRange(nearZ, farZ);
}

void GLStateCache::Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Changed(scissor_, {x, y, width, height}))
        glScissor(x, y, width, height);
}

void GLStateCache::BindFramebuffer(GLuint framebuffer)
{
    // GL_FRAMEBUFFER sets both the draw and the read binding, and one slot stands for the two.
    // Code that binds either one alone must call ForgetFramebuffer afterwards.
    if (Changed(framebuffer_, framebuffer))
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GLStateCache::UseProgram(GLuint program)
{
    if (Changed(program_, program))
        glUseProgram(program);
}

void GLStateCache::ActiveTexture(GLuint unit)
{
    if (Changed(activeUnit_, unit))
        glActiveTexture(GL_TEXTURE0 + unit);
}

void GLStateCache::BindTexture(GLuint unit, GLenum target, GLuint texture)
{
    Target index = target == GL_TEXTURE_CUBE_MAP ? kCube : target == GL_TEXTURE_3D ? k3D : k2D;
    // A unit from 8 up is ignored. Each unit has separate 2D, cube and 3D bindings, so changing
    // one leaves the others' slots valid.
    if (unit >= kUnits || !Changed(textures_[unit][index], texture))
        return;
    // glBindTexture works on the active unit, so the unit has to be selected first.
    ActiveTexture(unit);
    glBindTexture(target, texture);
}

void GLStateCache::BindSampler(GLuint unit, GLuint sampler)
{
    // glBindSampler takes the unit as an argument, so the active unit stays as it is.
    if (unit < kUnits && Changed(samplers_[unit], sampler))
        glBindSampler(unit, sampler);
}
