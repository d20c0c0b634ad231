/*
 * Applies a new vertex order to one object by copying each per-vertex array from its old entries
 * and then renumbering the triangle corners. Skin data is handled apart, since a vertex owns a
 * varying number of weights there. The record's pointers into the mesh are renewed last, because
 * the copies live in new buffers. Triangles keep their count and order, so face records and corner
 * marks stay valid.
 */
#include "editor/uv/VertexRemap.h"

#include "editor/app/SceneRecords.h"
#include "render/Mesh.h"

#include <algorithm>

namespace {

template <typename T, typename A>
void Gather(std::vector<T, A>& items, const std::vector<std::uint32_t>& source, std::size_t oldCount)
{
    // An array that is empty or does not match the old vertex count is left as it is.
    if (items.size() != oldCount)
        return;
    // Gathers into a new array, as one old entry may be needed several times. The sources must be
    // below the old count.
    std::vector<T, A> gathered;
    gathered.reserve(source.size());
    for (std::uint32_t from : source)
        gathered.push_back(items[from]);
    items = std::move(gathered);
}

// Per old vertex: its skin run, its first influence entry and its influence count.
struct SkinLayout {
    std::vector<std::uint32_t> run;
    std::vector<std::size_t> first;
    std::vector<std::uint32_t> count;
};

// Runs of two vertices with one influence and one vertex with three give runs 0, 0, 1, first
// entries 0, 1, 2 and counts 1, 1, 3. Vertices beyond the runs get no layout.
SkinLayout LayoutOf(const MeshObjectLevel& lod, std::size_t vertexCount)
{
    SkinLayout layout;
    layout.run.reserve(vertexCount);
    layout.first.reserve(vertexCount);
    layout.count.reserve(vertexCount);
    std::size_t entry = 0;
    for (std::size_t r = 0; r < lod.runs.size(); ++r) {
        const SkinRun& run = lod.runs[r];
        for (int k = 0; k < run.vertexCount && layout.run.size() < vertexCount; ++k) {
            layout.run.push_back(static_cast<std::uint32_t>(r));
            layout.first.push_back(entry);
            layout.count.push_back(static_cast<std::uint32_t>(run.influenceCount));
            entry += static_cast<std::size_t>(run.influenceCount);
        }
    }
    return layout;
}

void GatherSkin(MeshObjectLevel& lod, const std::vector<std::uint32_t>& source, std::size_t oldCount)
{
    if (lod.runs.empty())
        return;
    // Must be taken before the runs' vertex counts are zeroed below, as it is derived from them.
    const SkinLayout layout = LayoutOf(lod, oldCount);
    DefaultInitVector<float> weights;
    DefaultInitVector<std::uint32_t> bones;
    for (SkinRun& run : lod.runs)
        run.vertexCount = 0;
    // Weights are appended in the new vertex order while the runs stay in place, so vertices of
    // different runs must not be mixed. A run that loses its vertices remains with a count of 0.
    for (std::uint32_t from : source) {
        if (from >= layout.run.size())
            continue;
        ++lod.runs[layout.run[from]].vertexCount;
        const std::size_t first = layout.first[from], end = first + layout.count[from];
        if (end > lod.weights.size() || end > lod.boneIndices.size())
            continue;
        weights.insert(weights.end(), lod.weights.begin() + first, lod.weights.begin() + end);
        bones.insert(bones.end(), lod.boneIndices.begin() + first, lod.boneIndices.begin() + end);
    }
    lod.weights = std::move(weights);
    lod.boneIndices = std::move(bones);
}

} // namespace

void ApplyVertexRemap(SceneObject& record, MeshObjectLevel& lod, const VertexRemap& remap)
{
    const std::size_t oldCount = static_cast<std::size_t>(record.vertexCount);
    const std::size_t newCount = remap.source.size();
    Gather(lod.texCoords, remap.source, oldCount);
    Gather(lod.positions, remap.source, oldCount);
    Gather(lod.normals, remap.source, oldCount);
    Gather(lod.tangentFrames, remap.source, oldCount);
    GatherSkin(lod, remap.source, oldCount);

    // At least one element, zeroed, so the record owns an array even when it had no influence
    // counts before.
    auto* influences = new std::uint32_t[std::max<std::size_t>(newCount, 1)]();
    if (record.influenceCounts)
        for (std::size_t n = 0; n < newCount; ++n)
            influences[n] = record.influenceCounts[remap.source[n]];
    delete[] record.influenceCounts;
    record.influenceCounts = influences;
    delete[] record.vertexMarks;
    record.vertexMarks = new std::uint8_t[std::max<std::size_t>(newCount, 1)]();

    // The shorter of the two lists bounds the writes.
    const std::size_t cornerCount = std::min(remap.cornerTarget.size(), 3 * lod.faces.size());
    for (std::size_t t = 0; 3 * t < cornerCount; ++t)
        for (std::size_t k = 0; k < 3 && 3 * t + k < cornerCount; ++k)
            lod.faces[t].index[k] = static_cast<std::uint16_t>(remap.cornerTarget[3 * t + k]);

    // Set after the gathering, which needs the old count to recognise matching arrays.
    record.vertexCount = lod.vertexCount = static_cast<std::int32_t>(newCount);
    record.uvs = lod.texCoords.empty() ? nullptr : &lod.texCoords.data()->u;
    record.positions = lod.positions.empty() ? nullptr : &lod.positions.data()->x;
    record.triangles = lod.faces.empty() ? nullptr : lod.faces.data()->index;
}
