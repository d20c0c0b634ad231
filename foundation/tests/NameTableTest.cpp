/*
 * Checks HashName, ShortStringHash and the table that interns names by hash. A handle holds the
 * bucket, which is the hash modulo the bucket count, in its high 16 bits and the position within
 * that bucket in its low 16, so expected handles can be worked out from the hash values. The
 * comparison and the hash are passed to the table, and both must ignore case for "BIP01 SPINE" to
 * find "Bip01 Spine".
 */
#include "foundation/NameTable.h"

#include "platform/win32/StringCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HashName, MatchesReferenceValuesAndFoldsCase)
{
    struct Case {
        const char* text;
        std::uint32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 0x41},
        {"Bip01", 0xF4650459},
        {"BIP01", 0xF4650459},
        {"Bip01 L Thigh", 0x9846BABE},
        {"root_bone", 0xA31369FE},
        {"EmitterProperties", 0x837BFC5C},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashName(c.text), c.hash) << c.text;
}

TEST(NameHashes, RotateLeftAndShortStringHash)
{
    EXPECT_EQ(RotateLeft(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(RotateLeft(0x12345678u, 8), 0x34567812u);
    // Turns of 0 and 32 must both return the value as it was. A plain shift of a 32-bit value by
    // 32 is undefined in C++, so it can't be relied on here.
    EXPECT_EQ(RotateLeft(0x12345678u, 0), 0x12345678u);
    EXPECT_EQ(RotateLeft(0x12345678u, 32), 0x12345678u);

    EXPECT_EQ(ShortStringHash(nullptr), 0u);
    EXPECT_EQ(ShortStringHash("abc"), 0x1716u);
    EXPECT_EQ(ShortStringHash("ABC"), 0x1716u);
    EXPECT_EQ(ShortStringHash("Sounds\\shot_long"), 0xFB78B8D2u);
    EXPECT_EQ(ShortStringHash("Sounds\\shoXXXXX"), ShortStringHash("Sounds\\sho")) << "only 10 characters count";
}

TEST(NameTable, InternsWithoutRegardToCaseKeepingFirstForm)
{
    NameTable table(113, _stricmp, HashName);
    NameHandle first = table.AddName("Bip01 Spine");
    EXPECT_EQ(table.AddName("BIP01 SPINE"), first);
    EXPECT_EQ(table.GetEntryCount(), 1u);
    EXPECT_STREQ(table.GetName(first), "Bip01 Spine");
    EXPECT_TRUE(table.Find("bip01 spine"));
    EXPECT_FALSE(table.Find("Bip01 Spine1"));

    const NameRecord* record = table.GetRecord(first);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hash, HashName("Bip01 Spine"));
    // 11 characters and the terminating zero.
    EXPECT_EQ(record->byteLength, 12u);
}

TEST(NameTable, HandleIsBucketAndPosition)
{
    NameTable table(113, _stricmp, HashName);
    // 0xF4650459 % 113 is 18, so the first name in that bucket gets the handle 18 << 16, or
    // 0x120000.
    EXPECT_EQ(table.AddName("Bip01"), (0xF4650459u % 113) << 16);
    // "a" (hash 0x41) and "!" (hash 0x01) share bucket 1 of 32.
    NameTable small(32, _stricmp, HashName);
    EXPECT_EQ(small.AddName("a"), 1u << 16);
    EXPECT_EQ(small.AddName("!"), (1u << 16) | 1);
    EXPECT_STREQ(small.GetName((1u << 16) | 1), "!");
}

TEST(NameTable, InvalidHandles)
{
    NameTable table(113, _stricmp, HashName);
    NameHandle a = table.AddName("a");
    EXPECT_EQ(table.AddName(nullptr), kNoName);
    // The reserved value, a position past the single name in its bucket, and bucket 113 where the
    // last one is 112.
    for (NameHandle bad : {kNoName, a + 1, NameHandle{113u << 16}}) {
        EXPECT_EQ(table.GetRecord(bad), nullptr) << bad;
        EXPECT_EQ(table.GetName(bad), nullptr) << bad;
        EXPECT_EQ(table.GetStringOffset(bad), -1) << bad;
    }
}

TEST(NameTable, RemoveAllInvalidatesHandlesAndSetsOffsetsCurrent)
{
    NameTable table(113, _stricmp, HashName);
    // An empty table counts as current. Adding a name makes the offsets stale, and RemoveAll makes
    // them current again.
    EXPECT_TRUE(table.OffsetsCurrent());
    NameHandle a = table.AddName("a");
    EXPECT_FALSE(table.OffsetsCurrent());
    table.RemoveAll();
    EXPECT_TRUE(table.OffsetsCurrent());
    EXPECT_EQ(table.GetEntryCount(), 0u);
    EXPECT_EQ(table.GetName(a), nullptr);
}

TEST(NameTable, GlobalTablesAreDistinctAndPersist)
{
    NameTable& objects = ObjectNameTable();
    EXPECT_EQ(&objects, &ObjectNameTable());
    EXPECT_NE(&objects, &EventNameTable());
    // The table is shared by the whole process, so this name is still there for tests that run
    // later.
    NameHandle h = objects.AddName("GlobalTableProbe");
    EXPECT_EQ(ObjectNameTable().AddName("GLOBALTABLEPROBE"), h);
    EXPECT_FALSE(EventNameTable().Find("GlobalTableProbe"));
}

} // namespace
