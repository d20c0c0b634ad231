/*
 * Exercises BatchAllocator through its request cycle: Register records where a pointer goes and
 * how much it needs, and Commit places the pending requests in one block and fills the pointers.
 * The tests therefore read their pointers only after Commit. They cover padding, empty requests,
 * block lifetime and sizes that overflow.
 */
#include "foundation/BatchAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

std::ptrdiff_t Offset(const void* base, const void* p)
{
    return static_cast<const std::byte*>(p) - static_cast<const std::byte*>(base);
}

TEST(BatchAllocator, PadsThePreviousRequestToTheNextAlignment)
{
    BatchAllocator batch(4);
    std::uint8_t* a = nullptr;
    float* b = nullptr;
    EXPECT_TRUE(batch.Register(&a, 6, 4));
    EXPECT_TRUE(batch.Register(&b, 16, 16));
    // The 6 bytes grow to 16 so that the second request is aligned, and its own 16 make 32.
    EXPECT_EQ(batch.GetPendingBytes(), 32u);
    ASSERT_TRUE(batch.Commit());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Offset(a, b), 16);
    EXPECT_EQ(batch.GetPendingBytes(), 0u);
    EXPECT_EQ(batch.GetBlockCount(), 1u);
    b[3] = 1.0f; // the whole request is usable
}

TEST(BatchAllocator, EmptyRequestIsNullUnlessPaddedByTheNext)
{
    BatchAllocator batch(4);
    int* first = reinterpret_cast<int*>(1);
    // Starts non-null, so the null expected later must have been written by Commit.
    char* empty = reinterpret_cast<char*>(1);
    char* padded = nullptr;
    double* last = nullptr;
    batch.Register(&first, 3, 1);
    batch.Register(&empty, 0, 0);
    batch.Register(&padded, 0, 1);
    // Alignment 8 after 3 bytes needs 5 bytes of padding, which go to the request just before. The
    // earlier empty one gains none, as its successor has alignment 1.
    batch.Register(&last, 8, 8);
    ASSERT_TRUE(batch.Commit());
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(Offset(first, padded), 3) << "got the 5 bytes of padding before 'last'";
    EXPECT_EQ(Offset(first, last), 8);
}

TEST(BatchAllocator, EachCommitMakesABlockAndFreeAllFreesThem)
{
    BatchAllocator batch(1);
    int* x = nullptr;
    int* y = nullptr;
    batch.Register(&x, sizeof(int), alignof(int));
    batch.Commit();
    batch.Register(&y, sizeof(int), alignof(int));
    batch.Commit();
    EXPECT_EQ(batch.GetBlockCount(), 2u);
    // Both blocks are alive here, and the writes below use the first one after the second commit.
    EXPECT_NE(x, y);
    *x = *y = 1;
    batch.FreeAll();
    EXPECT_EQ(batch.GetBlockCount(), 0u);
}

TEST(BatchAllocator, OverflowingSizesAreRefused)
{
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    BatchAllocator batch(2);
    char* a = nullptr;
    char* b = reinterpret_cast<char*>(1);
    EXPECT_TRUE(batch.Register(&a, 1, 1));
    EXPECT_FALSE(batch.Register(&b, kMax, 1));
    // The 1 pending byte is padded to 16, and 16 + kMax - 1 wraps. Without padding the sum would
    // be exactly kMax and fit.
    EXPECT_FALSE(batch.Register(&b, kMax - 1, 16)) << "overflow through the padding";
    // One refused request fails the whole batch, so even the valid pointer a stays null.
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(batch.GetBlockCount(), 0u);

    char* c = nullptr;
    EXPECT_TRUE(batch.Register(&c, 2, 1));
    EXPECT_TRUE(batch.Commit()) << "a failed commit does not poison the next batch";
    EXPECT_NE(c, nullptr);
}

} // namespace
