// Bone palettes, influence spans and the deformation of skinned and rigid objects.
#include "render/FastInvSqrt.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"
#include "render/TransformFast.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Four floats in one register; lane 3 carries nothing of use.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 Splat(float f) { return Float4{f, f, f, f}; }

// Rows 0 to 3 of a matrix, each with its unused fourth column.
struct MatrixRows {
    Float4 r0, r1, r2, r3;
};

inline Float4 LoadRow(const Matrix4& m, int row)
{
    Float4 r;
    std::memcpy(&r, &m.m[4 * row], sizeof r);
    return r;
}

inline MatrixRows LoadRows(const Matrix4& m)
{
    return {LoadRow(m, 0), LoadRow(m, 1), LoadRow(m, 2), LoadRow(m, 3)};
}

inline void AddWeighted(MatrixRows& sum, const Matrix4& m, float weight)
{
    const Float4 w = Splat(weight);
    sum.r0 += LoadRow(m, 0) * w;
    sum.r1 += LoadRow(m, 1) * w;
    sum.r2 += LoadRow(m, 2) * w;
    sum.r3 += LoadRow(m, 3) * w;
}

// x, y and z of a vector, each in all lanes. A wide load reads 16 bytes, the
// vector and the x of the next one, which is ignored.
template <bool kWide> struct SplatVector {
    Float4 x, y, z;
    explicit SplatVector(const Vector3& v)
    {
        if constexpr (kWide) {
            Float4 all;
            std::memcpy(&all, &v, sizeof all);
            x = __builtin_shufflevector(all, all, 0, 0, 0, 0);
            y = __builtin_shufflevector(all, all, 1, 1, 1, 1);
            z = __builtin_shufflevector(all, all, 2, 2, 2, 2);
        } else {
            x = Splat(v.x);
            y = Splat(v.y);
            z = Splat(v.z);
        }
    }
};

template <bool kWide> inline Float4 TransformPoint(const SplatVector<kWide>& p, const MatrixRows& m)
{
    return p.x * m.r0 + p.y * m.r1 + p.z * m.r2 + m.r3;
}

template <bool kWide> inline Float4 TransformVector(const SplatVector<kWide>& n, const MatrixRows& m)
{
    return n.x * m.r0 + n.y * m.r1 + n.z * m.r2;
}

// A wide store writes 16 bytes: the vector and, in lane 3, a value that the
// next vector's store replaces.
template <bool kWide> inline void Store(Vector3& out, Float4 r)
{
    if constexpr (kWide)
        std::memcpy(&out, &r, sizeof r);
    else
        out = {r[0], r[1], r[2]};
}

struct SkinTarget {
    const std::int32_t* nodeMap;
    const Matrix4* matrices;
    Vector3* __restrict positions;
    Vector3* __restrict normals;
};

// The weighted sum of a vertex's k bone matrices. A single influence weighs
// 1 and its weight is not read.
template <int k>
[[gnu::always_inline]] inline MatrixRows BlendMatrices(const std::uint32_t* bones, const float* weights,
                                                       const SkinTarget& out)
{
    auto matrix = [&](int j) -> const Matrix4& { return out.matrices[out.nodeMap[bones[j]]]; };
    if constexpr (k == 1) {
        return LoadRows(matrix(0));
    } else {
        const MatrixRows first = LoadRows(matrix(0));
        const Float4 w = Splat(weights[0]);
        MatrixRows sum{first.r0 * w, first.r1 * w, first.r2 * w, first.r3 * w};
        AddWeighted(sum, matrix(1), weights[1]);
        if constexpr (k > 2)
            AddWeighted(sum, matrix(2), weights[2]);
        if constexpr (k > 3)
            AddWeighted(sum, matrix(3), weights[3]);
        return sum;
    }
}

template <int k, bool kPositions, bool kNormals, bool kWide>
inline void SkinVertex(const MeshObjectLevel& lod, int v, const std::uint32_t* bones, const float* weights,
                       const SkinTarget& out)
{
    const MatrixRows m = BlendMatrices<k>(bones, weights, out);
    if constexpr (kPositions)
        Store<kWide>(out.positions[v], TransformPoint(SplatVector<kWide>(lod.positions[v]), m));
    if constexpr (kNormals)
        Store<kWide>(out.normals[v], TransformVector(SplatVector<kWide>(lod.normals[v]), m));
}

// The vertices of one run of k influences: each vertex is moved once by the
// blend of its bone matrices. Vertices are written in rising order, so every
// vertex but the object's last can be read and written 16 bytes wide.
template <int k, bool kPositions, bool kNormals>
void SkinRunVertices(const MeshObjectLevel& lod, int firstVertex, int vertexCount, int firstEntry,
                     const SkinTarget& out)
{
    const std::uint32_t* bones = lod.boneIndices.data() + firstEntry;
    const float* weights = lod.weights.data() + firstEntry;
    const int end = firstVertex + vertexCount;
    const int wideEnd = std::min(end, lod.vertexCount - 1);
    int v = firstVertex;
    for (; v < wideEnd; ++v, bones += k, weights += k)
        SkinVertex<k, kPositions, kNormals, true>(lod, v, bones, weights, out);
    for (; v < end; ++v, bones += k, weights += k)
        SkinVertex<k, kPositions, kNormals, false>(lod, v, bones, weights, out);
}

// Vertex by vertex, run by run, each output written once.
template <bool kPositions, bool kNormals> void SkinRuns(const MeshObjectLevel& lod, const SkinTarget& out)
{
    int firstVertex = 0;
    int firstEntry = 0;
    for (const SkinRun& run : lod.runs) {
        if (firstVertex >= lod.vertexCount)
            break;
        const int count = run.vertexCount;
        switch (run.influenceCount) {
        case 1: SkinRunVertices<1, kPositions, kNormals>(lod, firstVertex, count, firstEntry, out); break;
        case 2: SkinRunVertices<2, kPositions, kNormals>(lod, firstVertex, count, firstEntry, out); break;
        case 3: SkinRunVertices<3, kPositions, kNormals>(lod, firstVertex, count, firstEntry, out); break;
        default: SkinRunVertices<4, kPositions, kNormals>(lod, firstVertex, count, firstEntry, out); break;
        }
        firstVertex += count;
        firstEntry += run.influenceCount * count;
    }
}

} // namespace

bool Mesh::BuildBonePalette(int level, int object)
{
    MeshObjectLevel& lod = Object(level, object);
    // One mark more, for bones that are not nodes.
    const std::size_t nodeCount = nodes_.size();
    std::vector<std::uint8_t> used(nodeCount + 1, 0);
    // Locals: the byte stores could alias the vectors.
    std::uint8_t* const marks = used.data();
    const std::uint32_t* const bones = lod.boneIndices.data();
    int covered = 0;
    std::size_t entry = 0;
    for (const SkinRun& run : lod.runs) {
        if (covered >= lod.vertexCount)
            break;
        const std::size_t end = entry + static_cast<std::size_t>(run.vertexCount) * run.influenceCount;
        for (; entry < end; ++entry)
            marks[std::min<std::size_t>(bones[entry], nodeCount)] = 1;
        covered += run.vertexCount;
    }
    if (used[nodeCount])
        return false;
    used.pop_back();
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
    return true;
}

void Mesh::BuildInfluenceSpans(int level, int object)
{
    // LoadSkin has checked that every bone is a node.
    MeshObjectLevel& lod = Object(level, object);
    lod.influenceSpans = BuildInfluenceSpanLists(lod.runs, lod.boneIndices, lod.vertexCount, nodes_.size());
}

void Mesh::SkinObjectVertices(int level, int object, const std::int32_t* nodeMap, const Matrix4* matrices,
                              Vector3* outPositions, Vector3* outNormals, std::uint32_t flags) const
{
    const MeshObjectLevel& lod = Object(level, object);
    if (lod.vertexCount == 0)
        return;
    const bool positions = flags & kDeformPositions;
    const bool normals = flags & kDeformNormals;
    const SkinTarget out{nodeMap, matrices, outPositions, outNormals};
    if (positions && normals)
        SkinRuns<true, true>(lod, out);
    else if (positions)
        SkinRuns<true, false>(lod, out);
    else if (normals)
        SkinRuns<false, true>(lod, out);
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
