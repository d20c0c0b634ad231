#include "editor/uv/VertexWeld.h"

#include "editor/app/SceneRecords.h"
#include "editor/uv/ProjectionVertices.h"
#include "editor/uv/VertexBreak.h"
#include "editor/uv/VertexRemap.h"
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kCellLimit = 4.0e18;

bool Closer(const MeshTexCoord& a, const MeshTexCoord& b, float radius)
{
    const float du = a.u - b.u, dv = a.v - b.v;
    return std::sqrt(du * du + dv * dv) < radius;
}

// Vertices by UV cell; cells are a little wider than the radius, so a
// vertex closer than the radius lies in one of the nine cells around.
class UvGridIndex {
public:
    explicit UvGridIndex(float radius) : cell_(static_cast<double>(radius) * (1.0 + 1.0 / 1024)) {}

    void Add(const MeshTexCoord& uv, std::uint32_t vertex)
    {
        if (std::isfinite(uv.u) && std::isfinite(uv.v))
            entries_.push_back({CellOf(uv.u), CellOf(uv.v), vertex});
    }
    void Sort() { std::sort(entries_.begin(), entries_.end()); }
    void Clear() { entries_.clear(); }

    template <typename Visit> void VisitAround(const MeshTexCoord& uv, Visit visit) const
    {
        if (!std::isfinite(uv.u) || !std::isfinite(uv.v))
            return;
        const std::int64_t x = CellOf(uv.u), y = CellOf(uv.v);
        for (std::int64_t cx = x - 1; cx <= x + 1; ++cx) {
            auto at = std::lower_bound(entries_.begin(), entries_.end(), Entry{cx, y - 1, 0});
            for (; at != entries_.end() && at->x == cx && at->y <= y + 1; ++at)
                visit(at->vertex);
        }
    }

private:
    struct Entry {
        std::int64_t x, y;
        std::uint32_t vertex;
        auto operator<=>(const Entry&) const = default;
    };
    std::int64_t CellOf(float value) const
    {
        return static_cast<std::int64_t>(std::clamp(std::floor(value / cell_), -kCellLimit, kCellLimit));
    }

    double cell_;
    std::vector<Entry> entries_;
};

struct WeldState {
    std::vector<std::uint32_t> keeper; // the vertex each one was merged into; itself while alive
    std::vector<std::int32_t> firstCorner; // per live vertex: its first marked corner in the projection
    std::uint32_t Find(std::uint32_t v)
    {
        while (keeper[v] != v)
            v = keeper[v] = keeper[keeper[v]];
        return v;
    }
};

bool WeldProjection(const SceneObject& record, const MeshObjectLevel& lod, TriangleRange range, float radius,
                    WeldState& state, UvGridIndex& grid)
{
    std::vector<std::int32_t> corners;
    std::vector<std::uint32_t> touched;
    for (int c = 3 * range.first; c < 3 * range.end; ++c) {
        const std::uint32_t v = record.triangles[c];
        if (!record.faces[c / 3].cornerMarks[c % 3] || v >= static_cast<std::uint32_t>(record.vertexCount))
            continue;
        corners.push_back(c);
        const std::uint32_t current = state.Find(v);
        if (state.firstCorner[current] < 0) {
            state.firstCorner[current] = c;
            touched.push_back(current);
            grid.Add(lod.texCoords[current], current);
        }
    }
    grid.Sort();
    bool merged = false;
    std::vector<std::uint32_t> group;
    for (const std::int32_t c : corners) {
        const std::uint32_t own = state.Find(record.triangles[c]);
        group.clear();
        grid.VisitAround(lod.texCoords[own], [&](std::uint32_t w) {
            if (w != own && state.keeper[w] == w && Closer(lod.texCoords[w], lod.texCoords[own], radius) &&
                SameVertex(lod, static_cast<int>(own), static_cast<int>(w)))
                group.push_back(w);
        });
        if (group.empty())
            continue;
        std::int32_t keeperCorner = c, first = state.firstCorner[own];
        for (const std::uint32_t w : group) {
            keeperCorner = std::min(keeperCorner, state.firstCorner[w]);
            first = std::min(first, state.firstCorner[w]);
        }
        const std::uint32_t kept = state.Find(record.triangles[keeperCorner]);
        group.push_back(own);
        for (const std::uint32_t w : group)
            state.keeper[w] = kept;
        state.firstCorner[kept] = first;
        merged = true;
    }
    for (const std::uint32_t v : touched)
        state.firstCorner[v] = -1;
    grid.Clear();
    return merged;
}

} // namespace

bool WeldObjectVertices(SceneObject& record, MeshObjectLevel& lod, float radius)
{
    const std::size_t vertexCount = static_cast<std::size_t>(record.vertexCount);
    if (!record.triangles || !record.faces || !(radius > 0) || lod.texCoords.size() != vertexCount ||
        lod.positions.size() != vertexCount || (!lod.normals.empty() && lod.normals.size() != vertexCount))
        return false;
    WeldState state{std::vector<std::uint32_t>(vertexCount), std::vector<std::int32_t>(vertexCount, -1)};
    for (std::size_t v = 0; v < vertexCount; ++v)
        state.keeper[v] = static_cast<std::uint32_t>(v);
    UvGridIndex grid(radius);
    bool merged = false;
    for (int p = 0; p < record.projectionCount; ++p)
        merged |= WeldProjection(record, lod, TrianglesOf(record, record.projections[p]), radius, state, grid);
    if (!merged)
        return false;

    VertexRemap remap;
    std::vector<std::uint32_t> target(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (state.keeper[v] != v)
            continue;
        target[v] = static_cast<std::uint32_t>(remap.source.size());
        remap.source.push_back(static_cast<std::uint32_t>(v));
    }
    remap.cornerTarget.resize(3 * static_cast<std::size_t>(record.faceCount));
    for (std::size_t c = 0; c < remap.cornerTarget.size(); ++c) {
        const std::uint32_t v = record.triangles[c];
        remap.cornerTarget[c] = v < vertexCount ? target[state.Find(v)] : v;
    }
    ApplyVertexRemap(record, lod, remap);
    return true;
}
