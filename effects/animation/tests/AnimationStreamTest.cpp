#include "effects/animation/tests/AnimationManagerFixture.h"

#include "foundation/ChunkFile.h"

#include <gtest/gtest.h>

namespace {

// Writes the instance into chunk "anim" of a scratch file and opens it for reading.
struct AnimationStreamTest : AnimationManagerTest {
    void Write(AnimationManager& manager)
    {
        ChunkFile file("stream.chk", kChunkFileWrite);
        file.BeginChunk("anim", 0);
        EXPECT_TRUE(manager.Save(file));
        file.EndChunk();
        file.WriteDirectory();
    }
    static std::unique_ptr<ChunkFile> Reader()
    {
        auto file = std::make_unique<ChunkFile>("stream.chk", kChunkFileRead);
        EXPECT_TRUE(file->FindChunk("anim", 0, kIterateNone));
        return file;
    }
};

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
    EXPECT_TRUE(file->AtEnd());
    loaded.ReleaseAll();
    MeshCache::ReleaseAll();
}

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

} // namespace
