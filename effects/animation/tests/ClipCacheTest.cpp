/*
 * Checks how the clip cache finds, shares, counts and frees animation clips, and how references to
 * them pass through chunk files. The fixture writes two small clip files, LoadAnimationClip turns
 * their names into clips, and CachedClips shows what the cache then holds. Loading with 1 gives a
 * shared clip that its last Release deletes; loading with 0 gives one that the cache keeps. In the
 * chunk tests a marker value behind a reference shows that reading it consumed exactly its own
 * elements.
 */
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include "foundation/ChunkFile.h"
#include "testing/ChunkFileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

struct ClipCacheTest : ClipTest {
    ClipCacheTest()
    {
        FixtureAni ani;
        ani.objects.push_back(MovingObject("root", -1, {0, 1000}));
        // Both files have the same content, so the tests tell their clips apart by pointer and
        // name only.
        WriteAniFixture("walk.ani", ani);
        std::filesystem::create_directory("a");
        WriteAniFixture("a/x.ani", ani);
    }
};

TEST_F(ClipCacheTest, DotBackslashFormFindsTheSameClipAndIsRemembered)
{
    KeyframeAnimation* plain = LoadAnimationClip("a\\x.ani", 0);
    // The name is new but leads to the clip already loaded. It is added to that clip as a second
    // string, so later loads can match either form.
    KeyframeAnimation* dotted = LoadAnimationClip("a\\.\\x.ani", 0);
    EXPECT_EQ(dotted, plain);
    ASSERT_EQ(plain->GetStringCount(), 2);
    EXPECT_STREQ(plain->GetString(0), "a\\x.ani");
    EXPECT_STREQ(plain->GetString(1), "a\\.\\x.ani");
    EXPECT_EQ(LoadAnimationClip("A\\.\\X.ANI", 0), plain); // case-insensitive, no third name
    EXPECT_EQ(LoadAnimationClip("a\\.\\x.ani", 0), plain);
    EXPECT_EQ(LoadAnimationClip("a\\x.ani", 0), plain);
    EXPECT_EQ(plain->GetStringCount(), 2);
    EXPECT_EQ(CachedClips().size(), 1u);
    // Shows that the file was really read: a name without a file gives a clip with no objects.
    EXPECT_EQ(plain->GetObjectCount(), 1);
}

TEST_F(ClipCacheTest, SharedClipsAreCountedAndDeletedByTheirLastRelease)
{
    KeyframeAnimation* first = LoadAnimationClip("walk.ani", 1);
    KeyframeAnimation* second = LoadAnimationClip("walk.ani", 1);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // A load with 0 does not join the shared clip of the same name but gets a clip of its own, and
    // it is not counted.
    KeyframeAnimation* unshared = LoadAnimationClip("walk.ani", 0);
    EXPECT_NE(unshared, first);
    EXPECT_EQ(unshared->GetReferenceCount(), 0);

    // The count goes from 2 to 1 and the clip stays. The second release takes it to 0 and deletes
    // it, so first must not be used after that.
    first->Release();
    EXPECT_THAT(CachedClips(), UnorderedElementsAre(first, unshared));
    first->Release();
    EXPECT_THAT(CachedClips(), ElementsAre(unshared));
    unshared->Release(); // an unshared clip belongs to the cache
    EXPECT_THAT(CachedClips(), ElementsAre(unshared));
}

TEST_F(ClipCacheTest, FreeAnimationClipsKeepsOnlySharedClips)
{
    LoadAnimationClip("walk.ani", 0);
    LoadAnimationClip("a\\x.ani", 0);
    KeyframeAnimation* shared = LoadAnimationClip("walk.ani", 1);
    // Drops both unshared clips, including the one with the same name as the shared clip. Pointers
    // to unshared clips end here.
    FreeAnimationClips();
    EXPECT_THAT(CachedClips(), ElementsAre(shared));
}

TEST_F(ClipCacheTest, NewClipsAreLinkedAtTheHead)
{
    KeyframeAnimation* older = LoadAnimationClip("walk.ani", 0);
    KeyframeAnimation* newer = LoadAnimationClip("a\\x.ani", 0);
    // The list runs from the newest clip to the oldest.
    EXPECT_THAT(CachedClips(), ElementsAre(newer, older));
}

TEST_F(ClipCacheTest, PreloadHoldsASharedClipWithoutAUser)
{
    PreloadAnimationClip("walk.ani");
    KeyframeAnimation* clip = LoadAnimationClip("walk.ani", 1);
    EXPECT_EQ(clip->IsPreloaded(), 1);
    // One, not two: the preload is recorded by its own flag and does not count as a user.
    EXPECT_EQ(clip->GetReferenceCount(), 1);
}

TEST_F(ClipCacheTest, NameThatExistsNowhereGivesOneEmptyClip)
{
    EXPECT_FALSE(AnimationClipExists("x\\.\\missing.ani"));
    EXPECT_TRUE(AnimationClipExists("walk.ani"));
    // A missing file gives no null pointer but an empty clip, stored under the name without its
    // ".\" part. It is cached like others, so the second load returns the same one.
    KeyframeAnimation* clip = LoadAnimationClip("x\\.\\missing.ani", 0);
    EXPECT_EQ(clip->GetObjectCount(), 0);
    EXPECT_FALSE(clip->HasParticleTrack());
    EXPECT_FALSE(clip->HasSoundTrack());
    EXPECT_STREQ(clip->GetString(0), "x\\missing.ani");
    EXPECT_EQ(clip->GetLength(), 0.0f);
    EXPECT_EQ(LoadAnimationClip("x\\.\\missing.ani", 0), clip);
}

// Opens the chunk "refs" of a fixture file for reading.
struct ReferenceReader {
    ChunkFile file;
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    explicit ReferenceReader(const char* path) : file(path, kChunkFileRead) { EXPECT_TRUE(file.FindChunk("refs", -1, kIterateNone)); }
    std::uint32_t NextU32()
    {
        std::uint32_t value = 0;
        // If a reference consumed too few or too many elements, the next one often has another
        // size, and this check reports it before the value is compared.
        EXPECT_EQ(file.GetNextElementSize(), 4u);
        file.ReadNextElement(&value, 4);
        return value;
    }
};

TEST_F(ClipCacheTest, ReadClipReferenceConsumesTheElementsOfItsType)
{
    // Three references, each with a marker behind it. Type 0 is no clip and has no further
    // elements; type 1 is followed by a shared flag of one byte and a name; type 7 is unknown, and
    // only the type itself is consumed.
    WriteFileBytes("refs.chk", MakeChunkFileBytes({{"refs", -1,
        {U32Bytes(0), U32Bytes(0xAA), U32Bytes(1), std::string(1, '\1'), TextElement("walk.ani"), U32Bytes(0xBB), U32Bytes(7),
            U32Bytes(0xCC)}}}));
    ReferenceReader reader("refs.chk");
    EXPECT_EQ(ReadClipReference(reader.file), nullptr);
    EXPECT_EQ(reader.NextU32(), 0xAAu);
    AnimationClip* clip = ReadClipReference(reader.file);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetString(0), "walk.ani");
    // The cast holds because type 1 stands for a keyframe clip. The flag byte 1 asked for a shared
    // one.
    EXPECT_EQ(static_cast<KeyframeAnimation*>(clip)->IsShared(), 1);
    EXPECT_EQ(reader.NextU32(), 0xBBu);
    EXPECT_EQ(ReadClipReference(reader.file), nullptr);
    EXPECT_EQ(reader.NextU32(), 0xCCu);
}

TEST_F(ClipCacheTest, WrittenReferenceReadsBackAsTheCachedClip)
{
    KeyframeAnimation* clip = LoadAnimationClip("walk.ani", 1);
    {
        // The inner scope closes the written file before the reader opens it.
        ChunkFile out("refs.chk", kChunkFileWrite);
        out.BeginChunk("refs", -1);
        EXPECT_TRUE(WriteClipReference(out, clip));
        EXPECT_TRUE(WriteClipReference(out, nullptr));
        ASSERT_TRUE(out.WriteDirectory());
    }
    ReferenceReader reader("refs.chk");
    // Type, shared flag and name for the clip make three elements, and the null reference adds
    // only its type.
    EXPECT_EQ(reader.file.GetElementCount(), 4);
    EXPECT_EQ(ReadClipReference(reader.file), clip);
    // Reading a shared reference counts as a load: one use from the load above and one from here.
    EXPECT_EQ(clip->GetReferenceCount(), 2);
    EXPECT_EQ(ReadClipReference(reader.file), nullptr);
}

TEST_F(ClipCacheTest, KeyframeReferencesThatDoNotFitAreRefused)
{
    // Every case has type 1 and one element that does not fit. The reference is refused, yet all
    // three elements are consumed, so the marker 0xDD comes next and whatever follows in a chunk
    // stays readable.
    struct Case {
        const char* what;
        std::string shared;
        std::string name;
    } cases[] = {
        {"name over 511 characters", std::string(1, '\0'), TextElement(std::string(512, 'n'))},
        {"name without its NUL", std::string(1, '\0'), "walk.ani"},
        {"empty name element", std::string(1, '\0'), ""},
        {"shared flag of 4 bytes", U32Bytes(1), TextElement("walk.ani")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("refs.chk", MakeChunkFileBytes({{"refs", -1, {U32Bytes(1), c.shared, c.name, U32Bytes(0xDD)}}}));
        ReferenceReader reader("refs.chk");
        EXPECT_EQ(ReadClipReference(reader.file), nullptr);
        EXPECT_EQ(reader.NextU32(), 0xDDu);
    }
    // A refused name must not even leave the empty clip that a missing file would give.
    EXPECT_TRUE(CachedClips().empty());

    WriteFileBytes("refs.chk", MakeChunkFileBytes({{"refs", -1, {U32Bytes(1), std::string(1, '\0'),
        TextElement(std::string(511, 'n'))}}}));
    ReferenceReader longest("refs.chk");
    // 511 characters and the NUL are the longest name accepted. No such file exists, so the result
    // is an empty clip, not null.
    EXPECT_NE(ReadClipReference(longest.file), nullptr);
}

} // namespace
