/*
 * Draws line gizmos into the 3D view through the render device: arrows with an area or cross for
 * particle emitters, and a cylinder sized by the texture selection. UpdateEmitterArrows has to run
 * after a forward vector changes, because DrawEmitterGizmos reads the right and up vectors it
 * derives. Those vectors are turned into the attachment's frame by RotateVectorsFromTo and handed
 * to DrawThickLine. Each primitive is opened with its exact vertex count, filled through
 * EmitVertex and then closed.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/view3d/ViewCalls.h"
#include "foundation/Quaternion.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The alpha byte of these colours is 0; lines still come out opaque because SetGizmoStates blends
// with ONE and ZERO, which ignores alpha.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
// Shorter vectors count as zero, which keeps RotateVectorsFromTo from dividing by a vanishing axis
// length.
constexpr float kMinimumLength = 1e-5f;

Vector3 ToVector(const float v[3])
{
    return {v[0], v[1], v[2]};
}

// Position first, then colour, as the vertex format in SetGizmoStates demands; valid only inside
// an open primitive with a write pointer.
void EmitVertex(const Vector3& p, std::uint32_t colour)
{
    rdEmitFloat3(p.x, p.y, p.z);
    rdEmitDword(colour);
}

// Format, stages and blending of the gizmos: the vertex colour, opaque, solid.
void SetGizmoStates()
{
    rdSetVertexFormat(D3DFVF_XYZ | D3DFVF_DIFFUSE, -1);
    // Selecting the diffuse argument makes a bound texture irrelevant, and disabling stage 1 ends
    // the stage chain.
    rdSetColorOp(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetAlphaOp(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
    rdSetFillMode(D3DFILL_SOLID);
}

Vector3 Normalised(const Vector3& v)
{
    Vector3 out;
    Vector3Normalize(out, v);
    return out;
}

} // namespace

void RotateVectorsFromTo(const Vector3& from, const Vector3& to, Vector3* vectors, int count)
{
    // a zero direction (an attachment without triangles) has no rotation
    if (Vec3Length(from) < kMinimumLength || Vec3Length(to) < kMinimumLength)
        return;
    // The operand order sets the sense of the turn; swapping them would rotate the vectors the
    // opposite way.
    const Vector3 axis = Vec3Cross(to, from);
    const float d = Vec3Dot(from, to);
    const float length = Vec3Length(axis);
    Quaternion q;
    if (length < kMinimumLength) {
        if (d > 0.0f)
            return;
        // Opposite directions leave no axis from the cross product, so one perpendicular to the
        // target is built: (0, 1, 0) gives (-1, 0, -1). Dividing only by a component above 0.3
        // avoids tiny divisors; in a unit vector with small x and y, z is at least 0.9.
        Vector3 halfTurn;
        if (std::fabs(to.y) > 0.3f)
            halfTurn = {-1, (to.x + to.z) / to.y, -1};
        else if (std::fabs(to.x) > 0.3f)
            halfTurn = {(to.y + to.z) / to.x, -1, -1};
        else
            halfTurn = {-1, -1, (to.x + to.y) / to.z};
        halfTurn = Normalised(halfTurn);
        q = {halfTurn.x, halfTurn.y, halfTurn.z, 0.0f};
    } else {
        // Length and dot product share the same scale, so the angle is right for vectors that are
        // not unit length. Dividing by length below normalises the axis.
        const float t = std::atan2(length, d);
        const Vector3 v = (std::sin(t / 2) / length) * axis;
        q = {v.x, v.y, v.z, std::cos(t / 2)};
    }
    const Matrix4 rotation = q.GetMatrix();
    for (int i = 0; i < count; ++i) {
        Vector3 turned;
        Matrix4TransformVector(rotation, vectors[i], turned);
        vectors[i] = turned;
    }
}

void C3DViewWindow::RotateIntoAttachmentFrame(const Vector3& attachmentDirection, Vector3& vector)
{
    // Maps +X onto the reversed attachment direction. For direction (1, 0, 0) that is the
    // half-turn case; a zero direction leaves the vector unchanged.
    RotateVectorsFromTo({1, 0, 0}, -attachmentDirection, &vector, 1);
}

void C3DViewWindow::UpdateEmitterArrows()
{
    for (int r = 0; r < AttachmentTable.count; ++r) {
        ParticleAttachment& row = AttachmentTable.records[r];
        for (int e = 0; e < row.emitterCount && e < kMaxAttachmentEmitters; ++e) {
            EmitterRecord* record = row.emitters[static_cast<std::size_t>(e)];
            if (!record)
                continue;
            EmitterParams& params = record->params;
            // Right must be finished before up, which is its cross product with forward.
            PerpendicularVector(params.forward, params.right);
            params.right = Normalised(params.right);
            params.up = Normalised(Vec3Cross(params.forward, params.right));
        }
    }
}

void C3DViewWindow::DrawThickLine(const Matrix4& matrix, const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    Vector3 pa, pb;
    Matrix4TransformPoint(matrix, a, pa);
    Matrix4TransformPoint(matrix, b, pb);
    // The second line is shifted after the transform, so the gap stays 0.01 per axis whatever the
    // matrix scales.
    const Vector3 offset{0.01f, 0.01f, 0.01f};
    rdBeginPrimitive(D3DPT_LINELIST, 4);
    if (!rdVertexWritePointer)
        return;
    EmitVertex(pa, colour);
    EmitVertex(pb, colour);
    EmitVertex(pa + offset, colour);
    EmitVertex(pb + offset, colour);
    rdEndPrimitive(false);
}

void C3DViewWindow::DrawCircle(const Vector3& centre, float radius, const Vector3& a, const Vector3& b)
{
    if (!std::isfinite(radius))
        return;
    // Larger circles get more segments: radius 1 gives 12, and from 8.6 on the cap of 50 holds. A
    // sufficiently negative radius yields none and draws nothing.
    const int n = std::min(static_cast<int>(std::trunc(radius * 5 + 7)), 50);
    if (n < 1)
        return;
    // One vertex more than segments, because the strip must return to its first point.
    rdBeginPrimitive(D3DPT_LINESTRIP, static_cast<std::uint32_t>(n + 1));
    if (!rdVertexWritePointer)
        return;
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(n);
    for (int i = 0; i <= n; ++i) {
        const float angle = step * static_cast<float>(i);
        EmitVertex(centre + radius * std::cos(angle) * a + radius * std::sin(angle) * b, kRed);
    }
    rdEndPrimitive(false);
}

void C3DViewWindow::DrawEmitterGizmos(const Matrix4& world, int node)
{
    if (!emittersShown || AttachmentTable.count < 1)
        return;
    SetGizmoStates();
    int selectedRow = -1, selectedEmitter = -1;
    GetSelectedEmitter(selectedRow, selectedEmitter);
    const bool particlesMode = g_editorCore.workMode == kWorkModeParticles;
    for (int r = 0; r < AttachmentTable.count; ++r) {
        const ParticleAttachment& row = AttachmentTable.records[r];
        // With an animation loaded, a call draws only the rows attached to this node; otherwise
        // node is not looked at and all rows are drawn.
        if (g_editorCore.animationLoaded && row.meshObjectIndex != node)
            continue;
        const Vector3 direction = ToVector(row.direction);
        const Vector3 o = ToVector(row.position);
        for (int e = 0; e < row.emitterCount && e < kMaxAttachmentEmitters; ++e) {
            const EmitterRecord* record = row.emitters[static_cast<std::size_t>(e)];
            if (!record)
                continue;
            const bool selected = particlesMode && r == selectedRow && e == selectedEmitter;
            const float s = static_cast<float>(emitterArrowScale) * (selected ? 2.0f : 1.0f);
            const std::uint32_t colour = selected ? kRed : kWhite;
            Vector3 a = record->params.forward, b = record->params.right, c = record->params.up;
            RotateIntoAttachmentFrame(direction, a);
            RotateIntoAttachmentFrame(direction, b);
            RotateIntoAttachmentFrame(direction, c);

            const Vector3 tip = o + s * a;
            const Vector3 middle = o + (s / 2) * a;
            // For s = 4 the shaft is 4 long, and the head's strokes start at its middle, 1 to
            // either side.
            DrawThickLine(world, o, tip, colour);
            DrawThickLine(world, middle + (s / 4) * b, tip, colour);
            DrawThickLine(world, middle - (s / 4) * b, tip, colour);

            const float w = record->params.width, h = record->params.height;
            // An emitter with an area shows its rectangle in the b and c plane; one lacking width
            // or height gets a small cross instead.
            if (w > 0.0f && h > 0.0f) {
                const Vector3 hb = (w / 2) * b, hc = (h / 2) * c;
                DrawThickLine(world, o - hb - hc, o + hb - hc, colour);
                DrawThickLine(world, o - hb + hc, o + hb + hc, colour);
                DrawThickLine(world, o - hb - hc, o - hb + hc, colour);
                DrawThickLine(world, o + hb - hc, o + hb + hc, colour);
            } else {
                DrawThickLine(world, o, o + (s / 4) * b, colour);
                DrawThickLine(world, o, o - (s / 4) * b, colour);
                DrawThickLine(world, o, o + (s / 4) * c, colour);
                DrawThickLine(world, o, o - (s / 4) * c, colour);
            }
        }
    }
}

void C3DViewWindow::DrawCylinderGizmo()
{
    SetGizmoStates();
    // Depth testing is off so the cylinder shows through the mesh, and must be switched back on at
    // the end.
    rdSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    GetTextureSelectionBounds3D(selectionBounds);
    const float x0 = selectionBounds[0], y0 = selectionBounds[1], z0 = selectionBounds[2];
    const float x1 = selectionBounds[3], y1 = selectionBounds[4], z1 = selectionBounds[5];
    // Half the larger horizontal extent: 4 in x and 2 in z give a radius of 2.
    const float r = std::max(std::fabs(x1 - x0), std::fabs(z1 - z0)) / 2;
    const float h = y1 - y0;
    const Vector3 centre{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
    Vector3 p = cylinderOffset + target - centre;
    p.y = -p.y;

    Quaternion second, first, third;
    second.SetRotationAxis({0, 1, 0}, cylinderAngles[1]);
    first.SetRotationAxis({1, 0, 0}, cylinderAngles[0]);
    third.SetRotationAxis({0, 1, 0}, cylinderAngles[2]);
    // Quaternion products do not commute, so this order is part of the result: the x turn sits
    // between the two y turns.
    const Matrix4 rotation = second.Multiply(first).Multiply(third).GetMatrix();
    Vector3 u, v, w;
    Matrix4TransformVector(rotation, {1, 0, 0}, u);
    // v already carries half the height, so p + v and p - v are the centres of the two end
    // circles.
    Matrix4TransformVector(rotation, {0, std::fabs(h) / 2, 0}, v);
    Matrix4TransformVector(rotation, {0, 0, 1}, w);

    DrawCircle(p + v, r, u, w);
    DrawCircle(p - v, r, u, w);
    rdBeginPrimitive(D3DPT_LINELIST, 8);
    // A block instead of an early return, so that depth testing is restored even when there is
    // nothing to write to.
    if (rdVertexWritePointer) {
        EmitVertex(p + v, kRed);
        EmitVertex(p - v, kRed);
        EmitVertex(p + v, kGreen);
        EmitVertex(p + v - r * u, kGreen);
        EmitVertex(p - v, kGreen);
        EmitVertex(p - v - r * u, kGreen);
        EmitVertex(p + v - r * u, kGreen);
        EmitVertex(p - v - r * u, kGreen);
        rdEndPrimitive(false);
    }
    rdSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}
