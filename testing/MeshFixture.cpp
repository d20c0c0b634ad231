/*
 * Builds sample meshes in memory and turns them into the bytes of a chunk file. The object makers
 * share one geometry builder and differ in flags, seed, texture name and skin data; a mixed sample
 * combines them, and a level sample is derived from an existing mesh. Serialising yields one
 * system chunk for the strings, names and overrides, then one chunk per object in list order.
 * Vertex and face counts in an object's header come from its positions and faces alone; the other
 * arrays are written at whatever length they have.
 */
#include "testing/MeshFixture.h"

#include "testing/TempDir.h"

#include <cstring>

namespace {

// The extra byte copies the terminating NUL that c_str() guarantees: "abc" gives 4 bytes, an empty
// text gives 1.
std::string StringBytes(const std::string& text) { return std::string(text.c_str(), text.size() + 1); }

// The count is the number of elements that follow the record in the system chunk, not a size in
// bytes.
std::string RecordBytes(std::uint32_t type, std::uint32_t count)
{
    MeshSystemRecord record{type, count};
    return ElementBytes(&record, sizeof record);
}

// A fan around vertex 0; values are distinct per object and vertex.
FixtureMeshObject MakeGeometry(const std::string& name, std::uint32_t flags, int vertices, float seed)
{
    FixtureMeshObject object;
    object.name = name;
    object.flags = flags;
    Matrix4Identity(object.matrix);
    // The seed goes into the matrix too, so objects made with different seeds differ there as well
    // as in their vertices.
    object.matrix.m[12] = seed;
    object.matrix.m[13] = 2 * seed;
    for (int v = 0; v < vertices; ++v) {
        // With seed 2, vertex 1 has f = 3: position (3, 6, -3) and texture coordinate (0.375,
        // 0.625). Eighths of small whole numbers are exact in a float, so such values can be
        // compared without a tolerance.
        float f = seed + static_cast<float>(v);
        object.positions.push_back({f, 2 * f, -f});
        object.texCoords.push_back({f / 8, 1 - f / 8});
        object.normals.push_back({0, 0, 1});
        object.tangentFrames.push_back({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    }
    // Five vertices give the triangles (0,1,2), (0,2,3) and (0,3,4) with face values 3, 6 and 9.
    // Fewer than three vertices give no face.
    for (int v = 1; v + 1 < vertices; ++v) {
        object.faces.push_back({{0, static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(v + 1)}});
        object.faceValues.push_back(static_cast<std::uint16_t>(v * 3));
    }
    return object;
}

} // namespace

std::string ElementBytes(const void* data, std::size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

FixtureMeshObject MakeRigidObject(const std::string& name, int vertices, float seed)
{
    FixtureMeshObject object = MakeGeometry(name, kMeshRigid | kMeshTextured, vertices, seed);
    object.textureName = name + "_tex";
    return object;
}

FixtureMeshObject MakeSkinnedObject(const std::string& name, const std::vector<SkinRun>& runs, int bones, float seed)
{
    // The vertex count is the sum over the runs, which keeps the geometry in step with the weights
    // pushed below.
    int vertices = 0;
    for (const SkinRun& run : runs)
        vertices += run.vertexCount;
    FixtureMeshObject object = MakeGeometry(name, kMeshSkinned | kMeshTextured, vertices, seed);
    object.textureName = name + "_skin";
    object.runs = runs;
    // The counter runs on across runs, so the indices cycle without a restart. Runs {1,2}, {2,3},
    // {4,1} with 6 bones need 2 + 6 + 4 = 12 entries: weights of 1, 0.5 and 0.25, and bone indices
    // 0 to 5 twice. `bones` is a divisor and must be above zero.
    std::uint32_t bone = 0;
    for (const SkinRun& run : runs) {
        for (int v = 0; v < run.vertexCount * run.influenceCount; ++v) {
            object.weights.push_back(1.0f / static_cast<float>(run.influenceCount));
            object.boneIndices.push_back(bone++ % static_cast<std::uint32_t>(bones));
        }
    }
    return object;
}

FixtureMeshObject MakeDummyObject(const std::string& name)
{
    // A single vertex makes no triangle, so a dummy has a position and a matrix but an empty face
    // list; its texture name stays at the default.
    FixtureMeshObject object = MakeGeometry(name, kMeshDummy, 1, 5.0f);
    return object;
}

FixtureMeshObject MakeCdmObject(const std::string& name, int vertices)
{
    return MakeGeometry(name, kMeshCdm | kMeshRigid, vertices, -4.0f);
}

FixtureMeshObject MakeUntexturedObject(const std::string& name, int vertices)
{
    return MakeGeometry(name, kMeshRigid, vertices, 7.0f);
}

FixtureMesh SampleMixedMesh()
{
    FixtureMesh mesh;
    mesh.levelString = "exported 1.2";
    mesh.levelStrings = {"first pass", "second pass"};
    mesh.objects.push_back(MakeRigidObject("Hull", 5));
    mesh.objects.push_back(MakeSkinnedObject("Crew", {{1, 2}, {2, 3}, {4, 1}}, 6));
    mesh.objects.push_back(MakeDummyObject("part_smoke"));
    mesh.objects.push_back(MakeCdmObject("CDM_box", 4));
    mesh.objects.push_back(MakeUntexturedObject("Mast", 3));
    // Index 4 is "Mast" and index 0 is "Hull"; both lines depend on the order of the pushes above.
    mesh.objects[4].flags |= kMeshHidden;
    // Flag and record are set together: the flag goes into the object's header, while
    // MeshFixtureChunks looks at the record itself to choose what to write as element 8.
    mesh.objects[0].flags |= kMeshObjectRecord;
    mesh.objects[0].record = MeshObjectRecord{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
    // Object names come first, so nodes 0 to 4 match the object indices and the two bones become
    // nodes 5 and 6. The skinned object's bone indices 0 to 5 therefore all name existing nodes.
    for (const FixtureMeshObject& object : mesh.objects)
        mesh.nodeNames.push_back(object.name);
    mesh.nodeNames.push_back("Bip01");
    mesh.nodeNames.push_back("Bip01 Head");
    mesh.overrides.emplace();
    // Index 2 is "part_smoke", both in the object list and in the node names.
    mesh.overrides->push_back({2, "smoke.psf"});
    return mesh;
}

FixtureMesh SampleLevelOf(const FixtureMesh& base, const std::string& text)
{
    // Node names and overrides are carried over with the copy; only the level strings and the
    // objects change below.
    FixtureMesh level = base;
    level.levelString = text;
    level.levelStrings.clear();
    for (FixtureMeshObject& object : level.objects) {
        // Without its record an object falls back to its tangent frames as element 8, so the flag
        // has to go as well.
        object.flags &= ~kMeshObjectRecord;
        object.record.reset();
        // Skinned objects keep their size because their runs, weights and bone indices are tied to
        // the vertex count. Of the mixed sample, "Hull" (5 vertices) and "CDM_box" (4) are cut;
        // the dummy and "Mast" are small enough already.
        if (!(object.flags & kMeshSkinned) && object.positions.size() > 3) {
            // Only the geometry of this new object is kept. Its flags and texture name are
            // overwritten with the old ones, so a CDM or untextured object stays what it was.
            FixtureMeshObject smaller = MakeRigidObject(object.name, 3, 9.0f);
            smaller.flags = object.flags;
            smaller.textureName = object.textureName;
            smaller.matrix = object.matrix; // matrices come from the base file
            object = smaller;
        }
    }
    return level;
}

std::vector<FixtureChunk> MeshFixtureChunks(const FixtureMesh& mesh)
{
    FixtureChunk system{kMeshSystemChunk, -1, {}};
    system.elements.push_back(RecordBytes(kMeshLevelString, 1));
    // The level string is written even when it is not set, with kUnknownLevelString in its place;
    // the lists below are left out when empty.
    system.elements.push_back(StringBytes(mesh.levelString.value_or(kUnknownLevelString)));
    if (!mesh.levelStrings.empty()) {
        system.elements.push_back(RecordBytes(kMeshLevelStringList, static_cast<std::uint32_t>(mesh.levelStrings.size())));
        for (const std::string& text : mesh.levelStrings)
            system.elements.push_back(StringBytes(text));
    }
    if (!mesh.nodeNames.empty()) {
        system.elements.push_back(RecordBytes(kMeshNodeNames, static_cast<std::uint32_t>(mesh.nodeNames.size())));
        for (const std::string& name : mesh.nodeNames)
            system.elements.push_back(StringBytes(name));
    }
    // An override list that is present but empty still writes a record with count 0; an absent one
    // writes nothing.
    if (mesh.overrides) {
        // An override takes two elements, the object index and the text, so one override is
        // counted as 2.
        system.elements.push_back(RecordBytes(kMeshTextureOverrides, static_cast<std::uint32_t>(2 * mesh.overrides->size())));
        for (const auto& [object, text] : *mesh.overrides) {
            system.elements.push_back(ElementBytes(&object, sizeof object));
            system.elements.push_back(StringBytes(text));
        }
    }
    std::vector<FixtureChunk> chunks{system};
    for (const FixtureMeshObject& object : mesh.objects) {
        FixtureChunk chunk{object.name, -1, {}};
        // Texture coordinates, normals and frames have no count of their own here; they are
        // expected to match the positions.
        MeshObjectHeader header{object.flags, static_cast<std::uint32_t>(object.positions.size()),
                                static_cast<std::uint32_t>(object.faces.size())};
        chunk.elements.push_back(ElementBytes(&header, sizeof header));
        chunk.elements.push_back(StringBytes(object.textureName));
        chunk.elements.push_back(ArrayBytes(object.positions));
        chunk.elements.push_back(ArrayBytes(object.texCoords));
        chunk.elements.push_back(ArrayBytes(object.normals));
        chunk.elements.push_back(ArrayBytes(object.faces));
        chunk.elements.push_back(ElementBytes(&object.matrix, sizeof object.matrix));
        // Both forms take the same place, the eighth element, so the elements after it keep their
        // positions either way.
        if (object.record)
            chunk.elements.push_back(ElementBytes(&*object.record, sizeof *object.record));
        else
            chunk.elements.push_back(ArrayBytes(object.tangentFrames));
        // The flag decides, not the contents: a skinned object with empty arrays still gets its
        // three elements.
        if (object.flags & kMeshSkinned) {
            chunk.elements.push_back(ArrayBytes(object.weights));
            chunk.elements.push_back(ArrayBytes(object.boneIndices));
            chunk.elements.push_back(ArrayBytes(object.runs));
        }
        // Face values come last, as element 9 of an object without a skin and as element 12 of a
        // skinned one.
        chunk.elements.push_back(ArrayBytes(object.faceValues));
        chunks.push_back(chunk);
    }
    return chunks;
}

std::string MakeMeshFileBytes(const FixtureMesh& mesh) { return MakeChunkFileBytes(MeshFixtureChunks(mesh)); }

void WriteMeshFixture(const std::string& path, const FixtureMesh& mesh)
{
    WriteFileBytes(path, MakeMeshFileBytes(mesh));
}
