// The particle pass: every visible particle back to front, as a quad of its
// draw method or as its beam.
#include "effects/scene/ParticleDrawing.h"

#include "effects/particles/BeamList.h"
#include "effects/particles/EmitterParams.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleMath.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/Quaternion.h"
#include "foundation/SineTable.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"
#include "render/RenderDeviceTransforms.h"
#include "render/ViewFrustum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr DWORD kParticleFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Shapes that run along the direction vanish when it points at the camera.
constexpr float kFacingLimit = 0.999f;

// Compared with the particle's drawMethod in QuadCorners; any other value draws nothing.
enum DrawMethod : std::int32_t {
    kOrthogonal = 0,
    kHorizontal = 1,
    kEmitterDirection = 2,
    kVertical = 3,
    kPerpendicular = 4,
};

struct ParticleVertex {
    Vector3 position;
    std::uint32_t colour;
    float u, v;
};
// Position 12, colour 4 and u, v 8 bytes. The vertices are copied raw into the stream, so padding
// would shift every field after it.
static_assert(sizeof(ParticleVertex) == 24);

struct ViewAxes {
    Vector3 up, right, forward, eye;
};

using Corners = Vector3[4];

Vector3 Rotated(const Matrix4& m, const Vector3& v)
{
    Vector3 out;
    Matrix4TransformVector(m, v, out);
    return out;
}

// Faces the camera, turned by the rotation about the view axis.
void CameraQuad(const Particle& p, const ViewAxes& view, float w, float h, Corners out)
{
    // Half the angle, as a quaternion needs, turned into an index into a table of 1024 steps per
    // turn. A rotation of pi gives 256. Adding 256 moves on a quarter turn, which turns the sine
    // into the cosine.
    const std::int32_t k = FloatToInt32(p.rotation * 0.5f * 1024.0f / 6.2831855f);
    Quaternion q;
    q.SetScaledAxis(view.forward, SineTableEntry(k), SineTableEntry(k + 256));
    const Matrix4 m = q.GetMatrix();
    const Vector3 u = view.up * h, r = view.right * w;
    // The order is upper left, upper right, lower right, lower left, and DrawParticleQuad assigns
    // its texture coordinates by it.
    out[0] = Rotated(m, -r + u);
    out[1] = Rotated(m, r + u);
    out[2] = Rotated(m, r - u);
    out[3] = Rotated(m, -r - u);
}

// Faces the camera, stretched along the direction as seen on screen.
bool StretchedQuad(const Particle& p, const ViewAxes& view, float w, float h, Corners out)
{
    const Vector3 d = p.GetDirection();
    const float f = Vec3Dot(d, view.forward);
    if (std::fabs(f) > kFacingLimit)
        return false;
    Vector3 a;
    // Removing the part along the view axis leaves the direction as seen on screen. With f = 0.6 a
    // length of 0.8 remains, and normalising restores it, so the quad keeps its full height at a
    // slant. Near the axis almost nothing would remain, hence the limit above.
    Vector3Normalize(a, d - view.forward * f);
    const Vector3 b = Vec3Cross(a, view.forward) * w, along = a * h;
    out[0] = -b + along;
    out[1] = along + b;
    out[2] = b - along;
    out[3] = -b - along;
    return true;
}

// In the horizontal plane, turned by the rotation about the vertical axis.
void HorizontalQuad(const Particle& p, float w, float h, Corners out)
{
    Quaternion q;
    q.SetRotationAxis({0, 1, 0}, p.rotation);
    const Matrix4 m = q.GetMatrix();
    // Without rotation the top edge of the texture points to +z.
    out[0] = Rotated(m, {-w, 0, h});
    out[1] = Rotated(m, {w, 0, h});
    out[2] = Rotated(m, {w, 0, -h});
    out[3] = Rotated(m, {-w, 0, -h});
}

// Along the direction, turned about it toward the camera.
bool DirectionQuad(const Particle& p, const ViewAxes& view, float w, float h, Corners out)
{
    const Vector3 d = p.GetDirection();
    if (std::fabs(Vec3Dot(d, view.forward)) > kFacingLimit)
        return false;
    // Nothing is normalised here, unlike in StretchedQuad. For a unit direction the cross product
    // shrinks as it nears the view axis, so the quad gets narrower: a dot product of 0.6 leaves
    // 0.8 of the width.
    const Vector3 b = Vec3Cross(view.forward, d) * w, a = d * h;
    // The texture's u axis runs along the direction here, while in StretchedQuad v does.
    out[0] = -a + b;
    out[1] = b + a;
    out[2] = a - b;
    out[3] = -a - b;
    return true;
}

// Upright, turned about the vertical axis toward the camera.
void VerticalQuad(const Particle& p, const ViewAxes& view, float w, float h, Corners out)
{
    const Vector3 v = p.drawPosition - view.eye;
    // Horizontal and at right angles to the line from eye to particle: for v = (0, 0, 5) it is (5,
    // 0, 0) before normalising.
    Vector3 side = {v.z, 0, -v.x};
    if (Vec3Length(side) >= 0.01f)
        Vector3Normalize(side, side);
    else
        side = view.right;
    const Vector3 r = side * w, u = {0, h, 0};
    out[0] = -r + u;
    out[1] = r + u;
    out[2] = r - u;
    out[3] = -r - u;
}

// Perpendicular to the direction.
void PerpendicularQuad(const Particle& p, float w, float h, Corners out)
{
    const Vector3 d = p.GetDirection();
    // Horizontal and perpendicular to the direction. It vanishes when the direction is almost
    // vertical, where the x axis serves instead.
    Vector3 a = {-d.z, 0, d.x};
    if (std::fabs(a.x) < 0.1f && std::fabs(a.z) < 0.1f)
        a = {1, 0, 0};
    const Vector3 b = Vec3Cross(a, d) * w, along = a * h;
    out[0] = -along + b;
    out[1] = b + along;
    out[2] = along - b;
    out[3] = -along - b;
}

// The corners around the particle's position; false when the shape draws nothing.
bool QuadCorners(const Particle& p, const ViewAxes& view, Corners out)
{
    // Halved because the corners are offsets from the particle's centre.
    const float w = p.width * 0.5f, h = p.height * 0.5f;
    switch (p.drawMethod) {
    case kOrthogonal:
        // The emitter alignment matters only for this method; the others ignore it.
        if (p.IsAlignedToEmitter())
            return StretchedQuad(p, view, w, h, out);
        CameraQuad(p, view, w, h, out);
        return true;
    case kHorizontal:
        HorizontalQuad(p, w, h, out);
        return true;
    case kEmitterDirection:
        return DirectionQuad(p, view, w, h, out);
    case kVertical:
        VerticalQuad(p, view, w, h, out);
        return true;
    case kPerpendicular:
        PerpendicularQuad(p, w, h, out);
        return true;
    default:
        return false;
    }
}

// Stage 0 modulates the texture by the vertex colour; without a texture the colour stands alone.
void SetParticleStage(TextureHandle texture)
{
    rdSetTexture(texture, 0);
    // The handle -1 means no texture, so the vertex colour and alpha pass through unmodulated.
    const DWORD operation = texture == -1 ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE;
    rdSetColorOp(operation, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetAlphaOp(operation, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
}

} // namespace

// Depths 10 for a and 4 for b give -1, which places a first. Both depths must have been stored by
// SetSortDepth beforehand.
int CompareParticleDepth(const Particle* a, const Particle* b)
{
    if (b->GetSortDepth() > a->GetSortDepth())
        return 1;
    return a->GetSortDepth() > b->GetSortDepth() ? -1 : 0;
}

void SceneRenderer::DrawParticles()
{
    if (!deviceReady)
        return;
    // Must come before the loop below, as it fills particleOrder_ and the sort depths for the
    // current view.
    CollectParticles(*rdGetTransform(kTransformView));

    rdSetVertexFormat(kParticleFormat, -1);
    rdSetColorOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetAlphaOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    // Quads are blended back to front, so they must not hide one another through the depth buffer.
    // Culling is off because a quad with a fixed orientation may show its back.
    rdSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    rdSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    ViewAxes view;
    rdGetViewAxes(&view.up, &view.right, &view.forward);
    view.eye = g_renderDevice.view.eye;
    Vector3 cameraPosition;
    camera->GetPosition(&cameraPosition);
    for (const Particle* p : particleOrder_) {
        // A particle with a beam never draws a quad, even when its beam slot turns out to be
        // empty.
        if (p->beamId != -1) {
            if (BeamEffect* beam = GetBeamList().GetBeamSlot(p->beamId))
                beam->Render(cameraPosition, 1.0f);
            continue;
        }
        Corners corners;
        if (QuadCorners(*p, view, corners))
            DrawParticleQuad(*p, corners);
    }

    // Undoes the two states changed above, so that later drawing culls and writes depth again.
    rdSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    rdSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    Matrix4 identity;
    Matrix4Identity(identity);
    rdSetTransform(kTransformWorld, identity);
}

// Visible particles with a size, by view depth, farthest first; over the
// limit only the nearest stay.
void SceneRenderer::CollectParticles(const Matrix4& view)
{
    particleOrder_.clear();
    for (Particle* p = GetParticleListHead(); p; p = p->next) {
        // One positive dimension is enough to stay. Written as a negation, the test also drops a
        // particle whose sizes are both NaN.
        if (!p->visible || !(p->width > 0.0f || p->height > 0.0f))
            continue;
        const Vector3& at = p->drawPosition;
        const float depth = at.x * view[2] + at.y * view[6] + at.z * view[10] + view[14];
        // A NaN depth would break the ordering that nth_element and sort rely on.
        if (!std::isfinite(depth))
            continue;
        p->SetSortDepth(depth);
        particleOrder_.push_back(p);
    }
    const auto farther = [](const Particle* a, const Particle* b) { return CompareParticleDepth(a, b) < 0; };
    if (particleOrder_.size() > kMaxDrawnParticles) {
        const auto limit = particleOrder_.begin() + kMaxDrawnParticles;
        // The swapped arguments order nearest first, so the nearest 8192 end up before limit
        // without a full sort. Of 10000 particles the farthest 1808 are erased, and only the rest
        // are sorted.
        std::nth_element(particleOrder_.begin(), limit, particleOrder_.end(),
                         [&](const Particle* a, const Particle* b) { return farther(b, a); });
        particleOrder_.erase(limit, particleOrder_.end());
    }
    std::sort(particleOrder_.begin(), particleOrder_.end(), farther);
}

void SceneRenderer::DrawParticleQuad(const Particle& p, const Vector3 corners[4])
{
    // A copy, so fading does not alter the particle's own colour and cannot build up from frame to
    // frame.
    std::uint32_t colour = p.colour;
    if (particleOverride && !FadeByOverridePlane(p, colour))
        return;
    SetParticleStage(p.texture);
    rdSetBlendMode(static_cast<DWORD>(p.sourceBlend), static_cast<DWORD>(p.destinationBlend));
    rdBeginPrimitive(D3DPT_TRIANGLEFAN, 4);
    if (!rdVertexWritePointer)
        return;
    const Vector3& at = p.drawPosition;
    // A fan builds triangles 0, 1, 2 and 0, 2, 3, so the corners have to follow the outline of the
    // quad.
    const ParticleVertex quad[4] = {{at + corners[0], colour, 0, 0},
                                    {at + corners[1], colour, 1, 0},
                                    {at + corners[2], colour, 1, 1},
                                    {at + corners[3], colour, 0, 1}};
    std::memcpy(rdVertexWritePointer, quad, sizeof(quad));
    // Moves past the four vertices just written, 96 bytes in all.
    rdVertexWritePointer += sizeof(quad);
    rdEndPrimitive(false);
}

// Fades the colour by the distance from the override plane; false when nothing is left to draw.
bool SceneRenderer::FadeByOverridePlane(const Particle& p, std::uint32_t& colour) const
{
    // A factor of 0 or less keeps full strength, 0.5 gives an intensity of 127, and 1 or more
    // gives 0.
    const float factor = particleOverridePlane.ProjectionFactor(p.drawPosition) * particleOverrideScale;
    // Held at full strength, so that no channel overflows into the next.
    const auto intensity = static_cast<std::uint32_t>(std::clamp((1.0f - factor) * 255.0f, 0.0f, 255.0f));
    if (p.sourceBlend == D3DBLEND_SRCALPHA) {
        // The intensity caps the alpha instead of scaling it: at 127, an alpha of 200 drops to 127
        // but one of 100 stays.
        const std::uint32_t alpha = std::min(intensity, colour >> 24);
        colour = (colour & 0x00FFFFFFu) | (alpha << 24);
        return alpha != 0;
    }
    std::uint32_t faded = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        faded |= (((colour >> shift) & 0xFFu) * intensity / 256) << shift;
    colour = faded;
    // Only the colour bits decide here, as the alpha was carried over unchanged.
    return (colour & 0x00FFFFFFu) != 0;
}
