/*
 * Models the crate, the skinned character and the particle holder in memory and writes them as
 * mesh files. Small helpers append vertices and faces to a SampleObject, objects are gathered into
 * a SampleMesh per level of detail, and WriteChunks stores one system chunk followed by one chunk
 * per object. WriteMesh then loads the result through MeshCache and has the mesh save itself over
 * the same files. Node order matters throughout, since overrides and bone indices are positions in
 * nodeNames.
 */
#include "tools/sample-game/SampleMeshes.h"

#include "foundation/ChunkFile.h"
#include "foundation/Matrix4.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/MeshFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Marks a vertex without texture mapping; it stands in both coordinates and lies far outside the 0
// to 1 range of the mapped sides.
constexpr float kNoUv = -1234.0f;

// Holds parallel arrays. Positions, texCoords, normals and tangentFrames have one entry per vertex
// and grow together in AddVertex; faces and faceValues have one per triangle and grow together in
// AddQuad. Weights, boneIndices and runs stay empty unless the object is skinned.
struct SampleObject {
    std::string name;
    std::uint32_t flags = 0;
    std::string textureName = kNoTextureName;
    std::vector<Vector3> positions;
    std::vector<MeshTexCoord> texCoords;
    std::vector<Vector3> normals;
    std::vector<TangentFrame> tangentFrames;
    std::vector<MeshTriangle> faces;
    std::vector<std::uint16_t> faceValues;
    Matrix4 matrix;
    std::vector<float> weights;
    std::vector<std::uint32_t> boneIndices;
    std::vector<SkinRun> runs;
};

struct SampleMesh {
    std::string levelString;
    // The objects' names must stand in the order of `objects`, because an index below the object
    // count is used for both.
    std::vector<std::string> nodeNames; // objects first, then bones
    // Pairs of a node index and its text: {2, "fire"} belongs to the crate's third node,
    // part_fire.
    std::vector<std::pair<std::uint32_t, std::string>> overrides;
    std::vector<SampleObject> objects;
};

SampleObject MakeObject(const std::string& name, std::uint32_t flags, const std::string& texture)
{
    SampleObject object;
    object.name = name;
    object.flags = flags;
    object.textureName = texture;
    Matrix4Identity(object.matrix);
    return object;
}

void AddVertex(SampleObject& object, Vector3 position, MeshTexCoord uv, Vector3 normal, Vector3 tangent)
{
    object.positions.push_back(position);
    object.texCoords.push_back(uv);
    object.normals.push_back(normal);
    // The cross product normal x tangent. For a face looking up, (0, 0, 1) x (1, 0, 0) gives (0,
    // 1, 0), so the three axes are perpendicular.
    const Vector3 binormal{normal.y * tangent.z - normal.z * tangent.y, normal.z * tangent.x - normal.x * tangent.z,
                           normal.x * tangent.y - normal.y * tangent.x};
    object.tangentFrames.push_back({tangent, binormal, normal});
}

void AddQuad(SampleObject& object, int a, int b, int c, int d, std::uint16_t value)
{
    auto index = [](int i) { return static_cast<std::uint16_t>(i); };
    // The corners must run counter-clockwise as seen from the front. Both triangles share the
    // diagonal a-c and keep that direction, so they face the same way.
    object.faces.push_back({{index(a), index(b), index(c)}});
    object.faces.push_back({{index(a), index(c), index(d)}});
    // The value goes in twice because it is kept per triangle, not per quad.
    object.faceValues.insert(object.faceValues.end(), {value, value});
}

// The cross product rule decides the winding: AddBox steps along `across` and then `up`, so a side
// that broke the rule would have its triangles facing inward.
struct BoxSide {
    Vector3 normal, across, up; // across x up = normal
};

// The six sides of a box, the bottom (normal -z) last.
constexpr std::array<BoxSide, 6> kBoxSides{{
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
}};

Vector3 Combine(Vector3 a, float ka, Vector3 b, float kb, Vector3 c, float kc)
{
    return {a.x * ka + b.x * kb + c.x * kc, a.y * ka + b.y * kb + c.y * kc, a.z * ka + b.z * kb + c.z * kc};
}

// A box of half size `half` around the origin, each side split split x split,
// every triangle carrying its side's number as per-face value; the bottom
// side is left unmapped.
void AddBox(SampleObject& object, float half, int split)
{
    for (std::size_t s = 0; s < kBoxSides.size(); ++s) {
        const BoxSide& side = kBoxSides[s];
        // Relies on the bottom being the last entry of kBoxSides.
        const bool mapped = s + 1 < kBoxSides.size();
        // Sides do not share vertices, since each needs its own normals and mapping along the
        // edges. The offset also lets a box be added to an object that already has vertices.
        const int first = static_cast<int>(object.positions.size());
        for (int j = 0; j <= split; ++j) {
            for (int i = 0; i <= split; ++i) {
                // Maps the grid steps onto -1 to 1: with a split of 2 they are -1, 0 and 1. The
                // float factor keeps the division from being done in integers.
                const float a = -1 + 2.0f * i / split, b = -1 + 2.0f * j / split;
                const Vector3 p = Combine(side.normal, half, side.across, a * half, side.up, b * half);
                // v runs against b, so the picture's top row lies at the side's upper edge.
                const MeshTexCoord uv = mapped ? MeshTexCoord{(a + 1) / 2, (1 - b) / 2} : MeshTexCoord{kNoUv, kNoUv};
                AddVertex(object, p, uv, side.normal, side.across);
            }
        }
        for (int j = 0; j < split; ++j) {
            for (int i = 0; i < split; ++i) {
                // A row has split + 1 vertices. With a split of 2, the quad at j = 1, i = 0 uses
                // 3, 4, 7 and 6, counted from `first`.
                const int v = first + j * (split + 1) + i;
                AddQuad(object, v, v + 1, v + split + 2, v + split + 1, static_cast<std::uint16_t>(s));
            }
        }
    }
}

// A flat square of half size `half` around `centre`, facing up.
void AddTopSquare(SampleObject& object, Vector3 centre, float half)
{
    const int first = static_cast<int>(object.positions.size());
    const Vector3 up{0, 0, 1}, across{1, 0, 0};
    const float x = centre.x, y = centre.y, z = centre.z;
    // Counter-clockwise from above, starting at the lowest x and y, so that the front faces up.
    AddVertex(object, {x - half, y - half, z}, {0, 1}, up, across);
    AddVertex(object, {x + half, y - half, z}, {1, 1}, up, across);
    AddVertex(object, {x + half, y + half, z}, {1, 0}, up, across);
    AddVertex(object, {x - half, y + half, z}, {0, 0}, up, across);
    AddQuad(object, first, first + 1, first + 2, first + 3, 0);
}

SampleObject MakeDummy(const std::string& name, Vector3 position)
{
    SampleObject dummy = MakeObject(name, kMeshDummy, kNoTextureName);
    // A dummy has this one vertex at its own origin and no faces; its place in the model comes
    // from the matrix.
    AddVertex(dummy, {0, 0, 0}, {0, 0}, {0, 0, 1}, {1, 0, 0});
    // Elements 12 to 14 hold the translation; the rest stays the identity set by MakeObject.
    dummy.matrix.m[12] = position.x;
    dummy.matrix.m[13] = position.y;
    dummy.matrix.m[14] = position.z;
    return dummy;
}

SampleMesh Crate(int level)
{
    SampleMesh mesh;
    mesh.levelString = level == 0 ? "sample crate" : "sample crate, level 1";
    SampleObject crate = MakeObject("crate", kMeshRigid | kMeshTextured, "crate");
    // small enough for the 3D view's first standard view (64 units away,
    // 90 degrees wide) to show it whole, looking down at the top
    AddBox(crate, 12, level == 0 ? 2 : 1);
    SampleObject lid = MakeObject("lid", kMeshRigid | kMeshTextured, "panel");
    // Covers 0 to 10 in x and y and lies half a unit above the crate's top at 12, so the two
    // surfaces do not coincide.
    AddTopSquare(lid, {5, 5, 12.5f}, 5);
    mesh.objects = {crate, lid, MakeDummy("part_fire", {0, 0, 18})};
    mesh.nodeNames = {"crate", "lid", "part_fire"};
    mesh.overrides = {{2, "fire"}};
    return mesh;
}

// A square cap of the pillar at height z, facing up or down, on its own
// projection.
void AddCap(SampleObject& object, float z, bool up)
{
    const int first = static_cast<int>(object.positions.size());
    const float y = up ? -10.0f : 10.0f; // the first corner's side keeps the cap's front outward
    const Vector3 normal{0, 0, up ? 1.0f : -1.0f};
    // Seen from above the corners run counter-clockwise for the top cap and clockwise for the
    // bottom one, which turns its front downward.
    const Vector3 corners[4] = {{-10, y, z}, {10, y, z}, {10, -y, z}, {-10, -y, z}};
    for (const Vector3& c : corners)
        AddVertex(object, c, {(c.x + 10) / 20, (10 - c.y) / 20}, normal, {1, 0, 0});
    // The value 1 tells the caps from the pillar's walls, which carry 0.
    AddQuad(object, first, first + 1, first + 2, first + 3, 1);
}

// A skinned pillar of three rings, closed at both ends: the lower two rings
// and the bottom cap follow bone_root alone, the top ring and the top cap are
// shared half and half with bone_arm.
SampleObject Body()
{
    // Must match the order of nodeNames in Character. The walk clip lists the same four names in
    // another order, so its row numbers cannot be used here.
    constexpr std::uint32_t kRoot = 2, kArm = 3; // node indices after the two objects
    SampleObject body = MakeObject("body", kMeshSkinned | kMeshTextured, "skin");
    // The first corner is repeated as the fifth so that the texture can close: the seam needs u =
    // 0 on one side and u = 1 on the other.
    const Vector3 corners[5] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, {-10, -10, 0}};
    int ringStart[3] = {};
    for (int ring = 0; ring < 3; ++ring) {
        // Skinning is stored as runs of consecutive vertices with the same number of bones, so the
        // bottom cap has to come before the shared top ring.
        if (ring == 2)
            AddCap(body, 0, false); // the last vertex of bone_root's run
        // The rings start at 0, 5 and 14, as the cap's four vertices lie between the last two. The
        // wall loop must therefore use these starts and not ring * 5.
        ringStart[ring] = static_cast<int>(body.positions.size());
        for (int i = 0; i < 5; ++i) {
            const Vector3 c = corners[i];
            AddVertex(body, {c.x, c.y, 30.0f * ring}, {i / 4.0f, 1 - ring / 2.0f}, {c.x / 10, c.y / 10, 0}, {0, 0, 1});
        }
    }
    // Added after the last ring, so its vertices fall into the shared run.
    AddCap(body, 60, true);
    for (int ring = 0; ring < 2; ++ring) {
        // Five vertices make four walls; the fifth one only ends the last wall.
        for (int i = 0; i < 4; ++i) {
            const int v = ringStart[ring] + i, above = ringStart[ring + 1] + i;
            AddQuad(body, v, v + 1, above + 1, above, 0);
        }
    }
    const int rootOnly = ringStart[2], shared = static_cast<int>(body.positions.size()) - rootOnly;
    // Each run gives the bones per vertex and the number of vertices: {1, 14} and {2, 9}, together
    // the 23 vertices of the body.
    body.runs = {{1, rootOnly}, {2, shared}};
    for (int v = 0; v < rootOnly; ++v) {
        body.weights.push_back(1.0f);
        body.boneIndices.push_back(kRoot);
    }
    for (int v = 0; v < shared; ++v) {
        // Weights and bone indices are packed without gaps, in vertex order: 14 single entries and
        // 9 pairs make 32 of each. The weights of a vertex add up to 1.
        body.weights.insert(body.weights.end(), {0.5f, 0.5f});
        body.boneIndices.insert(body.boneIndices.end(), {kRoot, kArm});
    }
    return body;
}

SampleMesh Character()
{
    SampleMesh mesh;
    mesh.levelString = "sample character";
    // The dummy stands where the walk clip's first translation key for dummy01 puts it.
    mesh.objects = {Body(), MakeDummy("dummy01", {0, 20, 40})};
    mesh.nodeNames = {"body", "dummy01", "bone_root", "bone_arm"};
    return mesh;
}

SampleMesh ParticleHolder()
{
    SampleMesh mesh;
    mesh.levelString = "particle holder";
    mesh.objects = {MakeDummy("part_emitter", {0, 0, 0})};
    mesh.nodeNames = {"part_emitter"};
    return mesh;
}

void AddRecord(ChunkFile& file, std::uint32_t type, std::size_t count)
{
    // A record announces how many elements of its type follow, so the count has to match what the
    // caller adds next.
    const MeshSystemRecord record{type, static_cast<std::uint32_t>(count)};
    file.AddElement(&record, sizeof record);
}

void WriteSystemChunk(ChunkFile& file, const SampleMesh& mesh)
{
    file.BeginChunk(kMeshSystemChunk, -1);
    AddRecord(file, kMeshLevelString, 1);
    AddStringElement(file, mesh.levelString);
    AddRecord(file, kMeshNodeNames, mesh.nodeNames.size());
    for (const std::string& name : mesh.nodeNames)
        AddStringElement(file, name);
    if (!mesh.overrides.empty()) {
        // An override takes two elements, the index and the text, hence the factor of 2. A mesh
        // without overrides gets no such record at all.
        AddRecord(file, kMeshTextureOverrides, 2 * mesh.overrides.size());
        for (const auto& [object, text] : mesh.overrides) {
            AddU32Element(file, object);
            AddStringElement(file, text);
        }
    }
    file.EndChunk();
}

void WriteObjectChunk(ChunkFile& file, const SampleObject& object)
{
    file.BeginChunk(object.name.c_str(), -1);
    // The header comes first and carries the vertex and face counts for the arrays behind it. They
    // are taken from positions and faces, so the parallel arrays must have the same lengths.
    const MeshObjectHeader header{object.flags, static_cast<std::uint32_t>(object.positions.size()),
                                  static_cast<std::uint32_t>(object.faces.size())};
    file.AddElement(&header, sizeof header);
    AddStringElement(file, object.textureName);
    AddArrayElement(file, object.positions);
    AddArrayElement(file, object.texCoords);
    AddArrayElement(file, object.normals);
    AddArrayElement(file, object.faces);
    file.AddElement(&object.matrix, sizeof object.matrix);
    AddArrayElement(file, object.tangentFrames);
    // Skinned objects have three more elements before the face values, so the face values are the
    // ninth element of a rigid object and the twelfth of a skinned one.
    if (object.flags & kMeshSkinned) {
        AddArrayElement(file, object.weights);
        AddArrayElement(file, object.boneIndices);
        AddArrayElement(file, object.runs);
    }
    AddArrayElement(file, object.faceValues);
    file.EndChunk();
}

bool WriteChunks(const std::string& path, const SampleMesh& mesh)
{
    ChunkFile file(path.c_str(), kChunkFileWrite);
    // The mode differs from the one asked for when the file could not be opened for writing.
    if (file.GetMode() != kChunkFileWrite)
        return false;
    WriteSystemChunk(file, mesh);
    for (const SampleObject& object : mesh.objects)
        WriteObjectChunk(file, object);
    return file.WriteDirectory();
}

// Writes every level's file, then lets the mesh writer save each level of
// the loaded mesh over it.
bool WriteMesh(const std::string& path, const std::vector<SampleMesh>& levels, std::string& error)
{
    // All levels are put on disk before the load below, which is given just the base path. The
    // ChunkFile of a level is closed when WriteChunks returns.
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const std::string name = MeshLodFileName(path.c_str(), static_cast<int>(level));
        if (!WriteChunks(name, levels[level])) {
            error = "cannot write " + name;
            return false;
        }
    }
    // The cache keeps ownership of the mesh, so it is not deleted here; WriteSampleMeshes releases
    // it.
    Mesh* mesh = MeshCache::FindOrLoad(path.c_str(), kMeshLoadEditorData, 0);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const std::string name = MeshLodFileName(path.c_str(), static_cast<int>(level));
        if (!mesh->Save(static_cast<int>(level), name.c_str())) {
            error = "the mesh writer refused " + name;
            return false;
        }
    }
    return true;
}

} // namespace

bool WriteSampleMeshes(std::string& error)
{
    const bool written = WriteMesh("Models\\crate.msh", {Crate(0), Crate(1)}, error) &&
                         WriteMesh("Models\\character.msh", {Character()}, error) &&
                         WriteMesh("def_part.msh", {ParticleHolder()}, error);
    // The result is kept first so that the cache is emptied after a failure as well. No pointer
    // from FindOrLoad may be used past this call.
    MeshCache::ReleaseAll();
    return written;
}
