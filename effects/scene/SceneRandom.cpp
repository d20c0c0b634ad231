#include "effects/scene/SceneRandom.h"

#include <cstdlib>

namespace {
SceneRandomSource g_source = nullptr;
}

int SceneRandom()
{
    return g_source ? g_source() : std::rand();
}

SceneRandomSource SetSceneRandomSource(SceneRandomSource source)
{
    SceneRandomSource previous = g_source;
    g_source = source;
    return previous;
}

void SeedSceneRandom(unsigned seed)
{
    std::srand(seed);
}
