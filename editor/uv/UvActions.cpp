/*
 * Runs UV selection, hover, measuring and editing as single passes over the triangles of the
 * current material's objects. RunUvAction builds a Pass for one action code and walks objects,
 * mapped projections and triangles: changing codes go through ChangeTriangles, the others through
 * Corner and AfterTriangle. What depends on the whole walk, such as the clicked projection, the
 * measured frame and the hover cursor, is settled afterwards. UvEditState carries data between
 * passes: a hover pass leaves hover and scaleHandle for later edits, and rotating, scaling and
 * mirroring read the frame that a measuring pass fills.
 */
#include "editor/uv/UvActions.h"

#include "editor/materials/MaterialRecord.h"
#include "platform/mfc/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace {

// Near compares with <= and ScaleHandleAt with <, so both values accept a distance of up to 3
// pixels.
constexpr int kCornerReach = 3;
constexpr int kHandleReach = 4;

// Converts to int without undefined behaviour: NaN, which clamp would let through, becomes 0, and
// values beyond the int range stop at its ends.
int Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// Adds in double, where the sum of two ints is exact, so a saturated coordinate plus a pan stays
// at the limit instead of overflowing.
int SaturatedSum(int a, int b)
{
    return Saturate(static_cast<double>(a) + b);
}

// The anchor is the side opposite the dragged handle. Handle 1 is the right edge, so it scales x
// from the frame's minimum; handle 4 is the left edge and scales x from the maximum.
struct ScaleAxes {
    bool x, y;
    bool maxAnchorX, maxAnchorY; // the anchor is the frame's maximum on that axis
};

// Handles 1 to 8: which axes they scale and from which side.
constexpr ScaleAxes kHandleAxes[9] = {
    {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
    {true, true, false, false},   {true, false, true, false},  {false, true, false, true},
    {true, true, true, true},     {true, true, false, true},   {true, true, true, false},
};

// The defaults leave a UV unchanged; anchorU and anchorV are the UV values that stay in place
// while the rest scales around them.
struct ScaleFactors {
    double sx = 1, sy = 1;
    float anchorU = 0, anchorV = 0;
};

// A press on the anchor line of an axis leaves that axis unscaled.
double AxisFactor(int pointer, int press, int anchor)
{
    // With the anchor at 100, a press at 110 and the pointer at 120, the factor is 20 / 10 = 2. A
    // pointer on the other side of the anchor gives a negative factor, which flips the selection.
    const int denominator = press - anchor;
    return denominator == 0 ? 1.0 : static_cast<double>(pointer - anchor) / denominator;
}

// The factors are ratios of client pixels, measured against scaleStartBounds (minimum x, minimum
// y, maximum x, maximum y), while the anchors are UVs from the frame. A handle outside 0 to 8
// counts as 0 and scales nothing.
ScaleFactors ComputeScaleFactors(const UvEditState& state, const UvSelectionFrame& frame, UINT keyFlags)
{
    ScaleFactors factors;
    const int handle = state.scaleHandle >= 0 && state.scaleHandle <= 8 ? state.scaleHandle : 0;
    const ScaleAxes& axes = kHandleAxes[handle];
    if (axes.x) {
        const int anchor = axes.maxAnchorX ? state.scaleStartBounds[2] : state.scaleStartBounds[0];
        factors.sx = AxisFactor(state.pointerX, state.pressX, anchor);
        factors.anchorU = axes.maxAnchorX ? frame.maxU : frame.minU;
    }
    if (axes.y) {
        const int anchor = axes.maxAnchorY ? state.scaleStartBounds[3] : state.scaleStartBounds[1];
        factors.sy = AxisFactor(state.pointerY, state.pressY, anchor);
        factors.anchorV = axes.maxAnchorY ? frame.maxV : frame.minV;
    }
    // Handles 3, 6, 7 and 8 scale both axes. Shift gives both the larger factor: 1.5 and 1.2
    // become 1.5 and 1.5.
    const bool corner = handle == 3 || handle >= 6;
    if ((keyFlags & MK_SHIFT) && corner)
        factors.sx = factors.sy = std::max(factors.sx, factors.sy);
    return factors;
}

bool Near(int a, int b, int reach)
{
    // The difference is taken in long long because UvToClient can return points at the int limits,
    // where an int subtraction would overflow.
    return std::abs(static_cast<long long>(a) - b) <= reach;
}

// Strictly inside: a point on an edge is outside.
bool InsideTriangle(const float* a, const float* b, const float* c, float pu, float pv)
{
    // Each value tells on which side of one edge the point lies; equal signs mean inside, for
    // either winding. For (0,0), (1,0), (0,1) and the point (0.25, 0.25) they are 0.25, 0.5 and
    // 0.25, so it is inside.
    const double e1 = (double(b[0]) - a[0]) * (pv - a[1]) - (double(b[1]) - a[1]) * (pu - a[0]);
    const double e2 = (double(c[0]) - b[0]) * (pv - b[1]) - (double(c[1]) - b[1]) * (pu - b[0]);
    const double e3 = (double(a[0]) - c[0]) * (pv - c[1]) - (double(a[1]) - c[1]) * (pu - c[0]);
    return (e1 < 0 && e2 < 0 && e3 < 0) || (e1 > 0 && e2 > 0 && e3 > 0);
}

// A triangle whose corners all index vertices of its object.
bool CornersInRange(const std::uint16_t* corner, int vertexCount)
{
    return corner[0] < vertexCount && corner[1] < vertexCount && corner[2] < vertexCount;
}

// The move of code 3 in UV, the same for every vertex of a pass.
struct UvMove {
    double du = 0, dv = 0;
    bool alignToPixel = false;
    int width = 1, height = 1;

    void Apply(float* uv) const
    {
        // Adds to the current UV, not to the snapshot that rotating and scaling start from, so a
        // second pass with the same move shifts the vertex again.
        uv[0] = static_cast<float>(uv[0] + du);
        uv[1] = static_cast<float>(uv[1] + dv);
        if (alignToPixel)
            AlignToPixel(uv, width, height);
    }
};

struct ProjectionHit {
    int projection = -1;
    int object = -1;
};

// What one pass carries from corner to corner.
struct Pass {
    // The members up to ctrl are filled by position in RunUvAction, so their order must match the
    // initialiser there. cornerHit limits a pick to the first corner in reach, and ended stops the
    // loops once hovering has found its corner.
    UvEditState& state;
    const int width, height, code;
    const UINT keyFlags;
    const bool altDown;
    const bool shift, ctrl;
    float pointerU = 0, pointerV = 0;
    UvMove move{};
    ScaleFactors scale{};
    UvSelectionFrame* frame = nullptr;
    bool cornerHit = false;
    bool ended = false;
    int selectedProjections = 0;
    // firstHit is the first projection under the pointer, nextCandidate the first one after the
    // last clicked; -1 means none.
    ProjectionHit firstHit{}, nextCandidate{};
    float minU = UvSelectionFrame::kNoUvMin, minV = UvSelectionFrame::kNoUvMin;
    float maxU = UvSelectionFrame::kNoUvMax, maxV = UvSelectionFrame::kNoUvMax;

    bool IsChange() const
    {
        return code == kUvMove || code == kUvRotate || code == kUvScale || code == kUvMirrorU || code == kUvMirrorV ||
               code == kUvSnap;
    }

    // A changing code other than the move, on one vertex.
    void Change(SceneObject& record, int vertex)
    {
        float* uv = record.uvs + 2 * vertex;
        // Rotating and scaling start from the snapshot, so repeated passes of a drag apply the
        // full angle or factor once instead of compounding it. A vertex beyond the snapshot's
        // count starts from its current UV.
        const bool fromSnapshot = record.lastUvSnapshot && vertex < record.lastUvSnapshotVertices;
        const float* b = fromSnapshot ? record.lastUvSnapshot + 2 * vertex : uv;
        switch (code) {
        case kUvRotate: {
            if (!frame)
                break;
            const double a = frame->angle * std::numbers::pi / 180.0;
            // The offset is turned in pixels, since turning raw UVs would distort the shape on a
            // texture that is not square. On 200 x 100 at 90 degrees, the offset (0.1, 0) is 20
            // pixels and becomes (0, -0.2), again 20 pixels.
            const double du = (double(b[0]) - frame->centreU) * width;
            const double dv = (double(b[1]) - frame->centreV) * height;
            uv[0] = static_cast<float>((std::cos(a) * du + std::sin(a) * dv) / width + frame->centreU);
            uv[1] = static_cast<float>((std::cos(a) * dv - std::sin(a) * du) / height + frame->centreV);
            break;
        }
        case kUvScale:
            // The distance from the anchor is scaled: 0.6 with the anchor at 0.2 and a factor of
            // 1.5 gives 0.4 * 1.5 + 0.2 = 0.8.
            uv[0] = static_cast<float>((double(b[0]) - scale.anchorU) * scale.sx + scale.anchorU);
            uv[1] = static_cast<float>((double(b[1]) - scale.anchorV) * scale.sy + scale.anchorV);
            break;
        case kUvMirrorU:
        case kUvMirrorV:
            if (!frame)
                break;
            // Reflects the current UV about the frame's centre, so 0.2 around 0.5 becomes 0.8 and
            // a second pass brings it back, apart from rounding and pixel alignment.
            if (code == kUvMirrorU)
                uv[0] = 2 * frame->centreU - uv[0];
            else
                uv[1] = 2 * frame->centreV - uv[1];
            if (state.alignToPixel)
                AlignToPixel(uv, width, height);
            break;
        case kUvSnap:
            if (state.alignToPixel)
                AlignToPixel(uv, width, height);
            break;
        default: break;
        }
    }

    void PrepareMove()
    {
        const double dx = static_cast<double>(state.pointerX) - state.pressX;
        const double dy = static_cast<double>(state.pointerY) - state.pressY;
        // Divides by the zoom to get texels, then by the texture size to get UV. For dx = 7, zoom
        // 2 and width 100, that is 3.5 texels or 0.035; with alignment the 3.5 is cut to 3, giving
        // 0.03.
        move.du = state.alignToPixel ? std::trunc(dx / state.zoom) / width : dx / state.zoom / width;
        move.dv = state.alignToPixel ? std::trunc(dy / state.zoom) / height : dy / state.zoom / height;
        move.alignToPixel = state.alignToPixel;
        move.width = width;
        move.height = height;
    }

    // A changing code on the corners of triangles [first, end) of one
    // projection: each vertex changes once per pass. The arrays and the move
    // are read once, into locals that the stores of marks cannot change; out
    // of line, the loop keeps them in registers.
    [[gnu::noinline]] void ChangeTriangles(SceneObject& record, const ProjectionRecord& projection, int first, int end)
    {
        // When selecting by id, a selected projection changes as a whole, marked or not. A hover
        // of 1, an unmarked corner under the pointer, turns this off, so only marked corners
        // change.
        const bool wholeProjection =
            state.selectById && (projection.flags & kProjectionSelected) && state.hover != 1;
        const std::uint16_t* triangles = record.triangles;
        const FaceRecord* faces = record.faces;
        std::uint8_t* vertexMarks = record.vertexMarks;
        float* uvs = record.uvs;
        const int vertexCount = record.vertexCount;
        const bool moving = code == kUvMove;
        // This local hides the member named shift, which holds the Shift key's state.
        const UvMove shift = move;
        for (int t = first; t < end; ++t) {
            const std::uint16_t* corner = triangles + 3 * t;
            if (!CornersInRange(corner, vertexCount))
                continue;
            const std::uint8_t* marks = faces[t].cornerMarks;
            const auto visit = [&](int c) {
                const int vertex = corner[c];
                // Selection is kept per corner but UVs per vertex. vertexMarks keeps a vertex
                // shared by several triangles from moving once for each of them.
                if ((!marks[c] && !wholeProjection) || vertexMarks[vertex])
                    return;
                if (moving)
                    shift.Apply(uvs + 2 * vertex);
                else
                    Change(record, vertex);
                vertexMarks[vertex] = 1;
            };
            visit(0);
            visit(1);
            visit(2);
        }
    }

    void Corner(SceneObject& record, ProjectionRecord& projection, int triangle, int c)
    {
        const int vertex = record.triangles[3 * triangle + c];
        std::uint8_t& mark = record.faces[triangle].cornerMarks[c];
        const bool projectionSelected = projection.flags & kProjectionSelected;
        const bool outsideById = state.selectById && !projectionSelected;
        const float* uv = record.uvs + 2 * vertex;
        const CPoint point = UvToClient(state, width, height, uv[0], uv[1]);
        switch (code) {
        case kUvRubberBand:
            // A plain band first drops the old mark, so only corners inside remain marked; Ctrl
            // keeps old marks and adds, Shift removes those inside. The test needs press <=
            // pointer on both axes, which RunUvAction ensures by swapping.
            if (!shift && !ctrl)
                mark = 0;
            if (point.x >= state.pressX && point.x <= state.pointerX && point.y >= state.pressY &&
                point.y <= state.pointerY && !outsideById)
                mark = shift ? 0 : 1;
            break;
        case kUvPickCorner:
            if (outsideById)
                break;
            // Because a plain pick clears the mark first, the toggle below then always sets it.
            // With Ctrl the old mark survives and is really toggled; with Shift it is cleared.
            if (!shift && !ctrl)
                mark = 0;
            if (!cornerHit && Near(point.x, state.pressX, kCornerReach) && Near(point.y, state.pressY, kCornerReach)) {
                mark = shift ? 0 : static_cast<std::uint8_t>(!mark);
                cornerHit = true;
            }
            break;
        case kUvClearCorners: mark = 0; break;
        case kUvHover:
            if (!Near(point.x, state.pointerX, kCornerReach) || !Near(point.y, state.pointerY, kCornerReach))
                break;
            // Only the move tool reacts to corners. A marked one gives 2 and an unmarked one 1,
            // the latter under selection by id only in a selected projection without the UV lock.
            // A corner that gives neither lets the search go on.
            if (mark && state.tool == kUvToolMove) {
                state.hover = 2;
                ended = true;
            } else if (!mark && state.tool == kUvToolMove &&
                       (!state.selectById || (projectionSelected && !state.lockUv))) {
                state.hover = 1;
                ended = true;
            }
            break;
        case kUvMeasure:
            if (mark || (state.selectById && projectionSelected)) {
                if (uv[0] < minU) minU = uv[0];
                if (uv[0] > maxU) maxU = uv[0];
                if (uv[1] < minV) minV = uv[1];
                if (uv[1] > maxV) maxV = uv[1];
            }
            break;
        default: break;
        }
    }

    void AfterTriangle(SceneObject& record, ProjectionRecord& projection, int p, int object, int triangle)
    {
        std::uint8_t* marks = record.faces[triangle].cornerMarks;
        // Runs after the three corners have been visited, so one mark left on the triangle spreads
        // to the other two.
        if (state.selectConnected && (code == kUvPickCorner || code == kUvRubberBand) &&
            (marks[0] || marks[1] || marks[2]))
            marks[0] = marks[1] = marks[2] = 1;
        if (code != kUvClick && code != kUvPickCorner && code != kUvRubberBand)
            return;
        const std::uint16_t* corner = record.triangles + 3 * triangle;
        if (!InsideTriangle(record.uvs + 2 * corner[0], record.uvs + 2 * corner[1], record.uvs + 2 * corner[2],
                            pointerU, pointerV))
            return;
        // Ctrl with Shift marks the whole triangle under the pointer and Ctrl with Alt clears it;
        // Alt wins when both are held. Returning here keeps this triangle out of the projection
        // click below.
        if (ctrl && (shift || altDown)) {
            const std::uint8_t value = altDown ? 0 : 1;
            marks[0] = marks[1] = marks[2] = value;
            return;
        }
        if (code != kUvClick)
            return;
        if (state.selectConnected) {
            if (projection.flags & kProjectionSelected)
                state.pickedTriangle = triangle;
            return;
        }
        if (firstHit.projection < 0)
            firstHit = {p, object};
        // Lets repeated clicks step through overlapping projections. If 0, 2 and 5 of one object
        // lie under the pointer and 2 was clicked last, 5 is the candidate; after 5 there is none,
        // and FinishClick goes back to 0.
        if (nextCandidate.projection < 0 && p > state.lastClickedProjection && object >= state.lastClickedObject)
            nextCandidate = {p, object};
        if (shift)
            projection.flags ^= kProjectionSelected;
    }
};

void Toggle(SceneObjectTableData& table, const ProjectionHit& hit)
{
    table.records[hit.object].projections[hit.projection].flags ^= kProjectionSelected;
}

void FinishClick(UvEditState& state, SceneObjectTableData& table, const Pass& pass)
{
    // The candidates were already chosen during the pass, so clearing the memory here does not
    // affect them; a click that hits nothing leaves it cleared.
    state.lastClickedProjection = state.lastClickedObject = -1;
    const ProjectionHit chosen = pass.shift ? pass.firstHit
                                 : pass.nextCandidate.projection >= 0 ? pass.nextCandidate
                                                                      : pass.firstHit;
    if (chosen.projection < 0)
        return;
    // With Shift, AfterTriangle has already flipped the projections it hit, and another toggle
    // would undo that. After a plain click the flags were cleared during the walk, so the toggle
    // selects.
    if (!pass.shift)
        Toggle(table, chosen);
    state.lastClickedProjection = chosen.projection;
    state.lastClickedObject = chosen.object;
}

bool InsideFrame(const UvSelectionFrame& frame, CPoint point)
{
    return point.x >= frame.minX && point.x <= frame.maxX && point.y >= frame.minY && point.y <= frame.maxY;
}

// The cursor index after a hover pass.
void ChooseHoverCursor(UvEditState& state)
{
    const CPoint pointer(state.pointerX, state.pointerY);
    if (state.tool == kUvToolScale) {
        state.scaleHandle = ScaleHandleAt(state.frame, pointer);
        if (state.scaleHandle)
            state.hover = ScaleHandleHover(state.scaleHandle);
    }
    // When selecting by id, a corner or handle already found keeps its value. Otherwise the frame
    // test below may replace it: for the move tool, an unmarked corner's 1 becomes 2 inside the
    // frame.
    if (state.hover != 0 && state.selectById)
        return;
    if (state.hover == 0 && state.selectById && state.lockProjectionPosition)
        return;
    if (state.tool == kUvToolSelect)
        return;
    if (InsideFrame(state.frame, pointer)) {
        if (state.tool == kUvToolMove)
            state.hover = 2;
        else if (state.tool == kUvToolRotate)
            state.hover = 8;
    }
}

} // namespace

CPoint UvToClient(const UvEditState& state, int width, int height, float u, float v)
{
    const double z = state.zoom;
    // With width 100, u 0.5, zoom 2 and pan 10, this gives 100 - 1 + 10 = 109. The product is
    // saturated before the pan is added.
    return {SaturatedSum(Saturate(width * static_cast<double>(u) * z - z / 2), state.panX),
            SaturatedSum(Saturate(height * static_cast<double>(v) * z - z / 2), state.panY)};
}

void AlignToPixel(float* uv, int width, int height)
{
    const float tu = static_cast<float>(width) * uv[0] - 0.5f;
    const float tv = static_cast<float>(height) * uv[1] - 0.5f;
    // Removes the fraction beyond a texel centre, cutting towards zero rather than rounding to the
    // nearest. At width 100, u 0.237 is 23.2 after the half is taken off, so 0.002 goes and 0.235
    // remains, the centre of texel 23.
    uv[0] -= (tu - std::trunc(tu)) / static_cast<float>(width);
    uv[1] -= (tv - std::trunc(tv)) / static_cast<float>(height);
}

// A record without a material never matches, even when the current material is null. Hidden
// objects pass this test; RunUvAction filters them separately.
bool IsUvObjectShown(const SceneObject& record, const MaterialRecord* currentMaterial)
{
    return record.material && record.material == currentMaterial && !(record.flags & kSceneHeaderRow);
}

int ScaleHandleAt(const UvSelectionFrame& frame, CPoint point)
{
    auto near = [](int a, int b) { return std::abs(static_cast<long long>(a) - b) < kHandleReach; };
    // Corners are tested before edges, and the right side before the left, so a frame only a few
    // pixels wide yields its right-hand handles. For x 100 to 200 and y 50 to 150, the point (202,
    // 148) gives handle 3.
    if (near(point.x, frame.maxX)) {
        if (near(point.y, frame.maxY))
            return 3;
        if (near(point.y, frame.minY))
            return 7;
        return point.y > frame.minY && point.y < frame.maxY ? 1 : 0;
    }
    if (near(point.x, frame.minX)) {
        if (near(point.y, frame.maxY))
            return 8;
        if (near(point.y, frame.minY))
            return 6;
        return point.y > frame.minY && point.y < frame.maxY ? 4 : 0;
    }
    if (point.x > frame.minX && point.x < frame.maxX) {
        if (near(point.y, frame.maxY))
            return 2;
        if (near(point.y, frame.minY))
            return 5;
    }
    return 0;
}

int ScaleHandleHover(int handle)
{
    // Opposite handles share a value, as they drag along the same line: 1 and 4, 2 and 5, 3 and 6,
    // 7 and 8.
    static constexpr int kHover[9] = {0, 4, 5, 3, 4, 5, 3, 6, 6};
    return handle >= 0 && handle <= 8 ? kHover[handle] : 0;
}

void RunUvAction(UvEditState& state, SceneObjectTableData& table, const MaterialRecord* currentMaterial, int width,
                 int height, int code, UINT keyFlags, bool altDown, UvSelectionFrame* frame)
{
    if (width <= 0 || height <= 0 || !currentMaterial || currentMaterial->currentTextureSlot == kMapReflection)
        return;
    // Cleared only by a hover pass; other passes keep the last value, which ChangeTriangles reads.
    if (code == kUvHover)
        state.hover = 0;
    Pass pass{state, width, height, code, keyFlags, altDown, (keyFlags & MK_SHIFT) != 0, (keyFlags & MK_CONTROL) != 0};
    pass.frame = frame;
    if (code == kUvScale && frame)
        pass.scale = ComputeScaleFactors(state, *frame, keyFlags);
    if (code == kUvMove)
        pass.PrepareMove();
    const bool changes = pass.IsChange();
    if (code == kUvClick || code == kUvPickCorner || code == kUvRubberBand) {
        // Turns the pointer into UV before the band's corners are swapped below, so the triangle
        // test uses the real pointer position. Pointer 110, pan 10, zoom 2 and width 100 give 0.5.
        // The zoom must not be zero.
        pass.pointerU = static_cast<float>((state.pointerX - state.panX) / state.zoom / width);
        pass.pointerV = static_cast<float>((state.pointerY - state.panY) / state.zoom / height);
    }
    if (code == kUvRubberBand) {
        // The swap is made in the shared state, so the ordered corners remain there after the
        // pass.
        if (state.pointerX < state.pressX)
            std::swap(state.pointerX, state.pressX);
        if (state.pointerY < state.pressY)
            std::swap(state.pointerY, state.pressY);
    }
    const bool deselectOnClick = code == kUvClick && !pass.shift && !pass.ctrl && !state.selectConnected;
    for (int i = 0; i < table.count && !pass.ended; ++i) {
        SceneObject& record = table.records[i];
        if (!IsUvObjectShown(record, currentMaterial) || !record.uvs || !record.triangles || !record.faces)
            continue;
        if (!(record.flags & kSceneShown) && state.hideHidden)
            continue;
        // Cleared once per object, not per projection, so a vertex used by two projections also
        // changes only once. An object without this array is skipped by changing codes but still
        // takes part in the others.
        if (record.vertexMarks)
            std::fill(record.vertexMarks, record.vertexMarks + record.vertexCount, 0);
        for (int p = 0; p < record.projectionCount && !pass.ended; ++p) {
            ProjectionRecord& projection = record.projections[p];
            // Comes before the mapped and hidden test, so a plain click also deselects projections
            // that the pass then skips.
            if (deselectOnClick)
                projection.flags &= static_cast<std::uint16_t>(~kProjectionSelected);
            if (!(projection.flags & kProjectionMapped) || (projection.flags & kProjectionHidden))
                continue;
            const int end = std::min<int>(projection.firstTriangle + projection.triangleCount, record.faceCount);
            if (changes && record.vertexMarks)
                pass.ChangeTriangles(record, projection, projection.firstTriangle, end);
            for (int t = projection.firstTriangle; t < end && !changes && !pass.ended; ++t) {
                if (!CornersInRange(record.triangles + 3 * t, record.vertexCount))
                    continue;
                for (int c = 0; c < 3 && !pass.ended; ++c)
                    pass.Corner(record, projection, t, c);
                if (!pass.ended)
                    pass.AfterTriangle(record, projection, p, i, t);
            }
            // a hover pass that ended counts only the projections it went through
            if (!pass.ended && (projection.flags & kProjectionSelected))
                ++pass.selectedProjections;
        }
    }
    if (code == kUvClick)
        FinishClick(state, table, pass);
    // The picked triangle is kept only while exactly one selected projection was counted. The
    // count is taken during the walk, before FinishClick toggles anything.
    if (pass.selectedProjections != 1)
        state.pickedTriangle = -1;
    if (code == kUvMeasure && frame) {
        frame->minU = pass.minU;
        frame->minV = pass.minV;
        frame->maxU = pass.maxU;
        frame->maxV = pass.maxV;
        // An untouched starting minimum means that no selected corner was found; the centre is
        // then 0 while the bounds keep their starting values.
        const bool none = pass.minU == UvSelectionFrame::kNoUvMin;
        frame->centreU = none ? 0.0f : (pass.maxU - pass.minU) * 0.5f + pass.minU;
        frame->centreV = none ? 0.0f : (pass.maxV - pass.minV) * 0.5f + pass.minV;
    }
    if (code == kUvHover)
        ChooseHoverCursor(state);
}
