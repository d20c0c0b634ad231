/*
 * Owns the materials in one function-local vector that lookups scan from the front by name and
 * hash, loading on a miss; since the vector holds unique_ptrs, a returned Material pointer
 * survives growth and reordering until that material leaves the cache.
 */
#include "render/MaterialCache.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<Material>>& Materials()
{
    static std::vector<std::unique_ptr<Material>> materials;
    return materials;
}

} // namespace

namespace MaterialCache {

Material* GetOrLoad(const char* fileName)
{
    std::int32_t hash = MaterialNameHash(fileName);
    for (const std::unique_ptr<Material>& material : Materials()) {
        if (material->MatchesName(fileName, hash))
            return material.get();
    }
    auto material = std::make_unique<Material>(fileName, kMaterialCacheLoadMode);
    Materials().push_back(std::move(material));
    return Materials().back().get();
}

void Remove(Material* material)
{
    // The returned owner is a discarded temporary, so the material is destroyed at the end of this
    // statement.
    Detach(material);
}

std::unique_ptr<Material> Detach(Material* material)
{
    std::vector<std::unique_ptr<Material>>& materials = Materials();
    for (std::unique_ptr<Material>& entry : materials) {
        if (entry.get() == material) {
            // Swapping with the last entry avoids shifting the others, at the cost of their order.
            std::swap(entry, materials.back());
            std::unique_ptr<Material> detached = std::move(materials.back());
            materials.pop_back();
            return detached;
        }
    }
    return nullptr;
}

void Clear()
{
    Materials().clear();
}

int GetCount()
{
    return static_cast<int>(Materials().size());
}

} // namespace MaterialCache
