/*
 * Regroups an object's triangles into projections. Each operation first writes new projection
 * indexes into the faces and then calls RebuildProjectionRuns, which sorts the faces and derives
 * the projection array from them. After that each projection covers one unbroken run of triangles,
 * and those left without triangles are gone. The record's faces and the mesh level's triangles are
 * parallel arrays and have to be reordered together.
 */
#include "editor/uv/ProjectionJoin.h"

#include "editor/app/ProjectionOrder.h"
#include "editor/app/SceneRecords.h"
#include "editor/uv/ProjectionVertices.h"
#include "editor/uv/VertexBreak.h"
#include "editor/uv/VertexWeld.h"
#include "effects/scene/SceneRandom.h"
#include "render/Mesh.h"

#include <vector>

namespace {

constexpr float kCreateWeldRadius = 0.0001f;

std::uint32_t RandomColour()
{
    // Separate statements fix the order of the three random draws. The values are packed one per
    // byte: 1, 2 and 3 give 0x010203.
    const std::uint32_t first = static_cast<std::uint32_t>(SceneRandom()) % 256;
    const std::uint32_t second = static_cast<std::uint32_t>(SceneRandom()) % 256;
    const std::uint32_t third = static_cast<std::uint32_t>(SceneRandom()) % 256;
    return first * 65536 + second * 256 + third;
}

bool FullyMarked(const FaceRecord& face)
{
    return face.cornerMarks[0] && face.cornerMarks[1] && face.cornerMarks[2];
}

void DeselectAll(SceneObject& record)
{
    for (int p = 0; p < record.projectionCount; ++p)
        record.projections[p].flags &= static_cast<std::uint16_t>(~kProjectionSelected);
}

void SortTriangles(SceneObject& record, MeshObjectLevel& lod)
{
    const std::size_t count = static_cast<std::size_t>(record.faceCount);
    std::vector<std::uint16_t> keys(count);
    for (std::size_t f = 0; f < count; ++f)
        keys[f] = record.faces[f].projectionIndex;
    const std::vector<std::uint32_t> order = SelectionSortOrder(keys);
    // Both arrays are copied because the loop overwrites them in place. order[f] names the old
    // place of the face that moves to f: with order {1, 2, 0}, old face 1 comes first.
    const std::vector<FaceRecord> faces(record.faces, record.faces + count);
    const std::vector<MeshTriangle> triangles(lod.faces.begin(), lod.faces.end());
    for (std::size_t f = 0; f < count; ++f) {
        record.faces[f] = faces[order[f]];
        if (f < lod.faces.size() && order[f] < triangles.size())
            lod.faces[f] = triangles[order[f]];
    }
}

} // namespace

// Sorted indexes 0, 0, 2, 2, 2 become run 0 with two triangles from 0 and run 1 with three from 2;
// old projection 1 has no faces and drops out. Indexes held from before the call are therefore no
// longer valid.
void RebuildProjectionRuns(SceneObject& record, MeshObjectLevel& lod)
{
    SortTriangles(record, lod);
    std::vector<ProjectionRecord> runs;
    int from = -1;
    for (int f = 0; f < record.faceCount; ++f) {
        FaceRecord& face = record.faces[f];
        // The comparison uses the old index kept in from, because the previous face has already
        // been given its new number.
        if (f == 0 || face.projectionIndex != from) {
            from = face.projectionIndex;
            // Flags and vectors carry over from the old projection, while range and colour are set
            // anew; an index past the array starts from an empty record.
            ProjectionRecord& run = runs.emplace_back(from < record.projectionCount ? record.projections[from]
                                                                                    : ProjectionRecord{});
            run.firstTriangle = static_cast<std::uint32_t>(f);
            run.triangleCount = 0;
            run.colour = RandomColour();
        }
        ++runs.back().triangleCount;
        face.projectionIndex = static_cast<std::uint16_t>(runs.size() - 1);
    }
    delete[] record.projections;
    // The record owns this array. At least one element is allocated, so an object without faces
    // still gets an array, with a count of 0.
    record.projections = new ProjectionRecord[std::max<std::size_t>(runs.size(), 1)];
    std::copy(runs.begin(), runs.end(), record.projections);
    record.projectionCount = static_cast<std::int32_t>(runs.size());
}

bool JoinObjectProjections(SceneObject& record, MeshObjectLevel& lod)
{
    int first = -1, selected = 0;
    for (int p = 0; p < record.projectionCount; ++p) {
        const ProjectionRecord& projection = record.projections[p];
        if (!(projection.flags & kProjectionSelected))
            continue;
        ++selected;
        if (first < 0) {
            first = p;
            continue;
        }
        const TriangleRange range = TrianglesOf(record, projection);
        // Only the faces' indexes change here, so the ranges of later projections stay valid
        // during the loop. With 1 and 3 selected, the triangles of 3 move to 1 and projection 3
        // vanishes in the rebuild.
        for (int t = range.first; t < range.end; ++t)
            record.faces[t].projectionIndex = static_cast<std::uint16_t>(first);
    }
    // With fewer than two selected no face has been altered, so the object is left as it was.
    if (selected < 2)
        return false;
    RebuildProjectionRuns(record, lod);
    DeselectAll(record);
    return true;
}

bool HasMarkedTriangle(const SceneObject& record)
{
    for (int f = 0; f < record.faceCount; ++f)
        if (FullyMarked(record.faces[f]))
            return true;
    return false;
}

void CreateObjectProjection(SceneObject& record, MeshObjectLevel& lod)
{
    BreakObjectVertices(record, lod, true);
    auto* projections = new ProjectionRecord[record.projectionCount + 1];
    std::copy(record.projections, record.projections + record.projectionCount, projections);
    // The new projection takes the index after the last one, which is the old count; the same
    // number is written into the faces below.
    projections[record.projectionCount].flags = kProjectionMapped;
    delete[] record.projections;
    record.projections = projections;
    for (int f = 0; f < record.faceCount; ++f)
        if (FullyMarked(record.faces[f]))
            record.faces[f].projectionIndex = static_cast<std::uint16_t>(record.projectionCount);
    // The count has to rise before the rebuild, which would otherwise treat the new index as out
    // of range and lose the mapped flag.
    ++record.projectionCount;
    DeselectAll(record);
    RebuildProjectionRuns(record, lod);
    WeldObjectVertices(record, lod, kCreateWeldRadius);
    // Partial marks are cleared last, since the marks chose the triangles above; the new
    // projection's triangles stay marked.
    for (int f = 0; f < record.faceCount; ++f) {
        FaceRecord& face = record.faces[f];
        if (!FullyMarked(face))
            face.cornerMarks[0] = face.cornerMarks[1] = face.cornerMarks[2] = 0;
    }
}
