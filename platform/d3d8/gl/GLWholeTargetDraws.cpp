#include "platform/d3d8/gl/GLDevice.h"

#include "platform/d3d8/BufferResource.h"
#include "platform/d3d8/gl/GLTexture.h"

#include <algorithm>
#include <cstring>

// A pre-transformed quad over the whole render target that neither blends,
// tests alpha or stencil nor writes depth, and whose depth test passes
// everywhere, leaves the same image whatever the target held: the image of
// its inputs alone. The last such image is kept, and the same draw again is
// a copy of it rather than a rasterisation (a picture behind every frame of
// the software renderer costs as much as the rest of the frame).

namespace {
struct Corner {
    float x, y, z, rhw;
};

template <class Value>
void Append(std::vector<std::byte>& bytes, const Value& value)
{
    const auto* p = reinterpret_cast<const std::byte*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// Whether four corners in fan or strip order are those of an axis-aligned
// rectangle that holds every pixel centre of a width x height target.
bool CoversTarget(D3DPRIMITIVETYPE type, const Corner (&c)[4], UINT width, UINT height)
{
    // around the rectangle: a fan in order, a strip with its last two swapped
    const int order[4] = {0, 1, type == D3DPT_TRIANGLESTRIP ? 3 : 2, type == D3DPT_TRIANGLESTRIP ? 2 : 3};
    for (int i = 0; i < 4; ++i) {
        const Corner& a = c[order[i]];
        const Corner& b = c[order[(i + 1) % 4]];
        if ((a.x == b.x) == (a.y == b.y))
            return false; // not one edge of a rectangle
    }
    const auto [left, right] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    const auto [top, bottom] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
    return left <= -0.5f && top <= -0.5f && right >= static_cast<float>(width) - 0.5f &&
        bottom >= static_cast<float>(height) - 0.5f;
}

// Whether the first triangle faces the way the cull mode keeps (rows run downwards).
bool Kept(const Corner (&c)[4], DWORD cullMode)
{
    const float cross = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
    if (cullMode == D3DCULL_CCW)
        return cross > 0; // clockwise
    if (cullMode == D3DCULL_CW)
        return cross < 0;
    return true;
}

// Whether a depth test of `func` passes at every depth of the corners
// against a buffer that holds `held` everywhere.
bool PassesEverywhere(DWORD func, const Corner (&c)[4], float held)
{
    const auto [nearest, farthest] = std::minmax({c[0].z, c[1].z, c[2].z, c[3].z});
    switch (func) {
    case D3DCMP_ALWAYS: return true;
    case D3DCMP_LESS:
    case D3DCMP_LESSEQUAL: return farthest < held;
    case D3DCMP_GREATER:
    case D3DCMP_GREATEREQUAL: return nearest > held;
    default: return false;
    }
}
}

std::optional<GLDevice::WholeTargetDraw> GLDevice::WholeTargetDrawOf(D3DPRIMITIVETYPE type, UINT first,
                                                                     UINT count) const
{
    const auto& rs = State().renderStates;
    const DWORD fvf = State().vertexShader;
    IDirect3DSurface8* target = RenderTarget();
    const UINT width = target->Pixels().Width(), height = target->Pixels().Height();
    const D3DVIEWPORT8& v = State().viewport;
    if (count != 4 || (type != D3DPT_TRIANGLEFAN && type != D3DPT_TRIANGLESTRIP) ||
        (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW || (fvf & 1))
        return std::nullopt;
    if (v.X != 0 || v.Y != 0 || v.Width != width || v.Height != height || v.MinZ != 0 || v.MaxZ != 1)
        return std::nullopt;
    const bool blendsNothing =
        !rs[D3DRS_ALPHABLENDENABLE] || (rs[D3DRS_SRCBLEND] == D3DBLEND_ONE && rs[D3DRS_DESTBLEND] == D3DBLEND_ZERO &&
                                        rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD);
    if (!blendsNothing || rs[D3DRS_ALPHATESTENABLE] || rs[D3DRS_FILLMODE] != D3DFILL_SOLID ||
        (rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF)
        return std::nullopt;

    UINT stride = 0;
    const auto* stream = dynamic_cast<const BufferResource*>(StreamSource(0, &stride));
    if (!stream)
        return std::nullopt;
    const std::vector<std::byte>& bytes = stream->Store().Bytes();
    if (stride < sizeof(Corner) || (static_cast<size_t>(first) + count) * stride > bytes.size())
        return std::nullopt;
    Corner corners[4];
    for (UINT i = 0; i < 4; ++i)
        std::memcpy(&corners[i], bytes.data() + static_cast<size_t>(first + i) * stride, sizeof(Corner));
    for (const Corner& c : corners)
        if (!(c.rhw > 0) || !(c.z >= 0 && c.z <= 1))
            return std::nullopt; // clipped, or not at all
    if (!CoversTarget(type, corners, width, height) || !Kept(corners, rs[D3DRS_CULLMODE]))
        return std::nullopt;

    if (IDirect3DSurface8* depth = DepthStencil()) {
        if (rs[D3DRS_STENCILENABLE])
            return std::nullopt;
        if (rs[D3DRS_ZENABLE]) {
            const auto held = cleared_.find(depth);
            if (rs[D3DRS_ZWRITEENABLE] || held == cleared_.end() || !held->second.depth ||
                !PassesEverywhere(rs[D3DRS_ZFUNC], corners, *held->second.depth))
                return std::nullopt;
        }
    }

    WholeTargetDraw draw;
    draw.target = target;
    std::array<StageTexture, kTextureStages> kinds{};
    const DWORD stages = ProcessedStageCount();
    for (DWORD s = 0; s < stages; ++s) {
        IDirect3DBaseTexture8* texture = BoundTexture(s);
        if (!texture)
            continue;
        const auto* object = static_cast<const GLTextureObject*>(texture->backend.get());
        // a texture drawn into, or not uploaded as it is now, may hold anything
        if (!object || object->dirty || (texture->Desc().usage & D3DUSAGE_RENDERTARGET))
            return std::nullopt;
        kinds[s] = texture->GetType() == D3DRTYPE_CUBETEXTURE     ? StageTexture::Cube
            : texture->GetType() == D3DRTYPE_VOLUMETEXTURE ? StageTexture::Volume
                                                           : StageTexture::Flat;
        Append(draw.inputs, texture);
        Append(draw.inputs, object->uploads);
        for (DWORD state : {D3DTSS_ADDRESSU, D3DTSS_ADDRESSV, D3DTSS_ADDRESSW, D3DTSS_MAGFILTER, D3DTSS_MINFILTER,
                            D3DTSS_MIPFILTER, D3DTSS_MAXMIPLEVEL, D3DTSS_BORDERCOLOR})
            Append(draw.inputs, State().stageStates[s][state]);
    }
    draw.program = MakeFixedFunctionKey(State(), fvf, kinds, stages);
    for (DWORD s = 0; s < kTextureStages; ++s)
        Append(draw.inputs, State().transforms[D3DTS_TEXTURE0 + s]);
    Append(draw.inputs, rs[D3DRS_TEXTUREFACTOR]);
    draw.inputs.insert(draw.inputs.end(), bytes.begin() + static_cast<std::ptrdiff_t>(first) * stride,
                       bytes.begin() + static_cast<std::ptrdiff_t>(first + count) * stride);
    return draw;
}

void GLDevice::KeepWholeTargetImage(WholeTargetDraw draw)
{
    const PixelStore& p = RenderTarget()->Pixels();
    const auto width = static_cast<GLsizei>(p.Width()), height = static_cast<GLsizei>(p.Height());
    if (!keptFramebuffer_) {
        glGenFramebuffers(1, &keptFramebuffer_);
        glGenTextures(1, &keptTexture_);
    }
    if (keptWidth_ != width || keptHeight_ != height) {
        glBindTexture(GL_TEXTURE_2D, keptTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl_.ForgetTextures();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keptFramebuffer_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, keptTexture_, 0);
        keptWidth_ = width;
        keptHeight_ = height;
    }
    CopyColour(framebuffer_, keptFramebuffer_, width, height);
    keptDraw_ = std::move(draw);
}

bool GLDevice::RestoreWholeTargetImage(const WholeTargetDraw& draw)
{
    if (keptDraw_ != draw)
        return false;
    BindTarget();
    CopyColour(keptFramebuffer_, framebuffer_, keptWidth_, keptHeight_);
    Written(RenderTarget());
    return true;
}

void GLDevice::CopyColour(GLuint from, GLuint to, GLsizei width, GLsizei height)
{
    gl_.Enable(GL_SCISSOR_TEST, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.ForgetFramebuffer();
}
