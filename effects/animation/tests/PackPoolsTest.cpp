/*
 * Checks the building blocks used to pack clips: array hashing, pools that store equal arrays
 * once, string lists, the clip record, and the splitting of flat key arrays among objects. Pools
 * are filled in memory, derived from another pool, or read from a chunk file. The file tests
 * finish and close their writer before a reader opens the same name. Many expected values are byte
 * counts and offsets, so they pin down the stored layout as well as the round trip.
 */
#include "effects/animation/ArrayPool.h"
#include "effects/animation/ChunkElements.h"
#include "effects/animation/PackClipRecord.h"
#include "effects/animation/PackHashing.h"
#include "effects/animation/PackKeys.h"
#include "effects/animation/PackStringList.h"

#include "foundation/ChunkFile.h"
#include "platform/win32/StringCompare.h"
#include "testing/ChunkFileFixture.h"
#include "testing/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <numeric>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Global because a step function receives just the hash and one item; the test clears it before
// each case.
std::vector<std::uint32_t> g_hashedItems;

std::uint32_t RecordingStep(std::uint32_t h, std::uint32_t item)
{
    g_hashedItems.push_back(item);
    return h + 1;
}

// Gives 7 whatever it is fed, so different arrays collide and the pool has to tell them apart by
// content.
std::uint32_t ConstantStep(std::uint32_t, std::uint32_t) { return 7; }

std::vector<std::uint32_t> Every(std::uint32_t step, std::uint32_t n)
{
    std::vector<std::uint32_t> items;
    // Every(3, 40) gives 0, 3, 6 up to 39. A step of 0 would never end.
    for (std::uint32_t k = 0; k < n; k += step)
        items.push_back(k);
    return items;
}

TEST(PackHashingTest, HashArraySamplesEveryStrideItem)
{
    struct Case {
        std::uint32_t n;
        std::vector<std::uint32_t> taken;
    };
    // Short arrays are hashed in full, longer ones by sampling: 15 items use stride 1, 16 use 2
    // and 64 use 4. Long arrays that differ in a skipped item therefore get the same hash.
    const Case cases[] = {{0, {}}, {15, Every(1, 15)}, {16, Every(2, 16)}, {40, Every(3, 40)}, {64, Every(4, 64)}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> items(c.n);
        // Each item equals its own index, so the recorded items tell which positions were sampled.
        std::iota(items.begin(), items.end(), 0u);
        g_hashedItems.clear();
        HashArray<std::uint32_t>(items, RecordingStep);
        EXPECT_EQ(g_hashedItems, c.taken) << c.n << " items";
    }
}

TEST(PackHashingTest, StepsWrapAndSixteenBitHashesAreCut)
{
    // Modulo 2^32, 0xFFFFFFFF is -1, so 17 times it is -17, or 0xFFFFFFEF, before the item is
    // mixed in.
    EXPECT_EQ(HashStep17(0xFFFFFFFFu, 1), 0xFFFFFFEFu ^ 1u);
    EXPECT_EQ(HashStep33(2, 3), 66u ^ 3u);
    // Rotating 0x80000001 left by 5 moves the low bit to 0x20 and brings the top bit round to
    // 0x10, together 0x30.
    EXPECT_EQ(HashRotl5(0x80000001u, 0), 0x30u);
    const std::vector<std::uint16_t> items(10, 0xFFFF);
    // The same ten values are hashed at both item widths: the 16-bit result must stay within 16
    // bits, while the 32-bit one exceeds them.
    EXPECT_LE(HashArray<std::uint16_t>(items, HashStep33), 0xFFFFu);
    EXPECT_GT(HashArray<std::uint32_t>(std::vector<std::uint32_t>(10, 0xFFFF), HashStep33), 0xFFFFu);
}

TEST(PackHashingTest, CompareNoCaseOrderedIsATotalOrder)
{
    // One array holds both texts, which fixes the order of their addresses. They differ only in
    // case, and the one at the lower address comes first.
    const char texts[] = "abc\0ABC";
    const char* lower = texts;
    const char* upper = texts + 4;
    EXPECT_TRUE(CompareNoCaseOrdered(lower, upper));
    EXPECT_FALSE(CompareNoCaseOrdered(upper, lower));
    // An item does not come before itself, as sorting requires of a comparison.
    EXPECT_FALSE(CompareNoCaseOrdered(lower, lower));
    EXPECT_TRUE(CompareNoCaseOrdered("B", "c"));
    EXPECT_FALSE(CompareNoCaseOrdered("b", "A"));
}

TEST(ArrayPoolTest, EqualArraysShareAnEntryAndEqualHashesDoNot)
{
    ArrayPool32 pool(ConstantStep);
    const std::vector<std::uint32_t> a{1, 2}, b{3, 4}, shorter{1};
    EXPECT_EQ(pool.FindOrAdd(a), 0);
    EXPECT_EQ(pool.FindOrAdd(b), 1);
    // A prefix of the first array with the same hash: the lengths must be compared too, or this
    // would be taken for entry 0.
    EXPECT_EQ(pool.FindOrAdd(shorter), 2);
    EXPECT_EQ(pool.FindOrAdd(std::vector<std::uint32_t>{1, 2}), 0);
    // The empty array is an entry like others and gets its own index.
    EXPECT_EQ(pool.FindOrAdd(std::vector<std::uint32_t>{}), 3);
    EXPECT_EQ(pool.GetEntryCount(), 4);
    EXPECT_THAT(pool.GetEntry32(1), ElementsAre(3u, 4u));
    // Indexes past the end or below zero give an empty array, the same answer as a stored empty
    // one, so the result alone cannot tell the two apart.
    EXPECT_TRUE(pool.GetEntry32(4).empty());
    EXPECT_TRUE(pool.GetEntry32(-1).empty());
}

TEST(ArrayPoolTest, AReadingPoolLoadsEntriesOnFirstUseAndAddsNothing)
{
    TempDir dir;
    const std::uint16_t first[] = {5, 6, 7};
    // Three elements: six bytes that make three 16-bit items, none at all, and three bytes whose
    // first two make the item 9 in little-endian order.
    WriteFileBytes("pool.bin", MakeChunkFileBytes({{"parent_array", -1,
                                   {std::string(reinterpret_cast<const char*>(first), 6), "", std::string("\x09\x00\x01", 3)}}}));
    // Declared before the pool, and so destroyed after it: the pool still reads from the file when
    // an entry is first used.
    ChunkFile file("pool.bin", kChunkFileRead);
    ArrayPool16 pool(HashStep33, file, "parent_array");
    EXPECT_EQ(pool.GetEntryCount(), 3);
    // The array equals entry 0, but a pool made for reading does not look it up and answers -1.
    EXPECT_EQ(pool.FindOrAdd(std::vector<std::uint16_t>{5, 6, 7}), -1);
    EXPECT_THAT(pool.GetEntry16(0), ElementsAre(5, 6, 7));
    EXPECT_TRUE(pool.GetEntry16(1).empty());
    EXPECT_THAT(pool.GetEntry16(2), ElementsAre(9)); // an odd last byte is not an item
    EXPECT_TRUE(pool.GetEntry16(3).empty());

    // A chunk that is not in the file gives a pool without entries and no error.
    ArrayPool32 missing(HashRotl5, file, "type_array");
    EXPECT_EQ(missing.GetEntryCount(), 0);
    EXPECT_TRUE(missing.GetEntry32(0).empty());
}

TEST(ArrayPoolTest, AReadingPoolOfCountlessEmptyElementsHoldsOnlyWhatItRead)
{
    TempDir dir;
    // The file claims 2147483647 elements but stores one empty one. Even 8 bytes reserved per
    // claimed element would take about 17 GB, so the pool must not allocate by the count.
    constexpr std::uint32_t kClaimed = std::numeric_limits<std::int32_t>::max();
    WriteFileBytes("pool.bin", MakeChunkFileBytes({{"name_array", -1, {""}, kClaimed}}));
    ChunkFile file("pool.bin", kChunkFileRead);
    ArrayPool16 pool(HashStep33, file, "name_array");
    EXPECT_EQ(pool.GetEntryCount(), static_cast<int>(kClaimed));
    EXPECT_TRUE(pool.GetEntry16(0).empty());
    // The last valid index, one below the claimed count, is answered without an element behind it.
    EXPECT_TRUE(pool.GetEntry16(static_cast<int>(kClaimed) - 1).empty());
}

TEST(ArrayPoolTest, OffsetPoolTakesEachHandlesOffsetInTheWrittenBlock)
{
    TempDir dir;
    NameTable names(201, _stricmp, HashName);
    ArrayPool32 handles(HashStep17);
    const NameHandle root = names.AddName("");
    const NameHandle b = names.AddName("b");
    const NameHandle a = names.AddName("a");
    handles.FindOrAdd(std::vector<std::uint32_t>{b, root, a});
    ChunkFile file("names.bin", kChunkFileWrite);
    file.BeginChunk("text", -1);
    // Must come before the offset pool is made, because offsets refer to the block as written. The
    // names are laid out in sorted order, not in the order they were added.
    ASSERT_TRUE(names.WriteStrings(file));
    ArrayPool16 offsets(HashStep33, handles, names);
    ASSERT_EQ(offsets.GetEntryCount(), 1);
    // The block is "" at 0, "a" at 1 and "b" at 3, each text followed by a NUL, so the handles b,
    // root, a become 3, 0, 1.
    EXPECT_THAT(offsets.GetEntry16(0), ElementsAre(3, 0, 1)); // "", "a", "b"
    EXPECT_EQ(offsets.FindOrAdd(std::vector<std::uint16_t>{3, 0, 1}), 0);
}

TEST(PackStringListTest, FindOrAddStringUsesTheGivenCompare)
{
    PackStringList list;
    EXPECT_EQ(FindOrAddString(list, "A", std::strcmp), 0);
    EXPECT_EQ(FindOrAddString(list, "a", std::strcmp), 1);
    // Ignoring case, both stored strings match, and the first one wins.
    EXPECT_EQ(FindOrAddString(list, "a", _stricmp), 0);
    EXPECT_EQ(FindOrAddString(list, "A", std::strcmp), 0);
    EXPECT_THAT(list, ElementsAre("A", "a"));
}

// The elements of chunk "s" after the writer wrote the lists.
std::vector<PackStringList> RoundTrip(const std::vector<std::string>& elements)
{
    WriteFileBytes("lists.bin", MakeChunkFileBytes({{"s", -1, elements}}));
    ChunkFile file("lists.bin", kChunkFileRead);
    // One list more than there are elements, to cover a read past the end. The "stale" text would
    // remain if a read left its list untouched.
    std::vector<PackStringList> lists(elements.size() + 1, PackStringList{"stale"});
    // Sets the position in the file; each ReadStringList call then takes the next element.
    file.FindChunk("s", -1, kIterateNone);
    for (PackStringList& list : lists)
        ReadStringList(file, list);
    return lists;
}

TEST(PackStringListTest, ListsAreNulTerminatedTextsBackToBack)
{
    TempDir dir;
    {
        // The inner scope closes the writer before the file is opened for reading.
        ChunkFile file("written.bin", kChunkFileWrite);
        file.BeginChunk("s", -1);
        WriteStringList(file, {"a", "bc"});
        // An empty list still writes an element, of 0 bytes, so the lists after it keep their
        // positions.
        WriteStringList(file, {});
        ASSERT_TRUE(file.WriteDirectory());
    }
    ChunkFile written("written.bin", kChunkFileRead);
    ASSERT_TRUE(written.FindChunk("s", -1, kIterateNone));
    ASSERT_EQ(written.GetElementSize(0), 5u);
    char bytes[5];
    written.ReadElement(0, bytes, 5);
    // The explicit length is needed because the text contains NULs, at which a plain literal would
    // be cut off.
    EXPECT_EQ(std::string(bytes, 5), std::string("a\0bc\0", 5));
    EXPECT_EQ(written.GetElementSize(1), 0u);

    const std::vector<PackStringList> lists = RoundTrip({std::string("a\0bc\0", 5), "", std::string("x\0yz", 4)});
    EXPECT_THAT(lists[0], ElementsAre("a", "bc"));
    EXPECT_TRUE(lists[1].empty());
    EXPECT_THAT(lists[2], ElementsAre("x", "yz")); // the last text ends with the element
    EXPECT_TRUE(lists[3].empty());                 // no element left
}

TEST(PackClipRecordTest, WritesSystemStringsOnlyWhenThereAreAny)
{
    TempDir dir;
    PackClipRecord plain;
    plain.objectCount = 2;
    plain.lengthMilliseconds = 1500;
    ParticleTrackEvent fire;
    fire.time = 0.25f;
    fire.objectIndex = 1;
    fire.SetName("fire.psf");
    plain.particleEvents.push_back(fire);
    // A copy that differs in its system strings alone, so the extra element found below must come
    // from them.
    PackClipRecord listed = plain;
    listed.systemStrings = {4, 2};
    {
        ChunkFile file("records.bin", kChunkFileWrite);
        file.BeginChunk("plain", -1);
        plain.Write(file);
        file.BeginChunk("listed", -1);
        listed.Write(file);
        ASSERT_TRUE(file.WriteDirectory());
    }
    ChunkFile file("records.bin", kChunkFileRead);
    ASSERT_TRUE(file.FindChunk("plain", -1, kIterateNone));
    // Without system strings the record takes four elements, and the optional list adds a fifth.
    // The order 4, 2 comes back unsorted.
    EXPECT_EQ(file.GetElementCount(), 4);
    EXPECT_EQ(file.GetElementSize(0), 44u);
    EXPECT_EQ(file.GetElementSize(1), 4u); // the event's object index
    PackClipRecord read;
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.objectCount, 2u);
    EXPECT_EQ(read.lengthMilliseconds, 1500u);
    EXPECT_TRUE(read.systemStrings.empty());
    ASSERT_EQ(read.particleEvents.size(), 1u);
    EXPECT_STREQ(read.particleEvents[0].GetName(), "fire.psf");
    EXPECT_EQ(read.particleEvents[0].objectIndex, 1u);

    ASSERT_TRUE(file.FindChunk("listed", -1, kIterateNone));
    EXPECT_EQ(file.GetElementCount(), 5);
    ASSERT_TRUE(read.Read(file));
    EXPECT_THAT(read.systemStrings, ElementsAre(4u, 2u));
}

TEST(PackKeysTest, IntervalsGoToObjectsWithTwoOrMoreRotations)
{
    const std::int32_t rotationCounts[] = {1, 3, 2};
    float flat[3] = {};
    // Filled with a valid pointer beforehand, so the null expected for object 0 must really be
    // written.
    float* out[3] = {flat, flat, flat};
    // An object with n rotations has n - 1 intervals: counts 1, 3 and 2 take 0, 2 and 1 floats,
    // which puts object 2 at offset 2.
    DistributeIntervalArray(flat, out, rotationCounts, 3);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], flat);
    EXPECT_EQ(out[2], flat + 2);

    const std::int32_t counts[] = {2, 0, 1};
    float keys[3] = {};
    // Here the counts are used as they are, one float per key: 2, 0 and 1 put object 2 at offset
    // 2, and an object without keys gets null.
    DistributeTrackArray(keys, out, counts, 3);
    EXPECT_EQ(out[0], keys);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], keys + 2);

    const std::uint32_t values[] = {1, 3, 2};
    EXPECT_EQ(SumCounts(values, 3), 6u);
    EXPECT_EQ(SumCounts(values, 0), 0u);
}

} // namespace
