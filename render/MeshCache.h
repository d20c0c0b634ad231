#pragma once
#include <cstdint>

class Mesh;
class Material;

// The global list of loaded meshes, newest first: one copy per file, load
// flags and second key.
namespace MeshCache {

// Never null: a mesh that cannot be loaded ends the program. Load flag 0x8
// always loads a private copy, which the caller deletes.
Mesh* FindOrLoad(const char* path, std::uint32_t loadFlags, std::uint32_t secondKey);
Mesh* LoadNew(const char* path, std::uint32_t loadFlags, std::uint32_t secondKey);
Mesh* FindById(std::uint32_t id);
// Deletes every listed mesh except private copies.
void ReleaseAll();
void ReplaceMaterial(Material* oldMaterial, Material* newMaterial);
// Whether an object of a listed mesh has the material.
bool UsesMaterial(const Material* material);
Mesh* First();
// Called by the mesh destructor.
void Unlink(Mesh* mesh);

} // namespace MeshCache
