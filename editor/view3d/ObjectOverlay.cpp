/*
 * Draws coloured triangles over the model in the preview, either as a wireframe or as translucent
 * fills for selected projections and marked corners. DrawObjectOverlay picks the source of
 * positions, sets the render states, gathers corners from SceneObjectTable into a reused list and
 * passes that list to EmitTriangles. While an animation is loaded, positions come from the
 * renderer's current animated batch, so the call has to follow the drawing of that batch.
 * Otherwise the object's own positions are placed by the matrix.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/scene/SceneRenderer.h"
#include "render/Mesh.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"

#include <algorithm>
#include <vector>

// Indexed by the number of bones that influence a vertex. The top byte is zero so that
// CornerColour can add the alpha without a carry.
const std::uint32_t BoneColorTable[6] = {0x000000, 0x0000A0, 0x0080FF, 0x00FF60, 0xFFD000, 0xFF0000};
const std::uint32_t WireframeColorTable[4] = {0xFF0000, 0xFFFF00, 0x00FFFF, 0xFFFFFF};

namespace {

// The alpha is part of this constant, so overlayAlpha has no effect on triangles drawn in it.
constexpr std::uint32_t kHighlightColour = 0x80FF0000;
constexpr std::uint32_t kSelectedCornerColour = 0x8000FF00;
constexpr std::uint32_t kTexturedObjectFlag = 4;
// Triangles per primitive call: the dynamic buffer holds 8,192 vertices.
constexpr std::size_t kTrianglesPerBatch = 2730;

// The positions the overlay draws from: the object's own, placed by the
// matrix, or the deformed ones of the draw batch the renderer just drew.
struct OverlaySource {
    // Read only when batchPositions is null. Both pointers are borrowed and must outlive the draw
    // call.
    const Matrix4* matrix = nullptr;
    const Vector3* batchPositions = nullptr;
    int batchVertexCount = 0;
};

// The mode tests run in sequence, so a later one overrides an earlier one, and a marked corner
// overrides them all. The result 0 has zero alpha and is invisible under alpha blending: a
// triangle with one marked corner in an unselected projection fades from green to nothing.
std::uint32_t CornerColour(const C3DViewWindow& view, const SceneObject& object, const ProjectionRecord& projection,
                           int vertex, bool cornerSelected)
{
    std::uint32_t colour = 0;
    if (projection.flags & kProjectionSelected) {
        const std::uint32_t alpha = static_cast<std::uint32_t>(view.overlayAlpha & 0xFF) << 24;
        if (view.colourMode & kColourModeBones) {
            const std::uint32_t bones = object.influenceCounts ? object.influenceCounts[vertex] : 0;
            // Counts above 5 share the last entry, so 7 influences give red. An object without
            // counts is treated as 0 and gets black.
            colour = alpha + BoneColorTable[std::min<std::uint32_t>(bones, 5)];
        }
        if (view.colourMode & kColourModeFaceId)
            colour = alpha + (projection.colour & 0xFFFFFF);
        if (view.colourMode & kColourModeProjections)
            colour = kHighlightColour;
        if (view.colourMode & kColourModeObject)
            colour = kHighlightColour;
    }
    return cornerSelected ? kSelectedCornerColour : colour;
}

// True when every triangle index of the object names one of its vertices
// (and, drawing from a batch, one of the batch's).
bool IndicesFit(const SceneObject& object, const OverlaySource& source)
{
    // The smaller count wins, because an index must be valid both in the object and in the batch
    // that supplies the positions.
    const int limit = source.batchPositions ? std::min(object.vertexCount, source.batchVertexCount) : object.vertexCount;
    if (!object.triangles || (!source.batchPositions && !object.positions))
        return false;
    for (int i = 0; i < 3 * object.faceCount; ++i)
        if (object.triangles[i] >= limit)
            return false;
    return true;
}

// The object's corners as the overlay draws them: its own positions placed
// by the matrix, or the batch's deformed ones as they are.
const Vector3* PlacedPositions(const SceneObject& object, const OverlaySource& source, std::vector<Vector3>& placed)
{
    if (source.batchPositions)
        return source.batchPositions;
    // The vector is reused between objects, so the returned pointer is good only until the next
    // call that fills it.
    placed.resize(static_cast<std::size_t>(object.vertexCount));
    for (int v = 0; v < object.vertexCount; ++v) {
        const float* p = object.positions + 3 * v;
        Matrix4TransformPoint(*source.matrix, {p[0], p[1], p[2]}, placed[static_cast<std::size_t>(v)]);
    }
    return placed.data();
}

void EmitTriangles(const std::vector<ColouredVertex>& vertices)
{
    // 2730 triangles make 8190 vertices, which fits the buffer without splitting a triangle. A
    // list of 9000 vertices goes out as 8190 and then 810.
    const std::size_t perBatch = 3 * kTrianglesPerBatch;
    for (std::size_t first = 0; first < vertices.size(); first += perBatch) {
        const std::size_t count = std::min(perBatch, vertices.size() - first);
        rdBeginPrimitive(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(count));
        // A null write pointer leaves nowhere to put the vertices, so the rest of the list is
        // dropped.
        if (!rdVertexWritePointer)
            return;
        rdEmitBytes(vertices.data() + first, static_cast<std::uint32_t>(count * sizeof(ColouredVertex)));
        rdEndPrimitive(false);
    }
}

} // namespace

// The node matters only while an animation is loaded, and the matrix only while none is.
void C3DViewWindow::DrawObjectOverlay(const Matrix4* matrix, int mode, int node)
{
    const EditorCore& core = g_editorCore;
    const bool animated = core.animationLoaded != 0;
    OverlaySource source;
    source.matrix = matrix;
    if (animated) {
        const GeometryBatch* batch = renderer ? renderer->GetAnimatedBatch() : nullptr;
        if (!batch || batch->partCount < 1 || !batch->GetPositions(0))
            return;
        source.batchPositions = batch->GetPositions(0);
        source.batchVertexCount = batch->GetVertexCount(0);
    } else if (!matrix) {
        return;
    }

    rdSetVertexFormat(D3DFVF_XYZ | D3DFVF_DIFFUSE, -1);
    // SELECTARG2 passes on the vertex colour, so a texture still bound from earlier drawing does
    // not tint the overlay.
    rdSetColorOp(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    const bool wireframe = mode == kOverlayWireframe;
    if (wireframe) {
        // ONE and ZERO overwrite the target, so the zero alpha in the wireframe colours does no
        // harm.
        rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
        rdSetFillMode(D3DFILL_WIREFRAME);
    } else {
        rdSetBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        rdSetFillMode(D3DFILL_SOLID);
    }
    // The mask keeps the index within the four colours: 5 selects entry 1.
    const std::uint32_t wireColour = WireframeColorTable[wireframeColourIndex & 3];

    std::vector<ColouredVertex>& vertices = overlayVertices_;
    vertices.clear();
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& object = SceneObjectTable.records[i];
        if (object.flags & kSceneHeaderRow)
            continue;
        // The batch holds the vertices of one node, so indices of other objects would pick
        // unrelated positions from it.
        if (animated && object.meshObjectIndex != node)
            continue;
        if (texturedObjectsOnly &&
            (!core.mesh || object.meshObjectIndex < 0 || object.meshObjectIndex >= core.mesh->GetObjectCount() ||
             !(core.mesh->GetObjectFlags(object.meshObjectIndex) & kTexturedObjectFlag)))
            continue;
        // One index out of range leaves out the whole object, which lets the loops below read
        // positions unchecked.
        if (!object.projections || !IndicesFit(object, source))
            continue;
        const Vector3* positions = PlacedPositions(object, source, overlayPositions_);
        for (int p = 0; p < object.projectionCount; ++p) {
            const ProjectionRecord& projection = object.projections[p];
            const int last = std::min<int>(projection.firstTriangle + projection.triangleCount, object.faceCount);
            for (int t = projection.firstTriangle; t < last; ++t) {
                const std::uint8_t* marks = object.faces ? object.faces[t].cornerMarks : nullptr;
                const bool anyCorner = marks && (marks[0] || marks[1] || marks[2]);
                // A fill needs a selected projection or at least one marked corner. Wireframe
                // takes the triangle regardless.
                if (!wireframe && !(projection.flags & kProjectionSelected) && !anyCorner)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const int vertex = object.triangles[3 * t + k];
                    const std::uint32_t colour =
                        wireframe ? wireColour : CornerColour(*this, object, projection, vertex, marks && marks[k]);
                    vertices.push_back({positions[vertex], colour});
                }
            }
        }
    }
    EmitTriangles(vertices);
    // Later drawing would come out as wireframe if the fill mode were left as it was set above.
    rdSetFillMode(D3DFILL_SOLID);
}
