/*
 * Exercises the global scene table, whose rows hold either mesh objects or the header rows that
 * group them by material. The tests append rows by hand, call one EditorCore method on them and
 * read the table back, so the order matters: the table is allocated first, rows are filled next,
 * and `count` must already cover a row before the core is asked to work on it. The table, the
 * current material and the current row are globals shared with the code under test. Two last tests
 * check plain number and matrix helpers without any table.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectWindow.h"
#include "render/Material.h"
#include "testing/TempRegistry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// A table of records, freed at the end of each test.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { AllocateSceneObjectTable(8); }
    void TearDown() override
    {
        // These globals outlive the fixture, and the current material may point at a record on a
        // test's own stack, so all are reset here. Tests that free the table themselves make this
        // a second free, which has to be harmless.
        FreeSceneObjectTable();
        g_currentMaterial = nullptr;
        g_objectWindow.currentRow = 1;
    }
    // Appends a row without checking the capacity, which is 18 here. The reference points into the
    // table and ends with it. The key "ZZZ" is the one of objects without material; a test that
    // needs a material's key sets it afterwards.
    SceneObject& Add(const char* name, Material* material, int meshObjectIndex)
    {
        SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
        object.name = name;
        object.runtimeMaterial = material;
        object.meshObjectIndex = meshObjectIndex;
        object.sortKey = "ZZZ";
        object.flags = material ? kObjectWithMaterialFlags : kObjectWithoutMaterialFlags;
        return object;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < SceneObjectTable.count; ++i)
            names.push_back(SceneObjectTable.records[i].name);
        return names;
    }

    TempRegistry registry;
    EditorCore core;
};

} // namespace

TEST_F(SceneTest, TableHasRoomForObjectsAndHeaders)
{
    // Two rows per object, since each could need a header of its own, and two more: 2 * 8 + 2 =
    // 18, and 2 for no objects.
    EXPECT_EQ(SceneObjectTable.capacity, 18);
    EXPECT_EQ(SceneObjectTable.count, 0);
    EXPECT_EQ(SceneObjectTableCapacity(0), 2);
}

TEST_F(SceneTest, HeaderRowsNameTheirMaterialByFolderAndName)
{
    struct Case {
        const char* file;
        const char* key;
    };
    // The key keeps the last folder and the file name and drops the last four characters, whatever
    // they are: "x\ab" is just four long and leaves nothing. A path that starts at its only
    // backslash keeps it.
    const Case cases[] = {
        {".\\materials\\walls\\brick.mtl", "walls\\brick"},
        {"walls\\brick.mtl", "walls\\brick"},
        {"granite.mtl", "granite"},
        {"\\a.mtl", "\\a"},
        {".mtl", ""},
        {"x\\ab", ""},
    };
    for (const Case& c : cases) {
        // Starting again at 0 lets each case reuse row 0 for its object. The count is then raised
        // by hand, because the header goes into row 1, which must already belong to the table.
        SceneObjectTable.count = 0;
        Material material;
        material.name = c.file;
        Add("Wall", &material, 0);
        SceneObjectTable.count = 2;
        core.AddMaterialHeaderRow(0, 1);
        const SceneObject& header = SceneObjectTable.records[1];
        EXPECT_EQ(header.sortKey, c.key) << c.file;
        EXPECT_EQ(header.name, std::string("  ") + c.key) << c.file;
        // The space at the end puts the object just behind its header, whose key is the same text
        // without it.
        EXPECT_EQ(SceneObjectTable.records[0].sortKey, std::string(c.key) + " ") << c.file;
        EXPECT_EQ(header.flags, 6);
        EXPECT_EQ(header.runtimeMaterial, &material);
        EXPECT_EQ(header.material, nullptr);
    }
}

TEST_F(SceneTest, HeaderRowOfObjectsWithoutMaterial)
{
    // The counts 3 and 5 differ from the expected 0, so the header can neither copy the object's
    // projections nor keep what its row held before.
    Add("Dummy", nullptr, 0).projectionCount = 3;
    SceneObjectTable.count = 2;
    SceneObjectTable.records[1].projectionCount = 5;
    core.AddMaterialHeaderRow(0, 1);
    const SceneObject& header = SceneObjectTable.records[1];
    EXPECT_EQ(header.name, "  <No Material>");
    EXPECT_EQ(header.sortKey, "ZZZ");
    EXPECT_EQ(header.flags, 22);
    EXPECT_EQ(header.projectionCount, 0);
    // Object and header share the key "ZZZ" here, without the extra space, so the key alone cannot
    // put the header first.
    EXPECT_EQ(SceneObjectTable.records[0].sortKey, "ZZZ");
}

TEST_F(SceneTest, SortingPutsHeadersBeforeTheirObjectsAndNoMaterialLast)
{
    Material brick, old, none;
    brick.name = "m\\walls\\brick.mtl";
    // As plain text "zzz_old\x" comes after "ZZZ" with or without regard to case, so this material
    // shows that rows without one go last by a rule of their own.
    old.name = "m\\zzz_old\\x.mtl";
    Add("loose", nullptr, 0);
    Add("Wall2", &brick, 1);
    Add("aged", &old, 2);
    // Its key is given by hand because a header row sets the key only of the object it is made
    // from, and the brick header is made from Wall2.
    Add("wall1", &brick, 3).sortKey = "walls\\brick ";
    Add("Loose", nullptr, 4);
    const int objects = SceneObjectTable.count;
    int row = objects;
    // Headers for objects 0, 1 and 2 go into rows 5, 6 and 7; the count becomes 6, 7 and 8 just
    // before each call.
    for (int i : {0, 1, 2}) {
        SceneObjectTable.count = row + 1;
        core.AddMaterialHeaderRow(i, row++);
    }
    core.SortObjectsByName();
    const std::vector<std::string> expected = {"  walls\\brick", "wall1", "Wall2", "  zzz_old\\x", "aged",
                                               "  <No Material>", "loose", "Loose"};
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(SceneObjectTable.records[6].meshObjectIndex, 0) << "equal names keep the mesh order";
}

TEST_F(SceneTest, CompareIsAStrictWeakOrder)
{
    Material brick;
    brick.name = "walls\\brick.mtl";
    Add("B", &brick, 0).sortKey = "walls\\brick ";
    Add("b", &brick, 1).sortKey = "walls\\brick ";
    Add("x", nullptr, 2);
    const SceneObject* r = SceneObjectTable.records;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(EditorCore::CompareObjectsByKey(r[i], r[i]), 0);
        for (int j = 0; j < 3; ++j)
            if (i != j) {
                // Swapping the arguments must flip the sign, or the sorted order would depend on
                // which rows the sort happens to compare.
                EXPECT_EQ(EditorCore::CompareObjectsByKey(r[i], r[j]) < 0, EditorCore::CompareObjectsByKey(r[j], r[i]) > 0);
            }
    }
    // The names differ only in case, so the mesh index decides, 0 before 1.
    EXPECT_LT(EditorCore::CompareObjectsByKey(r[0], r[1]), 0);
    EXPECT_LT(EditorCore::CompareObjectsByKey(r[1], r[2]), 0);
}

TEST_F(SceneTest, SortWithoutTableDoesNothing)
{
    FreeSceneObjectTable();
    core.SortObjectsByName();
    EXPECT_EQ(SceneObjectTable.records, nullptr);
}

TEST_F(SceneTest, ProjectionsAreMappedOnlyWhenEveryCornerHasAUv)
{
    // Four vertices, two triangles, one projection per triangle.
    std::vector<float> uvs = {0, 0, 1, 0, 1, 1, -1234, -1234};
    // Both triangles share vertices 0 and 2; only the second uses vertex 3, the one at -1234.
    std::vector<std::uint16_t> triangles = {0, 1, 2, 0, 2, 3};
    ProjectionRecord projections[3];
    projections[0].firstTriangle = 0;
    projections[0].triangleCount = 1;
    // Flags set beforehand must be gone afterwards: the result is compared with the mapped flag
    // alone.
    projections[0].flags = kProjectionSelected | kProjectionHidden;
    projections[1].firstTriangle = 1;
    projections[1].triangleCount = 1;
    projections[2].firstTriangle = 0;
    // Without triangles there is no corner that lacks a UV, so this projection counts as mapped.
    projections[2].triangleCount = 0;
    SceneObject& object = Add("o", nullptr, 0);
    object.uvs = uvs.data();
    object.triangles = triangles.data();
    object.vertexCount = 4;
    object.faceCount = 2;
    object.projections = projections;
    object.projectionCount = 3;
    SceneObject& header = Add("  <No Material>", nullptr, 0);
    ProjectionRecord untouched;
    untouched.flags = 9;
    header.flags = 22;
    header.projections = &untouched;
    header.projectionCount = 1;

    core.MarkMappedProjections();
    EXPECT_EQ(projections[0].flags, kProjectionMapped);
    EXPECT_EQ(projections[1].flags, 0) << "one corner at -1234";
    EXPECT_EQ(projections[2].flags, kProjectionMapped);
    EXPECT_EQ(untouched.flags, 9) << "header rows are skipped";

    // Vertex 3 now has a good u, but v alone is enough to leave the triangle unmapped. The limit
    // lies between -1233.5 and -1232.
    uvs[6] = 0.5f;
    uvs[7] = -1233.5f;
    core.MarkMappedProjections();
    EXPECT_EQ(projections[1].flags, 0) << "v below the limit";
    uvs[7] = -1232.0f;
    core.MarkMappedProjections();
    EXPECT_EQ(projections[1].flags, kProjectionMapped);
}

TEST_F(SceneTest, ReplaceMaterialSwapsOnlyTheOldOne)
{
    Material a, b, c;
    Add("1", &a, 0);
    Add("2", &b, 1);
    Add("3", &a, 2);
    // The first argument is the material to be replaced, the second its successor. No row uses `c`
    // yet, so nothing may change.
    core.ReplaceMaterial(&c, &b);
    EXPECT_EQ(SceneObjectTable.records[0].runtimeMaterial, &a) << "an unused old material changes nothing";
    EXPECT_EQ(SceneObjectTable.records[1].runtimeMaterial, &b);
    core.ReplaceMaterial(&a, &c);
    EXPECT_EQ(SceneObjectTable.records[0].runtimeMaterial, &c);
    EXPECT_EQ(SceneObjectTable.records[1].runtimeMaterial, &b);
    EXPECT_EQ(SceneObjectTable.records[2].runtimeMaterial, &c);
}

TEST_F(SceneTest, CurrentObjectAndMaterial)
{
    Material runtime;
    MaterialRecord record;
    CBitmap image;
    // The header carries the same record as the object, so a null result for row 0 comes from its
    // being a header, not from a missing material.
    SceneObject& header = Add("  m", &runtime, 0);
    header.flags = kHeaderRowFlags;
    header.material = &record;
    Add("obj", &runtime, 0).material = &record;

    struct Case {
        int row;
        bool current;
    };
    // Row 1 comes first, so the rows after it must clear a material that was set. Row 2 equals the
    // count and is the first one past the end.
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {100, false}};
    for (const Case& c : cases) {
        g_objectWindow.currentRow = c.row;
        core.SelectCurrentObject();
        EXPECT_EQ(g_currentMaterial, c.current ? &record : nullptr) << c.row;
    }

    g_objectWindow.currentRow = 1;
    core.SelectCurrentObject();
    EXPECT_FALSE(HasCurrentMaterial()) << "no current image";
    record.currentImage = &image;
    EXPECT_TRUE(HasCurrentMaterial());
    FreeSceneObjectTable();
    EXPECT_FALSE(HasCurrentMaterial()) << "no table";
}

TEST_F(SceneTest, IndexOneOfAnEmptyTableHasNoCurrentMaterial)
{
    // Row 1 exists in the allocated memory, but the bound is the count, which is 0.
    g_objectWindow.currentRow = 1;
    core.SelectCurrentObject();
    EXPECT_EQ(g_currentMaterial, nullptr);
    EXPECT_FALSE(HasCurrentMaterial());
}

TEST(SceneMath, ScaleToIntegerTruncates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int n;
        int expected;
    };
    // The product is cut toward zero: 0.999 * 256 = 255.744 gives 255, and the negative one -255
    // where rounding down would give -256. Products outside the range of int stop at its ends and
    // NaN gives 0, since C++ leaves a direct cast of such values undefined.
    const Case cases[] = {
        {0.5f, 256, 128}, {0.999f, 256, 255}, {-0.999f, 256, -255}, {1.0f, 0, 0},     {nan, 256, 0},
        {inf, 2, INT_MAX}, {-inf, 2, INT_MIN}, {3e9f, 1, INT_MAX},   {-3e9f, 1, INT_MIN}, {1e30f, -1, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorCore::ScaleToInteger(c.value, c.n), c.expected) << c.value << " x " << c.n;
}

TEST(SceneMath, TransformPointUsesRowVectors)
{
    // The translation stands in the last row, elements 12 to 14. For x: 1 * 0 + 2 * -1 + 3 * 0 +
    // 10 = 8. Read as a column-vector matrix it would give 2, without the translation.
    const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1};
    const float p[3] = {1, 2, 3};
    float out[3];
    TransformPoint(p, out, m);
    EXPECT_FLOAT_EQ(out[0], 8);
    EXPECT_FLOAT_EQ(out[1], 21);
    EXPECT_FLOAT_EQ(out[2], 36);
}
