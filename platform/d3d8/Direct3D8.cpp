/*
 * Keeps one backend factory for the whole process: SetDirect3DFactory swaps it, and
 * Direct3DCreate8 calls it once the version check has passed.
 */
#include "platform/d3d8/Direct3D8.h"

namespace {
Direct3DFactory& Factory()
{
    static Direct3DFactory factory;
    return factory;
}
}

Direct3DFactory SetDirect3DFactory(Direct3DFactory factory)
{
    Direct3DFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION || !Factory())
        return nullptr;
    return Factory()();
}
