#include "render/RenderDeviceState.h"

std::array<Matrix4, kTransformSlots> rdiIdentityTransforms()
{
    std::array<Matrix4, kTransformSlots> transforms;
    for (Matrix4& m : transforms)
        Matrix4Identity(m);
    return transforms;
}

RenderDeviceState g_renderDevice;
