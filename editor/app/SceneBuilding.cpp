/*
 * Turns the open mesh into the scene table and the attachment table in two passes over its
 * objects: the first counts attachment points to size both tables, the second fills the rows. An
 * ordinary object has its triangles sorted by projection in place and gets records that point into
 * the mesh's own arrays. It then shares the material record of an earlier row with the same
 * runtime material, or becomes the first of its group and is followed by a header row. The counts
 * of the two tables name the next free row between objects.
 */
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
#include <span>
#include <vector>

namespace {

std::string ObjectName(const Mesh& mesh, int object)
{
    const char* name = mesh.GetObjectName(object);
    return name ? name : "";
}

// A name holding part_ in any letter case is enough, so PART_smoke counts. BuildScene asks twice
// per object and sizes its tables by the first answers, so the result must not change while rows
// are filled.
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
    // Three statements fix the order of the draws, which one expression would leave open; the cast
    // keeps the remainder from being negative.
    const std::uint32_t red = static_cast<std::uint32_t>(SceneRandom()) % 256;
    const std::uint32_t green = static_cast<std::uint32_t>(SceneRandom()) % 256;
    const std::uint32_t blue = static_cast<std::uint32_t>(SceneRandom()) % 256;
    return red << 16 | green << 8 | blue;
}

// Per vertex below vertexCount: 1 when it has a UV; the one entry after them
// is 0, for any larger index.
std::vector<std::uint8_t> VerticesWithUv(const MeshObjectLevel& lod)
{
    // A negative vertex count becomes 0 before the cast. With 4 vertices but 3 UVs the result is 3
    // flags and the closing 0, which then answers for vertex 3.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(lod.vertexCount, 0)), lod.texCoords.size());
    std::vector<std::uint8_t> withUv(count + 1, 0);
    for (std::size_t v = 0; v < count; ++v)
        withUv[v] = !IsUnmappedUv(lod.texCoords[v].u, lod.texCoords[v].v);
    return withUv;
}

// Whether every corner of these triangles has a UV.
bool EveryCornerHasUv(std::span<const MeshTriangle> triangles, const std::vector<std::uint8_t>& withUv)
{
    // Corners past the flags are clamped to the closing 0, so an index out of range counts as
    // having no UV.
    const std::size_t last = withUv.size() - 1;
    std::uint8_t every = 1;
    for (const MeshTriangle& triangle : triangles)
        for (std::uint16_t corner : triangle.index)
            every &= withUv[std::min<std::size_t>(corner, last)];
    return every != 0;
}

// Face records, the mesh's triangles and the projection records, in
// projection order: the triangles are gathered from a copy back into the
// mesh's array, and one walk over that order writes the face records and each
// projection's record.
void BuildFaces(SceneObject& record, MeshObjectLevel& lod)
{
    // Face values 7, 3, 3, 7 give projections 0, 1, 1, 0 with sizes 2 and 2 and the order 0, 3, 2,
    // 1. The swaps can reverse triangles within a projection, so each record keeps its earlier
    // index.
    const std::size_t faceCount = lod.faces.size();
    // Without a value per face every face has 0.
    const bool valued = lod.faceValues.size() == faceCount;
    const std::vector<std::uint16_t> zeros(valued ? 0 : faceCount, 0);
    const std::span<const std::uint16_t> values = valued ? std::span<const std::uint16_t>(lod.faceValues) : zeros;
    const FaceProjections projections = OrderByProjection(values);
    const std::vector<std::uint32_t>& order = projections.order;
    // The triangles in that order, each copied once, in a loop of nothing else.
    const std::vector<MeshTriangle> unsorted(lod.faces.begin(), lod.faces.end());
    const MeshTriangle* const triangles = unsorted.data();
    MeshTriangle* const sorted = lod.faces.data();
    for (std::size_t f = 0; f < order.size(); ++f)
        sorted[f] = triangles[order[f]];
    // A projection is mapped unless a corner of one of its triangles has no
    // UV. The mesh's corners are below its vertex count, so where every
    // vertex has a UV each projection is mapped.
    const std::vector<std::uint8_t> withUv = VerticesWithUv(lod);
    // Too few UVs make withUv shorter than vertexCount + 1, which turns this shortcut off and has
    // each projection's corners looked at.
    const bool everyVertexHasUv = withUv.size() == static_cast<std::size_t>(lod.vertexCount) + 1 &&
                                  std::all_of(withUv.begin(), withUv.end() - 1, [](std::uint8_t has) { return has; });

    record.faceCount = static_cast<std::int32_t>(faceCount);
    record.projectionCount = static_cast<std::int32_t>(projections.sizes.size());
    // Left unset by new; the walk below fills each element, since the projection sizes add up to
    // faceCount.
    record.faces = new FaceRecord[faceCount];
    record.projections = new ProjectionRecord[record.projectionCount];
    FaceRecord* const faces = record.faces;
    const std::uint32_t* const from = order.data();
    // f runs on across projections, so each starts where the last ended: sizes 2 and 2 give
    // firstTriangle 0 and 2. The 16-bit index is wide enough, as 16-bit values allow at most 65536
    // projections.
    for (std::uint32_t f = 0, projection = 0; projection < projections.sizes.size(); ++projection) {
        const std::uint32_t first = f;
        const std::uint16_t value = projections.values[projection];
        for (const std::uint32_t end = f + projections.sizes[projection]; f < end; ++f)
            faces[f] = FaceRecord{value, static_cast<std::uint16_t>(projection), from[f], {}};
        const bool mapped =
            everyVertexHasUv || EveryCornerHasUv(std::span(lod.faces).subspan(first, f - first), withUv);
        ProjectionRecord& out = record.projections[projection];
        out.flags = mapped ? kProjectionMapped : 0;
        out.firstTriangle = first;
        out.triangleCount = f - first;
        out.colour = RandomColour();
    }
}

// Spreads the runs over consecutive vertices: 3 vertices with 2 influences, then 2 with 1, give 2,
// 2, 2, 1, 1. Vertices past the last run keep the 0 they were allocated with, and a run reaching
// past vertexCount is cut off.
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
    // Objects with materials A, A, B fill rows 0 and 1 (object, header), 2 (object), 3 and 4
    // (object, header).
    SceneObject& record = SceneObjectTable.records[index];
    // counted before its material record is filled, which may load the
    // material again (a restored backup) and replace it in the counted rows
    SceneObjectTable.count = index + 1;
    // Searching from row 0 finds an object before the header that follows it, which matters
    // because headers have no material record to share. Null matches null, so objects without a
    // material share one header too.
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
    // Comes after the load, so the header copies the runtime material the object has by then. For
    // an object with a material it also sets the sort key that later objects copy.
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
    BuildFaces(record, lod);
    // These three point into the mesh's own vectors, so a reallocation there leaves them dangling.
    // The triangles are read flat, three indices each.
    record.triangles = lod.faces.empty() ? nullptr : lod.faces.data()->index;
    record.uvs = lod.texCoords.empty() ? nullptr : &lod.texCoords.data()->u;
    record.positions = lod.positions.empty() ? nullptr : &lod.positions.data()->x;
    record.vertexCount = lod.vertexCount;
    record.vertexMarks = new std::uint8_t[record.vertexCount]();
    record.influenceCounts = new std::uint32_t[record.vertexCount]();
    record.meshObjectIndex = object;
    record.objectFlags = mesh.GetObjectFlags(object);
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
        // Elements 12 to 14 hold the translation, here that of the inverse; the direction is the x
        // axis sent through the same inverse.
        position = Vector3{inverse[12], inverse[13], inverse[14]};
        Vector3 turned;
        Matrix4TransformVector(inverse, Vector3{1, 0, 0}, turned);
        Vector3Normalize(direction, turned);
    } else if (!lod.faces.empty()) {
        const MeshTriangle& first = lod.faces.front();
        const Vector3& p0 = lod.positions[first.index[0]];
        const Vector3& p1 = lod.positions[first.index[1]];
        const Vector3& p2 = lod.positions[first.index[2]];
        // The mean of the corners: (0,0,0), (3,0,0), (0,3,0) give about (1,1,0). The direction is
        // the triangle's normal, here along -z, after a quarter turn about the x axis.
        position = (p0 + p1 + p2) * 0.33333334f;
        Quaternion quarterTurn;
        quarterTurn.SetRotationAxis(Vector3{1, 0, 0}, std::numbers::pi_v<float> / 2);
        Vector3 turned;
        Matrix4TransformVector(quarterTurn.GetMatrix(), Vec3Cross(p2 - p0, p1 - p0), turned);
        Vector3Normalize(direction, turned);
    }
    // One infinite or NaN component in either vector clears both.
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

    // Each ordinary object takes one row and at most one header row, so twice their number is
    // enough; rows are written without a further check against the capacity.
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
