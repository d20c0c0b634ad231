/*
 * Measures a projection's texture extent in texels and detects a facing direction from triangle
 * positions, both through the fixture's own EditorCore. A measurement builds a fresh one-object
 * scene as record 0, while the texture size comes from the global current material, which TearDown
 * clears. With no current material the expected extents follow from 128 by 128 texels.
 */
#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/tests/UvScene.h"
#include "foundation/Vector3.h"
#include "testing/TempRegistry.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

class ProjectionMeasureTest : public ::testing::Test {
protected:
    void TearDown() override { g_currentMaterial = nullptr; }

    struct Measure {
        int w, h;
        float minU, minV;
    };
    Measure MeasureOf(const std::vector<float>& uvs, int triangles = 1)
    {
        UvScene scene;
        scene.AddObject("o", nullptr, nullptr, {triangles}, uvs);
        Measure m{};
        core.MeasureProjectionUv(0, 0, &m.w, &m.h, &m.minU, &m.minV);
        return m;
    }

    TempRegistry registry;
    EditorCore core;
};

} // namespace

TEST_F(ProjectionMeasureTest, ExtentInTexelsOfTheCurrentTexture)
{
    constexpr float kUnmapped = -1234.0f;
    struct Case {
        const char* what;
        std::vector<float> uvs; // one triangle's three corners
        int w, h;
        float minU, minV;
    };
    // Sizes are the coordinate span times 128: u from 0.25 to 0.75 gives 64. An axis without span
    // counts as 0 to 0.5, so it gives 64 with a minimum of 0, while the other axis keeps its own
    // values. In the last row 0.001 * 128 is cut down to 0.
    const std::vector<Case> cases = {
        {"spread", {0.25f, 0.5f, 0.75f, 0.5f, 0.25f, 0.625f}, 64, 16, 0.25f, 0.5f},
        {"coinciding corners span 0 to 0.5", {0.3f, 0.4f, 0.3f, 0.4f, 0.3f, 0.4f}, 64, 64, 0, 0},
        {"one axis coinciding", {0.3f, 0.4f, 0.55f, 0.4f, 0.3f, 0.4f}, 32, 64, 0.3f, 0},
        {"unmapped corners do not count", {0.25f, 0.5f, kUnmapped, kUnmapped, 0.75f, 0.75f}, 64, 32, 0.25f, 0.5f},
        {"an unmapped u alone makes the corner unmapped", {0.25f, 0.5f, kUnmapped, 0.0f, 0.75f, 0.75f}, 64, 32, 0.25f, 0.5f},
        {"no mapped corner", {kUnmapped, kUnmapped, kUnmapped, kUnmapped, kUnmapped, kUnmapped}, 64, 64, 0, 0},
        {"huge extents saturate", {0, 0, 1e30f, 0, 0, 1e-3f}, INT_MAX, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Measure m = MeasureOf(c.uvs);
        EXPECT_EQ(m.w, c.w) << c.what;
        EXPECT_EQ(m.h, c.h) << c.what;
        EXPECT_FLOAT_EQ(m.minU, c.minU) << c.what;
        EXPECT_FLOAT_EQ(m.minV, c.minV) << c.what;
    }
}

TEST_F(ProjectionMeasureTest, WithoutTrianglesNothingIsMeasured)
{
    // The negative sizes let a caller tell an empty projection from one whose corners are all
    // unmapped, which measures 64 by 64 in the test above.
    const Measure m = MeasureOf({0.1f, 0.1f}, 0);
    EXPECT_LT(m.w, 0);
    EXPECT_LT(m.h, 0);
    EXPECT_FLOAT_EQ(m.minU, 7654321.0f);
}

TEST_F(ProjectionMeasureTest, TheCurrentMaterialsImageGivesTheTextureSize)
{
    MaterialRecord material;
    CBitmap image;
    image.CreateBitmap(256, 64);
    material.currentImage = &image;
    // The measured object has no material of its own; the size of 256 by 64 is found through this
    // pointer.
    g_currentMaterial = &material;
    const Measure m = MeasureOf({0, 0, 0.5f, 0, 0, 0.5f});
    EXPECT_EQ(m.w, 128);
    EXPECT_EQ(m.h, 32);
}

TEST_F(ProjectionMeasureTest, DetectedVectorsFaceTheTriangles)
{
    struct Case {
        const char* what;
        std::vector<float> positions; // three corners per triangle
        Vector3 normal, up;
    };
    const float r = 1.0f / std::sqrt(3.0f);
    // The expected normals follow (third - first) x (second - first), and up is the axis where the
    // normal's magnitude is smallest, the first such axis on a tie. Where the triangles' normals
    // cancel, the first triangle's is used.
    const std::vector<Case> cases = {
        {"normal +Y gives up +X", {0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"normal +X gives up +Y", {0, 0, 0, 0, 0, 1, 0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"a diagonal ties to the first axis", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-r, -r, -r}, {1, 0, 0}},
        {"opposite faces fall back to the first", {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {"a degenerate triangle adds nothing", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        UvScene scene;
        const int triangles = static_cast<int>(c.positions.size() / 9);
        SceneObject& object = scene.AddObject("o", nullptr, nullptr, {triangles});
        std::copy(c.positions.begin(), c.positions.end(), object.positions);
        float normal[3], up[3];
        EXPECT_EQ(core.DetectVectors(0, object.triangles, triangles, normal, up), 0);
        // Normalising can round, so the normal gets a tolerance.
        EXPECT_NEAR(normal[0], c.normal.x, 1e-6) << c.what;
        EXPECT_NEAR(normal[1], c.normal.y, 1e-6) << c.what;
        EXPECT_NEAR(normal[2], c.normal.z, 1e-6) << c.what;
        EXPECT_TRUE(Vec3Equal({up[0], up[1], up[2]}, c.up)) << c.what;
    }
}
