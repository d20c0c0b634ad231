/*
 * Checks how .msh mesh files are named, loaded, refused and saved, by writing small files and
 * reading them back through MeshCache. A test typically builds a FixtureMesh in memory, alters one
 * field or one raw chunk element, writes the bytes, loads the file and then compares accessor
 * results, saved bytes or an error text. Loading a base file also picks up its _lod files by name,
 * so several tests plant a second file beside the first. A refused file ends the process, so those
 * loads run as death tests; the last test installs a throwing callback instead, to inspect the
 * cache afterwards. The object name table and the mesh cache are shared by all tests and are
 * emptied around each one.
 */
#include "foundation/LogChannels.h"
#include "foundation/NameTable.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/MeshFile.h"

#include "testing/MeshFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

namespace {

using testing::HasSubstr;

struct MeshFileTest : testing::Test {
    TempDir dir;
    // An object name is saved as spelled when it was first interned, so every
    // test starts from a fresh program's empty table.
    MeshFileTest() { ObjectNameTable().RemoveAll(); }
    // Tests reuse file names such as mixed.msh with other load flags, so a mesh left in the cache
    // could be handed to a later test in place of its own file. The body runs before the dir
    // member is destroyed.
    ~MeshFileTest() override { MeshCache::ReleaseAll(); }
};

TEST_F(MeshFileTest, LodFileNames)
{
    // Level 0 is the base file and keeps its name; levels up to 4 get a suffix, and level 5 gives
    // an empty name.
    EXPECT_EQ(MeshLodFileName("Models\\ogre.msh", 0), "Models\\ogre.msh");
    EXPECT_EQ(MeshLodFileName("Models\\ogre.msh", 2), "Models\\ogre_lod2.msh");
    EXPECT_EQ(MeshLodFileName("Models\\ogre.msh", 4), "Models\\ogre_lod4.msh");
    EXPECT_EQ(MeshLodFileName("Models\\ogre.msh", 5), "");
    // A name without a dot comes back unchanged, even for a level above 0.
    EXPECT_EQ(MeshLodFileName("ogre", 1), "ogre");
    // The cut is made at the dot even when it belongs to a folder: everything from ".b" on is
    // replaced by "_lod1.msh", so the "mesh" part is lost.
    EXPECT_EQ(MeshLodFileName("a.b\\mesh", 1), "a_lod1.msh");
}

TEST_F(MeshFileTest, TextureNameOfMaterialDropsFolderAndExtension)
{
    EXPECT_EQ(TextureNameOfMaterial("Models\\crate.mtl"), "crate");
    EXPECT_EQ(TextureNameOfMaterial("crate"), "crate");
    // Only the last extension goes, and the dot in the folder name plays no part: "x.y.mtl"
    // becomes "x.y".
    EXPECT_EQ(TextureNameOfMaterial("a\\b.c\\x.y.mtl"), "x.y");
}

TEST_F(MeshFileTest, ReadsEveryKindOfObject)
{
    FixtureMesh fixture = SampleMixedMesh();
    WriteMeshFixture("mixed.msh", fixture);
    Mesh* mesh = MeshCache::FindOrLoad("mixed.msh", kMeshLoadEditorData, 0);
    ASSERT_EQ(mesh->GetObjectCount(), 5);
    // Nodes outnumber objects: indices 0 to 4 are the objects, and 5 and 6 are extra nodes that
    // have a name but no object.
    ASSERT_EQ(mesh->GetNodeCount(), 7);
    EXPECT_STREQ(mesh->GetObjectName(1), "Crew");
    EXPECT_STREQ(mesh->GetObjectName(6), "Bip01 Head");
    EXPECT_STREQ(mesh->GetTextureName(0), "Hull_tex");
    EXPECT_EQ(mesh->GetTextureName(3), nullptr); // untextured: element 2 not read
    EXPECT_STREQ(mesh->GetTextureOverride(2), "smoke.psf");
    EXPECT_EQ(mesh->GetTextureOverride(0), nullptr);
    EXPECT_EQ(mesh->GetObjectFlags(4), kMeshRigid | kMeshHidden);
    ASSERT_NE(mesh->GetObjectRecord(0), nullptr);
    // Byte 19 is the last one of the 20-byte record, so this shows that the record was read to its
    // end. A rigid object can hold this record in element 8, where the skinned object has its
    // tangent frames.
    EXPECT_EQ(mesh->GetObjectRecord(0)->bytes[19], 20);
    EXPECT_EQ(mesh->GetTangentFrames(0, 0), nullptr); // element 8 was the record
    EXPECT_FLOAT_EQ(mesh->GetObjectMatrix(1).m[12], 2.0f);
    EXPECT_EQ(mesh->GetLevelString(0), "exported 1.2");
    EXPECT_EQ(mesh->GetLevelStringList(0), (std::vector<std::string>{"first pass", "second pass"}));

    const MeshObjectLevel& crew = mesh->Object(0, 1);
    EXPECT_EQ(crew.vertexCount, 6);
    // Each product is influences times vertices of one run: 2 vertices with 1 bone, 3 with 2 and 1
    // with 4. That gives 2 + 6 + 4 = 12 weights for 6 vertices.
    EXPECT_EQ(crew.weights.size(), 1u * 2 + 2 * 3 + 4 * 1);
    EXPECT_EQ(mesh->GetVertexInfluenceCount(0, 1, 3), 2);
    EXPECT_EQ(mesh->GetVertexInfluenceCount(0, 1, 5), 4);
    // Weights and bone indices are packed without padding, so an offset is the sum over the
    // earlier runs plus the place within the run. Vertex 3 is the second of run 1: 2 entries of
    // run 0, then 2 for vertex 2, gives 4. Vertex 5 starts run 2, at 2 + 6 = 8.
    EXPECT_EQ(mesh->GetVertexBoneIndices(0, 1, 3) - crew.boneIndices.data(), 2 + 2);
    EXPECT_EQ(mesh->GetVertexWeights(0, 1, 5) - crew.weights.data(), 2 + 6);
    EXPECT_EQ(*mesh->GetFaceValuePtr(0, 1, 2), 9);
}

TEST_F(MeshFileTest, WithoutEditorDataOnlyTexturedObjectsKeepUvsAndNormals)
{
    WriteMeshFixture("mixed.msh", SampleMixedMesh());
    Mesh* mesh = MeshCache::FindOrLoad("mixed.msh", 0, 0);
    // Object 1 is textured and object 4 is not. Without the editor flag the untextured one keeps
    // its positions but loses texture coordinates and normals, so callers must expect null from
    // those accessors.
    EXPECT_NE(mesh->GetTexCoords(0, 1), nullptr);
    EXPECT_EQ(mesh->GetTexCoords(0, 4), nullptr);
    EXPECT_EQ(mesh->GetNormals(0, 4), nullptr);
    EXPECT_NE(mesh->GetPositions(0, 4), nullptr);
    EXPECT_EQ(mesh->GetTangentFrames(0, 1), nullptr);
    EXPECT_TRUE(mesh->Object(0, 1).faceValues.empty());
    EXPECT_FALSE(mesh->Save(0, "out.msh")); // the writer needs every array
}

TEST_F(MeshFileTest, RoundTripGivesTheSameBytes)
{
    FixtureMesh fixture = SampleMixedMesh();
    FixtureMesh level2 = SampleLevelOf(fixture, "level two");
    WriteMeshFixture("ship.msh", fixture);
    // There is no file for level 1. The load passes over that gap and still takes up level 2.
    WriteMeshFixture("ship_lod2.msh", level2);
    Mesh* mesh = MeshCache::FindOrLoad("ship.msh", kMeshLoadEditorData, 0);
    ASSERT_TRUE(mesh->Save(0, "copy.msh"));
    EXPECT_TRUE(ReadFileBytes("copy.msh") == MakeMeshFileBytes(fixture));
    ASSERT_TRUE(mesh->Save(2, "copy_lod2.msh"));
    EXPECT_TRUE(ReadFileBytes("copy_lod2.msh") == MakeMeshFileBytes(level2));

    // This load also finds copy_lod2.msh, written just above, because level files are looked up by
    // the base name.
    Mesh* again = MeshCache::FindOrLoad("copy.msh", kMeshLoadEditorData, 0);
    ASSERT_TRUE(again->Save(0, "copy2.msh"));
    EXPECT_TRUE(ReadFileBytes("copy2.msh") == ReadFileBytes("copy.msh"));
}

TEST_F(MeshFileTest, WriterRecords)
{
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("a", 3));
    fixture.objects.push_back(MakeUntexturedObject("b", 3));
    // The name is set before the chunks are made, so it does reach the file. The expected output
    // below shows that it isn't kept for an object without the texture flag.
    fixture.objects[1].textureName = "ignored";
    std::vector<FixtureChunk> chunks = MeshFixtureChunks(fixture);
    chunks[0].elements.clear(); // no level string
    WriteFileBytes("plain.msh", MakeChunkFileBytes(chunks));
    Mesh* mesh = MeshCache::FindOrLoad("plain.msh", kMeshLoadEditorData, 0);
    EXPECT_FALSE(mesh->GetLevelString(0).has_value());
    ASSERT_TRUE(mesh->Save(0, "out.msh"));
    // No level string: "UNKNOWN"; node count equals object count: no type-1
    // record; an untextured object is written with "(none)".
    fixture.objects[1].textureName = kNoTextureName;
    fixture.levelString = kUnknownLevelString;
    EXPECT_TRUE(ReadFileBytes("out.msh") == MakeMeshFileBytes(fixture));
    chunks = MeshFixtureChunks(fixture);
    ASSERT_EQ(chunks[0].elements.size(), 2u);
    // The length 8 takes in the terminating NUL after the 7 letters. Two elements make one record,
    // an 8-byte header and its text, so the size check above also proves that no second record was
    // written.
    EXPECT_EQ(chunks[0].elements[1], std::string("UNKNOWN", 8));
}

TEST_F(MeshFileTest, NodeListComesFromChunksWithoutTypeOneRecord)
{
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("first", 3));
    fixture.objects.push_back(MakeRigidObject("second", 3));
    WriteMeshFixture("two.msh", fixture);
    Mesh* mesh = MeshCache::FindOrLoad("two.msh", 0, 0);
    // The fixture sets no nodeNames, so the nodes are the objects themselves, in chunk order.
    ASSERT_EQ(mesh->GetNodeCount(), 2);
    EXPECT_STREQ(mesh->GetObjectName(0), "first");
    EXPECT_STREQ(mesh->GetObjectName(1), "second");
}

TEST_F(MeshFileTest, SkinnedFaceValuesAreTheTwelfthElement)
{
    FixtureMesh fixture = SampleMixedMesh();
    // Chunk 0 is the system chunk, so object n sits in chunk n + 1. Skinning puts weights, bone
    // indices and runs at elements 9 to 11, which moves the face values from the ninth place to
    // the twelfth.
    std::vector<FixtureChunk> chunks = MeshFixtureChunks(fixture);
    EXPECT_EQ(chunks[2].elements.size(), 12u); // skinned
    EXPECT_EQ(chunks[1].elements.size(), 9u);  // rigid
    EXPECT_EQ(chunks[2].elements[11], ArrayBytes(fixture.objects[1].faceValues));
}

// ---- refused files

void ExpectFatal(const std::string& bytes, const std::string& message, std::uint32_t flags = kMeshLoadEditorData)
{
    WriteFileBytes("bad.msh", bytes);
    // The load runs in a child process, whose exit code and error output are matched. The parent
    // never caches bad.msh, so one test can call this repeatedly with different bytes. HasSubstr
    // compares literally, so brackets in a message need no escaping.
    EXPECT_EXIT(MeshCache::FindOrLoad("bad.msh", flags, 0), testing::ExitedWithCode(1), HasSubstr(message));
}

// Chunk and element count from 0 here, while the error messages count elements from 1: element 2
// here is "element 3" in a message. A wrong index throws from at() instead of writing out of
// range.
std::string WithElement(const FixtureMesh& mesh, int chunk, int element, const std::string& bytes)
{
    std::vector<FixtureChunk> chunks = MeshFixtureChunks(mesh);
    chunks.at(chunk).elements.at(element) = bytes;
    return MakeChunkFileBytes(chunks);
}

using MeshFileDeathTest = MeshFileTest;

TEST_F(MeshFileDeathTest, ElementsOfTheWrongSizeAreRefused)
{
    FixtureMesh fixture = SampleMixedMesh();
    const FixtureMeshObject& crew = fixture.objects[1];
    // The expected sizes come from the 6 vertices and 4 faces of object 1, in chunk 2: 72 is 6 *
    // 12, 48 is 6 * 8, 216 is 6 * 36, 24 is 4 * 6 and 8 is 4 * 2. Weights and bone indices are
    // each held against the 12 influences that the runs add up to, so changing the sample's runs
    // or counts means changing these numbers too.
    struct Case {
        int chunk, element;
        std::string bytes;
        const char* message;
    } cases[] = {
        {2, 0, std::string(8, '\0'), "element 1 has 8 bytes instead of 12"},
        {2, 2, std::string(6 * 12 - 1, '\0'), "element 3 has 71 bytes instead of 72"},
        {2, 3, std::string(6 * 8 + 8, '\0'), "element 4 has 56 bytes instead of 48"},
        {2, 4, std::string(12, '\0'), "element 5 has 12 bytes instead of 72"},
        {2, 5, std::string(5, '\0'), "element 6 has 5 bytes instead of 24"},
        {2, 6, std::string(60, '\0'), "element 7 has 60 bytes instead of 64"},
        {2, 7, std::string(36, '\0'), "element 8 has 36 bytes instead of 216"},
        {1, 7, std::string(36, '\0'), "element 8 has 36 bytes instead of 20"},
        {2, 8, ArrayBytes(std::vector<float>(11)), "11 weights and 12 bone indices for 12 influences"},
        {2, 9, ArrayBytes(std::vector<std::uint32_t>(13)), "12 weights and 13 bone indices for 12 influences"},
        {2, 10, std::string(12, '\0'), "element 11 has 12 bytes, not a multiple of 8"},
        {2, 11, std::string(2, '\0'), "element 12 has 2 bytes instead of 8"},
        {1, 1, std::string(300, 'x'), "element 2 is a text of more than 255 characters"},
        {1, 1, std::string(256, 'x'), "element 2 is a text of more than 255 characters"},
        {0, 1, std::string(256, 'x'), "element 2 is a text of more than 255 characters in chunk system"},
        {0, 0, std::string(4, '\0'), "element 1 has 4 bytes instead of 8"},
    };
    (void)crew;
    // For texts, 256 characters is the smallest refused length; SavedFilesSaveAgainToTheSameBytes
    // loads texts of 255 without a NUL.
    for (const Case& c : cases)
        ExpectFatal(WithElement(fixture, c.chunk, c.element, c.bytes), c.message);
}

TEST_F(MeshFileDeathTest, BadIndicesAndRunsAreRefused)
{
    FixtureMesh faces = SampleMixedMesh();
    // Hull has 5 vertices, so 4 is the last valid index and 5 the first bad one.
    faces.objects[0].faces[1].index[2] = 5;
    ExpectFatal(MakeMeshFileBytes(faces), "Mesh bad.msh is damaged: a face uses vertex 5 of 5 in chunk Hull");

    FixtureMesh bone = SampleMixedMesh();
    // Bone indices refer to nodes, not objects: with 7 nodes, 5 and 6 would be accepted although
    // there are only 5 objects.
    bone.objects[1].boneIndices[3] = 7;
    ExpectFatal(MakeMeshFileBytes(bone), "bone 7 of 7 nodes");

    FixtureMesh cover = SampleMixedMesh();
    // Taking one vertex from the one-bone run lowers the influences from 12 to 11. Both arrays are
    // cut to match, otherwise the array size check would refuse the file before the coverage of 5
    // out of 6 vertices is reported.
    cover.objects[1].runs[0].vertexCount = 1;
    cover.objects[1].weights.resize(11);
    cover.objects[1].boneIndices.resize(11);
    ExpectFatal(MakeMeshFileBytes(cover), "the skin runs cover 5 of 6 vertices");

    FixtureMesh zero = SampleMixedMesh();
    // The arrays stay at 12 entries while the runs now add up to 6, yet the message is about the
    // run, so a run without bones has to be refused before the totals are compared.
    zero.objects[1].runs[1].influenceCount = 0;
    ExpectFatal(MakeMeshFileBytes(zero), "a skin run of 3 vertices has 0 bones");

    FixtureMesh overrideIndex = SampleMixedMesh();
    overrideIndex.overrides->push_back({5, "x"});
    ExpectFatal(MakeMeshFileBytes(overrideIndex), "texture override for object 5 of 5");

    FixtureMesh shortList = SampleMixedMesh();
    // A node list that is present must name at least every object. Leaving it out altogether is
    // allowed, and the names then come from the chunks.
    shortList.nodeNames.resize(3);
    ExpectFatal(MakeMeshFileBytes(shortList), "its node list names 3 nodes for 5 objects");
}

TEST_F(MeshFileDeathTest, AnIndexPastTheEndIsFoundAmongManyFaces)
{
    // The 28 faces hold 84 indices and the 13 skinned vertices 43 bone
    // indices: whole blocks of lanes and a tail. A larger bad value after the
    // first shows that the message names the first.
    const std::pair<std::size_t, int> faceCases[] = {{0, 0}, {13, 1}, {26, 2}, {27, 2}};
    for (const auto& [face, corner] : faceCases) {
        SCOPED_TRACE(testing::Message() << "face " << face << ", corner " << corner);
        FixtureMesh mesh = SampleMixedMesh();
        // The name stays "Hull" because object names must agree with the sample's node list;
        // another name would raise the invalid name error.
        mesh.objects[0] = MakeRigidObject("Hull", 30);
        mesh.objects[0].faces[face].index[corner] = 30;
        // In the last case the bad corner is in the last face itself. A larger value in that
        // face's corner 0 would come before corner 2 and be the one reported.
        if (face + 1 < mesh.objects[0].faces.size())
            mesh.objects[0].faces.back().index[0] = 0xFFFF;
        ExpectFatal(MakeMeshFileBytes(mesh), "a face uses vertex 30 of 30 in chunk Hull");
    }
    // The first run holds 10 * 4 = 40 entries and the second 3, so 39 is the last entry of the
    // four-bone run and 42 the last of all.
    for (std::size_t entry : {0u, 21u, 39u, 42u}) {
        SCOPED_TRACE(testing::Message() << "bone entry " << entry);
        FixtureMesh mesh = SampleMixedMesh();
        mesh.objects[1] = MakeSkinnedObject("Crew", {{4, 10}, {1, 3}}, 6);
        mesh.objects[1].boneIndices[entry] = 7;
        // For entry 42 the larger value would overwrite the 7 under test. Elsewhere 0x80000000 has
        // only its top bit set, which a signed comparison would take for a negative number.
        if (entry + 1 < mesh.objects[1].boneIndices.size())
            mesh.objects[1].boneIndices.back() = 0x80000000u;
        ExpectFatal(MakeMeshFileBytes(mesh), "bone 7 of 7 nodes");
    }
}

TEST_F(MeshFileDeathTest, TheFormatsOwnFatalMessages)
{
    FixtureMesh bones = SampleMixedMesh();
    // Pairs are bones per vertex, then vertices. The sample already uses 4 bones on one vertex, so
    // 5 is the first count over the limit.
    bones.objects[1] = MakeSkinnedObject("Crew", {{2, 3}, {5, 2}}, 6);
    ExpectFatal(MakeMeshFileBytes(bones), "In mesh bad.msh is used 5 bones/vertex, but limit is only 4");

    std::vector<FixtureChunk> chunks = MeshFixtureChunks(SampleMixedMesh());
    MeshSystemRecord unknown{7, 0};
    chunks[0].elements.push_back(ElementBytes(&unknown, sizeof unknown));
    ExpectFatal(MakeChunkFileBytes(chunks), "Unknown type of chunk found in mesh bad.msh");

    FixtureMesh names = SampleMixedMesh();
    names.nodeNames[1] = "Sailor";
    ExpectFatal(MakeMeshFileBytes(names), "Error in Crew or Sailor object in chunk bad.msh has invalid name");

    // For a base file, contents that aren't a chunk file and a missing file give the same message.
    // A level file differs: a missing one is no error, and a malformed one has its own text.
    ExpectFatal("not a chunk file", "Can't open mesh file bad.msh");
    EXPECT_EXIT(MeshCache::FindOrLoad("missing.msh", 0, 0), testing::ExitedWithCode(1),
                HasSubstr("Can't open mesh file missing.msh"));
}

TEST_F(MeshFileDeathTest, LevelFilesMustMatchTheBase)
{
    FixtureMesh base = SampleMixedMesh();
    // The base file stays the same throughout; each block below overwrites only bad_lod1.msh.
    WriteMeshFixture("bad.msh", base);

    FixtureMesh more = SampleLevelOf(base, "lod1");
    // The base Hull has 5 vertices, so 6 is one too many. An equal count is accepted, as
    // EqualVertexCountsInALevelFileAreAccepted shows.
    more.objects[0] = MakeRigidObject("Hull", 6);
    WriteMeshFixture("bad_lod1.msh", more);
    EXPECT_EXIT(MeshCache::FindOrLoad("bad.msh", 0, 0), testing::ExitedWithCode(1),
                HasSubstr("In object Hull lod 1(bad_lod1.msh) is more vertices as base model"));

    FixtureMesh fewer = SampleLevelOf(base, "lod1");
    fewer.objects.pop_back();
    // Emptying nodeNames keeps the level file's own node list from disagreeing with its changed
    // objects, which leaves the object count as the mismatch.
    fewer.nodeNames.clear();
    WriteMeshFixture("bad_lod1.msh", fewer);
    EXPECT_EXIT(MeshCache::FindOrLoad("bad.msh", 0, 0), testing::ExitedWithCode(1),
                HasSubstr("Mesh bad_lod1.msh is damaged: it holds 4 of the 5 objects of bad.msh"));

    FixtureMesh extra = SampleLevelOf(base, "lod1");
    extra.objects.push_back(MakeRigidObject("Sail", 3));
    extra.nodeNames.clear();
    WriteMeshFixture("bad_lod1.msh", extra);
    EXPECT_EXIT(MeshCache::FindOrLoad("bad.msh", 0, 0), testing::ExitedWithCode(1),
                HasSubstr("the file holds more than the 5 objects of bad.msh"));

    FixtureMesh renamed = SampleLevelOf(base, "lod1");
    // Objects are paired by position, and the names must agree: object 4 is "Mast" in the base.
    // The message gives the level file's name first.
    renamed.objects[4].name = "Boom";
    renamed.nodeNames.clear();
    WriteMeshFixture("bad_lod1.msh", renamed);
    EXPECT_EXIT(MeshCache::FindOrLoad("bad.msh", 0, 0), testing::ExitedWithCode(1),
                HasSubstr("Error in Boom or Mast object in chunk bad_lod1.msh has invalid name"));

    WriteFileBytes("bad_lod1.msh", "garbage");
    EXPECT_EXIT(MeshCache::FindOrLoad("bad.msh", 0, 0), testing::ExitedWithCode(1),
                HasSubstr("File bad_lod1.msh isn't valid chunk file"));
}

TEST_F(MeshFileTest, EqualVertexCountsInALevelFileAreAccepted)
{
    FixtureMesh base = SampleMixedMesh();
    WriteMeshFixture("ok.msh", base);
    WriteMeshFixture("ok_lod1.msh", SampleLevelOf(base, "same"));
    Mesh* mesh = MeshCache::FindOrLoad("ok.msh", 0, 0);
    EXPECT_EQ(mesh->Object(1, 1).vertexCount, mesh->Object(0, 1).vertexCount);
    EXPECT_EQ(mesh->GetLevelString(1), "same");
}

TEST_F(MeshFileTest, TypeDifferenceWarningRetryKeepsTheBaseFlags)
{
    FixtureMesh base = SampleMixedMesh();
    FixtureMesh level = SampleLevelOf(base, "lod3");
    level.objects[4].flags = kMeshRigid | kMeshDummy; // was rigid and hidden
    WriteMeshFixture("warn.msh", base);
    WriteMeshFixture("warn_lod3.msh", level);
    ScriptedMessageBoxes boxes;
    // The answer has to be queued before the load, because the box comes up inside FindOrLoad.
    boxes.Answer(IDRETRY);
    Mesh* mesh = MeshCache::FindOrLoad("warn.msh", 0, 0);
    // Stops the test here if no box was shown, since the lines below index the first entry.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Warning");
    EXPECT_THAT(boxes.Shown()[0].text,
              HasSubstr("Object Mast has different type in warn.msh and warn_lod3.msh files\n(dummy-type hidden-flag )"));
    // After a retry the flags are those of the base, so the level's dummy flag is dropped. Level 3
    // still has its own data, because its file was found.
    EXPECT_EQ(mesh->GetObjectFlags(4), kMeshRigid | kMeshHidden);
    EXPECT_FALSE(mesh->IsLevelShared(3));
}

TEST_F(MeshFileDeathTest, TypeDifferenceWarningCancelEndsTheProgram)
{
    FixtureMesh base = SampleMixedMesh();
    FixtureMesh level = SampleLevelOf(base, "lod1");
    level.objects[0].flags &= ~kMeshTextured;
    WriteMeshFixture("warn.msh", base);
    WriteMeshFixture("warn_lod1.msh", level);
    // The boxes are created inside the statement, so the queued answer is used up in the child
    // process that does the load. Exit code 2 tells a cancelled warning from a fatal error, which
    // exits with 1.
    EXPECT_EXIT(
        {
            ScriptedMessageBoxes boxes;
            boxes.Answer(IDCANCEL);
            MeshCache::FindOrLoad("warn.msh", 0, 0);
        },
        testing::ExitedWithCode(2), testing::_);
}

TEST_F(MeshFileTest, HiddenFlagAloneRaisesNoWarning)
{
    FixtureMesh base = SampleMixedMesh();
    FixtureMesh level = SampleLevelOf(base, "lod1");
    // A difference in the hidden flag is only listed in a warning that something else raises, as
    // the dummy flag does in the retry test above.
    level.objects[4].flags &= ~kMeshHidden;
    WriteMeshFixture("quiet.msh", base);
    WriteMeshFixture("quiet_lod1.msh", level);
    ScriptedMessageBoxes boxes; // any box would fail the test
    MeshCache::FindOrLoad("quiet.msh", 0, 0);
}

TEST_F(MeshFileTest, FailedWriteIsReported)
{
    WriteMeshFixture("m.msh", SampleMixedMesh());
    // Editor data is loaded so that Save has every array it needs, and the missing folder is left
    // as the reason for its failure.
    Mesh* mesh = MeshCache::FindOrLoad("m.msh", kMeshLoadEditorData, 0);
    EXPECT_FALSE(mesh->Save(0, "no_such_folder\\out.msh"));
}

// A file that loads is saved to bytes that load and save to the same bytes.
TEST_F(MeshFileTest, SavedFilesSaveAgainToTheSameBytes)
{
    FixtureMesh cdmTextured = SampleMixedMesh();
    cdmTextured.objects[3].flags |= kMeshTextured;
    cdmTextured.objects[3].textureName = "box_tex";
    FixtureMesh texturedCdm = SampleMixedMesh();
    texturedCdm.objects[0].flags |= kMeshCdm;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"sample", MakeMeshFileBytes(SampleMixedMesh())},
        {"CDM_ object with the texture flag and a name", MakeMeshFileBytes(cdmTextured)},
        {"textured object with the CDM_ flag", MakeMeshFileBytes(texturedCdm)},
        {"texture name of 255 characters without NUL", WithElement(SampleMixedMesh(), 1, 1, std::string(255, 'x'))},
        {"level string of 255 characters without NUL", WithElement(SampleMixedMesh(), 0, 1, std::string(255, 'y'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("in.msh", c.bytes);
        // LoadNew hands over a mesh that the caller deletes. Loading anew matters here, as each
        // pass reuses the same file names with other contents.
        std::unique_ptr<Mesh> mesh(MeshCache::LoadNew("in.msh", kMeshLoadEditorData, 0));
        ASSERT_TRUE(mesh->Save(0, "saved.msh"));
        std::unique_ptr<Mesh> reloaded(MeshCache::LoadNew("saved.msh", kMeshLoadEditorData, 0));
        ASSERT_TRUE(reloaded->Save(0, "again.msh"));
        // Compares the two saved files, not the input: the first save may normalise what it read,
        // for example by dropping the texture flag of a CDM object.
        EXPECT_TRUE(ReadFileBytes("saved.msh") == ReadFileBytes("again.msh"));
    }
}

TEST_F(MeshFileTest, CdmObjectIsSavedWithoutTextureName)
{
    FixtureMesh fixture = SampleMixedMesh();
    fixture.objects[0].flags |= kMeshCdm;
    WriteMeshFixture("in.msh", fixture);
    std::unique_ptr<Mesh> mesh(MeshCache::LoadNew("in.msh", kMeshLoadEditorData, 0));
    EXPECT_EQ(mesh->GetObjectFlags(0) & kMeshTextured, 0u);
    ASSERT_TRUE(mesh->Save(0, "saved.msh"));
    // The expected file keeps the CDM flag; only the texture flag and the name change. The flag is
    // already gone after loading, so it isn't the writer that removes it.
    fixture.objects[0].flags &= ~kMeshTextured;
    fixture.objects[0].textureName = kNoTextureName;
    EXPECT_TRUE(ReadFileBytes("saved.msh") == MakeMeshFileBytes(fixture));
}

// A fatal callback that throws, as the fuzz target's does, unwinds the
// loader; nothing of the refused mesh may stay in the cache.
TEST_F(MeshFileTest, RefusedLoadLeavesNoMeshBehind)
{
    struct Refused {};
    // The destructor resets the callback even when an assertion leaves the test early, so the
    // throwing one can't leak into other tests.
    struct ThrowingFatalErrors {
        ThrowingFatalErrors() { SetFatalErrorCallback([](const char*) { throw Refused{}; }); }
        ~ThrowingFatalErrors() { SetFatalErrorCallback(nullptr); }
    } throwing;
    FixtureMesh badFace = SampleMixedMesh();
    badFace.objects[0].faces[1].index[2] = 5;
    FixtureMesh moreVertices = SampleLevelOf(SampleMixedMesh(), "lod1");
    moreVertices.objects[0] = MakeRigidObject("Hull", 6);
    const struct {
        const char* what;
        std::string base, level;
    } cases[] = {
        {"face index past the vertex count", MakeMeshFileBytes(badFace), ""},
        {"level file with more vertices", MakeMeshFileBytes(SampleMixedMesh()), MakeMeshFileBytes(moreVertices)},
        {"level file that is no chunk file", MakeMeshFileBytes(SampleMixedMesh()), "garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("bad.msh", c.base);
        // A level file left by the previous case would be loaded along with the next base.
        // remove() only returns false when there is no such file, so the first pass is fine.
        std::filesystem::remove("bad_lod1.msh");
        // An empty level string means that the case has no level file at all.
        if (!c.level.empty())
            WriteFileBytes("bad_lod1.msh", c.level);
        EXPECT_THROW(MeshCache::FindOrLoad("bad.msh", kMeshLoadEditorData, 0), Refused);
        EXPECT_EQ(MeshCache::First(), nullptr);
    }
    // The last case left a good base beside a garbage level file, so deleting the level file is
    // enough to make bad.msh loadable. The load then succeeds under the very name that was refused
    // three times.
    std::filesystem::remove("bad_lod1.msh");
    Mesh* mesh = MeshCache::FindOrLoad("bad.msh", kMeshLoadEditorData, 0);
    EXPECT_EQ(MeshCache::First(), mesh);
    EXPECT_EQ(mesh->GetObjectCount(), 5);
}

} // namespace
