#pragma once
#include "render/Material.h"

#include <memory>

// One material per file name for the whole run; names compare byte for byte,
// letter case included.
namespace MaterialCache {

// The cached material of that name, else a new one (load mode 2) added to
// the cache; never null.
Material* GetOrLoad(const char* fileName);
// Deletes a cached material, the last entry taking its place; nothing for one not cached.
void Remove(Material* material);
// Takes a material out of the cache without deleting it, so that its
// references can be replaced before it goes; null for one not cached.
std::unique_ptr<Material> Detach(Material* material);
// Deletes every cached material.
void Clear();
int GetCount();

} // namespace MaterialCache
