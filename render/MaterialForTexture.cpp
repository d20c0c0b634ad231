/*
 * Forwards material requests to one replaceable function pointer, or to the material cache while
 * that pointer is null.
 */
#include "render/MaterialForTexture.h"

#include "render/MaterialCache.h"

namespace {

MaterialForTextureHook g_hook = nullptr;

} // namespace

void SetMaterialForTextureHook(MaterialForTextureHook hook)
{
    g_hook = hook;
}

Material* LoadMaterialForTexture(const char* path)
{
    return g_hook ? g_hook(path) : MaterialCache::GetOrLoad(path);
}
