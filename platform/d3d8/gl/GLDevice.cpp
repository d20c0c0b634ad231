#include "platform/d3d8/gl/GLDevice.h"

#include "platform/d3d8/Formats.h"
#include "platform/d3d8/gl/GLBuffer.h"
#include "platform/d3d8/gl/GLContext.h"
#include "platform/d3d8/gl/GLTexture.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
GLenum Compare(DWORD func)
{
    static constexpr GLenum kFuncs[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
                                        GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? kFuncs[func] : GL_ALWAYS;
}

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

void SetColour(GLint location, D3DCOLOR argb)
{
    glUniform4f(location, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                (argb >> 24) / 255.0f);
}

GLuint Compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "fixed-function shader does not compile: %s\n%s\n", log, text);
    }
    return shader;
}

bool OpaqueTarget(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
        format == D3DFMT_R8G8B8;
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

GLDevice::GLDevice(RecordingDirect3D8& direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                   const D3DPRESENT_PARAMETERS& parameters)
    : RecordingDevice(direct3d, adapter, focusWindow, behaviorFlags, parameters)
{
    MakeGLContextCurrent();
    glGenFramebuffers(1, &framebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenVertexArrays(1, &vertexArray_);
    glGenSamplers(kTextureStages, samplers_);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_PROGRAM_POINT_SIZE);
}

GLDevice::~GLDevice()
{
    for (auto& [key, program] : programs_)
        glDeleteProgram(program.name);
    glDeleteSamplers(kTextureStages, samplers_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteFramebuffers(1, &readFramebuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
}

void GLDevice::BindTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (attachedColour_ != RenderTarget()) {
        AttachColour(RenderTarget());
        attachedColour_ = RenderTarget();
    }
    if (attachedDepth_ != DepthStencil()) {
        AttachDepthStencil(DepthStencil());
        attachedDepth_ = DepthStencil();
    }
    const D3DVIEWPORT8& v = State().viewport;
    glViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
               static_cast<GLsizei>(v.Height));
    glDepthRange(v.MinZ, v.MaxZ);
}

HRESULT GLDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    HRESULT hr = RecordingDevice::Reset(parameters);
    attachedColour_ = attachedDepth_ = nullptr;
    return hr;
}

HRESULT GLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    HRESULT hr = RecordingDevice::Clear(count, rects, flags, colour, z, stencil);
    if (hr != D3D_OK)
        return hr;
    BindTarget();
    const D3DVIEWPORT8& v = State().viewport;
    std::vector<D3DRECT> areas;
    if (count == 0 || !rects)
        areas.push_back({static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                         static_cast<LONG>(v.Y + v.Height)});
    for (DWORD i = 0; rects && i < count; ++i)
        areas.push_back({std::max<LONG>(rects[i].x1, v.X), std::max<LONG>(rects[i].y1, v.Y),
                         std::min<LONG>(rects[i].x2, v.X + v.Width), std::min<LONG>(rects[i].y2, v.Y + v.Height)});
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                 OpaqueTarget(RenderTarget()->Desc().format) ? 1.0f : (colour >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    glEnable(GL_SCISSOR_TEST);
    for (const D3DRECT& r : areas)
        if (r.x2 > r.x1 && r.y2 > r.y1) {
            glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
            glClear(mask);
        }
    glDisable(GL_SCISSOR_TEST);
    return hr;
}

void GLDevice::ReadBack(IDirect3DSurface8& surface)
{
    PixelStore& p = surface.Pixels();
    if (!SurfaceOnGpu(surface) || IsDepthFormat(p.Format()))
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
    AttachColour(&surface);
    std::vector<std::byte> bgra(static_cast<size_t>(p.Width()) * p.Height() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(p.Width()), static_cast<GLsizei>(p.Height()), GL_BGRA,
                 GL_UNSIGNED_BYTE, bgra.data());
    AttachColour(nullptr);
    UINT bpp = DescribeFormat(p.Format()).bytesPerPixel;
    for (UINT y = 0; y < p.Height(); ++y)
        for (UINT x = 0; x < p.Width(); ++x) {
            D3DCOLOR argb;
            std::memcpy(&argb, bgra.data() + (static_cast<size_t>(y) * p.Width() + x) * 4, 4);
            PackColour(p.Format(), argb, p.Bytes().data() + static_cast<size_t>(y) * p.RowPitch() + x * bpp);
        }
}

void GLDevice::WriteUp(IDirect3DSurface8& surface)
{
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
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
    AttachColour(&surface);
    GLint texture = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
    AttachColour(nullptr);
    if (surface.Container() && surface.Container()->GetType() == D3DRTYPE_CUBETEXTURE)
        return; // cube render targets are only drawn into
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(surface.Container() ? surface.Sub() : 0), 0, 0,
                    static_cast<GLsizei>(p.Width()), static_cast<GLsizei>(p.Height()), GL_BGRA, GL_UNSIGNED_BYTE,
                    bgra.data());
}

HRESULT GLDevice::Present(const RECT* source, const RECT* dest, HWND destWindowOverride, const RGNDATA* dirty)
{
    ReadBack(*BackBuffer());
    return RecordingDevice::Present(source, dest, destWindowOverride, dirty);
}

HRESULT GLDevice::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                            const POINT* destPoints)
{
    if (source && dest && source != dest) {
        ReadBack(*source);
        ReadBack(*dest);
    }
    HRESULT hr = RecordingDevice::CopyRects(source, sourceRects, count, dest, destPoints);
    if (hr == D3D_OK)
        WriteUp(*dest);
    return hr;
}

void GLDevice::ResourceUnlocked(IDirect3DResource8& resource, UINT, const D3DBOX& dirty)
{
    if (auto* buffer = dynamic_cast<BufferResource*>(&resource))
        MarkBufferDirty(*buffer, dirty.Left, dirty.Right);
    else if (auto* surface = dynamic_cast<IDirect3DSurface8*>(&resource); surface && SurfaceOnGpu(*surface))
        WriteUp(*surface);
    else
        MarkTextureDirty(resource);
}

void GLDevice::ResourceDestroyed(IDirect3DResource8& resource)
{
    attachedColour_ = attachedDepth_ = nullptr;
    RecordingDevice::ResourceDestroyed(resource);
}

const GLDevice::Program& GLDevice::ProgramFor(const FixedFunctionKey& key)
{
    auto it = programs_.find(key);
    if (it != programs_.end())
        return it->second;
    Program p;
    p.name = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, FixedFunctionVertexShader(key));
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FixedFunctionFragmentShader(key));
    glAttachShader(p.name, vs);
    glAttachShader(p.name, fs);
    glLinkProgram(p.name);
    glDeleteShader(vs);
    glDeleteShader(fs);
    p.worldView = glGetUniformLocation(p.name, "uWorldView");
    p.projection = glGetUniformLocation(p.name, "uProjection");
    p.viewport = glGetUniformLocation(p.name, "uViewport");
    p.texMatrix = glGetUniformLocation(p.name, "uTexMatrix");
    p.textureFactor = glGetUniformLocation(p.name, "uTextureFactor");
    p.alphaRef = glGetUniformLocation(p.name, "uAlphaRef");
    glUseProgram(p.name);
    for (DWORD s = 0; s < kTextureStages; ++s)
        glUniform1i(glGetUniformLocation(p.name, ("uTexture" + std::to_string(s)).c_str()), static_cast<GLint>(s));
    return programs_.emplace(key, p).first->second;
}

void GLDevice::ApplyRenderStates()
{
    const auto& rs = State().renderStates;
    if (rs[D3DRS_ZENABLE] && DepthStencil()) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Rendered upside down, Direct3D's clockwise front faces are GL's counter-clockwise ones.
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                      : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                : GL_FILL);
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
        if (src == D3DBLEND_BOTHSRCALPHA)
            src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
        else if (src == D3DBLEND_BOTHINVSRCALPHA)
            src = D3DBLEND_INVSRCALPHA, dst = D3DBLEND_SRCALPHA;
        glBlendFunc(BlendFactor(src), BlendFactor(dst));
        glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
    DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    bool alpha = (mask & 8) && !OpaqueTarget(RenderTarget()->Desc().format);
    glColorMask(mask & 4 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 1 ? GL_TRUE : GL_FALSE,
                alpha ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_STENCILENABLE] && DepthStencil()) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(Compare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
        static constexpr GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
        auto op = [](DWORD v) { return v < 9 ? kOps[v] : GL_KEEP; };
        glStencilOp(op(rs[D3DRS_STENCILFAIL]), op(rs[D3DRS_STENCILZFAIL]), op(rs[D3DRS_STENCILPASS]));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    glPointSize(1.0f);
}

void GLDevice::BindTextures(DWORD stages)
{
    for (DWORD s = 0; s < stages; ++s) {
        IDirect3DBaseTexture8* texture = BoundTexture(s);
        glActiveTexture(GL_TEXTURE0 + s);
        if (!texture)
            continue;
        GLTextureObject& object = GLTextureOf(*texture);
        glBindTexture(object.target, object.name);
        const auto& ss = State().stageStates[s];
        GLuint sampler = samplers_[s];
        glBindSampler(s, sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(Address(ss[D3DTSS_ADDRESSU])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(Address(ss[D3DTSS_ADDRESSV])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(Address(ss[D3DTSS_ADDRESSW])));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            ss[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            static_cast<GLint>(MinFilter(ss[D3DTSS_MINFILTER], ss[D3DTSS_MIPFILTER])));
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DTSS_MAXMIPLEVEL]));
        D3DCOLOR b = ss[D3DTSS_BORDERCOLOR];
        float border[4] = {((b >> 16) & 0xFF) / 255.0f, ((b >> 8) & 0xFF) / 255.0f, (b & 0xFF) / 255.0f,
                           (b >> 24) / 255.0f};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    }
    glActiveTexture(GL_TEXTURE0);
}

void GLDevice::BindVertices(DWORD fvf, UINT stride)
{
    glBindVertexArray(vertexArray_);
    UINT streamStride = 0;
    BindGLBuffer(*StreamSource(0, &streamStride), GL_ARRAY_BUFFER);
    stride = streamStride ? streamStride : stride;
    for (GLuint a = 0; a < kFirstTexCoordAttribute + 8; ++a)
        glDisableVertexAttribArray(a);
    auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalised, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalised, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(offset));
    };
    DWORD position = fvf & D3DFVF_POSITION_MASK;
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
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        attribute(kDiffuseAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        attribute(kSpecularAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset);
        offset += 4;
    }
    static constexpr GLint kSizes[4] = {2, 3, 4, 1};
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD set = 0; set < sets && set < 8; ++set) {
        GLint size = kSizes[(fvf >> (16 + 2 * set)) & 3];
        attribute(kFirstTexCoordAttribute + set, size, GL_FLOAT, GL_FALSE, offset);
        offset += 4 * static_cast<size_t>(size);
    }
}

bool GLDevice::PrepareDraw()
{
    DWORD fvf = State().vertexShader;
    if (fvf & 1)
        return false; // programmable vertex shaders are not drawn
    BindTarget();
    ApplyRenderStates();
    std::array<StageTexture, kTextureStages> kinds{};
    for (DWORD s = 0; s < kTextureStages; ++s)
        kinds[s] = KindOf(BoundTexture(s));
    DWORD stages = ProcessedStageCount();
    FixedFunctionKey key = MakeFixedFunctionKey(State(), fvf, kinds, stages);
    const Program& p = ProgramFor(key);
    glUseProgram(p.name);
    const auto& t = State().transforms;
    D3DMATRIX worldView = Multiply(t[D3DTS_WORLD], t[D3DTS_VIEW]);
    glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &worldView.m[0][0]);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, &t[D3DTS_PROJECTION].m[0][0]);
    const D3DVIEWPORT8& v = State().viewport;
    glUniform4f(p.viewport, static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Width),
                static_cast<float>(v.Height));
    float texMatrices[kTextureStages][16];
    for (DWORD s = 0; s < kTextureStages; ++s)
        std::memcpy(texMatrices[s], &t[D3DTS_TEXTURE0 + s].m[0][0], sizeof texMatrices[s]);
    glUniformMatrix4fv(p.texMatrix, kTextureStages, GL_FALSE, &texMatrices[0][0]);
    SetColour(p.textureFactor, State().renderStates[D3DRS_TEXTUREFACTOR]);
    glUniform1f(p.alphaRef, static_cast<float>(State().renderStates[D3DRS_ALPHAREF] & 0xFF));
    BindTextures(stages);
    BindVertices(fvf, FvfVertexSize(fvf));
    return true;
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    HRESULT hr = RecordingDevice::DrawPrimitive(type, startVertex, primitiveCount);
    if (hr == D3D_OK && PrepareDraw())
        glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex),
                     static_cast<GLsizei>(PrimitiveVertexCount(type, primitiveCount)));
    return hr;
}

HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                       UINT primitiveCount)
{
    HRESULT hr = RecordingDevice::DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
    if (hr != D3D_OK || !PrepareDraw())
        return hr;
    UINT baseVertex = 0;
    IDirect3DIndexBuffer8* indices = Indices(&baseVertex);
    BindGLBuffer(*indices, GL_ELEMENT_ARRAY_BUFFER);
    bool wide = indices->Desc().format == D3DFMT_INDEX32;
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(PrimitiveVertexCount(type, primitiveCount)),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * (wide ? 4 : 2)),
                             static_cast<GLint>(baseVertex));
    return hr;
}
