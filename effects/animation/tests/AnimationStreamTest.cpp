/*
 * Saves AnimationManager instances into chunk "anim" of a scratch file and loads them into fresh
 * instances, checking both the element layout and the rebuilt state. Write and Reader form the
 * round trip, and WriteEdited puts a changed copy of the stream between them. Meshes, clips and
 * materials are not rebuilt from the stream alone but found again by name, so the tests keep them
 * in caches or behind a hook until loading is done. Releases run from the instances to the mesh
 * cache.
 */
#include "effects/animation/tests/AnimationManagerFixture.h"

#include "foundation/ChunkFile.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Writes the instance into chunk "anim" of a scratch file and opens it for reading.
struct AnimationStreamTest : AnimationManagerTest {
    // The element calls all belong between BeginChunk and EndChunk, and the directory is written
    // last. The file object goes out of scope on return, before a test opens stream.chk for
    // reading.
    void Write(AnimationManager& manager)
    {
        ChunkFile file("stream.chk", kChunkFileWrite);
        file.BeginChunk("anim", 0);
        EXPECT_TRUE(manager.Save(file));
        file.EndChunk();
        file.WriteDirectory();
    }
    // Returns the file already positioned on the chunk, ready for Load or for element queries.
    // Each call opens its own reader, so inspecting elements does not disturb the reading position
    // of another one.
    static std::unique_ptr<ChunkFile> Reader(const char* path = "stream.chk")
    {
        auto file = std::make_unique<ChunkFile>(path, kChunkFileRead);
        EXPECT_TRUE(file->FindChunk("anim", 0, kIterateNone));
        return file;
    }
    // The written stream as "edited.chk", element `index` replaced by `bytes`.
    static void WriteEdited(int index, const std::string& bytes)
    {
        auto source = Reader();
        ChunkFile file("edited.chk", kChunkFileWrite);
        file.BeginChunk("anim", 0);
        // Copies element by element, so the replacement may have a different size. An index of -1
        // matches no element and gives an unchanged copy.
        for (int i = 0; i < source->GetElementCount(); ++i) {
            std::uint32_t size = 0;
            auto element = source->ReadElementAlloc(i, &size);
            if (i == index)
                file.AddElement(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            else
                file.AddElement(element.get(), size);
        }
        file.EndChunk();
        file.WriteDirectory();
    }
    // Checks the size as well as reading the value, so an element of another width is reported
    // rather than cut short.
    static std::uint32_t U32Element(ChunkFile& file, int index)
    {
        std::uint32_t value = 0;
        EXPECT_EQ(file.GetElementSize(index), 4u);
        EXPECT_TRUE(file.ReadElement(index, &value, sizeof value));
        return value;
    }
    // A mesh the cache owns, so that a loaded stream finds it again.
    static Mesh* CachedMesh(const std::string& path, const FixtureMesh& fixture)
    {
        WriteMeshFixture(path, fixture);
        return MeshCache::FindOrLoad(path.c_str(), 0, 0);
    }
};

// The materials the stream's override names ask for, one per name.
std::map<std::string, std::unique_ptr<Material>> g_namedMaterials;

// Stands in for the material lookup while it is installed as the hook. The same name gives the
// same object each time, which lets a test compare pointers, and the map keeps the materials alive
// until it is cleared.
Material* NamedMaterial(const char* path)
{
    std::unique_ptr<Material>& material = g_namedMaterials[path];
    if (!material)
        material = std::make_unique<Material>(path, 2);
    return material.get();
}

// Even with nothing to store the stream keeps its fixed elements: three of 4 bytes, one of 1 byte
// and an empty one. Loading them succeeds and leaves the instance without content.
TEST_F(AnimationStreamTest, AnEmptyInstanceWritesFiveElementsAndReadsBackEmpty)
{
    AnimationManager empty("");
    Write(empty);
    auto file = Reader();
    ASSERT_EQ(file->GetElementCount(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file->GetElementSize(i), 4u);
    EXPECT_EQ(file->GetElementSize(3), 1u);
    EXPECT_EQ(file->GetElementSize(4), 0u);
    AnimationManager loaded("");
    EXPECT_TRUE(loaded.Load(*file));
    EXPECT_FALSE(loaded.HasContent());
}

// Attaches one child at a node and one without, and expects their order and parent nodes to
// survive: 2 for the first, since "hand" is the second object of a.ani and nodes count from one,
// and 0 for the second. The loop flag and the paused state must come back too.
TEST_F(AnimationStreamTest, ChildrenAreRebuiltWithTheirParentNodes)
{
    AnimationClip* clip = Clip("a.ani", AniOf({PosedObject("root", -1, {}), PosedObject("hand", 0, {0, 2, 0})}));
    AnimationClip* childClip = Clip("b.ani", AniOf({PosedObject("sword", -1, {})}));
    Mesh* mesh = MeshOf("m.msh", {"hand"});
    Mesh* sword = MeshOf("s.msh", {"sword"});
    AnimationManager parent("");
    parent.InitSingle(0.0f, 1, clip, mesh);
    auto* first = new AnimationManager("");
    first->InitSingle(0.0f, 0, childClip, sword);
    auto* second = new AnimationManager("");
    second->InitSingle(0.0f, 0, childClip, sword);
    parent.AttachAt(0, 1, first);
    parent.Attach(second);
    parent.SetPaused(1);
    Write(parent);

    auto file = Reader();
    AnimationManager loaded("");
    ASSERT_TRUE(loaded.Load(*file));
    EXPECT_TRUE(loaded.HasContent());
    EXPECT_EQ(loaded.GetLoopFlag(), 1);
    EXPECT_EQ(loaded.IsPaused(), 1);
    ASSERT_EQ(loaded.GetChildCount(), 2);
    EXPECT_EQ(loaded.GetChild(0)->GetParentNode(), 2);
    EXPECT_EQ(loaded.GetChild(1)->GetParentNode(), 0);
    // Load must use up exactly the elements that Save wrote, children included; a mismatch between
    // the two would leave some over.
    EXPECT_TRUE(file->AtEnd());
    // The instance goes first, because it refers to meshes that the cache then frees.
    loaded.ReleaseAll();
    MeshCache::ReleaseAll();
}

// Load reports failure when an element is absent or has the wrong size. One instance takes both
// refused streams and must still have no content at the end. The inner scopes end each writer
// before the file is opened for reading.
TEST_F(AnimationStreamTest, TruncatedAndOversizedStreamsAreRefused)
{
    AnimationManager empty("");
    Write(empty);
    const std::string bytes = ReadFileBytes("stream.chk");
    AnimationManager loaded("");
    {
        // A child count of 1 without the child's stream.
        ChunkFile file("bad.chk", kChunkFileWrite);
        file.BeginChunk("anim", 0);
        const std::uint32_t zero = 0, one = 1;
        file.AddElement(&zero, 4);
        file.AddElement(&zero, 4);
        file.AddElement(&one, 4);
        file.EndChunk();
        file.WriteDirectory();
    }
    ChunkFile bad("bad.chk", kChunkFileRead);
    ASSERT_TRUE(bad.FindChunk("anim", 0, kIterateNone));
    EXPECT_FALSE(loaded.Load(bad));
    {
        // A mesh count element of 8 bytes.
        ChunkFile file("big.chk", kChunkFileWrite);
        file.BeginChunk("anim", 0);
        const std::uint64_t wide = 0;
        file.AddElement(&wide, 8);
        file.EndChunk();
        file.WriteDirectory();
    }
    ChunkFile big("big.chk", kChunkFileRead);
    ASSERT_TRUE(big.FindChunk("anim", 0, kIterateNone));
    EXPECT_FALSE(loaded.Load(big));
    EXPECT_FALSE(loaded.HasContent());
}

// Overrides are stored as a node list followed by a name and a load mode for each material. The
// test changes one mode at a time and expects the same materials as before, still with load mode
// 2.
TEST_F(AnimationStreamTest, EachOverrideNameIsFollowedByItsLoadModeWhichLoadIgnores)
{
    FixtureMesh fixture;
    fixture.objects = {MakeRigidObject("arm", 3), MakeRigidObject("leg", 3)};
    fixture.nodeNames = {"arm", "leg"};
    Mesh* mesh = CachedMesh("m.msh", fixture);
    AnimationClip* clip = Clip("a.ani", AniOf({PosedObject("arm", -1, {}), PosedObject("leg", 0, {})}));
    // Declared before the manager, so they are destroyed after it; the manager is given pointers
    // to them.
    Material red("red.mtl", 2), blue("blue.mtl", 2);
    AnimationManager manager("");
    manager.InitSingle(0.0f, 0, clip, mesh);
    manager.ApplyMaterialChanges({{&red, {"arm"}}, {&blue, {"leg"}}});
    Write(manager);
    manager.ReleaseAll();

    const int count = Reader()->GetElementCount();
    {
        auto file = Reader();
        // ..., override nodes, "red.mtl", 2, "blue.mtl", 2.
        EXPECT_EQ(file->GetElementSize(count - 5), 8u);
        EXPECT_EQ(file->GetElementSize(count - 4), sizeof "red.mtl");
        EXPECT_EQ(U32Element(*file, count - 3), 2u);
        EXPECT_EQ(file->GetElementSize(count - 2), sizeof "blue.mtl");
        EXPECT_EQ(U32Element(*file, count - 1), 2u);
    }
    SetMaterialForTextureHook(NamedMaterial);
    // A value far from the real mode 2, so a Load that did use the stored mode would show it in
    // loadMode below.
    const std::uint32_t other = 0xdeadbeef;
    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"as written", -1}, Case{"first mode changed", count - 3},
                          Case{"last mode changed", count - 1}}) {
        SCOPED_TRACE(c.name);
        WriteEdited(c.index, std::string(reinterpret_cast<const char*>(&other), 4));
        auto file = Reader("edited.chk");
        AnimationManager loaded("");
        ASSERT_TRUE(loaded.Load(*file));
        EXPECT_TRUE(file->AtEnd());
        // "arm" and "leg" are nodes 1 and 2, as node numbers start at one, while GetPartMaterial
        // counts meshes and parts from zero.
        EXPECT_EQ(loaded.GetOverrideNodes(), (std::vector<std::uint32_t>{1, 2}));
        ASSERT_EQ(loaded.GetOverrideMaterials().size(), 2u);
        EXPECT_EQ(loaded.GetPartMaterial(0, 0), g_namedMaterials["red.mtl"].get());
        EXPECT_EQ(loaded.GetPartMaterial(0, 1), g_namedMaterials["blue.mtl"].get());
        EXPECT_EQ(loaded.GetPartMaterial(0, 0)->loadMode, 2);
    }
    // The hook is taken out before its materials are destroyed. The loaded instances have already
    // ended with their loop pass, so none of them still points at a material.
    SetMaterialForTextureHook(nullptr);
    g_namedMaterials.clear();
    MeshCache::ReleaseAll();
}

// Item 8 follows the spawn flag: after the counts, start time, loop flag, one
// keyframe reference (type, shared flag, name) and one mesh (four elements).
constexpr int kPairElement = 12;

// Runs once without particle pairs and once with one. Init starts a system of its own while the
// copy is loading, but the stored pairs must win, so the loaded ids equal the saved ones and the
// number of live systems does not grow.
TEST_F(AnimationStreamTest, ParticlePairsReadBackAndReplaceTheSystemsInitStarted)
{
    struct Case {
        const char* name;
        bool attachment;
    };
    for (const Case& c : {Case{"no pairs", false}, Case{"one attachment point", true}}) {
        SCOPED_TRACE(c.name);
        FixtureMesh fixture;
        fixture.objects = {MakeRigidObject("hull", 3), MakeDummyObject("part_fire")};
        fixture.nodeNames = {"hull", "part_fire"};
        if (c.attachment) {
            fixture.overrides.emplace();
            fixture.overrides->push_back({1, "fire"});
        }
        Mesh* mesh = CachedMesh("m.msh", fixture);
        AnimationClip* clip = Clip("a.ani", AniOf({PosedObject("hull", -1, {}), PosedObject("part_fire", 0, {})}));
        AnimationManager manager("");
        manager.InitSingle(0.0f, 0, clip, mesh);
        const std::vector<NodeParticlePair> pairs = manager.GetParticlePairs();
        ASSERT_EQ(pairs.size(), c.attachment ? 1u : 0u);
        Write(manager);
        // Taken while the first instance still runs its systems, so the comparison after Load
        // shows only what loading added and did not stop.
        const int liveBefore = GetLiveSystemCount();

        auto file = Reader();
        ASSERT_EQ(file->GetElementSize(kPairElement - 1), 1u);
        // A pair takes 8 bytes. Without pairs the element is still written, with size 0, so the
        // position of what follows does not change.
        EXPECT_EQ(file->GetElementSize(kPairElement), 8 * pairs.size());
        AnimationManager loaded("");
        ASSERT_TRUE(loaded.Load(*file));
        EXPECT_TRUE(file->AtEnd());
        // The stored ids as they were; the system Init started for the copy is stopped.
        ASSERT_EQ(loaded.GetParticlePairs().size(), pairs.size());
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            EXPECT_EQ(loaded.GetParticlePairs()[k].node, pairs[k].node);
            EXPECT_EQ(loaded.GetParticlePairs()[k].system, pairs[k].system);
        }
        EXPECT_EQ(GetLiveSystemCount(), liveBefore);
        loaded.ReleaseAll();
        manager.ReleaseAll();
        // Both cases use the names m.msh and a.ani. The caches are emptied so that the second case
        // gets the mesh with the attachment point and not the one kept from the first.
        MeshCache::ReleaseAll();
        DeleteCachedClips();
    }
}

} // namespace
