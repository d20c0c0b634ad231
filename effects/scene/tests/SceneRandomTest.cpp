#include "effects/scene/SceneRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The scene's generator draws what the C library's rand() draws after the same seed.
TEST(SceneRandomTest, DrawsTheCLibrarySequenceForEverySeed)
{
    for (const unsigned seed : {0u, 1u, 2u, 12345u, 0x7FFFFFFFu, 0x80000005u, 0xFFFFFFFFu}) {
        SeedSceneRandom(seed);
        std::srand(seed);
        for (int draw = 0; draw < 1000; ++draw)
            ASSERT_EQ(SceneRandom(), std::rand()) << "seed " << seed << ", draw " << draw;
    }
}

} // namespace
