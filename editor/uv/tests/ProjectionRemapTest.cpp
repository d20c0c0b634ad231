/*
 * Runs the remap and pixels-per-metre commands on a small quad and checks texture coordinates,
 * stored vectors, undo steps and message boxes. The commands work on the global g_editorCore and
 * the current material, so the fixture points that global at its own material, Reset restores the
 * quad, and TearDown puts the globals back. A remap projects positions onto the plane given by
 * normal and up, scales the result, and moves it to the old minimum. Answers to message boxes are
 * queued before the call that asks.
 */
#include "editor/app/EditorCore.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/tests/UvScene.h"
#include "platform/mfc/DC.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempRegistry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Box {
    float minU, minV, maxU, maxV;
};

// One object of the current material with one projection over a quad of
// four shared vertices (two triangles), on a 256 x 256 texture. The quad's
// positions lie at x 1..3, y 1..2, z 0: seen from the front its plane
// coordinates are all negative, 2 wide and 1 tall.
class ProjectionRemapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image.CreateBitmap(256, 256);
        material.currentImage = &image;
        g_currentMaterial = &material;
        record = &scene.AddObject("plate", nullptr, &material, {2});
        // The two triangles share vertices 0 and 2, so a remap that worked by corner instead of by
        // vertex would transform those twice.
        const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::copy(quad, quad + 6, record->triangles);
        Reset();
    }
    // Also called between table rows, because a remap leaves new coordinates, flags and vectors
    // behind.
    void Reset()
    {
        material.currentImage = &image;
        const float positions[12] = {1, 1, 0, 3, 1, 0, 3, 2, 0, 1, 2, 0};
        std::copy(positions, positions + 12, record->positions);
        SetUvs({0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.375f, 0.5f, 0.375f});
        // Clearing the record drops stored vectors from an earlier row, but also the triangle
        // count, which has to be set again.
        Projection() = ProjectionRecord{};
        Projection().triangleCount = 2;
        Projection().flags = kProjectionMapped | kProjectionSelected;
        // The counter starts at -1, so the first undo step brings it to 0 and -1 proves that none
        // was taken.
        g_editorCore.undoCounter = g_editorCore.undoTop = -1;
    }
    // The material and image are members of the fixture, so the global pointer must not outlive
    // it; density and flip go back to 1 and 0 for later tests.
    void TearDown() override
    {
        g_currentMaterial = nullptr;
        g_editorCore.undoCounter = g_editorCore.undoTop = 0;
        g_editorCore.pixelsPerMetreU = g_editorCore.pixelsPerMetreV = 1.0f;
        g_editorCore.flipMaxDir = 0;
    }

    ProjectionRecord& Projection() { return record->projections[0]; }
    void SetUvs(const std::vector<float>& uvs) { std::copy(uvs.begin(), uvs.end(), record->uvs); }
    std::vector<float> Uvs() const { return {record->uvs, record->uvs + 8}; }
    Box UvBox() const
    {
        // The box starts inside out, so the first vertex sets both limits.
        Box box{1e30f, 1e30f, -1e30f, -1e30f};
        for (int v = 0; v < 4; ++v) {
            box.minU = std::min(box.minU, record->uvs[2 * v]), box.maxU = std::max(box.maxU, record->uvs[2 * v]);
            box.minV = std::min(box.minV, record->uvs[2 * v + 1]), box.maxV = std::max(box.maxV, record->uvs[2 * v + 1]);
        }
        return box;
    }
    bool AllFinite() const
    {
        for (int i = 0; i < 2 * record->vertexCount; ++i)
            if (!std::isfinite(record->uvs[i]))
                return false;
        return true;
    }
    void ExpectBox(const Box& expected, const std::string& what) const
    {
        const Box box = UvBox();
        EXPECT_NEAR(box.minU, expected.minU, 1e-6) << what;
        EXPECT_NEAR(box.minV, expected.minV, 1e-6) << what;
        EXPECT_NEAR(box.maxU, expected.maxU, 1e-6) << what;
        EXPECT_NEAR(box.maxV, expected.maxV, 1e-6) << what;
    }

    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    CBitmap image;
    MaterialRecord material;
    UvScene scene;
    SceneObject* record = nullptr;
};

constexpr Vector3 kFront{0, 0, -1}, kUpY{0, 1, 0};

TEST_F(ProjectionRemapTest, RemapKeepsTheTexelSizeAndPlace)
{
    struct Case {
        const char* what;
        std::vector<float> uvs;
        bool texture;
        Box expected;
    };
    // With a texture, 64 by 32 texels cover a plane of 2 by 1 and keep their size and old minimum.
    // Without one the scale is 1 / 2 on both axes, so the box is 1 by 0.5 from (0.5, 0.25). In the
    // second row 128 by 128 texels are stretched over the plane axis by axis, hence a square box
    // on a plane that is not square.
    const std::vector<Case> cases = {
        // 64 x 32 texels at (0.5, 0.25) over a plane 2 x 1: the same texels
        {"all-negative plane coordinates", {0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.375f, 0.5f, 0.375f}, true,
         {0.5f, 0.25f, 0.75f, 0.375f}},
        // one point counts as 0..0.5: 128 x 128 texels from (0, 0)
        {"coinciding old UVs", {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, true, {0, 0, 0.5f, 0.5f}},
        // 32 x 64 texels on a plane wider than tall: the sides are exchanged
        {"wide against tall", {0.5f, 0.25f, 0.625f, 0.25f, 0.625f, 0.5f, 0.5f, 0.5f}, true,
         {0.5f, 0.25f, 0.75f, 0.375f}},
        {"without a texture the longer side spans 1", {0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.375f, 0.5f, 0.375f},
         false, {0.5f, 0.25f, 1.5f, 0.75f}},
        {"unmapped corners do not count", {0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.375f, -1234, -1234}, true,
         {0.5f, 0.25f, 0.75f, 0.375f}},
    };
    for (const Case& c : cases) {
        SetUvs(c.uvs);
        // The mapped bit is left out so that the remap has to set it.
        Projection().flags = kProjectionSelected;
        material.currentImage = c.texture ? &image : nullptr;
        g_editorCore.RemapSelected(kFront, kUpY);
        ExpectBox(c.expected, c.what);
        EXPECT_EQ(Projection().flags, kProjectionSelected | kProjectionMapped | kProjectionVectorsSet) << c.what;
        EXPECT_EQ(Projection().normal[2], -1.0f) << c.what;
        EXPECT_EQ(Projection().up[1], 1.0f) << c.what;
    }
    // each shared vertex is projected, scaled and moved once: corner (1, 1) is the plane's maximum
    material.currentImage = &image;
    SetUvs({0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.375f, 0.5f, 0.375f});
    g_editorCore.RemapSelected(kFront, kUpY);
    // Vertex 0 at (1, 1) projects to (-1, -1), the upper end of u -3 to -1 and v -2 to -1, and so
    // lands on the old maximum.
    EXPECT_FLOAT_EQ(record->uvs[0], 0.75f);
    EXPECT_FLOAT_EQ(record->uvs[1], 0.375f);
}

TEST_F(ProjectionRemapTest, RemapOnlyTouchesSelectedProjectionsOfShownObjects)
{
    const std::vector<float> before = Uvs();
    Projection().flags = kProjectionMapped;
    g_editorCore.RemapSelected(kFront, kUpY);
    EXPECT_EQ(Uvs(), before);
    Projection().flags = kProjectionSelected;
    MaterialRecord other;
    // A change of current material takes the object out of the remap although its projection is
    // still selected.
    g_currentMaterial = &other;
    g_editorCore.RemapSelected(kFront, kUpY);
    EXPECT_EQ(Uvs(), before);
    EXPECT_EQ(g_editorCore.undoCounter, 1); // each command takes its undo step
}

TEST_F(ProjectionRemapTest, GuardsKeepEveryUvFinite)
{
    struct Case {
        const char* what;
        std::vector<float> positions;
        Vector3 normal, up;
        bool automatic;
        bool unchanged;
    };
    // In the first three rows no plane can be built: the triangles have no area, or normal and up
    // have no cross product to give a sideways axis. The projection then keeps its coordinates,
    // flags and vectors. In the last two the plane is valid but an extent is 0, and dividing by it
    // would give coordinates that are not finite.
    const std::vector<Case> cases = {
        {"a degenerate projection", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {}, true, true},
        {"a normal along up", {1, 1, 0, 3, 1, 0, 3, 2, 0, 1, 2, 0}, {0, 1, 0}, {0, 1, 0}, false, true},
        {"a zero normal", {1, 1, 0, 3, 1, 0, 3, 2, 0, 1, 2, 0}, {0, 0, 0}, {0, 1, 0}, false, true},
        {"a zero-height projection", {1, 1, 0, 3, 1, 0, 3, 1, 0, 1, 1, 0}, kFront, kUpY, false, false},
        {"a point", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, kFront, kUpY, false, false},
    };
    // The scaling differs with and without a texture, so the guards are tried on both paths.
    for (const bool texture : {true, false}) {
        for (const Case& c : cases) {
            Reset();
            material.currentImage = texture ? &image : nullptr;
            std::copy(c.positions.begin(), c.positions.end(), record->positions);
            Projection().flags = kProjectionSelected | kProjectionMapped;
            const std::vector<float> before = Uvs();
            if (c.automatic)
                g_editorCore.RemapAutomatic();
            else
                g_editorCore.RemapSelected(c.normal, c.up);
            EXPECT_TRUE(AllFinite()) << c.what;
            if (c.unchanged) {
                EXPECT_EQ(Uvs(), before) << c.what;
                EXPECT_EQ(Projection().flags, kProjectionSelected | kProjectionMapped) << c.what;
                EXPECT_EQ(Projection().normal[0], 0.0f) << c.what;
            } else {
                EXPECT_EQ(UvBox().minV, UvBox().maxV) << c.what; // no height: every v at the old minimum
                EXPECT_FLOAT_EQ(UvBox().minV, 0.25f) << c.what;
            }
        }
    }
}

TEST_F(ProjectionRemapTest, FixedDirectionsFollowFlipMaxDir)
{
    CDravolinth2000View view;
    // The view passes flipMaxDir on to the fixed vectors: FRONT with the flip gives the normal
    // that LEFT gives without it, and the other way round.
    const struct {
        UINT id;
        std::uint32_t flip;
        Vector3 normal;
    } cases[] = {
        {ID_REMAP_FRONT, 0, {0, 0, -1}}, {ID_REMAP_FRONT, 1, {1, 0, 0}},  {ID_REMAP_BACK, 1, {-1, 0, 0}},
        {ID_REMAP_TOP, 1, {0, -1, 0}},   {ID_REMAP_LEFT, 0, {1, 0, 0}},   {ID_REMAP_RIGHT, 0, {-1, 0, 0}},
        {ID_REMAP_LEFT, 1, {0, 0, -1}},  {ID_REMAP_BOTTOM, 0, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        g_editorCore.flipMaxDir = c.flip;
        EXPECT_TRUE(view.OnCmdMsg(c.id, CommandPass::Execute, nullptr));
        const ProjectionRecord& p = Projection();
        EXPECT_TRUE(Vec3Equal({p.normal[0], p.normal[1], p.normal[2]}, c.normal)) << c.id << " flip " << c.flip;
    }
}

TEST_F(ProjectionRemapTest, RemapByTriangleUsesTheDetectedVectors)
{
    CDravolinth2000View view;
    g_projectionWindow.vectorsDetected = 0;
    const std::vector<float> before = Uvs();
    // The command counts as handled even when there are no detected vectors to use; it then takes
    // no undo step and changes nothing.
    EXPECT_TRUE(view.OnCmdMsg(ID_REMAP_TRIANGLE, CommandPass::Execute, nullptr));
    EXPECT_EQ(Uvs(), before);
    EXPECT_EQ(g_editorCore.undoCounter, -1);
    g_projectionWindow.vectorsDetected = 1;
    g_projectionWindow.detectedNormal = {0, 0, 1};
    g_projectionWindow.detectedUp = {0, 1, 0};
    EXPECT_TRUE(view.OnCmdMsg(ID_REMAP_TRIANGLE, CommandPass::Execute, nullptr));
    EXPECT_EQ(Projection().normal[2], 1.0f);
    // The window is global and TearDown does not reset it.
    g_projectionWindow.vectorsDetected = 0;
}

constexpr unsigned kErrorStyle = MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL;
constexpr unsigned kWarningStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_SYSTEMMODAL;

TEST_F(ProjectionRemapTest, PixelsPerMeterNeedsOneSelectedProjection)
{
    SceneObject& second = scene.AddObject("other", nullptr, nullptr, {1});
    const struct {
        const char* what;
        std::uint16_t first, second;
        const char* text;
    } cases[] = {
        {"none", kProjectionMapped, kProjectionMapped, "A projection must be selected !!!!"},
        // another material's projection counts too
        {"two", kProjectionSelected, kProjectionSelected, "Only one projection can be selected !!!!"},
    };
    // The list of shown boxes grows over the whole test, so the expected size rises with each call
    // and back() is the newest box.
    std::size_t shown = 0;
    for (const auto& c : cases) {
        Projection().flags = c.first;
        second.projections[0].flags = c.second;
        boxes.Answer(IDOK);
        g_editorCore.DetectPixelsPerMeter();
        ASSERT_EQ(boxes.Shown().size(), ++shown) << c.what;
        EXPECT_EQ(boxes.Shown().back().text, c.text) << c.what;
        EXPECT_EQ(boxes.Shown().back().caption, "Error") << c.what;
        EXPECT_EQ(boxes.Shown().back().flags, kErrorStyle) << c.what;
    }
    EXPECT_EQ(g_editorCore.undoCounter, -1);
    // A freed scene table must be answered like a scene without a selection.
    FreeSceneObjectTable();
    boxes.Answer(IDOK);
    g_editorCore.DetectPixelsPerMeter();
    ASSERT_EQ(boxes.Shown().size(), ++shown);
    EXPECT_EQ(boxes.Shown().back().text, "A projection must be selected !!!!");
}

TEST_F(ProjectionRemapTest, PixelsPerMeterWithoutVectorsAsksFirst)
{
    const std::vector<float> before = Uvs();
    // The fixture's projection has no vectors set, so measuring needs a remap first and asks
    // before changing anything. No leaves coordinates, flags, undo counter and density untouched.
    boxes.Answer(IDNO);
    g_editorCore.DetectPixelsPerMeter();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Cannot detect normal and up vectors\nfor selected projection. The projection\n"
                                     "will be remaped.\n\nDo you want to continue ?");
    EXPECT_EQ(boxes.Shown()[0].caption, "Warning");
    EXPECT_EQ(boxes.Shown()[0].flags, kWarningStyle);
    EXPECT_EQ(Uvs(), before);
    EXPECT_EQ(Projection().flags, kProjectionMapped | kProjectionSelected);
    EXPECT_EQ(g_editorCore.undoCounter, -1);
    EXPECT_EQ(g_editorCore.pixelsPerMetreU, 1.0f);

    // Yes: the detected normal is -z with up +x, so the plane is 1 wide and
    // 2 tall and the 64 x 32 texels are exchanged: 32 texels per metre
    boxes.Answer(IDYES);
    // The old 64 by 32 texels become 32 by 64 to match the plane of 1 by 2, hence 32 on both axes
    // and a box of 32 / 256 = 0.125 by 64 / 256 = 0.25.
    g_editorCore.DetectPixelsPerMeter();
    EXPECT_EQ(g_editorCore.undoCounter, 0);
    EXPECT_TRUE(Projection().flags & kProjectionVectorsSet);
    EXPECT_EQ(Projection().normal[2], -1.0f);
    EXPECT_EQ(Projection().up[0], 1.0f);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreU, 32.0f);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreV, 32.0f);
    ExpectBox({0.5f, 0.25f, 0.625f, 0.5f}, "remapped at 32 texels per metre");

    // with vectors: the values only
    SetUvs({0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f});
    // The vectors are set now, so nothing is asked or remapped: 0.5 * 256 = 128 texels over 1 by 2
    // metres give 128 and 64, and the undo counter stays at 0.
    g_editorCore.DetectPixelsPerMeter();
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(Uvs(), (std::vector<float>{0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f}));
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreU, 128.0f);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreV, 64.0f);
    EXPECT_EQ(g_editorCore.undoCounter, 0);
}

TEST_F(ProjectionRemapTest, PixelsPerMeterGuards)
{
    // an axis without extent keeps its value
    const float line[12] = {1, 1, 0, 3, 1, 0, 3, 1, 0, 1, 1, 0};
    // All y are 1, so seen from the front the plane is 2 wide and 0 tall: u gives 64 / 2 = 32,
    // while v has no length to divide by and keeps the 7 set below.
    std::copy(line, line + 12, record->positions);
    // With vectors already set no question is asked, and no answer is queued in this test.
    Projection().flags |= kProjectionVectorsSet;
    std::copy(&kFront.x, &kFront.x + 3, Projection().normal);
    std::copy(&kUpY.x, &kUpY.x + 3, Projection().up);
    g_editorCore.pixelsPerMetreV = 7.0f;
    g_editorCore.DetectPixelsPerMeter();
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreU, 32.0f);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreV, 7.0f);

    // a projection without triangles measures nothing
    Projection().triangleCount = 0;
    // The vectors bit is off here, yet no box appears: an empty projection ends the command before
    // the question. The 32 checked below is left from the measurement above.
    Projection().flags = kProjectionSelected;
    g_editorCore.DetectPixelsPerMeter();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(g_editorCore.undoCounter, -1);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreU, 32.0f);
    EXPECT_EQ(Projection().flags, kProjectionSelected);
}

TEST_F(ProjectionRemapTest, ApplyPixelsPerMeter)
{
    const std::vector<float> before = Uvs();
    // The reverse of the measurement: the density is given and the coordinates change to suit it.
    g_editorCore.pixelsPerMetreU = g_editorCore.pixelsPerMetreV = 64.0f;
    boxes.Answer(IDNO);
    g_editorCore.ApplyPixelsPerMeter();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Cannot detect normal and up vectors\nfor some selected projections. These\n"
                                     "projections will be remaped.\n\nDo you want to continue ?");
    EXPECT_EQ(boxes.Shown()[0].flags, kWarningStyle);
    EXPECT_EQ(Uvs(), before);
    EXPECT_EQ(g_editorCore.undoCounter, -1);

    boxes.Answer(IDYES);
    g_editorCore.ApplyPixelsPerMeter();
    // The undo step depends on the answer: No left the counter at -1, Yes brings it to 0.
    EXPECT_EQ(g_editorCore.undoCounter, 0);
    EXPECT_TRUE(Projection().flags & kProjectionVectorsSet);
    // 64 texels per metre over the detected plane of 1 x 2 metres on 256: 0.25 x 0.5 from the old minimum
    ExpectBox({0.5f, 0.25f, 0.75f, 0.75f}, "applied");
}

} // namespace
