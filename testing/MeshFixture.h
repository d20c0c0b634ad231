#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"
#include "render/MeshFile.h"
#include "testing/ChunkFileFixture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Mesh files built without the mesh writer, so tests can compare the writer's
// bytes with them and damage single elements.
struct FixtureMeshObject {
    std::string name;
    std::uint32_t flags = 0;
    std::string textureName = kNoTextureName;
    std::vector<Vector3> positions;
    std::vector<MeshTexCoord> texCoords;
    std::vector<Vector3> normals;
    std::vector<MeshTriangle> faces;
    Matrix4 matrix;
    std::optional<MeshObjectRecord> record; // element 8 instead of tangent frames
    std::vector<TangentFrame> tangentFrames;
    std::vector<float> weights;
    std::vector<std::uint32_t> boneIndices;
    std::vector<SkinRun> runs;
    std::vector<std::uint16_t> faceValues;
};

struct FixtureMesh {
    std::optional<std::string> levelString;
    std::vector<std::string> levelStrings;
    std::vector<std::string> nodeNames; // a type-1 record only when not empty
    std::optional<std::vector<std::pair<std::uint32_t, std::string>>> overrides;
    std::vector<FixtureMeshObject> objects;
};

// A textured rigid object: a fan of `vertices` vertices, every array filled
// with distinct values derived from `seed`.
FixtureMeshObject MakeRigidObject(const std::string& name, int vertices, float seed = 1.0f);
// Textured and skinned: runs of (influences, vertex count); bone indices cycle
// through `bones` nodes.
FixtureMeshObject MakeSkinnedObject(const std::string& name, const std::vector<SkinRun>& runs, int bones,
                                    float seed = 2.0f);
FixtureMeshObject MakeDummyObject(const std::string& name);
FixtureMeshObject MakeCdmObject(const std::string& name, int vertices);
FixtureMeshObject MakeUntexturedObject(const std::string& name, int vertices);

// One object of every kind, the first with the 20-byte record, a hidden one,
// two bone nodes beyond the objects and an override on the dummy.
FixtureMesh SampleMixedMesh();
// A level file of a mesh: rigid objects cut to 3 vertices, its own level string.
FixtureMesh SampleLevelOf(const FixtureMesh& base, const std::string& text);

// The chunks in the order and form that the mesh writer uses.
std::vector<FixtureChunk> MeshFixtureChunks(const FixtureMesh& mesh);
std::string MakeMeshFileBytes(const FixtureMesh& mesh);
void WriteMeshFixture(const std::string& path, const FixtureMesh& mesh);
// Element bytes of a value or an array.
std::string ElementBytes(const void* data, std::size_t size);
template <typename T> std::string ArrayBytes(const std::vector<T>& items)
{
    return ElementBytes(items.data(), items.size() * sizeof(T));
}
