// Bone palettes, influence spans and the deformation of skinned and rigid objects.
#include "render/FastInvSqrt.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"
#include "render/TransformFast.h"

#include <algorithm>

namespace {

// p x m with the translation (w = 1) or without it (w = 0), times the weight.
inline Vector3 WeightedTransform(const Matrix4& m, const Vector3& p, float w, float weight)
{
    return {(p.x * m[0] + p.y * m[4] + p.z * m[8] + w * m[12]) * weight,
            (p.x * m[1] + p.y * m[5] + p.z * m[9] + w * m[13]) * weight,
            (p.x * m[2] + p.y * m[6] + p.z * m[10] + w * m[14]) * weight};
}

// One attribute (positions or normals) of every vertex. Single-influence
// spans write straight into the output; the others accumulate into outputs
// zeroed first, so the result is the full weighted sum whatever the order of
// a vertex's bones.
void SkinAttribute(const MeshObjectLevel& lod, const std::int32_t* nodeMap, const Matrix4* matrices,
                   const Vector3* source, Vector3* out, bool points)
{
    for (const InfluenceSpan& span : lod.influenceSpans[0]) {
        const Matrix4& m = matrices[nodeMap[span.bone]];
        if (points)
            TransformPointsFast(m, source + span.firstVertex, out + span.firstVertex, span.vertexCount);
        else
            TransformVectorsFast(m, source + span.firstVertex, out + span.firstVertex, span.vertexCount);
    }
    for (int list = 1; list < kMaxBonesPerVertex; ++list)
        for (const InfluenceSpan& span : lod.influenceSpans[list])
            if (span.firstSlot)
                std::fill_n(out + span.firstVertex, span.vertexCount, Vector3{0, 0, 0});
    const float w = points ? 1.0f : 0.0f;
    for (int list = 1; list < kMaxBonesPerVertex; ++list) {
        const int k = list + 1;
        for (const InfluenceSpan& span : lod.influenceSpans[list]) {
            const Matrix4& m = matrices[nodeMap[span.bone]];
            const float* weights = lod.weights.data() + span.firstEntry;
            const int end = span.firstVertex + span.vertexCount;
            for (int v = span.firstVertex; v < end; ++v, weights += k)
                out[v] = out[v] + WeightedTransform(m, source[v], w, *weights);
        }
    }
}

} // namespace

void Mesh::BuildBonePalette(int level, int object)
{
    MeshObjectLevel& lod = Object(level, object);
    std::vector<bool> used(nodes_.size(), false);
    int covered = 0;
    std::size_t entry = 0;
    for (const SkinRun& run : lod.runs) {
        if (covered >= lod.vertexCount)
            break;
        for (std::size_t n = 0; n < static_cast<std::size_t>(run.vertexCount) * run.influenceCount; ++n)
            used[lod.boneIndices[entry++]] = true;
        covered += run.vertexCount;
    }
    lod.paletteMap.assign(nodes_.size(), -1);
    lod.palette.clear();
    for (std::size_t node = 0; node < used.size(); ++node) {
        if (used[node]) {
            lod.paletteMap[node] = static_cast<std::int32_t>(lod.palette.size());
            lod.palette.push_back(static_cast<std::int32_t>(node));
        }
    }
    lod.paletteSize = static_cast<std::int32_t>(lod.palette.size());
    if (MeshBufferPoolsExist())
        SplitSkinnedFaces(level, object);
}

void Mesh::BuildInfluenceSpans(int level, int object)
{
    MeshObjectLevel& lod = Object(level, object);
    for (InfluenceSpanList& list : lod.influenceSpans)
        list.clear();
    std::int32_t entryBase = 0;
    std::int32_t vertexBase = 0;
    for (const SkinRun& run : lod.runs) {
        if (vertexBase >= lod.vertexCount)
            break;
        const int k = run.influenceCount;
        InfluenceSpanList& list = lod.influenceSpans[k - 1];
        for (int j = 0; j < k; ++j) {
            std::int32_t lastBone = -1;
            for (int t = 0; t < run.vertexCount; ++t) {
                const std::int32_t entry = entryBase + j + t * k;
                const auto bone = static_cast<std::int32_t>(lod.boneIndices[entry]);
                if (bone == lastBone) {
                    ++list.back().vertexCount;
                } else {
                    list.push_back({bone, entry, vertexBase + t, 1, static_cast<std::uint8_t>(j == 0)});
                    lastBone = bone;
                }
            }
        }
        vertexBase += run.vertexCount;
        entryBase += k * run.vertexCount;
    }
    for (InfluenceSpanList& list : lod.influenceSpans)
        std::stable_sort(list.begin(), list.end(),
                         [](const InfluenceSpan& a, const InfluenceSpan& b) { return a.bone < b.bone; });
}

void Mesh::SkinObjectVertices(int level, int object, const std::int32_t* nodeMap, const Matrix4* matrices,
                              Vector3* outPositions, Vector3* outNormals, std::uint32_t flags) const
{
    const MeshObjectLevel& lod = Object(level, object);
    if (lod.vertexCount == 0)
        return;
    if (flags & kDeformPositions)
        SkinAttribute(lod, nodeMap, matrices, lod.positions.data(), outPositions, true);
    if (!(flags & kDeformNormals))
        return;
    SkinAttribute(lod, nodeMap, matrices, lod.normals.data(), outNormals, false);
    if (flags & kDeformNormalize)
        for (int v = 0; v < lod.vertexCount; ++v)
            FastNormalize(outNormals[v]);
}

void Mesh::TransformObjectVertices(int level, int object, const std::int32_t* nodeMap, const Matrix4* matrices,
                                   Vector3* outPositions, Vector3* outNormals, std::uint32_t flags) const
{
    const MeshObjectLevel& lod = Object(level, object);
    if (lod.vertexCount == 0)
        return;
    const Matrix4& m = matrices[nodeMap[object]];
    if (flags & kDeformPositions)
        TransformPointsFast(m, lod.positions.data(), outPositions, lod.vertexCount);
    if (!(flags & kDeformNormals))
        return;
    TransformVectorsFast(m, lod.normals.data(), outNormals, lod.vertexCount);
    if (!(flags & kDeformNormalize))
        return;
    // Undo most of a uniform scale: the mean row length of the 3x3 part.
    Vector3 rows[3];
    for (int i = 0; i < 3; ++i)
        Matrix4GetRow(rows[i], m, i);
    const float s = 3.0f / (Vec3Length(rows[0]) + Vec3Length(rows[1]) + Vec3Length(rows[2]));
    float factor = 1.0f;
    if (s <= 0.9f)
        factor = s * 1.1111112f;
    else if (s >= 1.1f)
        factor = s * 0.9090909f;
    else
        return;
    for (int v = 0; v < lod.vertexCount; ++v)
        outNormals[v] = factor * outNormals[v];
}
