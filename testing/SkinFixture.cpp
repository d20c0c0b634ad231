/*
 * Builds small mesh objects from positions, faces and bone influences, writes them to a mesh file
 * and loads that file through the mesh cache's loader. Tests thus get a mesh that went through
 * real loading instead of one put together in memory.
 */
#include "testing/SkinFixture.h"

#include "render/Mesh.h"
#include "render/MeshCache.h"

FixtureMeshObject MakeFixtureObject(const std::string& name, const std::vector<Vector3>& positions,
                                    const std::vector<MeshTriangle>& faces,
                                    const std::vector<std::vector<FixtureInfluence>>& influences)
{
    FixtureMeshObject object;
    object.name = name;
    // An empty influence list makes the object rigid, any other makes it skinned.
    object.flags = kMeshTextured | (influences.empty() ? kMeshRigid : kMeshSkinned);
    object.textureName = name;
    Matrix4Identity(object.matrix);
    object.positions = positions;
    for (const Vector3& p : positions) {
        object.texCoords.push_back({p.x, p.y});
        object.normals.push_back({0, 0, 1});
        object.tangentFrames.push_back({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    }
    object.faces = faces;
    object.faceValues.assign(faces.size(), 0);
    for (const std::vector<FixtureInfluence>& vertex : influences) {
        const auto count = static_cast<std::int32_t>(vertex.size());
        // Neighbouring vertices with equal influence counts share a run. Counts of 1, 1, 2, 1 give
        // three runs, of 2, 1 and 1 vertices; vertices are not reordered, so the last does not
        // join the first run.
        if (object.runs.empty() || object.runs.back().influenceCount != count)
            object.runs.push_back({count, 0});
        ++object.runs.back().vertexCount;
        for (const FixtureInfluence& influence : vertex) {
            object.boneIndices.push_back(influence.bone);
            object.weights.push_back(influence.weight);
        }
    }
    return object;
}

std::unique_ptr<Mesh> LoadFixtureMesh(const std::string& path, const std::vector<FixtureMeshObject>& objects,
                                      int boneNodes, std::uint32_t loadFlags)
{
    FixtureMesh mesh;
    mesh.objects = objects;
    // Object names come first and bones after them: with one object and two bones the nodes are
    // the object, Bone0 and Bone1, so Bone0 has index 1.
    for (const FixtureMeshObject& object : objects)
        mesh.nodeNames.push_back(object.name);
    for (int n = 0; n < boneNodes; ++n)
        mesh.nodeNames.push_back("Bone" + std::to_string(n));
    WriteMeshFixture(path, mesh);
    return std::unique_ptr<Mesh>(MeshCache::LoadNew(path.c_str(), loadFlags, 0));
}
