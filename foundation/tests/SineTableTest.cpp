/*
 * Fills the shared table first, then checks it: 1024 entries make one full turn, so index 256 is
 * 90 degrees, and index -256 wraps to 768.
 */
#include "foundation/SineTable.h"

#include <gtest/gtest.h>

namespace {

TEST(SineTableTest, QuarterTurnsAndWrappedIndices)
{
    InitSineTable();
    EXPECT_EQ(g_SineTable[0], 0.0f);
    EXPECT_FLOAT_EQ(g_SineTable[256], 1.0f);
    EXPECT_NEAR(g_SineTable[512], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(g_SineTable[768], -1.0f);
    EXPECT_NEAR(g_SineTable[128], 0.70710678f, 1e-6f);
    EXPECT_EQ(SineTableEntry(1024 + 256), g_SineTable[256]);
    EXPECT_EQ(SineTableEntry(-256), g_SineTable[768]) << "negative indices wrap too";
}

} // namespace
