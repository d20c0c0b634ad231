/*
 * Welds marked vertices whose UVs lie within a radius and whose position and normal are equal,
 * separately inside each projection. WeldProjection puts the projection's marked vertices into a
 * grid of UV cells, then searches around them in corner order and records merges in WeldState.
 * That state spans the whole object, so a later projection sees what an earlier one merged. The
 * mesh changes once at the end, when the survivors are renumbered and ApplyVertexRemap runs. The
 * grid must be built between adding and searching, and cleared before the next projection.
 */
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

// Well inside the 64-bit range, so the cast to an integer is defined and the neighbour cells at
// plus and minus one cannot overflow.
constexpr double kCellLimit = 4.0e18;

// Strictly closer: a vertex exactly at the radius is not welded.
bool Closer(const MeshTexCoord& a, const MeshTexCoord& b, float radius)
{
    const float du = a.u - b.u, dv = a.v - b.v;
    return std::sqrt(du * du + dv * dv) < radius;
}

// Vertices by UV cell; cells are a little wider than the radius, so a
// vertex closer than the radius lies in one of the nine cells around.
// A hash table finds a cell; each cell lists its vertices in order of adding.
class UvGridIndex {
public:
    // The extra 1/1024 leaves room for rounding in the distance test. A radius of 0.01 gives cells
    // about 0.01001 wide.
    explicit UvGridIndex(float radius) : cell_(static_cast<double>(radius) * (1.0 + 1.0 / 1024)) {}

    void Add(const MeshTexCoord& uv, std::uint32_t vertex)
    {
        // Infinite or undefined coordinates have no cell, so such a vertex is never found as a
        // neighbour.
        if (std::isfinite(uv.u) && std::isfinite(uv.v))
            added_.push_back({CellOf(uv.u), CellOf(uv.v), vertex});
    }
    // Groups what was added by cell; Add may not follow until Clear.
    void Build()
    {
        std::size_t size = 16;
        // A power of two lets Slot wrap with a mask, and at most half the slots fill up, so
        // probing always meets a free one. Twenty vertices give 64 slots.
        while (size < 2 * added_.size())
            size *= 2;
        table_.assign(size, kFree);
        cellOfAdded_.resize(added_.size());
        for (std::size_t i = 0; i < added_.size(); ++i) {
            // The reference points into the table, which keeps its size here, so adding to the
            // cells below does not invalidate it.
            std::uint32_t& slot = table_[Slot(added_[i].x, added_[i].y)];
            if (slot == kFree) {
                slot = static_cast<std::uint32_t>(cells_.size());
                cells_.push_back({added_[i].x, added_[i].y, 0, 0});
            }
            ++cells_[slot].count;
            cellOfAdded_[i] = slot;
        }
        // Turns counts into start positions: 2, 3 and 1 become 0, 2 and 5. The counts restart at
        // zero to serve as write positions in the next loop, which brings them back to their full
        // values.
        std::uint32_t first = 0;
        for (Cell& cell : cells_) {
            cell.first = first;
            first += cell.count;
            cell.count = 0;
        }
        vertices_.resize(added_.size());
        for (std::size_t i = 0; i < added_.size(); ++i) {
            Cell& cell = cells_[cellOfAdded_[i]];
            vertices_[cell.first + cell.count++] = added_[i].vertex;
        }
    }
    void Clear()
    {
        added_.clear();
        cells_.clear();
        table_.clear();
    }

    // Visits candidates by cell alone; the caller must still test the distance. The searching
    // vertex is among them if it was added.
    template <typename Visit> void VisitAround(const MeshTexCoord& uv, Visit visit) const
    {
        if (!std::isfinite(uv.u) || !std::isfinite(uv.v) || table_.empty())
            return;
        const std::int64_t x = CellOf(uv.u), y = CellOf(uv.v);
        for (std::int64_t cx = x - 1; cx <= x + 1; ++cx)
            for (std::int64_t cy = y - 1; cy <= y + 1; ++cy) {
                const std::uint32_t slot = table_[Slot(cx, cy)];
                if (slot == kFree)
                    continue;
                const Cell& cell = cells_[slot];
                for (std::uint32_t i = 0; i < cell.count; ++i)
                    visit(vertices_[cell.first + i]);
            }
    }

private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    struct Added {
        std::int64_t x, y;
        std::uint32_t vertex;
    };
    struct Cell {
        std::int64_t x, y;
        std::uint32_t first, count;
    };
    std::int64_t CellOf(float value) const
    {
        return static_cast<std::int64_t>(std::clamp(std::floor(value / cell_), -kCellLimit, kCellLimit));
    }
    // The table slot of cell (x, y), or the free slot where it would go.
    std::size_t Slot(std::int64_t x, std::int64_t y) const
    {
        // Linear probing from the hashed place. Cells with equal hashes are told apart by
        // comparing both coordinates.
        const std::size_t mask = table_.size() - 1;
        const std::uint64_t hash = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                                   static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
        std::size_t at = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
        while (table_[at] != kFree && (cells_[table_[at]].x != x || cells_[table_[at]].y != y))
            at = (at + 1) & mask;
        return at;
    }

    double cell_;
    std::vector<Added> added_;
    std::vector<std::uint32_t> table_; // cell index per slot, or kFree
    std::vector<Cell> cells_;
    std::vector<std::uint32_t> cellOfAdded_;
    std::vector<std::uint32_t> vertices_; // grouped by cell
};

struct WeldState {
    std::vector<std::uint32_t> keeper; // the vertex each one was merged into; itself while alive
    std::vector<std::int32_t> firstCorner; // per live vertex: its first marked corner in the projection
    // Per live vertex: searched in the projection and still alive, so none
    // of the vertices around it is left to merge into it.
    std::vector<std::uint8_t> searched;
    // Shortens the chain while following it: with 7 merged into 4 and 4 into 2, looking up 7
    // points it straight at 2.
    std::uint32_t Find(std::uint32_t v)
    {
        while (keeper[v] != v)
            v = keeper[v] = keeper[keeper[v]];
        return v;
    }
};

// Returns whether anything merged. On entry the grid is empty, and firstCorner and searched hold
// their initial values, which the end of the function restores.
bool WeldProjection(const SceneObject& record, const MeshObjectLevel& lod, TriangleRange range, float radius,
                    WeldState& state, UvGridIndex& grid)
{
    std::vector<std::int32_t> corners;
    std::vector<std::uint32_t> touched;
    for (int t = range.first; t < range.end; ++t)
        for (int k = 0; k < 3; ++k) {
            const int c = 3 * t + k;
            const std::uint32_t v = record.triangles[c];
            if (!record.faces[t].cornerMarks[k] || v >= static_cast<std::uint32_t>(record.vertexCount))
                continue;
            corners.push_back(c);
            // An earlier projection may have merged this vertex, so its live keeper is entered
            // instead, and once only.
            const std::uint32_t current = state.Find(v);
            if (state.firstCorner[current] < 0) {
                state.firstCorner[current] = c;
                touched.push_back(current);
                grid.Add(lod.texCoords[current], current);
            }
        }
    grid.Build();
    bool merged = false;
    std::vector<std::uint32_t> group;
    for (const std::int32_t c : corners) {
        const std::uint32_t own = state.Find(record.triangles[c]);
        // Vertices only die, so a second search would find nothing.
        if (state.searched[own])
            continue;
        group.clear();
        // The grid still lists vertices that died since it was built; the keeper test drops them.
        // Distance is measured from `own`, not along a chain: at u 0, 0.008 and 0.016 with radius
        // 0.01, starting from 0 takes the second but not the third.
        grid.VisitAround(lod.texCoords[own], [&](std::uint32_t w) {
            if (w != own && state.keeper[w] == w && Closer(lod.texCoords[w], lod.texCoords[own], radius) &&
                SameVertex(lod, static_cast<int>(own), static_cast<int>(w)))
                group.push_back(w);
        });
        if (group.empty()) {
            state.searched[own] = 1;
            continue;
        }
        // The group member reached by the lowest of these corners is kept, so the result follows
        // triangle order and not the order of cells.
        std::int32_t keeperCorner = c, first = state.firstCorner[own];
        for (const std::uint32_t w : group) {
            keeperCorner = std::min(keeperCorner, state.firstCorner[w]);
            first = std::min(first, state.firstCorner[w]);
        }
        const std::uint32_t kept = state.Find(record.triangles[keeperCorner]);
        // With `own` in the group, the loop redirects whichever members are not kept and leaves
        // the kept one pointing at itself.
        group.push_back(own);
        for (const std::uint32_t w : group)
            state.keeper[w] = kept;
        state.firstCorner[kept] = first;
        // The search was centred on `own`. If another vertex is kept, its own surroundings still
        // have to be searched.
        state.searched[kept] = kept == own;
        merged = true;
    }
    // Resets just the entries this projection used, which costs less than refilling arrays sized
    // for the whole object.
    for (const std::uint32_t v : touched) {
        state.firstCorner[v] = -1;
        state.searched[v] = 0;
    }
    grid.Clear();
    return merged;
}

} // namespace

bool WeldObjectVertices(SceneObject& record, MeshObjectLevel& lod, float radius)
{
    const std::size_t vertexCount = static_cast<std::size_t>(record.vertexCount);
    // Writing the radius test as a negation also rejects a radius that is not a number.
    if (!record.triangles || !record.faces || !(radius > 0) || lod.texCoords.size() != vertexCount ||
        lod.positions.size() != vertexCount || (!lod.normals.empty() && lod.normals.size() != vertexCount))
        return false;
    WeldState state{std::vector<std::uint32_t>(vertexCount), std::vector<std::int32_t>(vertexCount, -1),
                    std::vector<std::uint8_t>(vertexCount, 0)};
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
    // Survivors keep their old order, as the skin runs require. If 3 of five vertices merged into
    // 1, the sources are 0, 1, 2, 4 and vertex 4 becomes 3.
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (state.keeper[v] != v)
            continue;
        target[v] = static_cast<std::uint32_t>(remap.source.size());
        remap.source.push_back(static_cast<std::uint32_t>(v));
    }
    remap.cornerTarget.resize(3 * static_cast<std::size_t>(record.faceCount));
    // Goes over every corner, marked or not, because unmarked triangles may use a merged vertex
    // too. An index out of range is passed through unchanged.
    for (std::size_t c = 0; c < remap.cornerTarget.size(); ++c) {
        const std::uint32_t v = record.triangles[c];
        remap.cornerTarget[c] = v < vertexCount ? target[state.Find(v)] : v;
    }
    ApplyVertexRemap(record, lod, remap);
    return true;
}
