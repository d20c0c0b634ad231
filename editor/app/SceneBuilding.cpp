#include "editor/app/SceneBuilding.h"

#include "editor/app/EditorCore.h"
#include "editor/app/MeshCalls.h"
#include "editor/app/ProjectionOrder.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "effects/scene/SceneRandom.h"
#include "foundation/MatrixInverse.h"
#include "foundation/Quaternion.h"
#include "platform/win32/StringCompare.h"
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::string ObjectName(const Mesh& mesh, int object)
{
    const char* name = mesh.GetObjectName(object);
    return name ? name : "";
}

bool IsAttachmentPoint(const Mesh& mesh, int object)
{
    if (mesh.GetObjectFlags(object) & kMeshDummy)
        return true;
    std::string name = ObjectName(mesh, object);
    for (char& c : name)
        c = AsciiToLower(c);
    return name.find("part_") != std::string::npos;
}

std::uint32_t RandomColour()
{
    const std::uint32_t red = static_cast<std::uint32_t>(SceneRandom()) % 256;
    const std::uint32_t green = static_cast<std::uint32_t>(SceneRandom()) % 256;
    const std::uint32_t blue = static_cast<std::uint32_t>(SceneRandom()) % 256;
    return red << 16 | green << 8 | blue;
}

// Per vertex below vertexCount: 1 when it has a UV; the one entry after them
// is 0, for any larger index.
std::vector<std::uint8_t> VerticesWithUv(const MeshObjectLevel& lod)
{
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(lod.vertexCount, 0)), lod.texCoords.size());
    std::vector<std::uint8_t> withUv(count + 1, 0);
    for (std::size_t v = 0; v < count; ++v)
        withUv[v] = !IsUnmappedUv(lod.texCoords[v].u, lod.texCoords[v].v);
    return withUv;
}

// One projection's run of triangles.
struct ProjectionRun {
    std::uint32_t size = 0;
    bool mapped = false; // every corner of its triangles has a UV
};

// Face records in projection order; the mesh's triangles follow the same
// order. Gives the projections' runs, in projection order; every face of one
// has its value.
std::vector<ProjectionRun> BuildFaces(SceneObject& record, MeshObjectLevel& lod)
{
    const std::size_t faceCount = lod.faces.size();
    // Without a value per face every face has 0.
    const bool valued = lod.faceValues.size() == faceCount;
    const std::vector<std::uint16_t> zeros(valued ? 0 : faceCount, 0);
    const std::vector<std::uint16_t>& values = valued ? lod.faceValues : zeros;
    const FaceProjections projections = AssignProjectionIndices(values);
    const std::vector<std::uint32_t> order = SelectionSortOrder(projections.indices, projections.sizes);
    const std::vector<std::uint8_t> withUv = VerticesWithUv(lod);
    const std::size_t lastWithUv = withUv.size() - 1;

    // A projection is mapped unless a corner of one of its triangles has no
    // UV. Read in file order, the triangles are in the cache for the sort.
    std::vector<std::uint8_t> mapped(projections.sizes.size(), 1);
    for (std::size_t t = 0; t < faceCount; ++t) {
        const std::uint16_t* corner = lod.faces[t].index;
        const auto uv = [&](int k) { return withUv[std::min<std::size_t>(corner[k], lastWithUv)]; };
        if (!(uv(0) & uv(1) & uv(2)))
            mapped[projections.indices[t]] = 0;
    }
    std::vector<ProjectionRun> runs(projections.sizes.size());
    for (std::size_t p = 0; p < runs.size(); ++p)
        runs[p] = {projections.sizes[p], mapped[p] != 0};
    // Each record and triangle is written once, in projection order: the
    // triangles into new storage, which the mesh's array then takes.
    record.faces = new FaceRecord[faceCount];
    std::vector<MeshTriangle> sorted;
    sorted.reserve(faceCount);
    for (std::uint32_t f = 0, projection = 0; projection < runs.size(); ++projection) {
        const std::uint16_t value = values[order[f]];
        for (const std::uint32_t end = f + runs[projection].size; f < end; ++f) {
            const std::uint32_t from = order[f];
            record.faces[f] = FaceRecord{value, static_cast<std::uint16_t>(projection), from, {}};
            sorted.push_back(lod.faces[from]);
        }
    }
    lod.faces.swap(sorted);
    record.faceCount = static_cast<std::int32_t>(faceCount);
    record.projectionCount = static_cast<std::int32_t>(runs.size());
    return runs;
}

// One record per projection's run of triangles, with a random colour.
void BuildProjections(SceneObject& record, const std::vector<ProjectionRun>& runs)
{
    record.projections = new ProjectionRecord[record.projectionCount];
    std::uint32_t first = 0;
    for (int p = 0; p < record.projectionCount; ++p) {
        ProjectionRecord& projection = record.projections[p];
        projection.flags = runs[p].mapped ? kProjectionMapped : 0;
        projection.firstTriangle = first;
        projection.triangleCount = runs[p].size;
        projection.colour = RandomColour();
        first += runs[p].size;
    }
}

void SetInfluenceCounts(SceneObject& record, const MeshObjectLevel& lod)
{
    int vertex = 0;
    for (const SkinRun& run : lod.runs)
        for (int k = 0; k < run.vertexCount && vertex < record.vertexCount; ++k)
            record.influenceCounts[vertex++] = static_cast<std::uint32_t>(run.influenceCount);
    record.skinRunCount = static_cast<std::int32_t>(lod.runs.size());
}

// Shares the record of an earlier object of the same runtime material, else
// makes one and its header row; the table's count grows accordingly.
void AssignMaterial(EditorCore& core, int index)
{
    SceneObject& record = SceneObjectTable.records[index];
    // counted before its material record is filled, which may load the
    // material again (a restored backup) and replace it in the counted rows
    SceneObjectTable.count = index + 1;
    const SceneObject* earlier = nullptr;
    for (int i = 0; i < index && !earlier; ++i)
        if (SceneObjectTable.records[i].runtimeMaterial == record.runtimeMaterial)
            earlier = &SceneObjectTable.records[i];
    if (record.runtimeMaterial) {
        record.flags = kObjectWithMaterialFlags;
        if (earlier) {
            record.material = earlier->material;
            record.sortKey = earlier->sortKey;
        } else {
            record.material = new MaterialRecord;
            record.material->flags = kMaterialAutoClipboard;
            core.LoadMaterialRecord(*record.material, record.runtimeMaterial);
        }
    } else {
        record.flags = kObjectWithoutMaterialFlags;
        record.sortKey = "ZZZ";
    }
    if (earlier)
        return;
    SceneObjectTable.count += 1;
    core.AddMaterialHeaderRow(index, index + 1);
}

void AddSceneObject(EditorCore& core, int object)
{
    Mesh& mesh = *core.mesh;
    const int level = core.currentLevelOfDetail;
    MeshObjectLevel& lod = mesh.Object(level, object);
    const int index = SceneObjectTable.count;
    SceneObject& record = SceneObjectTable.records[index];
    record.name = ObjectName(mesh, object);
    const std::vector<ProjectionRun> runs = BuildFaces(record, lod);
    record.triangles = lod.faces.empty() ? nullptr : lod.faces.data()->index;
    record.uvs = lod.texCoords.empty() ? nullptr : &lod.texCoords.data()->u;
    record.positions = lod.positions.empty() ? nullptr : &lod.positions.data()->x;
    record.vertexCount = lod.vertexCount;
    record.vertexMarks = new std::uint8_t[record.vertexCount]();
    record.influenceCounts = new std::uint32_t[record.vertexCount]();
    record.meshObjectIndex = object;
    record.objectFlags = mesh.GetObjectFlags(object);
    BuildProjections(record, runs);
    SetInfluenceCounts(record, lod);
    record.runtimeMaterial = mesh.GetObjectMaterial(object);
    AssignMaterial(core, index);
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Place and direction of an attachment point; zero when they cannot be had.
void PlaceAttachment(const Mesh& mesh, int level, int object, Vector3& position, Vector3& direction)
{
    position = direction = Vector3{0, 0, 0};
    const MeshObjectLevel& lod = mesh.Object(level, object);
    if (mesh.GetObjectFlags(object) & kMeshDummy) {
        Matrix4 inverse;
        if (Matrix4InverseAffine(mesh.GetObjectMatrix(object), inverse) != 0)
            return;
        position = Vector3{inverse[12], inverse[13], inverse[14]};
        Vector3 turned;
        Matrix4TransformVector(inverse, Vector3{1, 0, 0}, turned);
        Vector3Normalize(direction, turned);
    } else if (!lod.faces.empty()) {
        const MeshTriangle& first = lod.faces.front();
        const Vector3& p0 = lod.positions[first.index[0]];
        const Vector3& p1 = lod.positions[first.index[1]];
        const Vector3& p2 = lod.positions[first.index[2]];
        position = (p0 + p1 + p2) * 0.33333334f;
        Quaternion quarterTurn;
        quarterTurn.SetRotationAxis(Vector3{1, 0, 0}, std::numbers::pi_v<float> / 2);
        Vector3 turned;
        Matrix4TransformVector(quarterTurn.GetMatrix(), Vec3Cross(p2 - p0, p1 - p0), turned);
        Vector3Normalize(direction, turned);
    }
    if (!IsFinite(position) || !IsFinite(direction))
        position = direction = Vector3{0, 0, 0};
}

void AddAttachment(EditorCore& core, int object)
{
    const Mesh& mesh = *core.mesh;
    const int index = AttachmentTable.count;
    ParticleAttachment& row = AttachmentTable.records[index];
    row.objectName = ObjectName(mesh, object);
    row.meshObjectIndex = object;
    const char* system = mesh.GetTextureOverride(object);
    row.particleSystemName = system ? system : "";
    Vector3 position, direction;
    PlaceAttachment(mesh, core.currentLevelOfDetail, object, position, direction);
    row.position[0] = position.x, row.position[1] = position.y, row.position[2] = position.z;
    row.direction[0] = direction.x, row.direction[1] = direction.y, row.direction[2] = direction.z;
    AttachmentTable.count = index + 1;
    LoadAttachmentParticleSystem(core, index);
}

} // namespace

void BuildScene(EditorCore& core)
{
    const Mesh& mesh = *core.mesh;
    const int objects = mesh.GetObjectCount();
    int attachments = 0;
    for (int i = 0; i < objects; ++i)
        attachments += IsAttachmentPoint(mesh, i) ? 1 : 0;

    AllocateSceneObjectTable(objects - attachments);
    AttachmentTable.records = new ParticleAttachment[attachments];
    AttachmentTable.count = 0;
    for (int i = 0; i < objects; ++i) {
        if (IsAttachmentPoint(mesh, i))
            AddAttachment(core, i);
        else
            AddSceneObject(core, i);
    }
}
