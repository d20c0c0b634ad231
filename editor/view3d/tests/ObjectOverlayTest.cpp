/*
 * Checks the two overlays that DrawObjectOverlay lays over scene objects: the colour overlay,
 * which shows selected projections and corners, and the wireframe, which shows whole objects. Each
 * test builds objects with AddObject, publishes them, draws in a fresh frame and compares the
 * vertices with their colours. Positions come from the object's own array through a matrix or, for
 * an animated part, from the deformed vertices in a draw batch.
 */
#include "editor/view3d/tests/ViewFixture.h"

#include <gtest/gtest.h>

namespace {

class ObjectOverlayTest : public ViewTest {
protected:
    void SetUp() override { Open(); }
    // The colour overlay of one two-triangle object, drawn from scratch.
    std::vector<ColouredVertex> Colour()
    {
        BeginFrame();
        view->DrawObjectOverlay(&kIdentity, kOverlayColour, 0);
        return AllVertices();
    }
};

TEST_F(ObjectOverlayTest, ColourModeWithNothingSelectedDrawsNothing)
{
    AddObject(2);
    PublishObjects();
    view->colourMode = kColourModeProjections;
    EXPECT_TRUE(Colour().empty());
}

TEST_F(ObjectOverlayTest, ASelectedCornerDrawsItsTriangleWithThatCornerGreen)
{
    TestObject& o = AddObject(2);
    o.faces[1].cornerMarks[2] = 1;
    PublishObjects();
    view->colourMode = kColourModeFaceId;
    // Only the second triangle appears. Its unmarked corners have alpha 0, so with source-alpha
    // blending the half-opaque green fades out towards them.
    const std::vector<ColouredVertex> expected = {
        {{1, 0, 0}, 0}, {{1, 1, 0}, 0}, {{2, 0, 0}, 0x8000FF00}};
    EXPECT_EQ(Colour(), expected);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].type, "TRIANGLELIST");
    EXPECT_EQ(draws[0].alphaBlend, 1u);
    EXPECT_EQ(draws[0].sourceBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(draws[0].destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(draws[0].colourOp0, static_cast<DWORD>(D3DTOP_SELECTARG2));
}

TEST_F(ObjectOverlayTest, ColoursOfASelectedProjectionByModeAlphaAndBoneCount)
{
    struct Case {
        std::uint16_t mode;
        std::int32_t alpha;
        std::uint32_t bones;
        std::uint32_t colour;
    };
    // Bones and face id modes put overlayAlpha in the top byte: bone count 3 with alpha 0 gives
    // 0x0000FF60. Projections and object modes ignore it and stay at 0x80 red, even with alpha 0.
    const Case cases[] = {
        {kColourModeBones, 255, 0, 0xFF000000},       {kColourModeBones, 255, 2, 0xFF0080FF},
        {kColourModeBones, 255, 7, 0xFFFF0000},       {kColourModeBones, 0, 3, 0x0000FF60},
        {kColourModeFaceId, 255, 0, 0xFF123456},      {kColourModeFaceId, 0, 0, 0x00123456},
        {kColourModeProjections, 0, 0, 0x80FF0000},   {kColourModeObject, 0, 0, 0x80FF0000},
    };
    TestObject& o = AddObject(1);
    o.projections[0].flags = kProjectionSelected;
    PublishObjects();
    for (const Case& c : cases) {
        view->colourMode = c.mode;
        view->overlayAlpha = c.alpha;
        // One bone count for each of the three vertices. The object is not published again in this
        // loop, so the vector must not reallocate: the record keeps a raw pointer to its data.
        o.influences.assign(3, c.bones);
        const std::vector<ColouredVertex> drawn = Colour();
        ASSERT_EQ(drawn.size(), 3u) << c.mode;
        EXPECT_EQ(drawn[0].colour, c.colour) << "mode " << c.mode << " alpha " << c.alpha << " bones " << c.bones;
    }
    // a selected corner stays half-transparent green whatever the alpha
    o.faces[0].cornerMarks[0] = 1;
    view->colourMode = kColourModeBones;
    view->overlayAlpha = 0;
    EXPECT_EQ(Colour()[0].colour, 0x8000FF00u);
}

TEST_F(ObjectOverlayTest, TheWireframeDrawsEveryTriangleInTheChosenColourAndEndsSolid)
{
    AddObject(2);
    PublishObjects();
    const std::uint32_t colours[] = {0xFF0000, 0xFFFF00, 0x00FFFF, 0xFFFFFF};
    for (int index = 0; index < 4; ++index) {
        view->wireframeColourIndex = index;
        BeginFrame();
        view->DrawObjectOverlay(&kIdentity, kOverlayWireframe, 0);
        const std::vector<ColouredVertex> drawn = AllVertices();
        ASSERT_EQ(drawn.size(), 6u);
        for (const ColouredVertex& v : drawn)
            EXPECT_EQ(v.colour, colours[index]) << index;
        EXPECT_EQ(draws[0].fillMode, static_cast<DWORD>(D3DFILL_WIREFRAME));
        EXPECT_EQ(draws[0].alphaBlend, 0u);
        // The fill mode is device state that outlasts the call; left at wireframe, it would turn
        // later solid draws into lines.
        DWORD fill = 0;
        Device().GetRenderState(D3DRS_FILLMODE, &fill);
        EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_SOLID));
    }
}

TEST_F(ObjectOverlayTest, PositionsArePlacedByTheMatrixAndHeaderRowsAreSkipped)
{
    AddObject(1);
    AddObject(1);
    records[1].flags = kHeaderRowFlags;
    PublishObjects();
    Matrix4 moved = kIdentity;
    // Element 12 is the x translation, so corner (1, 0, 0) lands at (11, 0, 0). The second object
    // has the same corners but is a header row, so only three vertices come out.
    moved[12] = 10;
    BeginFrame();
    view->DrawObjectOverlay(&moved, kOverlayWireframe, 0);
    const std::vector<ColouredVertex> expected = {
        {{10, 0, 0}, 0xFF0000}, {{10, 1, 0}, 0xFF0000}, {{11, 0, 0}, 0xFF0000}};
    EXPECT_EQ(AllVertices(), expected);
}

TEST_F(ObjectOverlayTest, AnAnimatedPartDrawsItsNodesObjectFromTheDrawBatch)
{
    AddObject(1, 3);
    TestObject& other = AddObject(1, 4);
    other.faces[0].cornerMarks[0] = 1;
    AddObject(2, 5); // six vertices: more than the batch holds
    PublishObjects();
    std::vector<Vector3> deformed = {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}};
    GeometryBatch batch(1);
    batch.SetVertexCount(0, 3);
    batch.SetPositions(0, deformed.data());
    // With an animation loaded, the corners come from this batch and no matrix is passed. The node
    // number picks the object whose triangles index into it, so node 3 draws the 7, 8 and 9
    // points.
    view->renderer->records[1].batch = &batch;
    g_editorCore.animationLoaded = 1;
    for (int node : {3, 5}) {
        BeginFrame();
        view->DrawObjectOverlay(nullptr, kOverlayWireframe, node);
        const std::vector<ColouredVertex> drawn = AllVertices();
        // Node 5's object needs six vertices and the batch has three, so the object is left out as
        // a whole.
        if (node == 5) {
            EXPECT_TRUE(drawn.empty()) << "indices past the batch's vertex count";
            continue;
        }
        const std::vector<ColouredVertex> expected = {
            {{7, 7, 7}, 0xFF0000}, {{8, 8, 8}, 0xFF0000}, {{9, 9, 9}, 0xFF0000}};
        EXPECT_EQ(drawn, expected);
    }
    // The batch is a local, so the renderer's record must let go of it before the test returns.
    view->renderer->records[1].batch = nullptr;
}

} // namespace
