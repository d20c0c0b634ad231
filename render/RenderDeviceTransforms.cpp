/*
 * Keeps a copy of each transform beside the one in the device, so that reading or changing a
 * matrix needs no device query.
 */
#include "render/RenderDeviceTransforms.h"

#include "platform/d3d8/Device.h"
#include "render/RenderDeviceState.h"

#include <cstring>

namespace {
constexpr D3DTRANSFORMSTATETYPE kSlotTransforms[kTransformSlots] = {
    D3DTS_WORLD,    D3DTS_VIEW,     D3DTS_PROJECTION, D3DTS_WORLD1,   D3DTS_WORLD2,
    D3DTS_WORLD3,   D3DTS_TEXTURE0, D3DTS_TEXTURE1,   D3DTS_TEXTURE2, D3DTS_TEXTURE3,
    D3DTS_TEXTURE4, D3DTS_TEXTURE5, D3DTS_TEXTURE6,   D3DTS_TEXTURE7,
};
}

void rdSetTransform(int slot, const Matrix4& matrix)
{
    RenderDeviceState& rd = g_renderDevice;
    if (slot < 0 || slot >= kTransformSlots)
        return;
    // Stored before the device check, so the copy is kept even without a device.
    rd.transforms[slot] = matrix;
    if (!rd.device)
        return;
    D3DMATRIX m;
    std::memcpy(m.m, matrix.m, sizeof m.m);
    rd.device->SetTransform(kSlotTransforms[slot], &m);
}

const Matrix4* rdGetTransform(int slot)
{
    if (slot < 0 || slot >= kTransformSlots)
        slot = kTransformWorld;
    return &g_renderDevice.transforms[slot];
}

void rdOffsetProjectionDepth(float offset, Matrix4* previous)
{
    Matrix4 p = g_renderDevice.transforms[kTransformProjection];
    if (previous)
        *previous = p;
    // Solves p[10] = f / (f - n) and p[14] = -n x p[10] for the planes: 1.25 and -1.25 give near 1
    // and far 5. Offset 1 makes them 2 and 6, stored as 1.5 and -3.
    const float nearPlane = -p[14] / p[10];
    const float farPlane = -(nearPlane * p[10]) / (1.0f - p[10]);
    const float newNear = nearPlane + offset;
    const float newFar = farPlane + offset;
    p[10] = newFar / (newFar - newNear);
    p[14] = -(p[10] * newNear);
    rdSetTransform(kTransformProjection, p);
}
