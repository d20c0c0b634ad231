/*
 * Splits the vertices used by marked corners into one vertex per corner, or merges marked vertices
 * that coincide into one. Both first count or compare without changing anything, then describe the
 * new vertex order as a VertexRemap and let ApplyVertexRemap rewrite the arrays. Every old vertex
 * used by a corner must therefore have a target before that call.
 */
#include "editor/uv/VertexBreak.h"

#include "editor/app/SceneRecords.h"
#include "editor/uv/VertexRemap.h"
#include "render/Mesh.h"

#include <vector>

namespace {

// Zero without triangles or face records, so the loops over corners never touch a missing array.
int CornerCount(const SceneObject& record)
{
    return record.triangles && record.faces ? 3 * record.faceCount : 0;
}

bool IsMarked(const SceneObject& record, int corner)
{
    return record.faces[corner / 3].cornerMarks[corner % 3] != 0;
}

// Per vertex: the corners that use it, and whether a marked corner is one of them.
struct VertexUse {
    std::vector<std::uint32_t> uses;
    std::vector<std::uint8_t> selected;
};

// Counts corners, not triangles. Indices at or beyond the vertex count are ignored.
VertexUse UseOf(const SceneObject& record)
{
    const int vertexCount = record.vertexCount;
    VertexUse use{std::vector<std::uint32_t>(vertexCount, 0), std::vector<std::uint8_t>(vertexCount, 0)};
    // In locals: a store through a byte pointer could change any field.
    const int triangleCount = CornerCount(record) / 3;
    const std::uint16_t* triangles = record.triangles;
    const FaceRecord* faces = record.faces;
    std::uint32_t* uses = use.uses.data();
    std::uint8_t* selected = use.selected.data();
    for (int t = 0; t < triangleCount; ++t)
        for (int k = 0; k < 3; ++k) {
            const int v = triangles[3 * t + k];
            if (v >= vertexCount)
                continue;
            ++uses[v];
            selected[v] |= faces[t].cornerMarks[k] != 0;
        }
    return use;
}

} // namespace

// Compares exactly, without tolerance. UVs are not compared, so vertices that differ just there
// count as the same.
bool SameVertex(const MeshObjectLevel& lod, int a, int b)
{
    const Vector3& pa = lod.positions[a];
    const Vector3& pb = lod.positions[b];
    if (pa.x != pb.x || pa.y != pb.y || pa.z != pb.z)
        return false;
    if (lod.normals.empty())
        return true;
    const Vector3& na = lod.normals[a];
    const Vector3& nb = lod.normals[b];
    return na.x == nb.x && na.y == nb.y && na.z == nb.z;
}

int CountBreakCopies(const SceneObject& record)
{
    const VertexUse use = UseOf(record);
    int copies = 0;
    for (int v = 0; v < record.vertexCount; ++v)
        if (use.selected[v])
            copies += static_cast<int>(use.uses[v]) - 1;
    return copies;
}

// Targets are stored as 16-bit indices, so the vertex count plus CountBreakCopies must be within
// kMaxObjectVertices before the call.
bool BreakObjectVertices(SceneObject& record, MeshObjectLevel& lod, bool keepSelection)
{
    const VertexUse use = UseOf(record);
    const int corners = CornerCount(record);
    // First new number of each old vertex. With three vertices, the middle one selected and used
    // by three corners, the bases are 0, 1 and 4 and the new count is 5.
    std::vector<std::uint32_t> base(record.vertexCount);
    std::uint32_t next = 0;
    for (int v = 0; v < record.vertexCount; ++v) {
        base[v] = next;
        next += use.selected[v] ? use.uses[v] : 1;
    }
    // Unselected vertices keep one place even when unused, so an equal count means that no
    // selected vertex was shared. The marks are then left alone too.
    if (next == static_cast<std::uint32_t>(record.vertexCount))
        return false;

    VertexRemap remap;
    remap.source.resize(next);
    // Copies stand next to their source, which keeps the order of the skin runs that
    // ApplyVertexRemap relies on.
    for (int v = 0; v < record.vertexCount; ++v)
        for (std::uint32_t i = 0; i < (use.selected[v] ? use.uses[v] : 1); ++i)
            remap.source[base[v] + i] = static_cast<std::uint32_t>(v);
    remap.cornerTarget.resize(corners);
    std::vector<std::uint32_t> seen(record.vertexCount, 0);
    for (int c = 0; c < corners; ++c) {
        const int v = record.triangles[c];
        if (v >= record.vertexCount) {
            remap.cornerTarget[c] = static_cast<std::uint32_t>(v);
            continue;
        }
        const std::uint32_t j = seen[v]++;
        // For base 1 and three uses, the corners in order get 1, 3 and 2.
        remap.cornerTarget[c] = !use.selected[v] || j == 0 ? base[v] : base[v] + use.uses[v] - j;
        std::uint8_t& mark = record.faces[c / 3].cornerMarks[c % 3];
        // Widening the marks here cannot affect the split, since the selection was gathered before
        // the loop.
        if (keepSelection && use.selected[v] && !mark)
            mark = 1;
    }
    ApplyVertexRemap(record, lod, remap);
    return true;
}

bool MergeObjectVertices(SceneObject& record, MeshObjectLevel& lod, bool* merged)
{
    if (merged)
        *merged = false;
    const int corners = CornerCount(record);
    // Without arrays matching the vertex count, two different marked vertices cannot be compared
    // and the merge is refused.
    const bool comparable = lod.positions.size() == static_cast<std::size_t>(record.vertexCount) &&
                            (lod.normals.empty() || lod.normals.size() == lod.positions.size());
    int keeper = -1;
    std::vector<bool> merging(record.vertexCount, false);
    int distinct = 0;
    for (int c = 0; c < corners; ++c) {
        const int v = record.triangles[c];
        if (!IsMarked(record, c) || v >= record.vertexCount)
            continue;
        if (keeper < 0)
            keeper = v;
        // Refusing inside this loop leaves the object untouched, because nothing is written until
        // the remap.
        if (v != keeper && (!comparable || !SameVertex(lod, keeper, v)))
            return false;
        if (!merging[v])
            ++distinct;
        merging[v] = true;
    }
    // One marked vertex or none is a success with nothing to do, and `merged` stays false.
    if (distinct < 2)
        return true;

    VertexRemap remap;
    std::vector<std::uint32_t> target(record.vertexCount);
    // Numbers the survivors in their old order. If 1 and 3 of five vertices merge with keeper 3,
    // the sources are 0, 2, 3, 4 and the keeper becomes 2. Its UV and skin data survive.
    for (int v = 0; v < record.vertexCount; ++v) {
        if (merging[v] && v != keeper)
            continue;
        target[v] = static_cast<std::uint32_t>(remap.source.size());
        remap.source.push_back(static_cast<std::uint32_t>(v));
    }
    // A separate pass, because a merged vertex may come before the keeper, whose new number is not
    // known until the first pass ends.
    for (int v = 0; v < record.vertexCount; ++v)
        if (merging[v])
            target[v] = target[keeper];
    remap.cornerTarget.resize(corners);
    for (int c = 0; c < corners; ++c) {
        const int v = record.triangles[c];
        remap.cornerTarget[c] = v < record.vertexCount ? target[v] : static_cast<std::uint32_t>(v);
    }
    ApplyVertexRemap(record, lod, remap);
    if (merged)
        *merged = true;
    return true;
}
