/*
 * Checks the UV editing actions one at a time: a test builds triangles from texel coordinates,
 * marks corners, puts the pointer and press into the edit state and runs an action code. The
 * results are then read from the object's UVs and marks, the state or the selection frame.
 * Rotating, scaling and mirroring take a frame that a measuring run has to fill first, and the
 * rotate and scale tests also lend the object a snapshot of its starting UVs. At zoom 1 and pan 0
 * one client pixel equals one texel, so pointer and texel numbers can be compared directly.
 */
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/UvActions.h"
#include "editor/uv/tests/UvScene.h"
#include "platform/mfc/Messages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One object of the current material on a W x H texture at zoom 1, pan 0:
// UV corners are given in texels and converted.
class UvActionsTest : public ::testing::Test {
protected:
    // Even entries are u and are divided by the width, odd ones are v and are divided by the
    // height. A test that wants another texture size must therefore set it before calling this.
    SceneObject& AddObject(const std::vector<int>& trianglesPerProjection, const std::vector<float>& texels)
    {
        std::vector<float> uvs(texels.size());
        for (std::size_t i = 0; i < texels.size(); ++i)
            uvs[i] = texels[i] / static_cast<float>(i % 2 == 0 ? width : height);
        return scene.AddObject("o", nullptr, &material, trianglesPerProjection, uvs);
    }
    // Passes the fixture's state, material and texture size. A null frame is for the actions that
    // these tests run without one.
    void Run(int code, UINT flags = 0, UvSelectionFrame* frame = nullptr, bool alt = false)
    {
        RunUvAction(state, SceneObjectTable, &material, width, height, code, flags, alt, frame);
    }
    // Texel coordinates of a vertex.
    float U(const SceneObject& o, int v) const { return o.uvs[2 * v] * width; }
    float V(const SceneObject& o, int v) const { return o.uvs[2 * v + 1] * height; }
    static void SelectCorners(SceneObject& o)
    {
        for (int t = 0; t < o.faceCount; ++t)
            for (std::uint8_t& mark : o.faces[t].cornerMarks)
                mark = 1;
    }
    // Adds the marks up, which gives the number of marked corners as long as a mark is 0 or 1.
    static int Marks(const SceneObject& o)
    {
        int n = 0;
        for (int t = 0; t < o.faceCount; ++t)
            for (std::uint8_t mark : o.faces[t].cornerMarks)
                n += mark;
        return n;
    }

    int width = 256, height = 256;
    MaterialRecord material;
    UvScene scene;
    UvEditState state;
};

} // namespace

TEST_F(UvActionsTest, UvsMapToClientPointsAndBack)
{
    state.zoom = 2;
    state.panX = 10;
    state.panY = 20;
    // 0.5 x 256 x 2 + 10 is 266 and with pan 20 it is 276; the client point lies one pixel before
    // each. The way back is therefore off by half a texel at zoom 2, which the tolerance of one
    // texel allows.
    EXPECT_EQ(UvToClient(state, 256, 256, 0.5f, 0.5f), CPoint(265, 275));
    EXPECT_NEAR((265 - state.panX) / state.zoom / 256, 0.5, 1.0 / 256);
    EXPECT_NEAR((275 - state.panY) / state.zoom / 256, 0.5, 1.0 / 256);
    // far-off UVs saturate instead of overflowing
    const CPoint far = UvToClient(state, 256, 256, 1e12f, -1e12f);
    // Converting a float outside the range of int is undefined in C++, so the value has to be
    // clamped first. The lower end is checked loosely, the upper one exactly.
    EXPECT_EQ(far.x, 2147483647);
    EXPECT_LT(far.y, -2147483000);
}

// The result is the floor of the point less a half, plus a half: 3.2 gives 2.7, then 2, then 2.5.
// A point already on a centre stays, as 3.5 does. Width and height differ so that swapping them
// would show.
TEST_F(UvActionsTest, AlignToPixelMovesToTexelCentres)
{
    struct Case {
        float texelU, texelV, alignedU, alignedV;
    };
    // the centre at or below the point less half a texel
    const Case cases[] = {{3.2f, 7.9f, 2.5f, 7.5f}, {3.5f, 0.5f, 3.5f, 0.5f}, {0.9f, 100.0f, 0.5f, 99.5f}};
    for (const Case& c : cases) {
        float uv[2] = {c.texelU / 256, c.texelV / 128};
        AlignToPixel(uv, 256, 128);
        EXPECT_NEAR(uv[0] * 256, c.alignedU, 1e-3) << c.texelU;
        EXPECT_NEAR(uv[1] * 128, c.alignedV, 1e-3) << c.texelV;
    }
}

TEST_F(UvActionsTest, MovesChangeSharedVerticesOnce)
{
    // Each projection triangle starts with three vertices of its own; redirecting two corners
    // leaves vertices 4 and 5 unused.
    SceneObject& o = AddObject({2}, {10, 10, 50, 10, 10, 50, 60, 60, 50, 10, 10, 50});
    // the second triangle shares the first one's vertices 1 and 2
    o.triangles[4] = 1;
    o.triangles[5] = 2;
    SelectCorners(o);
    // With the press at 0 the move is 4 to the right and 2 up. Vertex 1 goes from 50 to 54; moving
    // it once per corner would give 58.
    state.pressX = 0;
    state.pointerX = 4;
    state.pointerY = -2;
    Run(kUvMove);
    EXPECT_FLOAT_EQ(U(o, 1), 54);
    EXPECT_FLOAT_EQ(V(o, 1), 8);
    EXPECT_FLOAT_EQ(U(o, 3), 64);
}

TEST_F(UvActionsTest, AlignedMovesGoByWholeTexels)
{
    SceneObject& o = AddObject({1}, {10.5f, 10.5f, 20.5f, 10.5f, 10.5f, 20.5f});
    SelectCorners(o);
    // The 8 pixels are divided by the zoom, which makes 2 whole texels: 10.5 becomes 12.5 and
    // stays on a texel centre.
    state.zoom = 4;
    state.alignToPixel = 1;
    state.pointerX = 8; // a 6-pixel pointer move at zoom 4 applies as 8
    Run(kUvMove);
    EXPECT_FLOAT_EQ(U(o, 0), 12.5f);
    EXPECT_FLOAT_EQ(V(o, 0), 10.5f);
}

TEST_F(UvActionsTest, MovesReachTheCornersTheSelectionNames)
{
    // Two projections of one triangle each: vertices 0-2 and 3-5.
    struct Case {
        const char* what;
        std::vector<int> markedCorners; // 3 x triangle + corner
        bool selectById;
        int hover;
        std::uint16_t secondFlags; // of projection 1; projection 0 is selected
        int lastCorner;            // vertex of triangle 1's last corner
        std::vector<int> moved;
    };
    // Triangle 0 is vertices 0 to 2 of the selected projection. In the second case it moves whole
    // without a mark, and vertex 4 joins it through its own mark. In the last case index 6 is one
    // past the six vertices, so the valid corners 3 and 4 stay behind as well.
    const std::uint16_t shown = kProjectionMapped;
    const Case cases[] = {
        {"marked corners only", {0, 4}, false, 0, shown, 5, {0, 4}},
        {"a projection selected by id moves whole", {4}, true, 0, shown, 5, {0, 1, 2, 4}},
        {"but not under a hover on an unmarked corner", {1}, true, 1, shown, 5, {1}},
        {"a hidden projection stays", {0, 1, 2, 3, 4, 5}, false, 0, shown | kProjectionHidden, 5, {0, 1, 2}},
        {"an unmapped projection stays", {0, 1, 2, 3, 4, 5}, false, 0, 0, 5, {0, 1, 2}},
        {"a triangle with a corner beyond the vertices stays", {0, 1, 2, 3, 4, 5}, false, 0, shown, 6, {0, 1, 2}},
    };
    SceneObject& o = AddObject({1, 1}, {10, 10});
    state.pointerX = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One object serves all the cases, so positions, marks, flags and the last corner are set
        // anew in each round. Only u is reset, as the pointer moves sideways.
        for (int v = 0; v < o.vertexCount; ++v)
            o.uvs[2 * v] = 10.0f / static_cast<float>(width);
        for (int t = 0; t < o.faceCount; ++t)
            for (std::uint8_t& mark : o.faces[t].cornerMarks)
                mark = 0;
        for (int corner : c.markedCorners)
            o.faces[corner / 3].cornerMarks[corner % 3] = 1;
        o.projections[0].flags = kProjectionMapped | kProjectionSelected;
        o.projections[1].flags = c.secondFlags;
        o.triangles[5] = static_cast<std::uint16_t>(c.lastCorner);
        state.selectById = c.selectById;
        state.hover = c.hover;
        Run(kUvMove);
        std::vector<int> moved;
        // Exact comparison works because 10 / 256 is exact in binary and multiplying by 256 gives
        // 10 again.
        for (int v = 0; v < o.vertexCount; ++v)
            if (U(o, v) != 10.0f)
                moved.push_back(v);
        EXPECT_EQ(moved, c.moved);
    }
}

TEST_F(UvActionsTest, RotationTurnsAboutTheCentreInTexelSpace)
{
    // Set before the object is built, since the texels are divided by it. With unequal sides, a
    // turn done in plain UV space would distort the square, and the expected values would not be
    // met.
    height = 128;
    // a square of 40 x 40 texels on a 256 x 128 texture
    SceneObject& o = AddObject({2}, {100, 40, 140, 40, 140, 80, 100, 40, 140, 80, 100, 80});
    SelectCorners(o);
    // The vector has to outlive the runs below, because the object is given a pointer into it and
    // not a copy.
    std::vector<float> snapshot(o.uvs, o.uvs + 2 * o.vertexCount);
    o.lastUvSnapshot = snapshot.data();
    o.lastUvSnapshotVertices = o.vertexCount;
    UvSelectionFrame frame;
    Run(kUvMeasure, 0, &frame);
    EXPECT_FLOAT_EQ(frame.centreU * 256, 120);
    EXPECT_FLOAT_EQ(frame.centreV * 128, 60);
    // Half a degree per pixel, so 180 pixels make a quarter turn.
    frame.angle = 180 * 0.5f; // a 180-pixel drag
    Run(kUvRotate, 0, &frame);
    // (100, 40) is 20 texels left and up of the centre; turned by 90 degrees
    EXPECT_NEAR(U(o, 0), 100, 1e-3);
    // The offset (-20, -20) from the centre (120, 60) becomes (-20, 20), hence (100, 80).
    EXPECT_NEAR(V(o, 0), 80, 1e-3);
    EXPECT_NEAR(U(o, 1), 100, 1e-3);
    EXPECT_NEAR(V(o, 1), 40, 1e-3);
    // a snapshot shorter than the object is not read past its end
    o.lastUvSnapshotVertices = 2;
    Run(kUvRotate, 0, &frame);
    // Vertex 5 lies beyond the two vertices that the snapshot now claims to hold, so a finite
    // value is all that is asked of it.
    EXPECT_TRUE(std::isfinite(U(o, 5)));
}

TEST_F(UvActionsTest, ScaleHandlesKeepTheirAnchor)
{
    struct Case {
        int handle;
        bool shift;
        int pointerX, pointerY;
        float u0, v0, u2, v2; // texels of vertices 0 and 2 after the scale
    };
    // the selection 100..140 x 100..140 drawn at 100..140 on screen, press at its far corner 140, 140
    const Case cases[] = {
        {1, false, 180, 140, 100, 100, 180, 140}, // right edge: left bound stays
        {2, false, 140, 120, 100, 100, 140, 120}, // bottom edge
        {3, false, 180, 120, 100, 100, 180, 120}, // bottom-right corner
        {3, true, 180, 120, 100, 100, 180, 180},  // both factors the larger
    };
    // The factor is the pointer's distance from the anchor over the press's distance: (180 - 100)
    // / (140 - 100) = 2 in x and (120 - 100) / 40 = 0.5 in y. With Shift both become 2, so vertex
    // 2 ends at 180, 180.
    for (const Case& c : cases) {
        // A scene for each case starts it from an unscaled triangle.
        UvScene local;
        SceneObject& o = local.AddObject("o", nullptr, &material, {1},
                                         {100.0f / 256, 100.0f / 256, 140.0f / 256, 100.0f / 256, 140.0f / 256, 140.0f / 256});
        SelectCorners(o);
        std::vector<float> snapshot(o.uvs, o.uvs + 2 * o.vertexCount);
        o.lastUvSnapshot = snapshot.data();
        o.lastUvSnapshotVertices = o.vertexCount;
        UvSelectionFrame frame;
        RunUvAction(state, SceneObjectTable, &material, 256, 256, kUvMeasure, 0, false, &frame);
        state.scaleHandle = c.handle;
        // Left, top, right and bottom in client pixels, which equal the texels here because the
        // view is neither zoomed nor panned.
        state.scaleStartBounds[0] = 100, state.scaleStartBounds[1] = 100;
        state.scaleStartBounds[2] = 140, state.scaleStartBounds[3] = 140;
        state.pressX = 140, state.pressY = 140;
        state.pointerX = c.pointerX, state.pointerY = c.pointerY;
        RunUvAction(state, SceneObjectTable, &material, 256, 256, kUvScale, c.shift ? MK_SHIFT : 0, false, &frame);
        EXPECT_NEAR(U(o, 0), c.u0, 1e-3) << c.handle << c.shift;
        EXPECT_NEAR(V(o, 0), c.v0, 1e-3) << c.handle << c.shift;
        EXPECT_NEAR(U(o, 2), c.u2, 1e-3) << c.handle << c.shift;
        EXPECT_NEAR(V(o, 2), c.v2, 1e-3) << c.handle << c.shift;
    }
}

TEST_F(UvActionsTest, ScalingAZeroWidthSelectionStaysFinite)
{
    SceneObject& o = AddObject({1}, {100, 100, 100, 120, 100, 140});
    SelectCorners(o);
    std::vector<float> snapshot(o.uvs, o.uvs + 2 * o.vertexCount);
    o.lastUvSnapshot = snapshot.data();
    o.lastUvSnapshotVertices = o.vertexCount;
    UvSelectionFrame frame;
    Run(kUvMeasure, 0, &frame);
    state.scaleHandle = 3;
    // Left and right bounds coincide and the press lies on them, so the distance that would divide
    // in x is 0. The factor has to be guarded, or u would become infinite or not a number.
    state.scaleStartBounds[0] = state.scaleStartBounds[2] = 100;
    state.scaleStartBounds[1] = 100, state.scaleStartBounds[3] = 140;
    state.pressX = 100, state.pressY = 140; // on the anchor line in x
    state.pointerX = 130, state.pointerY = 160;
    Run(kUvScale, 0, &frame);
    for (int v = 0; v < 3; ++v) {
        EXPECT_FLOAT_EQ(U(o, v), 100) << v;
        EXPECT_TRUE(std::isfinite(V(o, v))) << v;
    }
    // In y the scale still works: (160 - 100) / (140 - 100) = 1.5, which takes 140 to 100 + 40 x
    // 1.5 = 160.
    EXPECT_NEAR(V(o, 2), 140 + 20 * 40.0f / 40, 1e-3);
}

TEST_F(UvActionsTest, APressPicksOnlyTheFirstCornerInReach)
{
    // Corner 0 of the second triangle is one texel from that of the first, so both are in reach of
    // the press; the first one found takes it.
    SceneObject& o = AddObject({2}, {50, 50, 90, 50, 50, 90, 51, 51, 90, 90, 50, 90});
    state.selectById = 0;
    state.pressX = 50, state.pressY = 50;
    Run(kUvPickCorner);
    EXPECT_EQ(o.faces[0].cornerMarks[0], 1);
    EXPECT_EQ(o.faces[1].cornerMarks[0], 0);
    EXPECT_EQ(Marks(o), 1);
    Run(kUvPickCorner, MK_CONTROL); // Ctrl toggles it off
    EXPECT_EQ(Marks(o), 0);
    // The second mark is on a corner at 90, 90, far from the press, and must survive the Shift
    // press.
    o.faces[0].cornerMarks[0] = 1;
    o.faces[1].cornerMarks[1] = 1;
    Run(kUvPickCorner, MK_SHIFT); // Shift deselects the one in reach only
    EXPECT_EQ(o.faces[0].cornerMarks[0], 0);
    EXPECT_EQ(o.faces[1].cornerMarks[1], 1);
    Run(kUvClearCorners);
    EXPECT_EQ(Marks(o), 0);
}

TEST_F(UvActionsTest, RubberBandSelectsCornersOfSelectedProjectionsById)
{
    SceneObject& o = AddObject({1, 1}, {10, 10, 30, 10, 10, 30, 100, 100, 120, 100, 100, 120});
    o.projections[1].flags |= kProjectionSelected;
    // The action has to sort the two ends before testing corners. It writes them back to the
    // state, which is why press and pointer appear exchanged below.
    state.pressX = 125, state.pressY = 125; // dragged up and to the left
    state.pointerX = 0, state.pointerY = 0;
    Run(kUvRubberBand);
    EXPECT_EQ(state.pressX, 0);
    EXPECT_EQ(state.pointerX, 125);
    // The band covers all six corners, but with selection by id only the three of the selected
    // projection count.
    EXPECT_EQ(Marks(o), 3);
    EXPECT_EQ(o.faces[1].cornerMarks[2], 1);
    // Without selection by id the projection's flag no longer matters. The second run can reuse
    // the band, as its ends are now in order.
    state.selectById = 0;
    Run(kUvRubberBand);
    EXPECT_EQ(Marks(o), 6);
}

TEST_F(UvActionsTest, ClicksCycleThroughOverlappingProjections)
{
    // The cycle below requires all three projections to cover the clicked point; 20, 20 is well
    // inside the triangle.
    SceneObject& o = AddObject({1, 1, 1}, {0, 0, 100, 0, 0, 100});
    state.pointerX = 20, state.pointerY = 20;
    const int expected[] = {0, 1, 2, 0};
    for (int p : expected) {
        Run(kUvClick);
        EXPECT_EQ(state.lastClickedProjection, p);
        // Each click must also drop the previous selection, so exactly one projection is selected
        // after it.
        for (int q = 0; q < 3; ++q)
            EXPECT_EQ((o.projections[q].flags & kProjectionSelected) != 0, q == p) << p;
    }
    // on an edge nothing is hit
    state.pointerX = 50, state.pointerY = 0;
    Run(kUvClick);
    EXPECT_EQ(state.lastClickedProjection, -1);
}

TEST_F(UvActionsTest, HoverFindsCornersAndScaleHandles)
{
    SceneObject& o = AddObject({1}, {50, 50, 90, 50, 50, 90});
    o.projections[0].flags |= kProjectionSelected;
    // Two pixels off the corner in both directions, which is still within reach. The hover is 1
    // over an unmarked corner and 2 over a marked one.
    state.pointerX = 52, state.pointerY = 48;
    Run(kUvHover);
    EXPECT_EQ(state.hover, 1);
    o.faces[0].cornerMarks[0] = 1;
    Run(kUvHover);
    EXPECT_EQ(state.hover, 2);
    state.lockUv = 1;
    o.faces[0].cornerMarks[0] = 0;
    state.pointerX = 200, state.pointerY = 200;
    Run(kUvHover);
    EXPECT_EQ(state.hover, 0);

    state.tool = kUvToolScale;
    state.frame.minX = 50, state.frame.minY = 50, state.frame.maxX = 90, state.frame.maxY = 90;
    struct Case {
        int x, y, handle, hover;
    };
    // Bounds run from 50 to 90. Three pixels off a corner still hits, as at 93, 47, while 94, 70
    // is four off the right edge and misses. Opposite handles share a hover value: left and right
    // give 4, top and bottom 5, and each pair of diagonal corners has its own.
    const Case cases[] = {{90, 70, 1, 4}, {70, 92, 2, 5}, {91, 89, 3, 3}, {50, 70, 4, 4}, {70, 50, 5, 5},
                          {48, 52, 6, 3}, {93, 47, 7, 6}, {50, 90, 8, 6}, {70, 70, 0, 0}, {94, 70, 0, 0}};
    for (const Case& c : cases) {
        state.pointerX = c.x, state.pointerY = c.y;
        Run(kUvHover);
        EXPECT_EQ(state.scaleHandle, c.handle) << c.x << "," << c.y;
        EXPECT_EQ(state.hover, c.hover) << c.x << "," << c.y;
    }
}

TEST_F(UvActionsTest, MeasureWithNothingSelected)
{
    AddObject({1}, {50, 50, 90, 50, 50, 90});
    UvSelectionFrame frame;
    // A stale value, to show that measuring clears the centre even when there is nothing to
    // measure.
    frame.centreU = 3;
    Run(kUvMeasure, 0, &frame);
    EXPECT_EQ(frame.centreU, 0.0f);
    EXPECT_EQ(frame.centreV, 0.0f);
    // Without marked corners the bounds keep extremes that no corner has replaced, so callers must
    // not take them for a real rectangle.
    EXPECT_EQ(frame.minU, 123456.0f);
    EXPECT_EQ(frame.maxV, -123456.0f);
}

TEST_F(UvActionsTest, MirrorsAndOtherMaterials)
{
    SceneObject& o = AddObject({1}, {50, 50, 90, 50, 50, 90});
    SelectCorners(o);
    UvSelectionFrame frame;
    // One measurement serves both mirrors, since turning the selection over about its centre
    // leaves the bounds unchanged: around 70, u 50 becomes 90 and 90 becomes 50.
    Run(kUvMeasure, 0, &frame);
    Run(kUvMirrorU, 0, &frame);
    EXPECT_FLOAT_EQ(U(o, 0), 90);
    EXPECT_FLOAT_EQ(U(o, 1), 50);
    Run(kUvMirrorV, 0, &frame);
    EXPECT_FLOAT_EQ(V(o, 2), 50);
    // objects of another material are not touched, nor is anything on the reflection map
    MaterialRecord other;
    RunUvAction(state, SceneObjectTable, &other, width, height, kUvMirrorU, 0, false, &frame);
    // Had the action reached the object, u would be back at 50.
    EXPECT_FLOAT_EQ(U(o, 0), 90);
    // The object's own material is passed again, so the selected texture slot alone stops this
    // mirror.
    material.currentTextureSlot = kMapReflection;
    Run(kUvMirrorU, 0, &frame);
    EXPECT_FLOAT_EQ(U(o, 0), 90);
}
