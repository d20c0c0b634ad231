/*
 * Carries out Direct3D 8 calls with OpenGL, leaving the checking of calls and the recording of
 * state to the base device. A clear is first compared with what the surface is known to hold, then
 * held back when it covers the whole surface, and sent later by SendPendingClear before the target
 * is read, partly written or replaced. A draw goes through PrepareDraw, which takes target, render
 * states, program, uniforms, textures and vertices from the recorded state in that order. GL state
 * is shared through a cache, so code that calls GL around it has to make the cache forget what it
 * changed. Copies and presents move pixels between the GPU and the CPU copies with ReadBack and
 * WriteUp.
 */
#include "platform/d3d8/gl/GLDevice.h"

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/gl/GLBuffer.h"
#include "platform/d3d8/gl/GLContext.h"
#include "platform/d3d8/gl/GLProgram.h"
#include "platform/d3d8/gl/GLTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Direct3D numbers its comparisons from 1 to 8, so the value is used directly as an index and slot
// 0 is only filler: D3DCMP_LESSEQUAL is 4 and gives GL_LEQUAL. Values of 9 and above pass every
// test.
GLenum Compare(DWORD func)
{
    static constexpr GLenum kFuncs[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
                                        GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? kFuncs[func] : GL_ALWAYS;
}

// D3DBLEND_ONE takes the default branch. The two BOTH modes have no GL factor, which is why
// ApplyRenderStates splits them into a source and a destination factor before it calls this.
GLenum BlendFactor(DWORD factor)
{
    switch (factor) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// GL 3.3 has no mirror-once mode. Mirrored repeat stands in for it and gives the same texels for
// coordinates from -1 to 1.
GLenum Address(DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// GL packs the minification and mipmap filters into one value. Filters above D3DTEXF_LINEAR, such
// as anisotropic, count as linear; a linear min with a point mip gives GL_LINEAR_MIPMAP_NEAREST.
// Without a mip filter only the base level is sampled.
GLenum MinFilter(DWORD min, DWORD mip)
{
    bool linear = min >= D3DTEXF_LINEAR;
    if (mip == D3DTEXF_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Direct3D multiplies row vectors from the left, so the product applies a first and b second.
// SetUniforms relies on this order for world then view.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// Splits the packed colour into the red, green, blue, alpha order of GL: 0x80FF0000 becomes 1, 0,
// 0 and about 0.5.
void SetColour(GLint location, D3DCOLOR argb)
{
    glUniform4f(location, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                (argb >> 24) / 255.0f);
}

void SetClearColour(D3DCOLOR argb)
{
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 (argb >> 24) / 255.0f);
}

// Formats without an alpha channel. Clear forces alpha to full for them and ApplyRenderStates
// masks alpha writes off, so that blending with destination alpha reads 1, as it should for a
// format that stores none.
bool OpaqueTarget(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
        format == D3DFMT_R8G8B8;
}

// Whether one of the areas covers the whole surface.
bool CoversSurface(const std::vector<D3DRECT>& areas, const IDirect3DSurface8& surface)
{
    // Each area is tested by itself: two halves that together fill the surface do not count. The
    // answer then errs towards sending a clear that could have been saved.
    const auto width = static_cast<LONG>(surface.Pixels().Width()), height = static_cast<LONG>(surface.Pixels().Height());
    return std::any_of(areas.begin(), areas.end(),
                       [&](const D3DRECT& r) { return r.x1 <= 0 && r.y1 <= 0 && r.x2 >= width && r.y2 >= height; });
}

// Notes that a clear puts `value` into a part of a surface: true when the
// part already held it everywhere.
template <class Value>
bool AlreadyHeld(std::optional<Value>& held, const Value& value, bool whole)
{
    // The comparison has to come before the value is stored. An empty optional equals no value, so
    // the first clear of a surface is never taken for a repeat. A partial clear leaves a mix of
    // values, so nothing can be said of the part any more.
    const bool same = whole && held == value;
    if (whole)
        held = value;
    else
        held.reset();
    return same;
}

StageTexture KindOf(IDirect3DBaseTexture8* texture)
{
    if (!texture)
        return StageTexture::None;
    switch (texture->GetType()) {
    case D3DRTYPE_CUBETEXTURE: return StageTexture::Cube;
    case D3DRTYPE_VOLUMETEXTURE: return StageTexture::Volume;
    default: return StageTexture::Flat;
    }
}
}

// The context has to be current before the first GL name is generated, so that call comes first in
// the body.
GLDevice::GLDevice(RecordingDirect3D8& direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                   const D3DPRESENT_PARAMETERS& parameters)
    : RecordingDevice(direct3d, adapter, focusWindow, behaviorFlags, parameters)
{
    MakeGLContextCurrent();
    glGenFramebuffers(1, &framebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenVertexArrays(1, &vertexArray_);
    glGenSamplers(kTextureStages, samplers_);
    // Flat shading takes its colour from the first vertex of a primitive in Direct3D, while GL
    // defaults to the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Lets the vertex shader set the size of points.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPointSize(1.0f);
}

GLDevice::~GLDevice()
{
    windowSurface_.reset();
    presenter_.reset();
    // GL ignores the name 0, so these deletes need no check for the case that no image was ever
    // kept.
    glDeleteTextures(1, &keptTexture_);
    glDeleteFramebuffers(1, &keptFramebuffer_);
    for (auto& [key, program] : programs_)
        glDeleteProgram(program.name);
    glDeleteSamplers(kTextureStages, samplers_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteFramebuffers(1, &readFramebuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
}

// Attaches a surface only when it differs from the one attached last, and sets the viewport on
// every call, leaving it to the cache to drop repeats. The viewport needs no vertical flip because
// row 0 of the image is GL's row 0.
void GLDevice::BindTarget()
{
    gl_.BindFramebuffer(framebuffer_);
    if (!attachmentsKnown_ || attachedColour_ != RenderTarget()) {
        AttachColour(RenderTarget());
        attachedColour_ = RenderTarget();
        // AttachColour works outside the state cache, so the cached active texture unit can't be
        // relied on after it.
        gl_.ForgetActiveUnit();
    }
    if (!attachmentsKnown_ || attachedDepth_ != DepthStencil()) {
        AttachDepthStencil(DepthStencil());
        attachedDepth_ = DepthStencil();
    }
    attachmentsKnown_ = true;
    const D3DVIEWPORT8& v = State().viewport;
    gl_.Viewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                 static_cast<GLsizei>(v.Height));
    gl_.DepthRange(v.MinZ, v.MaxZ);
}

// Held clears are dropped rather than sent, and before the base call, so that a ResourceDestroyed
// during it finds nothing to send. Everything remembered about GL is then forgotten even if the
// reset failed, which costs only some repeated state calls. The programs stay, as they depend on
// none of it.
HRESULT GLDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    pendingClear_ = {};
    HRESULT hr = RecordingDevice::Reset(parameters);
    attachmentsKnown_ = false;
    cleared_.clear();
    ForgetWholeTargetImage();
    gl_.ForgetAll();
    samplerStates_ = {};
    vertexLayout_.reset();
    return hr;
}

HRESULT GLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    // The base device goes first so that a rejected clear changes neither the surfaces nor the
    // notes about them.
    HRESULT hr = RecordingDevice::Clear(count, rects, flags, colour, z, stencil);
    if (hr != D3D_OK)
        return hr;
    const D3DVIEWPORT8& v = State().viewport;
    // A null array clears the viewport; an empty one clears nothing.
    std::vector<D3DRECT> areas;
    if (!rects)
        areas.push_back({static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                         static_cast<LONG>(v.Y + v.Height)});
    // Rectangles are cut to the viewport. One that lies outside ends up with x2 <= x1 or y2 <= y1
    // and is skipped in the loop below, since glScissor rejects negative sizes.
    for (DWORD i = 0; rects && i < count; ++i)
        areas.push_back({std::max<LONG>(rects[i].x1, v.X), std::max<LONG>(rects[i].y1, v.Y),
                         std::min<LONG>(rects[i].x2, v.X + v.Width), std::min<LONG>(rects[i].y2, v.Y + v.Height)});
    // This has to happen before ClearsNeeded, so that two clears that differ only in the unused
    // alpha compare as equal.
    if (OpaqueTarget(RenderTarget()->Desc().format))
        colour |= 0xFF000000;
    // ClearsNeeded notes a value as held even when HoldBack then delays it. A second identical
    // clear is therefore dropped here while the first is still waiting to be sent.
    flags = ClearsNeeded(flags, areas, colour, z, stencil);
    flags = HoldBack(flags, areas, colour, z, stencil);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (!mask)
        return hr;
    BindTarget();
    // glClear obeys the write masks, and the last draw may have left some of them off. The next
    // draw sets the masks it needs again.
    gl_.ColorMask(true, true, true, true);
    gl_.DepthMask(true);
    gl_.StencilMask(0xFF);
    SetClearColour(colour);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    // glClear ignores the viewport, so the scissor box is what limits it to an area. It is
    // switched off afterwards because it would cut draws as well.
    gl_.Enable(GL_SCISSOR_TEST, true);
    for (const D3DRECT& r : areas)
        if (r.x2 > r.x1 && r.y2 > r.y1) {
            gl_.Scissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
            ClearBound(mask);
        }
    gl_.Enable(GL_SCISSOR_TEST, false);
    return hr;
}

// Either the whole clear is held or the whole clear goes out. If colour covers the target but
// depth covers only a part, both are returned for sending, after any earlier held clear. When
// held, a later value replaces an earlier one for the same part, and parts that this clear does
// not name keep their held value.
DWORD GLDevice::HoldBack(DWORD flags, const std::vector<D3DRECT>& areas, D3DCOLOR colour, float z, DWORD stencil)
{
    const bool wholeTarget = CoversSurface(areas, *RenderTarget());
    const bool wholeDepth = DepthStencil() && CoversSurface(areas, *DepthStencil());
    const bool partly = ((flags & D3DCLEAR_TARGET) && !wholeTarget) ||
        ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !wholeDepth);
    if (partly) {
        SendPendingClear(); // in the order given
        return flags;
    }
    if (flags & D3DCLEAR_TARGET)
        pendingClear_.colour = colour;
    if (flags & D3DCLEAR_ZBUFFER)
        pendingClear_.depth = z;
    if (flags & D3DCLEAR_STENCIL)
        pendingClear_.stencil = stencil;
    return 0;
}

// Clears whatever is current as render target and depth buffer, so it has to run before either is
// replaced. With nothing held it does no GL work, which lets callers use it freely.
void GLDevice::SendPendingClear()
{
    ClearedValues& p = pendingClear_;
    GLbitfield mask = 0;
    if (p.colour) {
        mask |= GL_COLOR_BUFFER_BIT;
        gl_.ColorMask(true, true, true, true);
        SetClearColour(*p.colour);
    }
    if (p.depth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        gl_.DepthMask(true);
        glClearDepth(*p.depth);
    }
    if (p.stencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl_.StencilMask(0xFF);
        glClearStencil(static_cast<GLint>(*p.stencil));
    }
    // p refers to pendingClear_ itself, so all values have to be handed to GL above this line.
    pendingClear_ = {};
    if (!mask)
        return;
    BindTarget();
    // Held clears cover their whole surface, so no scissor box may cut them.
    gl_.Enable(GL_SCISSOR_TEST, false);
    ClearBound(mask);
}

void GLDevice::ClearBound(GLbitfield mask)
{
    glClear(mask);
    ++glClears_;
    // The comparison adds 1 for a clear that includes colour and 0 otherwise.
    glColourClears_ += (mask & GL_COLOR_BUFFER_BIT) != 0;
}

HRESULT GLDevice::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil)
{
    // The held clear belongs to the old target, and SendPendingClear works on the current one, so
    // it has to go out before the base device switches.
    SendPendingClear();
    return RecordingDevice::SetRenderTarget(target, depthStencil);
}

DWORD GLDevice::ClearsNeeded(DWORD flags, const std::vector<D3DRECT>& areas, D3DCOLOR colour, float z,
                             DWORD stencil)
{
    if (flags & D3DCLEAR_TARGET) {
        IDirect3DSurface8& target = *RenderTarget();
        // Looking the target up creates an empty entry if there is none, and the call then fills
        // it or leaves it empty.
        if (AlreadyHeld(cleared_[&target].colour, colour, CoversSurface(areas, target)))
            flags &= ~D3DCLEAR_TARGET;
    }
    IDirect3DSurface8* depth = DepthStencil();
    if (!depth)
        return flags;
    ClearedValues& held = cleared_[depth];
    const bool whole = CoversSurface(areas, *depth);
    // The flag is tested first so that AlreadyHeld runs only for parts this clear names. Otherwise
    // a stencil clear would overwrite what is known about depth.
    if ((flags & D3DCLEAR_ZBUFFER) && AlreadyHeld(held.depth, z, whole))
        flags &= ~D3DCLEAR_ZBUFFER;
    if ((flags & D3DCLEAR_STENCIL) && AlreadyHeld(held.stencil, stencil, whole))
        flags &= ~D3DCLEAR_STENCIL;
    return flags;
}

// Copies a GPU surface into its CPU copy and does nothing for surfaces without GPU pixels or with
// a depth format. It does not send held clears: callers do that first, or they would read the
// pixels from before the clear.
void GLDevice::ReadBack(IDirect3DSurface8& surface)
{
    PixelStore& p = surface.Pixels();
    if (!SurfaceOnGpu(surface) || IsDepthFormat(p.Format()))
        return;
    // A separate framebuffer is used so that the attachments BindTarget remembers for the drawing
    // one stay true.
    gl_.BindFramebuffer(readFramebuffer_);
    AttachColour(&surface);
    gl_.ForgetActiveUnit();
    ++readBacks_;
    // Pixels travel as four bytes each whatever the surface format is, and are converted one by
    // one below. Rows need no flipping, as row 0 is the top row on both sides.
    std::vector<std::byte> bgra(static_cast<size_t>(p.Width()) * p.Height() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(p.Width()), static_cast<GLsizei>(p.Height()), GL_BGRA,
                 GL_UNSIGNED_BYTE, bgra.data());
    AttachColour(nullptr);
    UINT bpp = DescribeFormat(p.Format()).bytesPerPixel;
    for (UINT y = 0; y < p.Height(); ++y)
        for (UINT x = 0; x < p.Width(); ++x) {
            D3DCOLOR argb;
            // On a little-endian machine the bytes blue, green, red, alpha read as one D3DCOLOR:
            // 00 00 FF 80 becomes 0x80FF0000. The target address uses RowPitch, which may be
            // larger than the width times the bytes per pixel.
            std::memcpy(&argb, bgra.data() + (static_cast<size_t>(y) * p.Width() + x) * 4, 4);
            PackColour(p.Format(), argb, p.Bytes().data() + static_cast<size_t>(y) * p.RowPitch() + x * bpp);
        }
}

// The reverse of ReadBack: converts the whole CPU copy to BGRA and uploads it. Since no rectangle
// is taken, the CPU copy has to be current everywhere, or old pixels would replace newer ones on
// the GPU.
void GLDevice::WriteUp(IDirect3DSurface8& surface)
{
    // The surface no longer holds just its last clear value, so the next clear must not be
    // skipped.
    Written(&surface);
    if (!SurfaceOnGpu(surface)) {
        MarkTextureDirty(surface);
        return;
    }
    PixelStore& p = surface.Pixels();
    std::vector<std::byte> bgra(static_cast<size_t>(p.Width()) * p.Height() * 4);
    UINT bpp = DescribeFormat(p.Format()).bytesPerPixel;
    for (UINT y = 0; y < p.Height(); ++y)
        for (UINT x = 0; x < p.Width(); ++x) {
            D3DCOLOR argb = 0;
            UnpackColour(p.Format(), p.Bytes().data() + static_cast<size_t>(y) * p.RowPitch() + x * bpp, argb);
            std::memcpy(bgra.data() + (static_cast<size_t>(y) * p.Width() + x) * 4, &argb, 4);
        }
    // The surface is attached only to ask GL for the name of the texture behind it, then detached
    // again.
    gl_.BindFramebuffer(readFramebuffer_);
    AttachColour(&surface);
    gl_.ForgetActiveUnit();
    GLint texture = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    AttachColour(nullptr);
    if (surface.Container() && surface.Container()->GetType() == D3DRTYPE_CUBETEXTURE)
        return; // cube render targets are only drawn into
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A surface that belongs to a texture is uploaded to its own mip level; one that stands alone
    // has only level 0.
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(surface.Container() ? surface.Sub() : 0), 0, 0,
                    static_cast<GLsizei>(p.Width()), static_cast<GLsizei>(p.Height()), GL_BGRA, GL_UNSIGNED_BYTE,
                    bgra.data());
}

// With a native window surface the back buffer is drawn into it and swapped, and no pixels reach
// the CPU. Otherwise the back buffer is read into its CPU copy and the base device presents from
// there.
void GLDevice::PresentBackBuffer(HWND window, const RECT& source, const RECT* dest)
{
    SendPendingClear();
    GLWindowSurface* surface = WindowSurfaceFor(window);
    if (!surface) {
        // The frame will be in the front image itself, so the window must not ask a device for a
        // kept one.
        window->front.keeper.reset();
        ReadBack(*BackBuffer());
        RecordingDevice::PresentBackBuffer(window, source, dest);
        return;
    }
    surface->MakeCurrent();
    if (!presenter_)
        presenter_ = std::make_unique<GLPresenter>();
    // the native surface covers the drawing area
    const RECT whole{0, 0, window->client.cx, window->client.cy};
    const PixelStore& back = BackBuffer()->Pixels();
    presenter_->Draw(gl_, GLSurfaceOf(*BackBuffer()).texture,
                     SIZE{static_cast<LONG>(back.Width()), static_cast<LONG>(back.Height())}, source, window->client,
                     dest ? *dest : whole);
    surface->Swap();
    // The window holds only a weak reference, so the link ends by itself when the device goes. It
    // also marks which device showed the last frame, which ReadKeptFrame checks.
    window->front.keeper = keeper_;
    keptFrameRead_ = false;
}

bool GLDevice::KeepsCpuCopy(const IDirect3DSurface8& surface) const
{
    return !SurfaceOnGpu(surface) || surface.Pixels().Lockable();
}

GLWindowSurface* GLDevice::WindowSurfaceFor(HWND window)
{
    if (!window->nativeSurface) {
        windowSurface_.reset();
        return nullptr;
    }
    if (!windowSurface_ || windowSurface_->NativeWindow() != window->nativeSurface) {
        // Assigning directly would create the new surface while the old one still existed.
        windowSurface_.reset(); // one surface per window at a time
        windowSurface_ = std::make_unique<GLWindowSurface>(window->nativeSurface);
        // the context's first window surface sets the viewport and scissor box to its size
        gl_.ForgetRectangles();
    }
    // A surface that could not be made gives null, which sends the present down the path through
    // the CPU.
    return windowSurface_->Valid() ? windowSurface_.get() : nullptr;
}

void GLDevice::ReadKeptFrame(HWND window)
{
    // Reads only when this device presented the window's last frame and has not read it yet. An
    // expired keeper locks to null and so never equals keeper_.
    if (!window || !windowSurface_ || keptFrameRead_ || window->front.keeper.lock() != keeper_)
        return;
    windowSurface_->MakeCurrent();
    const int width = windowSurface_->Width(), height = windowSurface_->Height();
    std::vector<std::uint32_t> rows(static_cast<size_t>(width) * height);
    // Framebuffer 0 is the window surface. It is bound around the cache, so the cache has to
    // forget its framebuffer or a later BindTarget could skip its bind.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl_.ForgetFramebuffer();
    // The frame is still in the back buffer after the swap because the window config keeps
    // contents across it.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    ++readBacks_;
    FrontImage& front = window->front;
    front.width = width;
    front.height = height;
    front.pixels.resize(rows.size());
    // In the window surface GL's row 0 is the bottom one, while the front image starts at the top.
    // With a height of 480, row 0 is taken from row 479.
    for (int y = 0; y < height; ++y)
        std::memcpy(front.pixels.data() + static_cast<size_t>(y) * width,
                    rows.data() + static_cast<size_t>(height - 1 - y) * width, static_cast<size_t>(width) * 4);
    keptFrameRead_ = true;
}

// Swapping again without drawing shows the same frame, as the surface keeps its contents. It does
// nothing if the device has since moved to another window's surface.
void GLDevice::ShowKeptFrame(HWND window)
{
    if (windowSurface_ && window->nativeSurface == windowSurface_->NativeWindow()) {
        windowSurface_->MakeCurrent();
        windowSurface_->Swap();
    }
}

HRESULT GLDevice::GetFrontBuffer(IDirect3DSurface8* dest)
{
    SendPendingClear();
    // Brings the window's front image up to date before the base device copies from it.
    ReadKeptFrame(DeviceWindow());
    return RecordingDevice::GetFrontBuffer(dest);
}

HRESULT GLDevice::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                            const POINT* destPoints)
{
    SendPendingClear();
    if (source && dest && source != dest) {
        ReadBack(*source);
        // The destination is read as well because WriteUp uploads all of it: pixels outside the
        // copied rectangles would otherwise go back to an older state.
        ReadBack(*dest);
    }
    HRESULT hr = RecordingDevice::CopyRects(source, sourceRects, count, dest, destPoints);
    // Null arguments are left to the base device to judge, so dest is used only after success.
    if (hr == D3D_OK)
        WriteUp(*dest);
    return hr;
}

void GLDevice::ResourceUnlocked(IDirect3DResource8& resource, UINT, const D3DBOX& dirty)
{
    if (auto* buffer = dynamic_cast<BufferResource*>(&resource)) {
        // no clear reaches a buffer: one held back may wait for the draw
        MarkBufferDirty(*buffer, dirty.Left, dirty.Right, buffer->Store().UnlockedFlags());
        return;
    }
    // The held clear was issued before this write, so it has to reach GL first. Sent later, it
    // would wipe the new pixels.
    SendPendingClear();
    if (auto* surface = dynamic_cast<IDirect3DSurface8*>(&resource); surface && SurfaceOnGpu(*surface))
        WriteUp(*surface);
    else
        MarkTextureDirty(resource);
}

void GLDevice::ResourceDestroyed(IDirect3DResource8& resource)
{
    // Sent while the surfaces are still there to be bound. What is remembered goes afterwards,
    // since the clear itself updates the attachments.
    SendPendingClear();
    // The GL names (and addresses) of what goes may come back for new objects.
    attachmentsKnown_ = false;
    cleared_.clear();
    ForgetWholeTargetImage();
    gl_.ForgetTextures();
    vertexLayout_.reset();
    RecordingDevice::ResourceDestroyed(resource);
}

// Programs are made once per key and kept until the device goes. Consecutive draws with an equal
// key skip the hash lookup. The remembered pointer stays valid as the map grows, because
// unordered_map does not move its elements on a rehash.
GLDevice::Program& GLDevice::ProgramFor(const FixedFunctionKey& key)
{
    if (lastProgram_ && key == lastKey_)
        return *lastProgram_;
    auto it = programs_.find(key);
    if (it == programs_.end()) {
        Program p;
        p.name = LinkProgram(FixedFunctionVertexShader(key), FixedFunctionFragmentShader(key));
        // A uniform the shader does not use gets location -1, which the glUniform calls ignore.
        p.worldView = glGetUniformLocation(p.name, "uWorldView");
        p.projection = glGetUniformLocation(p.name, "uProjection");
        p.viewport = glGetUniformLocation(p.name, "uViewport");
        p.texMatrix = glGetUniformLocation(p.name, "uTexMatrix");
        p.textureFactor = glGetUniformLocation(p.name, "uTextureFactor");
        p.alphaRef = glGetUniformLocation(p.name, "uAlphaRef");
        // glUniform acts on the program in use. Stage s reads from texture unit s for the
        // program's whole life, so this is set only once.
        gl_.UseProgram(p.name);
        for (DWORD s = 0; s < kTextureStages; ++s)
            glUniform1i(glGetUniformLocation(p.name, ("uTexture" + std::to_string(s)).c_str()),
                        static_cast<GLint>(s));
        it = programs_.emplace(key, p).first;
    }
    lastKey_ = key;
    lastProgram_ = &it->second;
    return it->second;
}

void GLDevice::ApplyRenderStates()
{
    const auto& rs = State().renderStates;
    // Without a depth buffer the test is off. GL then writes no depth either, so the function and
    // mask can be left as they are.
    bool depth = rs[D3DRS_ZENABLE] && DepthStencil();
    gl_.Enable(GL_DEPTH_TEST, depth);
    if (depth) {
        gl_.DepthFunc(Compare(rs[D3DRS_ZFUNC]));
        gl_.DepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    }
    // Rendered upside down, Direct3D's clockwise front faces are GL's counter-clockwise ones.
    bool cull = rs[D3DRS_CULLMODE] != D3DCULL_NONE;
    gl_.Enable(GL_CULL_FACE, cull);
    if (cull)
        gl_.CullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    gl_.PolygonMode(rs[D3DRS_FILLMODE] == D3DFILL_POINT         ? GL_POINT
                        : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                  : GL_FILL);
    bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    gl_.Enable(GL_BLEND, blend);
    if (blend) {
        DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
        // The BOTH modes name a pair through the source state alone, so the destination state is
        // overridden.
        if (src == D3DBLEND_BOTHSRCALPHA)
            src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
        else if (src == D3DBLEND_BOTHINVSRCALPHA)
            src = D3DBLEND_INVSRCALPHA, dst = D3DBLEND_SRCALPHA;
        gl_.BlendFunc(BlendFactor(src), BlendFactor(dst));
        gl_.BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    }
    DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    gl_.ColorMask(mask & 4, mask & 2, mask & 1, (mask & 8) && !OpaqueTarget(RenderTarget()->Desc().format));
    bool stencil = rs[D3DRS_STENCILENABLE] && DepthStencil();
    gl_.Enable(GL_STENCIL_TEST, stencil);
    if (stencil) {
        gl_.StencilFunc(Compare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                        rs[D3DRS_STENCILMASK]);
        gl_.StencilMask(rs[D3DRS_STENCILWRITEMASK]);
        // Indexed by the Direct3D operation, which starts at 1. The saturating increments and
        // decrements, 4 and 5, match GL_INCR and GL_DECR, and 7 and 8 are the wrapping ones.
        static constexpr GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT,
                                          GL_INCR_WRAP, GL_DECR_WRAP};
        auto op = [](DWORD v) { return v < 9 ? kOps[v] : GL_KEEP; };
        gl_.StencilOp(op(rs[D3DRS_STENCILFAIL]), op(rs[D3DRS_STENCILZFAIL]), op(rs[D3DRS_STENCILPASS]));
    }
}

// Uploads only what differs from the program's last values. Each program keeps its own copy
// because uniforms belong to the program in GL, and the program has to be in use when this is
// called.
void GLDevice::SetUniforms(Program& p)
{
    const auto& t = State().transforms;
    const D3DVIEWPORT8& v = State().viewport;
    UniformValues now;
    now.worldView = Multiply(t[D3DTS_WORLD], t[D3DTS_VIEW]);
    now.projection = t[D3DTS_PROJECTION];
    for (DWORD s = 0; s < kTextureStages; ++s)
        now.texMatrices[s] = t[D3DTS_TEXTURE0 + s];
    now.viewport = {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Width),
                    static_cast<float>(v.Height)};
    now.textureFactor = State().renderStates[D3DRS_TEXTUREFACTOR];
    now.alphaRef = State().renderStates[D3DRS_ALPHAREF] & 0xFF;
    bool first = !p.uploaded;
    // On the first upload there is nothing to compare with, so the new values stand in to give a
    // valid reference, and changed returns true before it looks at them.
    const UniformValues& old = first ? now : *p.uploaded;
    auto changed = [&](const auto& value, const auto& before) {
        // Compares bytes, so 0 and -0 count as different, which costs no more than an extra
        // upload.
        return first || std::memcmp(&value, &before, sizeof value) != 0;
    };
    if (changed(now.worldView, old.worldView))
        glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &now.worldView.m[0][0]);
    if (changed(now.projection, old.projection))
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, &now.projection.m[0][0]);
    if (changed(now.texMatrices, old.texMatrices))
        glUniformMatrix4fv(p.texMatrix, kTextureStages, GL_FALSE, &now.texMatrices[0].m[0][0]);
    if (changed(now.viewport, old.viewport))
        glUniform4fv(p.viewport, 1, now.viewport.data());
    if (changed(now.textureFactor, old.textureFactor))
        SetColour(p.textureFactor, now.textureFactor);
    if (changed(now.alphaRef, old.alphaRef))
        glUniform1f(p.alphaRef, static_cast<float>(now.alphaRef));
    // Has to come last, as old refers to the values being replaced here.
    p.uploaded = now;
}

// The states live in a sampler object per stage and not in the texture, so one texture can be used
// on two stages with different states. The numbers below index the array in the order it is filled
// here.
void GLDevice::SetSamplerStates(DWORD s)
{
    const auto& ss = State().stageStates[s];
    SamplerStates now{ss[D3DTSS_ADDRESSU],  ss[D3DTSS_ADDRESSV],  ss[D3DTSS_ADDRESSW],    ss[D3DTSS_MAGFILTER],
                      ss[D3DTSS_MINFILTER], ss[D3DTSS_MIPFILTER], ss[D3DTSS_MAXMIPLEVEL], ss[D3DTSS_BORDERCOLOR]};
    if (samplerStates_[s] == now)
        return;
    samplerStates_[s] = now;
    GLuint sampler = samplers_[s];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(Address(now[0])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(Address(now[1])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(Address(now[2])));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, now[3] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter(now[4], now[5])));
    // Direct3D's maximum mip level names the largest image allowed, which is GL's smallest level
    // of detail: 2 keeps levels 0 and 1 from being used.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(now[6]));
    D3DCOLOR b = now[7];
    float border[4] = {((b >> 16) & 0xFF) / 255.0f, ((b >> 8) & 0xFF) / 255.0f, (b & 0xFF) / 255.0f,
                       (b >> 24) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
}

void GLDevice::BindTextures(DWORD stages)
{
    for (DWORD s = 0; s < stages; ++s) {
        IDirect3DBaseTexture8* texture = BoundTexture(s);
        // A stage without a texture is in the program key as StageTexture::None, so nothing is
        // bound for it.
        if (!texture)
            continue;
        // An upload binds the texture on the active unit: make that this stage's.
        gl_.ActiveTexture(s);
        GLTextureObject& object = GLTextureOf(*texture);
        gl_.BindTexture(s, object.target, object.name);
        gl_.BindSampler(s, samplers_[s]);
        SetSamplerStates(s);
    }
}

void GLDevice::BindVertices(DWORD fvf, UINT firstVertex, UINT vertexCount)
{
    glBindVertexArray(vertexArray_);
    UINT stride = 0;
    BufferResource& stream = *StreamSource(0, &stride);
    // Only the bytes this draw reads are asked for: 4 vertices from vertex 10 with a stride of 24
    // are bytes 240 to 336. This comes before the layout is formed, which needs the buffer's GL
    // name.
    BindGLBuffer(stream, GL_ARRAY_BUFFER, firstVertex * stride, (firstVertex + vertexCount) * stride);
    VertexLayout layout{static_cast<GLBufferObject*>(stream.backend.get())->name, fvf, stride};
    // The pointers start at the beginning of the buffer and the draw call adds the first vertex,
    // so draws from other parts of the same buffer reuse them.
    if (vertexLayout_ == layout)
        return;
    vertexLayout_ = layout;
    // Arrays from the previous layout would otherwise stay enabled and be read with stale offsets.
    for (GLuint a = 0; a < kFirstTexCoordAttribute + 8; ++a)
        glDisableVertexAttribArray(a);
    auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalised, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalised, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(offset));
    };
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Fields lie in the vertex in a fixed order, so offset grows with each one present. For XYZ,
    // diffuse and one two-float texture set, the colour is at 12, the coordinates at 16 and the
    // vertex ends at 24.
    size_t offset = 0;
    if (position == D3DFVF_XYZRHW) {
        attribute(kPositionAttribute, 4, GL_FLOAT, GL_FALSE, 0);
        offset = 16;
    } else if (position) {
        attribute(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0);
        offset = 12 + 4 * ((position - D3DFVF_XYZ) / 2); // blend weights
    }
    if (fvf & D3DFVF_NORMAL) {
        attribute(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, offset);
        offset += 12;
    }
    // The point size is not passed to the shader, but its four bytes still have to be skipped.
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        // GL_BGRA as the size makes GL reorder the bytes of a D3DCOLOR, and is allowed only with
        // normalised values.
        attribute(kDiffuseAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        attribute(kSpecularAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset);
        offset += 4;
    }
    // Each set has a two-bit code from bit 16 up, in which 0 means two floats and 3 means one. A
    // code of 1 gives three floats, so the next set starts 12 bytes later.
    static constexpr GLint kSizes[4] = {2, 3, 4, 1};
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD set = 0; set < sets && set < 8; ++set) {
        GLint size = kSizes[(fvf >> (16 + 2 * set)) & 3];
        attribute(kFirstTexCoordAttribute + set, size, GL_FLOAT, GL_FALSE, offset);
        offset += 4 * static_cast<size_t>(size);
    }
}

// Expects the held clears to be sent already. The program is put in use before its uniforms are
// set, and the vertex array is bound last, where DrawIndexedPrimitive needs it.
bool GLDevice::PrepareDraw(UINT firstVertex, UINT vertexCount)
{
    DWORD fvf = State().vertexShader;
    // Bit 0 is reserved in a vertex format code, so a value with it set is not one.
    if (fvf & 1)
        return false; // programmable vertex shaders are not drawn
    BindTarget();
    // Forgotten even if the draw ends up changing no pixel or depth value: the next clear is then
    // sent rather than wrongly skipped. A null depth buffer has no entry and erases nothing.
    Written(RenderTarget());
    Written(DepthStencil());
    ApplyRenderStates();
    std::array<StageTexture, kTextureStages> kinds{};
    for (DWORD s = 0; s < kTextureStages; ++s)
        kinds[s] = KindOf(BoundTexture(s));
    DWORD stages = ProcessedStageCount();
    Program& p = ProgramFor(MakeFixedFunctionKey(State(), fvf, kinds, stages));
    gl_.UseProgram(p.name);
    SetUniforms(p);
    BindTextures(stages);
    BindVertices(fvf, firstVertex, vertexCount);
    return true;
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    HRESULT hr = RecordingDevice::DrawPrimitive(type, startVertex, primitiveCount);
    if (hr != D3D_OK)
        return hr;
    const UINT count = PrimitiveVertexCount(type, primitiveCount);
    // Decided before the held clear is sent, because such a draw makes the colour part needless.
    // If the kept image can be copied back, the draw ends there, and held depth and stencil values
    // go on waiting. Otherwise the draw runs normally and its result is kept for the next time.
    std::optional<WholeTargetDraw> whole = WholeTargetDrawOf(type, startVertex, count);
    if (whole) {
        pendingClear_.colour.reset(); // every pixel is drawn over
        if (RestoreWholeTargetImage(*whole))
            return hr;
    }
    SendPendingClear();
    if (!PrepareDraw(startVertex, count))
        return hr;
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    ++glDraws_;
    if (whole)
        KeepWholeTargetImage(std::move(*whole));
    return hr;
}

HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                       UINT primitiveCount)
{
    // Unlike DrawPrimitive, this never looks for a whole-target draw, so the held clear always
    // goes out, even if the call is then rejected.
    SendPendingClear();
    HRESULT hr = RecordingDevice::DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
    UINT baseVertex = 0;
    IDirect3DIndexBuffer8* indices = Indices(&baseVertex);
    // The lowest vertex used is baseVertex + minIndex: with 100, 4 and a count of 8, vertices 104
    // to 111 are made ready.
    if (hr != D3D_OK || !PrepareDraw(baseVertex + minIndex, vertexCount))
        return hr;
    bool wide = indices->Desc().format == D3DFMT_INDEX32;
    UINT indexBytes = wide ? 4 : 2;
    // The element buffer binding is part of the vertex array object, so this has to follow
    // PrepareDraw, which binds that object.
    BindGLBuffer(*indices, GL_ELEMENT_ARRAY_BUFFER, startIndex * indexBytes,
                 (startIndex + PrimitiveVertexCount(type, primitiveCount)) * indexBytes);
    // GL adds baseVertex to each index itself. The start is given in bytes: index 30 of 16-bit
    // indices is at byte 60.
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(PrimitiveVertexCount(type, primitiveCount)),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * (wide ? 4 : 2)),
                             static_cast<GLint>(baseVertex));
    ++glDraws_;
    return hr;
}
