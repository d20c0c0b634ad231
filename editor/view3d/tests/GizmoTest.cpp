/*
 * Draws the 3D view's helper shapes and checks the exact vertices, colours and render states that
 * come out, along with the vector maths behind them. The emitter tests fill rows with AddEmitter,
 * hand them over with PublishAttachments, call DrawEmitterGizmos and then read the result from
 * draws. Since draws collects the output of successive calls, a test that loops over cases clears
 * it or begins a new frame before drawing again.
 */
#include "editor/view3d/tests/ViewFixture.h"

#include "editor/materials/MaterialRecord.h"
#include "editor/particles/EmitterWindow.h"
#include "render/RenderDeviceStreams.h"

#include <gtest/gtest.h>

namespace {

class GizmoTest : public ViewTest {
protected:
    void SetUp() override { Open(); }
    // The first point of each thick line drawn (its second pair is offset by 0.01).
    std::vector<std::pair<Vector3, Vector3>> Lines() const
    {
        std::vector<std::pair<Vector3, Vector3>> lines;
        // A thick line is a line list of exactly four vertices, so line strips and the cylinder's
        // eight-vertex list are left out. Draw order is kept, because the tests index into the
        // result.
        for (const DrawnPrimitive& d : draws)
            if (d.type == "LINELIST" && d.vertices.size() == 4)
                lines.emplace_back(d.vertices[0].position, d.vertices[1].position);
        return lines;
    }
};

TEST_F(GizmoTest, AnEmitterArrowWithoutAreaIsAnArrowAndACross)
{
    AddEmitter({1, 2, 3}, {-1, 0, 0}); // (-1, 0, 0) keeps the emitter's own axes
    PublishAttachments();
    view->DrawEmitterGizmos(kIdentity, 0);
    const std::vector<std::pair<Vector3, Vector3>> lines = Lines();
    ASSERT_EQ(lines.size(), 7u) << "three arrow lines and four of the cross";
    // Forward is (0, 1, 0), so the arrow of length 5 runs from y 2 to y 7. The two head lines
    // start level with its middle, y 2 + 2.5 = 4.5, and 1.25 to either side in x.
    const Vector3 o{1, 2, 3}, tip{1, 7, 3}, middle{1, 4.5f, 3};
    EXPECT_TRUE(Vec3NearlyEqual(lines[0].first, o) && Vec3NearlyEqual(lines[0].second, tip));
    EXPECT_TRUE(Vec3NearlyEqual(lines[1].first, middle + Vector3{1.25f, 0, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(lines[2].first, middle - Vector3{1.25f, 0, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(lines[3].second, o + Vector3{1.25f, 0, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(lines[6].second, o - Vector3{0, 0, 1.25f}));
    for (const DrawnPrimitive& d : draws) {
        EXPECT_EQ(d.vertices[0].colour, 0xFFFFFFu);
        EXPECT_TRUE(Vec3NearlyEqual(d.vertices[2].position, d.vertices[0].position + Vector3{0.01f, 0.01f, 0.01f}));
        EXPECT_EQ(d.alphaBlend, 0u);
    }
}

TEST_F(GizmoTest, TheSelectedEmitterIsRedAndTwiceAsLongInTheEmittersModeOnly)
{
    AddEmitter({0, 0, 0}, {-1, 0, 0});
    AddEmitter({0, 0, 0}, {-1, 0, 0});
    PublishAttachments();
    g_emitterWindow.selectedSystem = 1;
    g_emitterWindow.selectedEmitter = 0;
    struct Case {
        std::int32_t mode;
        std::uint32_t second; // colour of the second row
        float tip;            // its arrow's length
    };
    const Case cases[] = {{kWorkModeParticles, 0xFF0000, 10}, {kWorkModeMeshes, 0xFFFFFF, 5},
                          {kWorkModeAnimations, 0xFFFFFF, 5}};
    for (const Case& c : cases) {
        g_editorCore.workMode = c.mode;
        draws.clear();
        view->DrawEmitterGizmos(kIdentity, 0);
        // Seven lines a row: draws[0] to draws[6] belong to the first emitter, and draws[7] is the
        // arrow shaft of the second.
        ASSERT_EQ(draws.size(), 14u);
        EXPECT_EQ(draws[0].vertices[0].colour, 0xFFFFFFu) << c.mode;
        EXPECT_EQ(draws[7].vertices[0].colour, c.second) << c.mode;
        EXPECT_FLOAT_EQ(draws[7].vertices[1].position.y, c.tip) << c.mode;
    }
}

TEST_F(GizmoTest, AnAreaDrawsItsRectangle)
{
    EmitterRecord& e = AddEmitter({0, 0, 0}, {-1, 0, 0});
    e.params.width = 4;
    e.params.height = 2;
    PublishAttachments();
    view->DrawEmitterGizmos(kIdentity, 0);
    const std::vector<std::pair<Vector3, Vector3>> lines = Lines();
    ASSERT_EQ(lines.size(), 7u);
    // Width 4 and height 2 reach 2 to either side in x and 1 in z. The four sides replace the
    // cross, so the count stays at 3 + 4 = 7.
    EXPECT_TRUE(Vec3NearlyEqual(lines[3].first, {-2, 0, -1}) && Vec3NearlyEqual(lines[3].second, {2, 0, -1}));
    EXPECT_TRUE(Vec3NearlyEqual(lines[6].first, {2, 0, -1}) && Vec3NearlyEqual(lines[6].second, {2, 0, 1}));
}

TEST_F(GizmoTest, NothingWithoutRowsOrWithEmittersHidden)
{
    view->DrawEmitterGizmos(kIdentity, 0);
    AddEmitter({0, 0, 0}, {-1, 0, 0});
    PublishAttachments();
    view->emittersShown = 0;
    view->DrawEmitterGizmos(kIdentity, 0);
    // Nothing is cleared between the two draw calls, so this one check covers both the empty table
    // and the hidden emitters.
    EXPECT_TRUE(draws.empty());
}

TEST_F(GizmoTest, TheAttachmentDirectionTurnsTheEmitterVectors)
{
    struct Case {
        Vector3 direction;
        Vector3 in, out;
    };
    // The turn carries (1, 0, 0) onto the negated direction. For direction (1, 0, 0) these are
    // opposite and many axes would do, so the rows pin the choice: a half turn about (0, -1, -1) /
    // sqrt 2 takes (0, 1, 0) to (0, 0, 1).
    const Case cases[] = {
        {{-1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, // carries (1, 0, 0) onto itself
        {{1, 0, 0}, {1, 0, 0}, {-1, 0, 0}}, // half around
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // about (0, -1, -1) / sqrt 2
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}},  // no triangles: no direction, no turn
        {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}, // (1, 0, 0) onto (0, 1, 0)
    };
    for (const Case& c : cases) {
        Vector3 v = c.in;
        C3DViewWindow::RotateIntoAttachmentFrame(c.direction, v);
        EXPECT_TRUE(Vec3NearlyEqual(v, c.out)) << c.direction.x << " " << c.direction.y << " -> " << v.x << " " << v.y
                                               << " " << v.z;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}

TEST_F(GizmoTest, CirclesHaveTrunc5rPlus7SegmentsUpTo50)
{
    struct Case {
        float radius;
        std::size_t vertices; // n + 1
    };
    // With trunc(5r + 7) segments, radius 0 gives 7, radius 1 gives 12, and radius 100 gives 507,
    // cut to 50. Radius -2 gives -3 and draws nothing, as do NaN and infinity.
    const Case cases[] = {{0.0f, 8}, {1.0f, 13}, {100.0f, 51}, {-2.0f, 0}, {std::nanf(""), 0}, {INFINITY, 0}};
    rdSetVertexFormat(D3DFVF_XYZ | D3DFVF_DIFFUSE, -1);
    for (const Case& c : cases) {
        draws.clear();
        view->DrawCircle({0, 0, 0}, c.radius, {1, 0, 0}, {0, 0, 1});
        if (c.vertices == 0) {
            EXPECT_TRUE(draws.empty()) << c.radius;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << c.radius;
        EXPECT_EQ(draws[0].type, "LINESTRIP");
        ASSERT_EQ(draws[0].vertices.size(), c.vertices) << c.radius;
        EXPECT_EQ(draws[0].vertices.front().colour, 0xFF0000u);
        EXPECT_TRUE(Vec3NearlyEqual(draws[0].vertices.front().position, draws[0].vertices.back().position));
    }
}

TEST_F(GizmoTest, TheCylinderIsDrawnUntransformedWithoutDepthTest)
{
    // the selected faces of the current material's object give the bounds
    MaterialRecord material;
    TestObject& selected = AddObject(1);
    selected.projections[0].flags = kProjectionSelected;
    records.back().material = &material;
    g_currentMaterial = &material;
    const struct {
        const char* what;
        std::vector<float> corners;
        std::size_t circleVertices; // segments + 1
        Vector3 axisTop;
    } cases[] = {
        {"a zero-size selection: point circles of 7 segments", std::vector<float>(9, 0.0f), 8, {1, -2, 0}},
        {"x 0..2, y 0..4: radius 1, 12 segments, centred", {0, 0, 0, 2, 0, 0, 0, 4, 0}, 13, {0, 2, 0}},
    };
    for (const auto& c : cases) {
        selected.positions = c.corners;
        // The records hold raw pointers into the test object's vectors, so they are published
        // again after positions is replaced.
        PublishObjects();
        view->target = {0, 0, 0};
        view->cylinderOffset = {1, 2, 0};
        BeginFrame();
        view->DrawCylinderGizmo();
        // two circles, then the axis and seam
        ASSERT_EQ(draws.size(), 3u) << c.what;
        EXPECT_EQ(draws[0].vertices.size(), c.circleVertices) << c.what;
        EXPECT_EQ(draws[2].type, "LINELIST");
        ASSERT_EQ(draws[2].vertices.size(), 8u);
        EXPECT_TRUE(Vec3NearlyEqual(draws[2].vertices[0].position, c.axisTop)) << c.what << ": offset with y negated";
        EXPECT_EQ(draws[2].vertices[0].colour, 0xFF0000u);
        EXPECT_EQ(draws[2].vertices[2].colour, 0x00FF00u);
        for (const DrawnPrimitive& d : draws)
            EXPECT_EQ(d.zEnable, static_cast<DWORD>(D3DZB_FALSE));
        // Depth testing must be back on after the gizmo, or whatever is drawn next would ignore
        // depth.
        DWORD z = 0;
        Device().GetRenderState(D3DRS_ZENABLE, &z);
        EXPECT_EQ(z, static_cast<DWORD>(D3DZB_TRUE));
    }
    // The global points at a local of this test, so it must not outlive it.
    g_currentMaterial = nullptr;
}

TEST_F(GizmoTest, EmitterArrowsGetTheirAxesFromTheDirection)
{
    EmitterRecord& e = AddEmitter({0, 0, 0}, {1, 0, 0});
    e.params.forward = {0, 0, 2};
    PublishAttachments();
    view->UpdateEmitterArrows();
    // A forward of length 2 still gives unit axes: right is (1, 0, 0), as in the {0, 0, 4} row of
    // PerpendicularVectorTest, and up is z cross x = (0, 1, 0).
    EXPECT_TRUE(Vec3NearlyEqual(e.params.right, {1, 0, 0}));
    EXPECT_TRUE(Vec3NearlyEqual(e.params.up, {0, 1, 0}));
}

TEST(PerpendicularVectorTest, ByWhichComponentsAreNonZero)
{
    struct Case {
        Vector3 in, out;
    };
    // One non-zero component gives a unit axis. With two or more, two of them are swapped and one
    // negated, without normalising: (1, 2, 0) gives (-2, 1, 0), and z is ignored when x and y are
    // both set. The zero vector leaves the output as it was, which the 9s show.
    const Case cases[] = {
        {{2, 0, 0}, {0, 1, 0}},   {{0, 3, 0}, {1, 0, 0}},   {{0, 0, 4}, {1, 0, 0}}, {{1, 2, 0}, {-2, 1, 0}},
        {{1, 2, 3}, {-2, 1, 0}},  {{1, 0, 3}, {-3, 0, 1}},  {{0, 2, 3}, {0, -3, 2}}, {{0, 0, 0}, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        Vector3 out{9, 9, 9};
        C3DViewWindow::PerpendicularVector(c.in, out);
        EXPECT_TRUE(Vec3Equal(out, c.out)) << c.in.x << " " << c.in.y << " " << c.in.z;
    }
}

} // namespace
