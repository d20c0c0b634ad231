/*
 * Renders the current draw list, the record indices in order[0] to order[orderCount - 1], by
 * lighting the records and then running the passes. It also supplies what a pass needs to batch
 * its draws: neighbouring records with equal material, and optionally equal colour, form a run,
 * the run is cut to what the vertex and index buffers hold, and the result goes out as one
 * primitive. A record too large for even an empty buffer is split into pieces with remapped
 * vertices.
 */
#include "effects/scene/SceneRenderer.h"

#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStreams.h"

#include <algorithm>

void SceneRenderer::RenderDrawList()
{
    // Each record lights into its own part of the colour buffers, grown
    // first so that no part moves.
    std::size_t total = 0;
    for (int i = 0; i < orderCount; ++i)
        total += records[order[i]].vertexCount;
    // The buffers grow and do not shrink here. The specular buffer is resized under the same test,
    // so the two must keep equal sizes. Records of 100 and 50 vertices need 150 entries and light
    // from 0 and 100.
    if (colourBuffer.size() < total) {
        colourBuffer.resize(total);
        specularBuffer.resize(total);
    }
    std::size_t first = 0;
    for (int i = 0; i < orderCount; ++i) {
        LightRecord(records[order[i]], first);
        first += records[order[i]].vertexCount;
    }
    DrawBasePass();
    DrawProceduralShaders();
    DrawReflectionPass();
    DrawLightReflectionPass();
    DrawSpecularPass();
}

// Materials are compared by address and only neighbours join: the order A A B A gives runs of 2, 1
// and 1. A position past the end gives 0.
int SceneRenderer::CountMaterialRun(int position) const
{
    if (position >= orderCount)
        return 0;
    const Material* material = records[order[position]].material;
    int end = position + 1;
    while (end < orderCount && records[order[end]].material == material)
        ++end;
    return end - position;
}

int SceneRenderer::CountMaterialColourRun(int position) const
{
    if (position >= orderCount)
        return 0;
    const DrawRecord& first = records[order[position]];
    int end = position + 1;
    while (end < orderCount && records[order[end]].material == first.material &&
           records[order[end]].colour == first.colour)
        ++end;
    return end - position;
}

int SceneRenderer::CountMaterialRunForBuffer(int position) const
{
    return CountRunForBuffer(position, CountMaterialRun(position));
}

int SceneRenderer::CountMaterialColourRunForBuffer(int position) const
{
    return CountRunForBuffer(position, CountMaterialColourRun(position));
}

// Records of the run whose vertices fit the free part of the current vertex
// buffer, or the whole buffer when the first does not fit the free part,
// and whose indices fit the index buffer.
int SceneRenderer::CountRunForBuffer(int position, int runLength) const
{
    const StreamState& s = g_renderDevice.stream;
    // Without buffers or a stride there is no capacity to measure, and the division below would
    // fail, so the run is left uncut.
    if (runLength == 0 || s.vertexBuffer < 0 || s.indexBuffer < 0 || s.stride == 0)
        return runLength;
    const VertexBufferRecord& vertices = *g_renderDevice.vertexBuffers[s.vertexBuffer];
    const std::int64_t indexCapacity = g_renderDevice.indexBuffers[s.indexBuffer]->capacity;
    std::int64_t vertexSum = 0;
    std::int64_t faceSum = 0;
    for (int i = 0; i < runLength; ++i) {
        vertexSum += records[order[position + i]].vertexCount;
        faceSum += records[order[position + i]].faceCount;
    }
    // Vertex capacity is in bytes, hence the division by the stride, while index capacity is
    // already a count of indices.
    const std::int64_t free = (vertices.capacity - vertices.used) / s.stride;
    if (free >= vertexSum && 3 * faceSum <= indexCapacity)
        return runLength;
    std::int64_t budget = free;
    // With room for 1000 vertices and 200 free, records of 150 and 100 give a count of 1, as the
    // second exceeds the remaining 50. If the first had 300, the budget would be the full 1000.
    if (free < records[order[position]].vertexCount)
        budget = vertices.capacity / s.stride;
    std::int64_t indexBudget = indexCapacity;
    int count = 0;
    while (count < runLength) {
        const DrawRecord& r = records[order[position + count]];
        budget -= r.vertexCount;
        indexBudget -= 3 * std::int64_t{r.faceCount};
        // Stopping at the first record returns 0, which tells DrawNextBatch to split that record.
        if (budget < 0 || indexBudget < 0)
            break;
        ++count;
    }
    return count;
}

// Saves the order alone, not the records, so changes to records survive a restore. There is one
// backup; a second save overwrites it.
void SceneRenderer::SaveDrawOrder()
{
    backupCount = orderCount;
    std::copy_n(order.begin(), orderCount, backupOrder.begin());
}

void SceneRenderer::RestoreDrawOrder()
{
    orderCount = backupCount;
    std::copy_n(backupOrder.begin(), backupCount, order.begin());
}

// Draws from position and moves it past what was handled. The caller must keep position below
// orderCount, since a count of 0 is taken to mean a record that is too large.
void SceneRenderer::DrawNextBatch(int& position, bool byColour, VertexWriter write)
{
    const int n = byColour ? CountMaterialColourRunForBuffer(position) : CountMaterialRunForBuffer(position);
    if (n == 0) {
        DrawRecordInPieces(records[order[position]], write);
        ++position;
        return;
    }
    std::uint32_t vertexSum = 0;
    std::uint32_t faceSum = 0;
    for (int i = 0; i < n; ++i) {
        vertexSum += records[order[position + i]].vertexCount;
        faceSum += records[order[position + i]].faceCount;
    }
    rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, vertexSum, 3 * faceSum);
    const StreamState& s = g_renderDevice.stream;
    // With no memory to write to, the vertices are skipped, but the primitive is still ended and
    // position still advances, so a caller's loop makes progress.
    if (rdVertexWritePointer && s.indexWrite) {
        std::uint32_t written = 0;
        for (int i = 0; i < n; ++i) {
            const DrawRecord& r = records[order[position + i]];
            const VertexPick pick{nullptr, 0, static_cast<std::uint32_t>(r.vertexCount), true};
            (this->*write)(r, pick, rdVertexWritePointer);
            rdVertexWritePointer += std::size_t{s.stride} * pick.count;
            // Each record's indices start at 0, so they are shifted by the vertices already
            // written: after a record of 100 vertices, index 0 becomes 100. The test avoids
            // reading a face array for a record without faces.
            if (r.faceCount > 0)
                rdEmitIndicesOffset(r.batch->faces[r.part]->index, 3 * r.faceCount,
                                    static_cast<std::uint16_t>(written));
            written += pick.count;
        }
    }
    rdEndPrimitive(false);
    position += n;
}

// Triangles in order, each piece as large as the buffers allow, its
// vertices written through a remap.
void SceneRenderer::DrawRecordInPieces(const DrawRecord& record, VertexWriter write)
{
    const StreamState& s = g_renderDevice.stream;
    if (s.vertexBuffer < 0 || s.indexBuffer < 0 || s.stride == 0)
        return;
    const std::size_t vertexCapacity = g_renderDevice.vertexBuffers[s.vertexBuffer]->capacity / s.stride;
    const std::size_t faceCapacity = g_renderDevice.indexBuffers[s.indexBuffer]->capacity / 3;
    const MeshTriangle* faces = record.batch->faces[record.part];
    const auto vertexCount = static_cast<std::uint32_t>(record.vertexCount);
    // Maps a vertex of the record to its place in the current piece, or -1 if it is not in it.
    // Between pieces the entries are all -1, which lets the array be reused across records.
    if (pieceSlot_.size() < vertexCount)
        pieceSlot_.resize(vertexCount, -1);
    bool firstPiece = true;
    int face = 0;
    while (face < record.faceCount) {
        pieceVertices_.clear();
        pieceIndices_.clear();
        for (; face < record.faceCount && pieceIndices_.size() / 3 < faceCapacity; ++face) {
            const std::uint16_t* corner = faces[face].index;
            // Such a triangle would index past pieceSlot_, so it is left out.
            if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
                continue;
            // Counts the distinct vertices this triangle would add; corners 5, 5, 7 add two.
            std::size_t added = 0;
            for (int k = 0; k < 3; ++k)
                if (pieceSlot_[corner[k]] < 0 && (k == 0 || corner[k] != corner[0]) &&
                    (k < 2 || corner[2] != corner[1]))
                    ++added;
            // Leaves the loop without advancing face, so this triangle opens the next piece.
            if (pieceVertices_.size() + added > vertexCapacity)
                break;
            // Triangles 10 11 12 and 12 11 13 store vertices 10, 11, 12, 13 and indices 0 1 2 2 1
            // 3.
            for (int k = 0; k < 3; ++k) {
                std::int32_t& slot = pieceSlot_[corner[k]];
                if (slot < 0) {
                    slot = static_cast<std::int32_t>(pieceVertices_.size());
                    pieceVertices_.push_back(corner[k]);
                }
                pieceIndices_.push_back(static_cast<std::uint16_t>(slot));
            }
        }
        // Resets just the entries this piece used, and does so before the exit below, keeping the
        // map clear for the next record.
        for (std::uint32_t v : pieceVertices_)
            pieceSlot_[v] = -1;
        // Empty means that no usable triangle is left or that one does not fit an empty buffer;
        // going on would loop forever in the second case.
        if (pieceVertices_.empty())
            break;
        // The last field is true for the first piece alone. DrawNextBatch passes true throughout,
        // as it writes a record in one go.
        const VertexPick pick{pieceVertices_.data(), 0, static_cast<std::uint32_t>(pieceVertices_.size()), firstPiece};
        firstPiece = false;
        rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, pick.count, static_cast<std::uint32_t>(pieceIndices_.size()));
        if (rdVertexWritePointer && s.indexWrite) {
            (this->*write)(record, pick, rdVertexWritePointer);
            rdVertexWritePointer += std::size_t{s.stride} * pick.count;
            rdEmitIndices(pieceIndices_.data(), static_cast<std::uint32_t>(pieceIndices_.size()));
        }
        rdEndPrimitive(false);
    }
}
