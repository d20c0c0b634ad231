/*
 * Checks the thumbnail helpers with tables of inputs and expected results, then the functions that
 * change selected, hidden and mapped flags across a scene. LayoutThumbnail turns a texel extent
 * into offsets and a scale, and ThumbnailPoint applies that layout to texture coordinates. The
 * flag test runs its steps on one scene reached through the global SceneObjectTable, so later
 * expectations depend on the flags left by earlier steps.
 */
#include "editor/uv/ProjectionList.h"
#include "editor/uv/RemapVectors.h"
#include "editor/uv/tests/UvScene.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(ProjectionThumbnailTest, LayoutCentresWhatFitsAndScalesWhatDoesNot)
{
    struct Case {
        const char* what;
        int w, h;
        float minU, minV;
        bool draws, scaled;
        int offsetX, offsetY;
        const char* percent;
    };
    // An extent up to 158 by 126 is centred in 160 by 128 and shifted back by its minimum in
    // texels: (160 - 100) / 2 = 30, less 0.25 * 256 = 64. A larger one is shrunk by the tighter
    // axis and centred in 158 by 126: 316 by 100 becomes 158 by 50, so the y offset is (126 - 50)
    // / 2 = 38. Halves are dropped: (158 - 5) / 2 gives 76.
    const Case cases[] = {
        {"fits", 100, 50, 0.25f, 0.5f, true, false, 30 - 64, 39 - 64, ""},
        {"fits exactly", 158, 126, 0, 0, true, false, 1, 1, ""},
        {"twice too wide", 316, 100, 0, 0, true, true, 0, 38, "50%"},
        {"twice too tall", 10, 252, 0, 0, true, true, 76, 0, "50%"},
        {"a quarter", 632, 504, 0, 0, true, true, 0, 0, "25%"},
        {"zero extent in u", 0, 40, 0, 0, false, false, 0, 0, ""},
        {"zero extent in v", 40, 0, 0, 0, false, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const ThumbnailLayout layout = LayoutThumbnail(c.w, c.h, c.minU, c.minV, 256, 128);
        EXPECT_EQ(layout.drawsTriangles, c.draws) << c.what;
        EXPECT_EQ(layout.scaled, c.scaled) << c.what;
        EXPECT_EQ(layout.offsetX, c.offsetX) << c.what;
        EXPECT_EQ(layout.offsetY, c.offsetY) << c.what;
        EXPECT_EQ(layout.percentText, c.percent) << c.what;
    }
}

TEST(ProjectionThumbnailTest, PointsLandOnTexelsAndSaturate)
{
    // At u = 0.25 the 64 texels cancel the shift in offsetX and leave x = 30; the opposite corner
    // lies 100 by 50 texels further on.
    const ThumbnailLayout fits = LayoutThumbnail(100, 50, 0.25f, 0.5f, 256, 128);
    EXPECT_EQ(ThumbnailPoint(fits, 0.25f, 0.5f), CPoint(30, 39));
    EXPECT_EQ(ThumbnailPoint(fits, 0.25f + 100.0f / 256, 0.5f + 50.0f / 128), CPoint(130, 89));

    const ThumbnailLayout half = LayoutThumbnail(316, 100, 0.5f, 0, 256, 128);
    EXPECT_EQ(ThumbnailPoint(half, 0.5f, 0), CPoint(0, 38));
    EXPECT_EQ(ThumbnailPoint(half, 0.5f + 316.0f / 256, 100.0f / 128), CPoint(158, 88));

    // A plain cast of an out-of-range or NaN float to int is undefined in C++. The far point must
    // therefore saturate, and NaN must count as zero texels, which leaves just the offset.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const ThumbnailLayout& layout : {fits, half}) {
        // far off the thumbnail, not wrapped around
        const CPoint far = ThumbnailPoint(layout, 1e30f, -1e30f);
        EXPECT_GT(far.x, 1000000000);
        EXPECT_LT(far.y, -1000000000);
        EXPECT_EQ(ThumbnailPoint(layout, nan, nan), CPoint(layout.offsetX, layout.offsetY));
    }
}

TEST(ProjectionThumbnailTest, HitAreas)
{
    struct Case {
        int x, y;
        int direction;
        bool hideCorner;
    };
    // The samples sit on the borders. Direction buttons take x 3 to 11 and bands of 14 rows
    // counted from y = 16, with row 16 itself outside: (44 - 16) / 14 = 2, while y = 100 is past
    // the sixth band. The hide corner starts at x = 143 and ends at y = 17.
    const Case cases[] = {
        {3, 17, 0, false},  {11, 29, 0, false}, {7, 30, 1, false},  {7, 44, 2, false},  {7, 58, 3, false},
        {7, 72, 4, false},  {7, 99, 5, false},  {7, 100, -1, false}, {7, 16, -1, false}, {2, 20, -1, false},
        {12, 20, -1, false}, {143, 17, -1, true}, {159, 0, -1, true}, {142, 5, -1, false}, {150, 18, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectionButtonAt(CPoint(c.x, c.y)), c.direction) << c.x << "," << c.y;
        EXPECT_EQ(IsHideCorner(CPoint(c.x, c.y)), c.hideCorner) << c.x << "," << c.y;
    }
}

TEST(ProjectionThumbnailTest, TabStepsThroughTheProjectionAndWraps)
{
    struct Case {
        int chosen, first, count, next;
    };
    // With first 4 and count 3 the triangles are 4 to 6, so stepping on from 6 returns to 4.
    const Case cases[] = {
        {-1, 4, 3, 4}, {4, 4, 3, 5}, {5, 4, 3, 6}, {6, 4, 3, 4},
        // a triangle of another projection restarts at the first
        {9, 4, 3, 4}, {2, 4, 3, 4},
        // a projection without triangles chooses none
        {-1, 4, 0, -1}, {4, 4, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextChosenTriangle(c.chosen, c.first, c.count), c.next) << c.chosen << " in " << c.first;
}

TEST(ProjectionThumbnailTest, DirectionLettersUseTheFixedRemapVectors)
{
    struct Case {
        int letter;
        bool flip;
        Vector3 normal, up;
    };
    // The flip exchanges -z with +x and +z with -x, so it changes letters 0, 1, 4 and 5; 2 and 3
    // face along y and stay as they are.
    const Case cases[] = {
        {0, false, {0, 0, -1}, {0, 1, 0}}, {0, true, {1, 0, 0}, {0, 1, 0}},  {1, false, {0, 0, 1}, {0, 1, 0}},
        {1, true, {-1, 0, 0}, {0, 1, 0}},  {2, false, {0, -1, 0}, {0, 0, 1}}, {2, true, {0, -1, 0}, {0, 0, 1}},
        {3, false, {0, 1, 0}, {0, 0, 1}},  {3, true, {0, 1, 0}, {0, 0, 1}},  {4, false, {1, 0, 0}, {0, 1, 0}},
        {4, true, {0, 0, -1}, {0, 1, 0}},  {5, false, {-1, 0, 0}, {0, 1, 0}}, {5, true, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        RemapVectors vectors{};
        ASSERT_TRUE(FixedRemapVectors(kDirectionLetterCommands[c.letter], c.flip, &vectors));
        EXPECT_TRUE(Vec3Equal(vectors.normal, c.normal)) << kDirectionLetters[c.letter] << c.flip;
        EXPECT_TRUE(Vec3Equal(vectors.up, c.up)) << kDirectionLetters[c.letter] << c.flip;
    }
    RemapVectors untouched{};
    EXPECT_FALSE(FixedRemapVectors(32802, false, &untouched));
}

TEST(ProjectionEditsTest, SelectionShowingAndMapping)
{
    UvScene scene;
    // Made-up addresses that can serve as identities; reading through them would crash.
    MaterialRecord* const materialA = reinterpret_cast<MaterialRecord*>(0x10);
    MaterialRecord* const materialB = reinterpret_cast<MaterialRecord*>(0x20);
    scene.AddHeader("  A");
    scene.AddObject("a1", nullptr, materialA, {1, 1});
    scene.AddObject("a2", nullptr, materialA, {1});
    scene.AddObject("b1", nullptr, materialB, {1, 1});
    auto flags = [&](int record, int projection) -> std::uint16_t& {
        return scene.Record(record).projections[projection].flags;
    };

    flags(3, 0) |= kProjectionSelected;
    // The call replaces the selection: record 3 loses its flag even though it belongs to another
    // material.
    SelectAllProjections(SceneObjectTable, 1, true);
    EXPECT_TRUE(flags(1, 0) & kProjectionSelected);
    EXPECT_TRUE(flags(1, 1) & kProjectionSelected);
    EXPECT_FALSE(flags(3, 0) & kProjectionSelected);
    SelectAllProjections(SceneObjectTable, 0, true); // a header has no projections
    EXPECT_FALSE(flags(1, 0) & kProjectionSelected);

    // With the last argument false the call covers the given record and the multi-selected ones,
    // here 1 and 3; with true, record 2 is covered too.
    scene.Record(3).flags |= kSceneMultiSelected;
    ShowAllProjections(SceneObjectTable, 1, false, false);
    EXPECT_TRUE(flags(1, 1) & kProjectionHidden);
    EXPECT_FALSE(flags(2, 0) & kProjectionHidden);
    EXPECT_TRUE(flags(3, 1) & kProjectionHidden);
    ShowAllProjections(SceneObjectTable, 1, false, true);
    EXPECT_TRUE(flags(2, 0) & kProjectionHidden);
    ShowAllProjections(SceneObjectTable, 1, true, false);
    EXPECT_FALSE(flags(1, 1) & kProjectionHidden);
    EXPECT_TRUE(flags(2, 0) & kProjectionHidden);

    // Assignment rather than |= also drops the hidden bits left by the steps above.
    for (int r : {1, 2, 3})
        for (int p = 0; p < scene.Record(r).projectionCount; ++p)
            flags(r, p) = kProjectionSelected;
    flags(1, 1) = 0;
    MapSelectedProjections(SceneObjectTable, materialA);
    EXPECT_EQ(flags(1, 0), kProjectionSelected | kProjectionMapped);
    EXPECT_EQ(flags(1, 1), 0);
    EXPECT_EQ(flags(2, 0), kProjectionSelected | kProjectionMapped);
    EXPECT_EQ(flags(3, 0), kProjectionSelected);

    // The count spans both materials: one each in records 1 and 2 and two in record 3. The record
    // and projection are those of the first one in table order.
    const SelectedProjection selected = FindSelectedProjections(SceneObjectTable);
    EXPECT_EQ(selected.count, 4);
    EXPECT_EQ(selected.record, 1);
    EXPECT_EQ(selected.projection, 0);
}

TEST(ProjectionEditsTest, AChosenTriangleMustStillBeInItsRecord)
{
    UvScene scene;
    scene.AddHeader("  A");
    scene.AddObject("a1", nullptr, nullptr, {2, 1});
    // Projections of 2 and 1 triangles make 0 to 2 the valid indices. A header, a record past the
    // end and negative numbers are all refused.
    EXPECT_TRUE(IsTriangleOf(SceneObjectTable, 1, 2));
    EXPECT_FALSE(IsTriangleOf(SceneObjectTable, 1, 3));
    EXPECT_FALSE(IsTriangleOf(SceneObjectTable, 1, -1));
    EXPECT_FALSE(IsTriangleOf(SceneObjectTable, 0, 0));
    EXPECT_FALSE(IsTriangleOf(SceneObjectTable, 2, 0));
    EXPECT_FALSE(IsTriangleOf(SceneObjectTable, -1, 0));
}
