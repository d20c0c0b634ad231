/*
 * Drives the global texture window over small hand-made objects and reads the UVs back from their
 * records. The tests for rotation and reset compare them with worked-out coordinates, while the
 * cylinder tests first place the vertices around the y axis and then look at the range and spread
 * of the mapped UVs. The window, the current material, the undo counters and the cylinder settings
 * are globals shared between tests, so the fixture sets or restores them around each one.
 */
#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/tests/UvScene.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/DC.h"
#include "testing/TempRegistry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Objects of the current material on a 256 x 128 texture.
class UvPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sides differ on purpose: a step of 0.25 is 64 texels along u but 32 along v, so a
        // rotation done in plain UV units would give wrong numbers.
        image.CreateBitmap(256, 128);
        material.currentImage = &image;
        g_currentMaterial = &material;
        g_textureWindow.cylinderMapped = 0;
        g_textureWindow.alignToPixel = 0;
    }
    void TearDown() override
    {
        // The material is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        g_currentMaterial = nullptr;
        g_textureWindow.cylinderMapped = 0;
        g_editorCore.undoCounter = g_editorCore.undoTop = 0;
        C3DViewWindow& view = g_3dViewWindow;
        view.cylinderAngles[0] = view.cylinderAngles[1] = view.cylinderAngles[2] = 0;
        view.cylinderOffset = {0, 0, 0};
    }
    // One projection of `triangles` triangles on their own vertices.
    SceneObject& Object(int triangles, const std::vector<float>& uvs)
    {
        // The table does not grow when an object is added, so references returned earlier stay
        // valid while a test adds more, within the scene's default capacity of eight.
        SceneObject& record = scene.AddObject("o", nullptr, &material, {triangles}, uvs);
        record.projections[0].flags = kProjectionMapped | kProjectionSelected;
        return record;
    }
    static void Mark(SceneObject& record, std::initializer_list<int> corners)
    {
        // Corners are counted through all triangles: 4 is corner 1 of triangle 1. As vertices are
        // not shared, it is also the vertex number.
        for (int corner : corners)
            record.faces[corner / 3].cornerMarks[corner % 3] = 1;
    }
    static std::vector<float> Uvs(const SceneObject& record)
    {
        // The two pointers select the range constructor, which copies the floats, so the result
        // does not follow later edits.
        return {record.uvs, record.uvs + 2 * record.vertexCount};
    }

    TempRegistry registry;
    CBitmap image;
    MaterialRecord material;
    // Declared last and so destroyed first: the table is freed while the material its records
    // point to still exists.
    UvScene scene;
};

} // namespace

TEST_F(UvPlacementTest, RotateTurnsTheSelectedEdgeAlongU)
{
    // corners (0.5, 0.25), (0.5, 0.75), (0.25, 0.25): the marked edge runs along +v
    SceneObject& turned = Object(1, {0.5f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f});
    // Corner 0 stays in place as the pivot. Corner 2 lies 64 texels towards -u of it and so ends
    // 64 texels towards +v, which is 0.5 of the height: v goes from 0.25 to 0.75.
    Mark(turned, {0, 1});
    SceneObject& one = Object(1, {0.5f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f});
    Mark(one, {0});
    SceneObject& three = Object(1, {0.5f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f});
    Mark(three, {0, 1, 2});
    g_textureWindow.RotateBySelectedEdge();
    // 64 texels along v on 256 x 128 become 64 texels along u: 0.25 of the width
    const std::vector<float> rotated = Uvs(turned);
    const std::vector<float> expected = {0.5f, 0.25f, 0.75f, 0.25f, 0.5f, 0.75f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(rotated[i], expected[i], 1e-6) << i;
    // One or three marked corners do not name an edge, so these objects keep their exact values.
    EXPECT_EQ(Uvs(one), (std::vector<float>{0.5f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f}));
    EXPECT_EQ(Uvs(three), (std::vector<float>{0.5f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f}));
}

TEST_F(UvPlacementTest, RotateWorksOnlyOnShownObjects)
{
    // This record is not g_currentMaterial, so the object stays as it is although its marked
    // corners form the same edge as in the test above.
    MaterialRecord other;
    SceneObject& hidden = scene.AddObject("other", nullptr, &other, {1}, {0.5f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f});
    Mark(hidden, {0, 1});
    g_textureWindow.RotateBySelectedEdge();
    EXPECT_EQ(Uvs(hidden), (std::vector<float>{0.5f, 0.25f, 0.5f, 0.75f, 0.25f, 0.25f}));
}

TEST_F(UvPlacementTest, ResetPutsTheFirstVertexAtTheOrigin)
{
    // Three UV pairs serve six vertices, so the second triangle repeats the first. Subtracting
    // vertex 0, (0.5, 0.25), from all of them gives (0, 0), (0.25, 0) and (0, 0.25) twice; these
    // fractions are exact in binary, which allows EXPECT_EQ.
    SceneObject& record = Object(2, {0.5f, 0.25f, 0.75f, 0.25f, 0.5f, 0.5f});
    SceneObject& unselected = Object(1, {0.5f, 0.25f, 0.75f, 0.25f, 0.5f, 0.5f});
    unselected.projections[0].flags = kProjectionMapped;
    const int before = g_editorCore.undoCounter;
    g_textureWindow.ResetProjectionPosition();
    EXPECT_EQ(Uvs(record), (std::vector<float>{0, 0, 0.25f, 0, 0, 0.25f, 0, 0, 0.25f, 0, 0, 0.25f}));
    EXPECT_EQ(Uvs(unselected), (std::vector<float>{0.5f, 0.25f, 0.75f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(g_editorCore.undoCounter, before + 1);
}

namespace {

// A triangle of the cylinder around the y axis: corners at angles a, b, c
// (radians from +z towards +x), at heights 0, 1, 2.
void PlaceOnCylinder(SceneObject& record, int triangle, float a, float b, float c)
{
    const float angles[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        // Corner k of the triangle is vertex 3 * triangle + k, which holds only while the object's
        // vertices are not shared.
        float* p = record.positions + 3 * (3 * triangle + k);
        p[0] = std::sin(angles[k]), p[1] = static_cast<float>(k), p[2] = std::cos(angles[k]);
    }
}

bool Inside(const std::vector<float>& uvs, float minU, float minV, float maxU, float maxV)
{
    // The small tolerance allows for rounding on the border of the rectangle.
    for (std::size_t i = 0; i < uvs.size(); i += 2)
        if (uvs[i] < minU - 1e-5f || uvs[i] > maxU + 1e-5f || uvs[i + 1] < minV - 1e-5f || uvs[i + 1] > maxV + 1e-5f)
            return false;
    return true;
}

} // namespace

TEST_F(UvPlacementTest, CylinderMappingStaysInItsFirstRectangle)
{
    // These UVs span u 0.25 to 0.5 and v 0.25 to 0.75. cylinderRect stores this as min u, min v,
    // max u, max v, so index 0 is 0.25 and index 3 is 0.75.
    SceneObject& record = Object(1, {0.25f, 0.25f, 0.5f, 0.25f, 0.25f, 0.75f});
    PlaceOnCylinder(record, 0, 1.0f, 2.0f, 2.5f);
    g_textureWindow.ApplyCylinderMapping();
    EXPECT_EQ(g_textureWindow.cylinderMapped, 1);
    EXPECT_EQ(record.projections[0].cylinderRect[0], 0.25f);
    EXPECT_EQ(record.projections[0].cylinderRect[3], 0.75f);
    EXPECT_TRUE(Inside(Uvs(record), 0.25f, 0.25f, 0.5f, 0.75f));
    // turned, the next mapping keeps the rectangle
    g_3dViewWindow.cylinderAngles[2] = 0.5f;
    g_textureWindow.ApplyCylinderMapping();
    EXPECT_TRUE(Inside(Uvs(record), 0.25f, 0.25f, 0.5f, 0.75f));
    // after Undo it is measured again from the UVs as they are
    g_editorCore.undoCounter = g_editorCore.undoTop = 1;
    g_textureWindow.SwapUndoSnapshot(false);
    // The cleared flag is what makes the next mapping measure the rectangle again instead of using
    // the stored one.
    EXPECT_EQ(g_textureWindow.cylinderMapped, 0);
    // Even entries are u and odd ones v, so every vertex moves to (2, 3), well away from the old
    // rectangle. A rectangle that had been kept would still start at 0.25.
    for (int i = 0; i < 6; ++i)
        record.uvs[i] = 2.0f + static_cast<float>(i % 2);
    g_textureWindow.ApplyCylinderMapping();
    EXPECT_EQ(record.projections[0].cylinderRect[0], 2.0f);
    EXPECT_EQ(record.projections[0].cylinderRect[1], 3.0f);
}

TEST_F(UvPlacementTest, ASeamTriangleShiftsByAWholeTexture)
{
    // angles 0.2, -0.2, 0.3 give u near 0.97, 0.03 and 0.95: the middle corner jumps by +1
    SceneObject& record = Object(1, {0, 0, 1, 0, 0, 1});
    PlaceOnCylinder(record, 0, 0.2f, -0.2f, 0.3f);
    g_textureWindow.ApplyCylinderMapping();
    const std::vector<float> uvs = Uvs(record);
    EXPECT_GT(uvs[2], 1.0f);
    // With the middle corner at about 1.03 the spread is near 0.08. Without the shift it would be
    // over 0.9, and the triangle would stretch back across the whole texture.
    const float spread = std::max({uvs[0], uvs[2], uvs[4]}) - std::min({uvs[0], uvs[2], uvs[4]});
    EXPECT_LT(spread, 0.1f);
}

TEST_F(UvPlacementTest, TheFirstCornerFarFromBothOthersCrossesTheSeam)
{
    // u is 1 - angle / 2 pi for positive angles and -angle / 2 pi for negative ones
    struct Case {
        float angles[3];
        int moved;  // the corner that crosses, -1 for none
        float side; // +1: it lands above 1, -1: below 0
    };
    // The corner that lies alone on its side of the seam moves towards the other two. In the first
    // case u is about 0.03, 0.97 and 0.95, so corner 0 goes up to 1.03; in the fourth it is 0.97,
    // 0.03 and 0.05, so corner 0 goes down to -0.03. The last case has no seam between its
    // corners, and nothing moves.
    const Case cases[] = {
        {{-0.2f, 0.2f, 0.3f}, 0, 1},
        {{0.2f, 0.3f, -0.2f}, 2, 1},
        {{-0.2f, -0.3f, 0.2f}, 2, -1},
        {{0.2f, -0.2f, -0.3f}, 0, -1},
        {{0.2f, 0.3f, 0.4f}, -1, 0},
    };
    for (const Case& c : cases) {
        // Each case brings a new object, whose rectangle has to be measured rather than taken as
        // already known.
        g_textureWindow.cylinderMapped = 0;
        SceneObject& record = Object(1, {0, 0, 1, 0, 0, 1});
        PlaceOnCylinder(record, 0, c.angles[0], c.angles[1], c.angles[2]);
        g_textureWindow.ApplyCylinderMapping();
        const std::vector<float> uvs = Uvs(record);
        for (int k = 0; k < 3; ++k) {
            const float u = uvs[2 * k];
            // A `moved` of -1 matches no corner, so that case requires all three to stay between 0
            // and 1.
            const float side = u > 1 ? 1.0f : u < 0 ? -1.0f : 0.0f;
            EXPECT_EQ(side, k == c.moved ? c.side : 0.0f) << "corner " << k << " of the case moving " << c.moved;
        }
        const float spread = std::max({uvs[0], uvs[2], uvs[4]}) - std::min({uvs[0], uvs[2], uvs[4]});
        EXPECT_LT(spread, 0.1f) << c.moved;
        // Deselected, so that the mapping of the next case leaves this object alone.
        record.projections[0].flags = kProjectionMapped;
    }
}

TEST_F(UvPlacementTest, CylinderGuardsKeepEveryUvFinite)
{
    struct Case {
        const char* what;
        float heights[3];
        Vector3 offset;
        std::vector<float> uvs;
        float expectedV; // every v, or NAN when not checked
    };
    const std::vector<Case> cases = {
        {"a ring across the axis", {1, 1, 1}, {0, 0, 0}, {0, 0, 1, 0, 0, 1}, 0.0f},
        // the z reference is a little longer than 1: a cosine of 1 + 1e-7
        {"a cosine above 1", {0, 1, 2}, {0, 0, 1e-7f}, {0, 0, 1, 0, 0, 1}, NAN},
        // the unmapped corner is left out of the rectangle
        {"a partly unmapped projection", {0, 1, 2}, {0, 0, 0}, {0.25f, 0.25f, 0.5f, 0.5f, -1234, -1234}, NAN},
        {"no mapped corner", {0, 1, 2}, {0, 0, 0}, {-1234, -1234, -1234, -1234, -1234, -1234}, NAN},
    };
    for (const Case& c : cases) {
        g_textureWindow.cylinderMapped = 0;
        g_3dViewWindow.cylinderOffset = c.offset;
        SceneObject& record = Object(1, c.uvs);
        // The three corners share x = 0 and z = 5 and differ at most in height. Equal heights
        // leave no height range to divide by, and the first case expects v = 0 there.
        for (int k = 0; k < 3; ++k) {
            float* p = record.positions + 3 * k;
            p[0] = 0, p[1] = c.heights[k], p[2] = 5;
        }
        g_textureWindow.ApplyCylinderMapping();
        for (float value : Uvs(record))
            EXPECT_TRUE(std::isfinite(value)) << c.what;
        for (int k = 0; k < 3 && !std::isnan(c.expectedV); ++k)
            EXPECT_EQ(record.uvs[2 * k + 1], c.expectedV) << c.what;
        // Deselecting also preserves the measured rectangle, which is read after the loop.
        record.projections[0].flags = kProjectionMapped;
    }
    // Each case added one object, so the record index is the case index. Record 2 had mapped
    // corners at 0.25 and 0.5 only; had -1234 been counted, the minimum would show it.
    const float* rect = SceneObjectTable.records[2].projections[0].cylinderRect;
    EXPECT_EQ(rect[0], 0.25f);
    EXPECT_EQ(rect[3], 0.5f);
    // With no mapped corner to measure, the rectangle falls back to 0 to 1 in u.
    rect = SceneObjectTable.records[3].projections[0].cylinderRect;
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[2], 1.0f);
}
