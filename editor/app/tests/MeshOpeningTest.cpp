/*
 * Checks what opening a mesh makes of the file: the attachment points, the scene rows with their
 * headers, the face and projection records, and the materials behind them. Most tests build a mesh
 * in memory, write and open it through the fixture, and then compare the global tables with values
 * worked out by hand or by a plain reference sort. Others open missing, empty or damaged files and
 * check what is left of the scene before. Tests that replace the random source or the start folder
 * put them back, as both are shared by the whole process.
 */
#include "editor/app/StartFolder.h"
#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/app/tests/SelectionSortReference.h"
#include "editor/materials/MaterialRecord.h"
#include "effects/scene/SceneRandom.h"
#include "foundation/LogChannels.h"
#include "foundation/RegistryKey.h"
#include "editor/app/EditorRegistry.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/CurrentDirectory.h"
#include "render/MaterialCache.h"
#include "testing/PsfFixture.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace {

using MeshOpeningTest = MeshSceneTest;

// The names are compared exactly, case included. The result points into the global table, so it
// holds only until the next opening fills that table again.
const ParticleAttachment* Attachment(const std::string& name)
{
    for (int i = 0; i < AttachmentTable.count; ++i)
        if (AttachmentTable.records[i].objectName == name)
            return &AttachmentTable.records[i];
    return nullptr;
}

void ExpectVector(const float actual[3], float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(actual[0], x, 1e-5f) << what;
    EXPECT_NEAR(actual[1], y, 1e-5f) << what;
    EXPECT_NEAR(actual[2], z, 1e-5f) << what;
}

FixtureMeshObject DummyWithTriangles(const std::string& name, const Matrix4& matrix)
{
    // Four vertices give the object triangles of its own, so the test can tell that a dummy's
    // place comes from its matrix and not from its first triangle.
    FixtureMeshObject object = MakeUntexturedObject(name, 4);
    object.flags = kMeshDummy;
    object.matrix = matrix;
    return object;
}

} // namespace

TEST_F(MeshOpeningTest, AttachmentPointsByDummyFlagOrPartNameInAnyCase)
{
    FixtureMeshObject fire = MakeRigidObject("PART_Fire", 3);
    fire.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // A quarter turn about Z, then moved to (3, 4, 5).
    const Matrix4 turned(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1);
    Matrix4 singular;
    Matrix4SetZero(singular);
    // Only the last element is set, so the rotation part is all zero and the matrix has no
    // inverse.
    singular.m[15] = 1;
    FixtureMesh mesh = MeshOf({fire, MakeRigidObject("smoke_part_1", 4), MakeRigidObject("partial", 4),
                               DummyWithTriangles("Anchor", turned), DummyWithTriangles("Flat", singular)});
    mesh.overrides.emplace();
    // The entry belongs to mesh object 0, "PART_Fire", and must come out as that attachment's
    // particle system.
    mesh.overrides->push_back({0, "fire\\big"});
    ASSERT_TRUE(Open("attach.msh", mesh));

    // Two by name and two by the dummy flag. "partial" stays an ordinary object, as it has no
    // underscore after "part".
    EXPECT_EQ(AttachmentTable.count, 4);
    EXPECT_EQ(SceneObjectTable.count, 2); // partial and its header
    // The index counts all objects of the mesh, so the two attachment points before this one still
    // take 0 and 1.
    EXPECT_EQ(Record("partial").meshObjectIndex, 2);

    const ParticleAttachment* row = Attachment("PART_Fire");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->meshObjectIndex, 0);
    EXPECT_EQ(row->particleSystemName, "fire\\big");
    // The centre is the mean of the corners: (0 + 1 + 0) / 3 in x and in y.
    ExpectVector(row->position, 0.33333334f, 0.33333334f, 0, "first triangle's centre");
    // (p2 - p0) x (p1 - p0) = (0, 0, -1), turned a quarter about X.
    ExpectVector(row->direction, 0, -1, 0, "first triangle's turned normal");

    ASSERT_TRUE(Attachment("smoke_part_1"));
    EXPECT_EQ(Attachment("smoke_part_1")->particleSystemName, "");
    row = Attachment("Anchor");
    ASSERT_TRUE(row);
    // The inverse turns the other way and takes the move back: (3, 4, 5) turned back is (4, -3,
    // 5), and its negative is the place expected.
    ExpectVector(row->position, -4, 3, -5, "inverse matrix translation");
    ExpectVector(row->direction, 0, -1, 0, "x axis through the inverse");
    row = Attachment("Flat");
    ASSERT_TRUE(row);
    ExpectVector(row->position, 0, 0, 0, "singular matrix");
    ExpectVector(row->direction, 0, 0, 0, "singular matrix");
}

TEST_F(MeshOpeningTest, ProjectionsByFirstAppearanceAndTrianglesInProjectionOrder)
{
    // Value 7 comes first in the file and so becomes projection 0, although 3 is smaller.
    // Triangles 0 and 2 then stand before 1 and 3.
    ASSERT_TRUE(Open("faces.msh", MeshOf({ObjectWithFaceValues("Wall", {7, 3, 7, 3})})));
    const SceneObject& wall = Record("Wall");
    ASSERT_EQ(wall.projectionCount, 2);
    ASSERT_EQ(wall.faceCount, 4);
    const std::uint16_t values[] = {7, 7, 3, 3};
    const std::uint16_t projections[] = {0, 0, 1, 1};
    const std::uint16_t fileIndices[] = {0, 2, 1, 3};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(wall.faces[f].faceValue, values[f]) << f;
        EXPECT_EQ(wall.faces[f].projectionIndex, projections[f]) << f;
        EXPECT_EQ(wall.faces[f].fileIndex, fileIndices[f]) << f;
        // The mesh's own triangles follow: triangle n uses vertices 3n..3n+2.
        EXPECT_EQ(wall.triangles[3 * f], 3 * fileIndices[f]) << f;
    }
    // The same address, not just equal numbers: the record uses the mesh's own index array, so
    // putting the triangles in order changes the mesh itself.
    EXPECT_EQ(wall.triangles, core.mesh->GetFaces(0, 0)->index);
    EXPECT_EQ(wall.projections[0].firstTriangle, 0);
    EXPECT_EQ(wall.projections[0].triangleCount, 2);
    EXPECT_EQ(wall.projections[1].firstTriangle, 2);
    EXPECT_EQ(wall.projections[1].triangleCount, 2);
    // A colour uses the low three bytes only.
    EXPECT_EQ(wall.projections[0].colour & 0xFF000000u, 0u);
    EXPECT_EQ(wall.projections[0].flags, kProjectionMapped);
}

TEST_F(MeshOpeningTest, AProjectionIsMappedWhenEveryCornerOfItsTrianglesHasAUv)
{
    // Triangle t uses vertices 3t..3t+2; projections 0 (value 5), 1 (9), 2 (2).
    FixtureMeshObject object = ObjectWithFaceValues("Wall", {5, 9, 5, 9, 2});
    // Vertex 7, the second corner of triangle 2. One coordinate of one corner is enough to leave
    // the whole projection unmapped.
    object.texCoords[3 * 2 + 1].u = -1234.0f; // the second triangle of value 5
    // Vertex 11, the last corner of triangle 3, which has value 9. The limit for a missing UV thus
    // lies below -1232 and not below -1234.
    object.texCoords[3 * 3 + 2].v = -1232.0f; // above the limit: still a UV
    ASSERT_TRUE(Open("mapped.msh", MeshOf({object})));
    const SceneObject& wall = Record("Wall");
    ASSERT_EQ(wall.projectionCount, 3);
    EXPECT_EQ(wall.projections[0].flags, 0) << "one corner at -1234";
    EXPECT_EQ(wall.projections[1].flags, kProjectionMapped);
    EXPECT_EQ(wall.projections[2].flags, kProjectionMapped);
}

TEST_F(MeshOpeningTest, ValuesApartByAMultipleOf256StayApart)
{
    std::vector<std::uint16_t> values;
    // The values fall from 299 to 0, so numbering by first appearance differs from numbering by
    // value. A key of one byte would merge pairs such as 299 and 43, which are 256 apart.
    for (std::uint16_t v = 0; v < 300; ++v)
        values.push_back(static_cast<std::uint16_t>(299 - v));
    ASSERT_TRUE(Open("many.msh", MeshOf({ObjectWithFaceValues("Rock", values)})));
    const SceneObject& rock = Record("Rock");
    ASSERT_EQ(rock.projectionCount, 300);
    for (int p = 0; p < 300; ++p) {
        EXPECT_EQ(rock.projections[p].triangleCount, 1) << p;
        // Each value occurs once and in the order of its number, so no triangle has to move.
        EXPECT_EQ(rock.faces[p].fileIndex, p) << p;
        EXPECT_EQ(rock.faces[p].projectionIndex, p) << p;
    }
}

TEST_F(MeshOpeningTest, TriangleOrderMatchesASwappingSelectionSort)
{
    // 10,000 triangles over 300 values from a fixed sequence; the fan shares vertex 0.
    FixtureMeshObject object = MakeRigidObject("Big", 10002);
    // The unsigned product wraps at 32 bits by the language's rules, so the sequence is the same
    // on every run and platform.
    std::uint32_t state = 12345;
    for (std::uint16_t& value : object.faceValues) {
        state = state * 1103515245u + 12345u;
        // Gives multiples of 7 from 0 to 2093, so that a value can't be mistaken for its
        // projection number.
        value = static_cast<std::uint16_t>((state >> 16) % 300 * 7);
    }
    // The reference: first appearance numbering, then the plain O(F^2) sort.
    const std::vector<std::uint16_t> keys = FirstAppearanceKeys(object.faceValues);
    // The order among equal keys matters: a swap carries a triangle past others of its own key.
    // Keys 0, 1, 1, 0 end as triangles 0, 3, 2, 1, where a stable sort gives 0, 3, 1, 2, so a sort
    // that only gets the keys right fails here.
    const std::vector<std::uint32_t> order = ReferenceSelectionSortOrder(keys);

    ASSERT_TRUE(Open("big.msh", MeshOf({object})));
    const SceneObject& big = Record("Big");
    ASSERT_EQ(big.faceCount, 10000);
    EXPECT_EQ(big.projectionCount, 300);
    // The differences are counted and checked once, so a wrong order gives one failure instead of
    // thousands.
    int mismatches = 0;
    for (int f = 0; f < big.faceCount; ++f) {
        mismatches += big.faces[f].fileIndex != order[f];
        mismatches += big.faces[f].projectionIndex != keys[order[f]];
        mismatches += big.triangles[3 * f + 1] != object.faces[order[f]].index[1];
    }
    EXPECT_EQ(mismatches, 0);
}

namespace {

// What the open must make of one object, worked out from the file the plain
// way: projections numbered by first appearance, the triangles in the order of
// the swapping selection sort, a projection mapped when every corner of its
// triangles has a UV, and three draws of the random source per projection
// from `draw` on.
void ExpectRecordOfObject(const SceneObject& record, const FixtureMeshObject& object, int& draw)
{
    const std::string& name = object.name;
    const std::vector<std::uint16_t> keys = FirstAppearanceKeys(object.faceValues);
    const std::vector<std::uint32_t> order = ReferenceSelectionSortOrder(keys);
    // All are widened to 32 bits so that whole lists can be compared in one step, and a failure
    // prints both sides.
    std::vector<std::uint32_t> fileIndices, expectedValues, expectedKeys, corners, expectedCorners, marks;
    for (std::size_t f = 0; f < order.size(); ++f) {
        expectedValues.push_back(object.faceValues[order[f]]);
        expectedKeys.push_back(keys[order[f]]);
        for (int k = 0; k < 3; ++k)
            expectedCorners.push_back(object.faces[order[f]].index[k]);
    }
    // The loops below index the record by this count. A failure returns to the caller before
    // `draw` has moved on, so the colours of the objects that follow would then differ too.
    ASSERT_EQ(record.faceCount, static_cast<int>(order.size())) << name;
    std::vector<std::uint32_t> values, projections;
    for (int f = 0; f < record.faceCount; ++f) {
        const FaceRecord& face = record.faces[f];
        values.push_back(face.faceValue);
        projections.push_back(face.projectionIndex);
        fileIndices.push_back(face.fileIndex);
        for (int k = 0; k < 3; ++k) {
            corners.push_back(record.triangles[3 * f + k]);
            marks.push_back(face.cornerMarks[k]);
        }
    }
    EXPECT_EQ(fileIndices, order) << name;
    EXPECT_EQ(values, expectedValues) << name;
    EXPECT_EQ(projections, expectedKeys) << name;
    EXPECT_EQ(corners, expectedCorners) << name << ": the mesh's triangles in the records' order";
    EXPECT_EQ(marks, std::vector<std::uint32_t>(marks.size(), 0)) << name;

    // The keys are numbered from 0 without gaps, so the highest one plus 1 is their count. The
    // test for no keys comes first, as there is no highest element to read then.
    const int projectionCount = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end()) + 1;
    ASSERT_EQ(record.projectionCount, projectionCount) << name;
    std::uint32_t start = 0;
    for (int p = 0; p < record.projectionCount; ++p) {
        const ProjectionRecord& projection = record.projections[p];
        std::uint32_t size = 0;
        bool mapped = true;
        for (std::uint16_t key : keys)
            size += key == p;
        // The triangles are sorted by projection, so those of projection p fill the `size` places
        // from `start`, which is the sum of the sizes before it.
        for (std::uint32_t f = start; f < start + size; ++f)
            for (std::uint16_t corner : object.faces[order[f]].index)
                mapped = mapped && !IsUnmappedUv(object.texCoords[corner].u, object.texCoords[corner].v);
        // Draws are cut to a byte each and go from the high colour byte to the low one: draws 0, 1
        // and 2 make 0x000102.
        const auto byte = [](int n) { return static_cast<std::uint32_t>(n % 256); };
        const std::uint32_t colour = byte(draw) << 16 | byte(draw + 1) << 8 | byte(draw + 2);
        draw += 3;
        EXPECT_EQ(projection.firstTriangle, start) << name << " projection " << p;
        EXPECT_EQ(projection.triangleCount, size) << name << " projection " << p;
        EXPECT_EQ(projection.flags, mapped ? kProjectionMapped : 0) << name << " projection " << p;
        EXPECT_EQ(projection.colour, colour) << name << " projection " << p;
        start += size;
    }
    for (int v = 0; v < record.vertexCount; ++v)
        EXPECT_EQ(record.vertexMarks[v], 0) << name << " vertex " << v;
}

// `count` face values from a fixed sequence: one of `shared` most of the time,
// `often` about a third of the time.
std::vector<std::uint16_t> SequenceValues(int count, std::vector<std::uint16_t> shared, std::uint16_t often,
                                          std::uint32_t state)
{
    std::vector<std::uint16_t> values;
    for (int f = 0; f < count; ++f) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t r = state >> 16;
        // The remainder by 3 decides between the two kinds, and the quotient picks from the list:
        // r = 10 leaves 1, and 10 / 3 = 3 picks shared[3], the value 40 in the hull's list.
        values.push_back(r % 3 == 0 ? often : shared[r / 3 % shared.size()]);
    }
    return values;
}

} // namespace

// Several objects of two materials and none, an attachment point among them:
// every face record, triangle and projection record of each, in the order the
// swapping selection sort leaves them, and the rows in name order.
TEST_F(MeshOpeningTest, EveryRecordOfSeveralObjectsIsWhatThePlainStepsGive)
{
    // About 200 triangles of value 5, some 70 of each of six others, and
    // three values that one triangle each has.
    FixtureMeshObject hull = ObjectWithFaceValues("Hull", SequenceValues(600, {10, 20, 30, 40, 50, 60}, 5, 99));
    hull.faceValues[7] = 1000;
    hull.faceValues[300] = 1001;
    // First seen at the last triangle, this value gets the highest projection number, so its
    // triangle stays where it is.
    hull.faceValues[599] = 1002;
    // Gives the number of the first triangle with that value. The value must occur, as the number
    // is used as an index without a check.
    const auto firstOf = [](const FixtureMeshObject& object, std::uint16_t value) {
        return std::find(object.faceValues.begin(), object.faceValues.end(), value) - object.faceValues.begin();
    };
    // The second corner of the first triangle of value 30, found by the triangle's number since
    // triangle t uses vertices 3t to 3t+2. It leaves that one projection of the hull unmapped.
    hull.texCoords[3 * firstOf(hull, 30) + 1].u = -1234.0f;
    FixtureMeshObject mast = ObjectWithFaceValues("Mast", {3, 1, 3, 2, 1}, "wood");
    // Vertex 14 is the last corner of triangle 4, which has value 1: the mast's projection 1
    // becomes unmapped, while 0 and 2 stay mapped.
    mast.texCoords[3 * 4 + 2].v = -1300.0f;
    const FixtureMeshObject deck = ObjectWithFaceValues("Deck", SequenceValues(40, {2, 4, 6}, 8, 7));
    const FixtureMeshObject rope = MakeUntexturedObject("Rope", 6);
    // The random source is a lambda without captures, and a static can be used there without one.
    // It is set again on the next line because a static is initialised only once, even when the
    // test is run repeatedly.
    static int draw = 0;
    draw = 0;
    const SceneRandomSource previous = SetSceneRandomSource([] { return draw++; });
    // The result is kept and the old source put back before the first ASSERT; an early return
    // would otherwise leave later tests with this counter.
    const bool opened = Open("ship.msh", MeshOf({hull, MakeDummyObject("part_smoke"), mast, deck, rope}));
    SetSceneRandomSource(previous);
    ASSERT_TRUE(opened);

    // Three headers and four objects. "part_smoke" is mesh object 1 and has no row, so the numbers
    // go from the hull's 0 straight to the mast's 2.
    const struct {
        const char* name;
        std::uint16_t flags;
        int meshObject; // -1 for a header row
    } rows[] = {{"  stone", 6, -1}, {"Deck", 5, 3}, {"Hull", 5, 0}, {"  wood", 6, -1},
                {"Mast", 5, 2},     {"  <No Material>", 22, -1}, {"Rope", 29, 4}};
    ASSERT_EQ(SceneObjectTable.count, 7);
    for (int i = 0; i < 7; ++i) {
        const SceneObject& row = SceneObjectTable.records[i];
        EXPECT_EQ(row.name, rows[i].name) << i;
        EXPECT_EQ(row.flags, rows[i].flags) << rows[i].name;
        if (rows[i].meshObject < 0)
            continue;
        EXPECT_EQ(row.meshObjectIndex, rows[i].meshObject) << rows[i].name;
        const int object = rows[i].meshObject;
        // The rows point into the mesh's own arrays, so they can be used only as long as that mesh
        // lives.
        EXPECT_EQ(row.triangles, core.mesh->GetFaces(0, object)->index) << rows[i].name;
        EXPECT_EQ(row.uvs, &core.mesh->GetTexCoords(0, object)->u) << rows[i].name;
        EXPECT_EQ(row.positions, &core.mesh->GetPositions(0, object)->x) << rows[i].name;
    }
    EXPECT_EQ(Record("Deck").material, Record("Hull").material);
    EXPECT_NE(Record("Mast").material, Record("Hull").material);
    EXPECT_EQ(Record("Rope").material, nullptr);
    ASSERT_EQ(AttachmentTable.count, 1);

    // Runs on through all objects, so the loop must take them in the mesh's order, in which the
    // colours were drawn, and not in the order of the rows.
    int expectedDraw = 0;
    const FixtureMeshObject* objects[] = {&hull, &mast, &deck, &rope}; // in the mesh's order
    for (const FixtureMeshObject* object : objects) {
        const SceneObject& record = Record(object->name);
        EXPECT_EQ(record.vertexCount, static_cast<int>(object->positions.size())) << object->name;
        ExpectRecordOfObject(record, *object, expectedDraw);
        // the mesh keeps its per-face values in the file's order
        const std::uint16_t* values = core.mesh->GetFaceValuePtr(0, record.meshObjectIndex, 0);
        EXPECT_EQ(std::vector<std::uint16_t>(values, values + object->faceValues.size()), object->faceValues)
            << object->name;
    }
    // Every draw is accounted for by a projection; the attachment point took none.
    EXPECT_EQ(draw, expectedDraw);
}

TEST_F(MeshOpeningTest, ObjectsOfOneMaterialShareOneRecordAndOneHeader)
{
    ASSERT_TRUE(Open("shared.msh", MeshOf({ObjectWithFaceValues("B", {1}), ObjectWithFaceValues("A", {1}),
                                           ObjectWithFaceValues("C", {1})})));
    ASSERT_EQ(SceneObjectTable.count, 4);
    const std::vector<std::string> names = {"  stone", "A", "B", "C"};
    // A set keeps each pointer once, so one element after three objects means that they share the
    // record.
    std::set<MaterialRecord*> records;
    for (int i = 0; i < 4; ++i) {
        const SceneObject& row = SceneObjectTable.records[i];
        EXPECT_EQ(row.name, names[i]);
        EXPECT_EQ(row.flags, i == 0 ? 6 : 5) << row.name;
        if (i > 0)
            records.insert(row.material);
    }
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(*records.begin());
    EXPECT_EQ((*records.begin())->flags, kMaterialAutoClipboard);
    // The header stands for the material in the list but has no record of its own, so code that
    // walks the rows must expect null here.
    EXPECT_EQ(SceneObjectTable.records[0].material, nullptr);
}

TEST_F(MeshOpeningTest, ObjectsWithoutMaterialShareOneHeaderAfterTheMaterials)
{
    ASSERT_TRUE(Open("plain.msh", MeshOf({MakeUntexturedObject("Pole", 4), ObjectWithFaceValues("Wall", {1}),
                                          MakeUntexturedObject("Mast", 3)})));
    struct Row {
        const char* name;
        std::uint16_t flags;
        const char* key;
    };
    // The objects' key is the header's with a space added, which sorts them right behind it. "ZZZ"
    // comes after "stone", and among rows with that same key the names decide: the header's
    // leading spaces go before "Mast" and "Pole".
    const Row rows[] = {
        {"  stone", 6, "stone"}, {"Wall", 5, "stone "}, {"  <No Material>", 22, "ZZZ"}, {"Mast", 29, "ZZZ"},
        {"Pole", 29, "ZZZ"},
    };
    ASSERT_EQ(SceneObjectTable.count, 5);
    for (int i = 0; i < 5; ++i) {
        const SceneObject& row = SceneObjectTable.records[i];
        EXPECT_EQ(row.name, rows[i].name);
        EXPECT_EQ(row.flags, rows[i].flags) << rows[i].name;
        EXPECT_EQ(row.sortKey, rows[i].key) << rows[i].name;
        if (row.flags & kSceneWithoutMaterial) {
            EXPECT_EQ(row.material, nullptr);
        }
    }
}

TEST_F(MeshOpeningTest, InfluenceCountsFromTheSkinRuns)
{
    // Each pair is a number of influences and the number of vertices that have it: two with 1,
    // three with 2 and one with 4, which makes the six vertices below.
    FixtureMesh mesh = MeshOf({MakeSkinnedObject("Crew", {{1, 2}, {2, 3}, {4, 1}}, 2), MakeRigidObject("Hull", 4)});
    mesh.nodeNames = {"Crew", "Hull"};
    ASSERT_TRUE(Open("skin.msh", mesh));
    const SceneObject& crew = Record("Crew");
    ASSERT_EQ(crew.vertexCount, 6);
    EXPECT_EQ(crew.skinRunCount, 3);
    const std::uint32_t expected[] = {1, 1, 2, 2, 2, 4};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(crew.influenceCounts[v], expected[v]) << v;
        EXPECT_EQ(crew.vertexMarks[v], 0) << v;
    }
    const SceneObject& hull = Record("Hull");
    EXPECT_EQ(hull.skinRunCount, 0);
    // An object without skin still has an entry for each vertex, with 0 in it.
    EXPECT_EQ(hull.influenceCounts[3], 0u);
}

TEST_F(MeshOpeningTest, OpeningSetsPathsRecentFileAndReadiness)
{
    CWinApp app("Dravolinth2000");
    app.SetRegistryKey("Brakmoor");
    app.LoadStdProfileSettings(4);
    std::filesystem::create_directory("Models");
    // a forward-slash path (as a Linux shell gives it) is kept in the backslash form
    for (const char* given : {"Models\\hull.msh", "Models/hull.msh"}) {
        ASSERT_TRUE(Open(given, MeshOf({ObjectWithFaceValues("Hull", {1})}))) << given;
        EXPECT_STREQ(core.meshPath, "Models\\hull.msh") << given;
        EXPECT_EQ(core.lastMeshFolder, "Models") << given;
        EXPECT_EQ(core.meshReady, 1u) << given;
        // Row 0 is the material's header, so the first row that is an object becomes current.
        EXPECT_EQ(g_objectWindow.currentRow, 1) << given;
        // the material is looked for beside the mesh
        ASSERT_TRUE(Record("Hull").runtimeMaterial) << given;
        EXPECT_EQ(Record("Hull").runtimeMaterial->name, "Models\\stone.mtl") << given;
        ASSERT_TRUE(app.RecentFiles());
        // The second round opens the same file in its other spelling; still one entry shows that
        // both are stored in one form.
        ASSERT_EQ(app.RecentFiles()->Files().size(), 1u) << given;
        EXPECT_EQ(app.RecentFiles()->Files().front(), "Models\\hull.msh") << given;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MeshOpeningTest, ProjectionColoursAreDrawnFromTheSceneRandomSource)
{
    static int draw = 0;
    draw = 0;
    // 254, 255, 256, 257, ...: the colour bytes wrap at 256
    const SceneRandomSource previous = SetSceneRandomSource([] { return 254 + draw++; });
    // The draws are 254 to 259. As bytes they are FE, FF, 00 for the first projection and 01, 02,
    // 03 for the second.
    const bool opened = Open("faces.msh", MeshOf({ObjectWithFaceValues("Wall", {7, 3, 7})}));
    SetSceneRandomSource(previous);
    ASSERT_TRUE(opened);
    const SceneObject& wall = Record("Wall");
    ASSERT_EQ(wall.projectionCount, 2);
    EXPECT_EQ(wall.projections[0].colour, 0xFEFF00u);
    EXPECT_EQ(wall.projections[1].colour, 0x010203u);
    EXPECT_EQ(draw, 6);
}

TEST_F(MeshOpeningTest, MissingFileIsReportedAndChangesNothing)
{
    ASSERT_TRUE(Open("kept.msh", MeshOf({MakeRigidObject("Hull", 4)})));
    boxes.Answer(IDOK);
    // The file is looked for before the open mesh is released, so the path and the rows checked
    // below are still those of "kept.msh".
    EXPECT_FALSE(core.OpenFile("gone.msh"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "File not exist");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(boxes.Shown()[0].flags, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    EXPECT_STREQ(core.meshPath, "kept.msh");
    EXPECT_EQ(Record("Hull").meshObjectIndex, 0);
}

TEST_F(MeshOpeningTest, ObjectlessMeshFailsAfterTheRelease)
{
    ASSERT_TRUE(Open("kept.msh", MeshOf({MakeRigidObject("Hull", 4)})));
    // This file exists, so the old scene is already released when the mesh turns out to have no
    // objects. The tables are empty afterwards, while the path still names the mesh before, and no
    // box is shown.
    EXPECT_FALSE(Open("empty.msh", MeshOf({})));
    EXPECT_EQ(SceneObjectTable.count, 0);
    EXPECT_EQ(AttachmentTable.count, 0);
    EXPECT_STREQ(core.meshPath, "kept.msh");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MeshOpeningTest, OpeningTheSameFileAgainReadsItAgain)
{
    ASSERT_TRUE(Open("hull.msh", MeshOf({MakeRigidObject("Hull", 4)})));
    // Same name but another object in it: the rows must come from the new bytes and not from the
    // mesh read before.
    ASSERT_TRUE(Open("hull.msh", MeshOf({MakeRigidObject("Keel", 4)})));
    EXPECT_EQ(SceneObjectTable.count, 2);
    EXPECT_EQ(Record("Keel").meshObjectIndex, 0);
}

TEST_F(MeshOpeningTest, RefusedMeshShowsTheReadersMessageAndLeavesNoMesh)
{
    FixtureMeshObject badFace = MakeRigidObject("Hull", 4);
    // The object has four vertices, 0 to 3, so the reader can tell that this index points past
    // them.
    badFace.faces[0].index[2] = 99;
    const std::string whole = MakeMeshFileBytes(MeshOf({MakeRigidObject("Hull", 4)}));
    struct Case {
        const char* what;
        std::string bytes;
        const char* message; // a part of the reader's text
    };
    const Case cases[] = {
        {"truncated", whole.substr(0, whole.size() / 2), "hull.msh"},
        {"face index past the vertex count", MakeMeshFileBytes(MeshOf({badFace})), "vertex 99 of 4"},
    };
    for (const Case& c : cases) {
        // Each case begins with a good mesh open, so that the checks below show that it is gone
        // after the refusal.
        ASSERT_TRUE(Open("kept.msh", MeshOf({MakeRigidObject("Hull", 4)})));
        WriteFileBytes("hull.msh", c.bytes);
        boxes.Answer(IDOK);
        EXPECT_FALSE(core.OpenFile("hull.msh")) << c.what;
        ASSERT_FALSE(boxes.Shown().empty()) << c.what;
        const ScriptedMessageBoxes::Box& box = boxes.Shown().back();
        EXPECT_NE(box.text.find(c.message), std::string::npos) << c.what << ": " << box.text;
        // The same message begins with a line break in the log; the box must show it without one.
        EXPECT_NE(box.text.front(), '\n') << c.what;
        EXPECT_EQ(box.caption, "Error") << c.what;
        EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL) << c.what;
        EXPECT_EQ(core.mesh, nullptr) << c.what;
        EXPECT_EQ(core.meshReady, 0u) << c.what;
        EXPECT_EQ(SceneObjectTable.count, 0) << c.what;
        // Nothing half read may stay in the cache, where a later opening could find it.
        EXPECT_EQ(MeshCache::First(), nullptr) << c.what;
    }
    // The editor goes on: the next good file opens.
    ASSERT_TRUE(Open("hull.msh", MeshOf({MakeRigidObject("Keel", 4)})));
    EXPECT_EQ(Record("Keel").meshObjectIndex, 0);
}

// A mesh asked for in another case is read as the disk names it: the
// reader's message, its box and its "!.log" line, name it so.
TEST_F(MeshOpeningTest, ARefusedMeshIsNamedAsTheDiskDoes)
{
    std::filesystem::create_directory("Models");
    const std::string whole = MakeMeshFileBytes(MeshOf({MakeRigidObject("Hull", 4)}));
    WriteFileBytes("Models/hull.msh", whole.substr(0, whole.size() / 2));
    boxes.Answer(IDOK);
    CloseLogFiles(); // "!.log" opens afresh
    EXPECT_FALSE(core.OpenFile("models\\HULL.MSH"));
    // Closing writes out what the log still buffers, so the file can be read back below. The log
    // names the path with forward slashes, the box with backslashes.
    CloseLogFiles();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Can't open mesh file Models\\hull.msh");
    EXPECT_EQ(ReadFileBytes("!.log"), "\nCan't open mesh file Models/hull.msh");
}

TEST_F(MeshOpeningTest, StartFolderParticleMeshSwitchesToParticleMode)
{
    char current[4096];
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof current);
    // The current directory stands in as the start folder, so the "def_part.msh" written there
    // below is the one that switches the mode.
    g_startFolder = current;
    RegistryKey settings;
    ASSERT_TRUE(settings.Create(HKEY_CURRENT_USER, kSettingsKey));
    settings.SetString("last opened particles", "fire");
    std::filesystem::create_directories("Particles");
    std::filesystem::create_directories("Other");
    core.particleFolder = "Particles";
    const FixtureMesh mesh = MeshOf({MakeRigidObject("Ground", 4), MakeDummyObject("Emitter")});

    struct Case {
        const char* file;
        bool systemPresent;
        std::int32_t mode;
        const char* firstName;
        const char* system;
    };
    // Kept in a variable of its own because the cases hold only a pointer to its text. The
    // upper-case name must be recognised as the file on disk.
    const std::string upper = std::string(g_startFolder) + "\\DEF_PART.MSH";
    // The mode depends on the mesh file alone, not on the particle system: without "fire.psf" it
    // still switches, but the attachment keeps the name and the empty system from the mesh. The
    // same file name in another folder is an ordinary mesh.
    const Case cases[] = {
        {upper.c_str(), true, kWorkModeParticles, "1.", "fire"},
        {upper.c_str(), false, kWorkModeParticles, "Emitter", ""},
        {"Other\\def_part.msh", true, kWorkModeMeshes, "Emitter", ""},
    };
    WriteMeshFixture("def_part.msh", mesh);
    WriteMeshFixture("Other/def_part.msh", mesh);
    for (const Case& c : cases) {
        // Set back for each case, as the case before may have left the Particles mode, and the
        // last one must show that the mode stays.
        core.workMode = kWorkModeMeshes;
        if (c.systemPresent)
            WriteFileBytes("Particles/fire.psf", MakePsfFileBytes({}));
        else
            std::filesystem::remove("Particles/fire.psf");
        ASSERT_TRUE(core.OpenFile(c.file)) << c.file;
        EXPECT_EQ(core.workMode, c.mode) << c.file;
        ASSERT_EQ(AttachmentTable.count, 1) << c.file;
        EXPECT_EQ(AttachmentTable.records[0].objectName, c.firstName) << c.file;
        EXPECT_EQ(AttachmentTable.records[0].particleSystemName, c.system) << c.file;
    }
    g_startFolder.clear();
}

// A backup that a killed run left beside a material is restored on Yes while
// the mesh opens: every row, the mesh and the next edit then use the material
// loaded again from the restored file.
TEST_F(MeshOpeningTest, ABackupRestoredAtOpeningIsWhatTheSceneAndTheNextEditUse)
{
    SetMaterialForTextureHook(LoadEditorMaterialForTexture);
    // The texts differ only in the ambient value, which tells the files apart: 0.25 is the edit
    // left behind, 0.5 the state to go back to.
    const auto material = [](const char* ambient) {
        return MaterialFileText({"#Basic Material Properties", "{",
                                 std::string("\tAMBIENT_INTENSITY = ") + ambient + ";",
                                 "\tDIFFUSE_MAP = common\\default_bump;", "}"});
    };
    WriteFileBytes("crate.mtl", material("0.25")); // the edit the killed run wrote through
    WriteFileBytes("crate_bak.mtl", material("0.5"));
    WriteFileBytes("wood.mtl", material("0.5"));
    boxes.Answer(IDYES);
    ASSERT_TRUE(Open("crate.msh", MeshOf({ObjectWithFaceValues("Box", {0}, "crate"),
                                          ObjectWithFaceValues("Lid", {0}, "crate"),
                                          ObjectWithFaceValues("Rock", {0}, "wood")})));
    // Two objects use the material, yet the question comes once; "wood" has no backup waiting and
    // asks nothing.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Material \"crate.mtl\" has a backup left by a session that did not end normally. "
                                     "Restore it from \"crate_bak.mtl\"?");
    EXPECT_EQ(ReadFileBytes("crate.mtl"), material("0.5"));

    // the cache's material of each file, looked up by name, is the one of its rows and mesh objects
    const auto expectRowsOnTheCachedMaterials = [&](const char* when) {
        // The count is taken before the look-ups and must be the same after them: both materials
        // were already cached under these names, and neither look-up loaded a second one.
        const int cached = MaterialCache::GetCount();
        Material* crate = MaterialCache::GetOrLoad("crate.mtl");
        Material* wood = MaterialCache::GetOrLoad("wood.mtl");
        EXPECT_EQ(MaterialCache::GetCount(), cached) << when;
        const std::pair<const char*, Material*> rows[] = {
            {"  crate", crate}, {"Box", crate}, {"Lid", crate}, {"  wood", wood}, {"Rock", wood}};
        ASSERT_EQ(SceneObjectTable.count, 5) << when;
        for (int i = 0; i < 5; ++i) {
            const SceneObject& row = SceneObjectTable.records[i];
            EXPECT_EQ(row.name, rows[i].first) << when;
            EXPECT_EQ(row.runtimeMaterial, rows[i].second) << when << ": " << row.name;
            // A header row belongs to no mesh object, so its index must not be used to ask the
            // mesh.
            if (!(row.flags & kSceneHeaderRow)) {
                EXPECT_EQ(core.mesh->GetObjectMaterial(row.meshObjectIndex), rows[i].second)
                    << when << ": " << row.name;
            }
        }
        EXPECT_EQ(Record("Box").material, Record("Lid").material) << when;
    };
    expectRowsOnTheCachedMaterials("opened");
    MaterialRecord& crate = *Record("Box").material;
    EXPECT_FLOAT_EQ(crate.ambientIntensity, 0.5f);
    EXPECT_EQ(crate.materialName, "crate");
    const Material& cached = *MaterialCache::GetOrLoad("crate.mtl");
    // In the order of the record's maps: diffuse, bump, gloss, reflection. The loop below compares
    // them by number.
    const TextureHandle maps[kMapCount] = {cached.diffuseTexture, cached.bumpTexture, cached.glossTexture,
                                           cached.reflectionTexture};
    for (int k = 0; k < kMapCount; ++k)
        EXPECT_EQ(crate.maps[k].textureHandle, maps[k]) << "map " << k << ": its texture checked against the material";

    // Row 0 is the header of "crate", so this is the row of "Box", which uses the material about
    // to be written.
    g_objectWindow.currentRow = 1;
    crate.ambientIntensity = 0.75f;
    core.WriteMaterialFile(&crate, nullptr);
    EXPECT_THAT(ReadFileBytes("crate.mtl"), testing::HasSubstr("\tAMBIENT_INTENSITY = 0.75;"));
    // The backup holds the state from before the edit, so writing the material must leave it at
    // 0.5.
    EXPECT_EQ(ReadFileBytes("crate_bak.mtl"), material("0.5"));
    EXPECT_EQ(core.materialsChanged, 1u);
    std::set<std::string> files;
    // Names with a leading dot, such as lock files, and logs are left out; what remains must be
    // just the mesh, the materials and their backups.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' && entry.path().extension() != ".log")
            files.insert(entry.path().filename().string());
    // A temporary file left behind by the restore or the write would show up here. The backups of
    // the two materials in use are there as long as the mesh is open.
    EXPECT_EQ(files, (std::set<std::string>{"crate.msh", "crate.mtl", "crate_bak.mtl", "stone.mtl", "wood.mtl",
                                            "wood_bak.mtl"}));
    // Writing the file must not put a new material in the cache while the rows and the mesh still
    // point to the old one.
    expectRowsOnTheCachedMaterials("edited");
    EXPECT_FLOAT_EQ(MaterialCache::GetOrLoad("crate.mtl")->properties.ambientIntensity, 0.75f);
}
