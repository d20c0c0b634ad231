/*
 * Checks how many threads the rasteriser is given, first as a result worked out from the user's
 * value and the CPU count, then as the environment variable that is set from it.
 */
#include "platform/d3d8/gl/RasteriserThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// No result means that the user's value stands, even "0". Without one, two or more CPUs give 2,
// and one or none give 1.
TEST(RasteriserThreads, TwoAtMostAndNoneOverTheUsersCount)
{
    struct Case {
        const char* userValue;
        int cpus;
        std::optional<int> threads;
    } cases[] = {
        {nullptr, 8, 2}, {nullptr, 2, 2}, {nullptr, 1, 1}, {nullptr, 0, 1},
        {"8", 8, std::nullopt}, {"0", 8, std::nullopt}, // the user's, rasterising on the drawing thread included
    };
    for (const Case& c : cases)
        EXPECT_EQ(RasteriserThreadsFor(c.userValue, c.cpus), c.threads)
            << (c.userValue ? c.userValue : "unset") << ", " << c.cpus << " CPUs";
}

TEST(RasteriserThreads, TheEnvironmentGetsTheCountUnlessTheUserGaveOne)
{
    const char* name = "LP_NUM_THREADS";
    const char* before = std::getenv(name);
    // Copied, because changing the variable may invalidate the pointer from getenv.
    const std::string saved = before ? before : "";
    unsetenv(name);
    ChooseRasteriserThreads();
    const char* chosen = std::getenv(name);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(std::string(chosen) == "1" || std::string(chosen) == "2") << chosen;
    setenv(name, "5", 1);
    ChooseRasteriserThreads();
    EXPECT_STREQ(std::getenv(name), "5");
    if (before)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}
