/*
 * Keeps the loaded meshes in one linked list through Mesh::next and answers lookups by walking it.
 * FindOrLoad puts new meshes in front, and the mesh destructor takes them out through Unlink, so a
 * plain delete keeps the list whole.
 */
#include "render/MeshCache.h"

#include "platform/win32/StringCompare.h"
#include "render/Mesh.h"

namespace {

Mesh* g_head = nullptr;

} // namespace

namespace MeshCache {

Mesh* FindOrLoad(const char* path, std::uint32_t loadFlags, std::uint32_t secondKey)
{
    std::uint32_t hash = HashName(path);
    // Flags must match exactly, so this search can't return a private copy, whose flags hold 0x8.
    if (!(loadFlags & kMeshLoadPrivate)) {
        for (Mesh* mesh = g_head; mesh; mesh = mesh->next)
            if (mesh->GetPathHash() == hash && mesh->GetLoadFlags() == loadFlags &&
                mesh->GetSecondKey() == secondKey && _stricmp(mesh->GetPath().c_str(), path) == 0)
                return mesh;
    }
    Mesh* mesh = new Mesh(path, loadFlags, secondKey);
    mesh->next = g_head;
    g_head = mesh;
    return mesh;
}

Mesh* LoadNew(const char* path, std::uint32_t loadFlags, std::uint32_t secondKey)
{
    return FindOrLoad(path, loadFlags | kMeshLoadPrivate, secondKey);
}

Mesh* FindById(std::uint32_t id)
{
    for (Mesh* mesh = g_head; mesh; mesh = mesh->next)
        if (mesh->GetId() == id)
            return mesh;
    return nullptr;
}

void ReleaseAll()
{
    Mesh* mesh = g_head;
    while (mesh) {
        // Read before the delete, which unlinks and frees the mesh.
        Mesh* following = mesh->next;
        if (!(mesh->GetLoadFlags() & kMeshLoadPrivate))
            delete mesh;
        mesh = following;
    }
}

void ReplaceMaterial(Material* oldMaterial, Material* newMaterial)
{
    for (Mesh* mesh = g_head; mesh; mesh = mesh->next)
        mesh->ReplaceMaterial(oldMaterial, newMaterial);
}

// Asked for null, this finds an object without a material.
bool UsesMaterial(const Material* material)
{
    for (const Mesh* mesh = g_head; mesh; mesh = mesh->next)
        for (int object = 0; object < mesh->GetObjectCount(); ++object)
            if (mesh->GetObjectMaterial(object) == material)
                return true;
    return false;
}

Mesh* First() { return g_head; }

void Unlink(Mesh* mesh)
{
    // link is the pointer that leads to the mesh, either g_head or a next field, so the head needs
    // no special case; an unlisted mesh changes nothing.
    for (Mesh** link = &g_head; *link; link = &(*link)->next) {
        if (*link == mesh) {
            *link = mesh->next;
            return;
        }
    }
}

} // namespace MeshCache
