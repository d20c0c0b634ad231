// Bone palettes, influence spans and the deformation of skinned and rigid objects.
#include "render/FastInvSqrt.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"
#include "render/TransformFast.h"

#include <algorithm>

namespace {

// Four floats in one register; lane 3 is unused.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 Splat(float f) { return Float4{f, f, f, f}; }

struct MatrixRows {
    Float4 rows[4];
    explicit MatrixRows(const Matrix4& m)
        : rows{{m[0], m[1], m[2], 0}, {m[4], m[5], m[6], 0}, {m[8], m[9], m[10], 0}, {m[12], m[13], m[14], 0}}
    {
    }
};

inline void Store(Vector3& out, Float4 r, bool set)
{
    if (set)
        out = {r[0], r[1], r[2]};
    else
        out = {out.x + r[0], out.y + r[1], out.z + r[2]};
}

// Positions, normals or both of the vertices of one span with k influences,
// weighted: a span of influence slot 0 sets the outputs, the others add.
template <bool kPositions, bool kNormals, bool kSet>
void SkinSpan(const InfluenceSpan& span, const MatrixRows& m, const float* __restrict weights, int k,
              const Vector3* __restrict positions, const Vector3* __restrict normals, Vector3* __restrict outPositions,
              Vector3* __restrict outNormals)
{
    const int end = span.firstVertex + span.vertexCount;
    for (int v = span.firstVertex; v < end; ++v, weights += k) {
        const Float4 w = Splat(*weights);
        if constexpr (kPositions) {
            const Vector3 p = positions[v];
            const Float4 r = Splat(p.x) * m.rows[0] + Splat(p.y) * m.rows[1] + Splat(p.z) * m.rows[2] + m.rows[3];
            Store(outPositions[v], r * w, kSet);
        }
        if constexpr (kNormals) {
            const Vector3 n = normals[v];
            const Float4 r = Splat(n.x) * m.rows[0] + Splat(n.y) * m.rows[1] + Splat(n.z) * m.rows[2];
            Store(outNormals[v], r * w, kSet);
        }
    }
}

// The vertices of several influences, list by list. Within a list the
// slot-0 spans set their vertices before any other span adds to them, so
// every vertex gets the full weighted sum whatever the order of its bones;
// spans keep their bone order within each of the two passes.
template <bool kPositions, bool kNormals>
void SkinWeightedLists(const MeshObjectLevel& lod, const std::int32_t* nodeMap, const Matrix4* matrices,
                       Vector3* outPositions, Vector3* outNormals)
{
    const Vector3* positions = lod.positions.data();
    const Vector3* normals = lod.normals.data();
    for (int list = 1; list < kMaxBonesPerVertex; ++list) {
        const int k = list + 1;
        for (bool firstSlot : {true, false}) {
            for (const InfluenceSpan& span : lod.influenceSpans[list]) {
                if ((span.firstSlot != 0) != firstSlot)
                    continue;
                const MatrixRows m(matrices[nodeMap[span.bone]]);
                const float* weights = lod.weights.data() + span.firstEntry;
                if (firstSlot)
                    SkinSpan<kPositions, kNormals, true>(span, m, weights, k, positions, normals, outPositions,
                                                         outNormals);
                else
                    SkinSpan<kPositions, kNormals, false>(span, m, weights, k, positions, normals, outPositions,
                                                          outNormals);
            }
        }
    }
}

// Single influences weigh 1 and go straight into the outputs.
void SkinSingleInfluences(const MeshObjectLevel& lod, const std::int32_t* nodeMap, const Matrix4* matrices,
                          Vector3* outPositions, Vector3* outNormals, std::uint32_t flags)
{
    for (const InfluenceSpan& span : lod.influenceSpans[0]) {
        const Matrix4& m = matrices[nodeMap[span.bone]];
        if (flags & kDeformPositions)
            TransformPointsFast(m, lod.positions.data() + span.firstVertex, outPositions + span.firstVertex,
                                span.vertexCount);
        if (flags & kDeformNormals)
            TransformVectorsFast(m, lod.normals.data() + span.firstVertex, outNormals + span.firstVertex,
                                 span.vertexCount);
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
    SkinSingleInfluences(lod, nodeMap, matrices, outPositions, outNormals, flags);
    const bool positions = flags & kDeformPositions;
    const bool normals = flags & kDeformNormals;
    if (positions && normals)
        SkinWeightedLists<true, true>(lod, nodeMap, matrices, outPositions, outNormals);
    else if (positions)
        SkinWeightedLists<true, false>(lod, nodeMap, matrices, outPositions, outNormals);
    else if (normals)
        SkinWeightedLists<false, true>(lod, nodeMap, matrices, outPositions, outNormals);
    if (normals && (flags & kDeformNormalize))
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
