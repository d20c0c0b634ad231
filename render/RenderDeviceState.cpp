#include "render/RenderDeviceState.h"

std::array<Matrix4, kTransformSlots> rdiIdentityTransforms()
{
    std::array<Matrix4, kTransformSlots> transforms;
    for (Matrix4& m : transforms)
        Matrix4Identity(m);
    return transforms;
}

// Made before every other global and destroyed after them, so that a window
// that owns a device can release it from its destructor at exit.
RenderDeviceState g_renderDevice __attribute__((init_priority(101)));
