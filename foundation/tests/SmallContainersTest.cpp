/*
 * Checks three small containers: a map with integer keys, a list that drops repeated integers, and
 * a pointer array with an explicit capacity. The tests aim at what callers rely on: colliding keys
 * stay apart, indexes follow the order of first addition, and the array's capacity follows stated
 * rules.
 */
#include "foundation/IntHashMap.h"
#include "foundation/SimplePtrArray.h"
#include "foundation/UniqueIntList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(IntHashMap, KeysSharingABucketAreKeptApart)
{
    IntHashMap map;
    map.Set(1, 10);
    map.Set(1025, 20);
    map.Set(-1023, 30); // low bits 0x001 as well
    std::uint32_t value = 0;
    ASSERT_TRUE(map.Lookup(1, &value));
    EXPECT_EQ(value, 10u);
    ASSERT_TRUE(map.Lookup(1025, &value));
    EXPECT_EQ(value, 20u);
    ASSERT_TRUE(map.Lookup(-1023, &value));
    EXPECT_EQ(value, 30u);
    // 2049 shares the low ten bits as well, so whole keys have to be compared, not just buckets.
    EXPECT_FALSE(map.Lookup(2049, &value));

    map.Set(1025, 21);
    map.Lookup(1025, &value);
    EXPECT_EQ(value, 21u);
    map.RemoveAll();
    EXPECT_FALSE(map.Lookup(1, &value));
    map.Set(1, 5);
    EXPECT_TRUE(map.Lookup(1, &value));
}

TEST(IntHashMap, ManyKeys)
{
    IntHashMap map;
    // 5000 keys have at most 1024 different low ten bits, so many must share a bucket.
    for (std::int32_t k = 0; k < 5000; ++k)
        map.Set(k * 7, static_cast<std::uint32_t>(k));
    for (std::int32_t k = 0; k < 5000; ++k) {
        std::uint32_t value = 0;
        ASSERT_TRUE(map.Lookup(k * 7, &value));
        ASSERT_EQ(value, static_cast<std::uint32_t>(k));
    }
}

TEST(UniqueIntList, KeepsFirstAdditionsAndIndexes)
{
    UniqueIntList list;
    for (int v : {7, 3, 7})
        list.Add(v);
    EXPECT_EQ(std::vector<std::int32_t>(list.GetValues().begin(), list.GetValues().end()),
              (std::vector<std::int32_t>{7, 3}));
    EXPECT_EQ(list.IndexOf(3), 1);
    EXPECT_EQ(list.IndexOf(9), -1);
    for (int v = 100; v < 200; ++v)
        list.Add(v);
    EXPECT_EQ(list.GetCount(), 102);
    // 7 and 3 come first, so 150 stands at 2 + 50 = 52.
    EXPECT_EQ(list.IndexOf(150), 52);
    EXPECT_EQ(list.GetAt(52), 150);
}

TEST(SimplePtrArray, GrowsExactlyAndFindsValues)
{
    int a = 0, b = 0, c = 0;
    SimplePtrArray array;
    EXPECT_EQ(array.Add(&a), &a);
    array.Add(&b);
    // Add grows the array by one slot at a time, and it returns the pointer, not an index.
    EXPECT_EQ(array.GetCapacity(), 2);
    array.AddUnique(&a);
    EXPECT_EQ(array.GetCount(), 2);
    array.AddUnique(&c);
    EXPECT_EQ(array.Find(&c), 2);
    EXPECT_EQ(array.Find(nullptr), -1);

    EXPECT_EQ(array.AddReserved(&a), -1) << "no room reserved";
    array.SetCapacity(1);
    EXPECT_EQ(array.GetCapacity(), 3) << "never below the count";
    array.SetCapacity(5);
    // AddReserved returns the new index and does not grow the array, so SetCapacity has to come
    // first.
    EXPECT_EQ(array.AddReserved(&b), 3);
    EXPECT_EQ(array.GetAt(3), &b);
    EXPECT_EQ(array.GetAt(0), &a);
    EXPECT_EQ(array.GetCapacity(), 5);

    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
}

} // namespace
