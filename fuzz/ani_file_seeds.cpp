// Writes the seed clips of fuzz_ani_file into the folder argv[1].
#include "testing/AniFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Without a folder argument nothing is written and the exit code is 1.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    FixtureAni walk;
    walk.systemText = "exporter";
    walk.systemStrings = {"1.2"};
    walk.objects = {SteppedAniObject("pelvis", -1, 5), SteppedAniObject("thigh", 0, 3)};
    walk.particleEvents = {{1, 0.5f, "dust.psf"}};
    walk.soundEvents = {{1, 100, 200, 1, 0.25f, "step.wav"}};
    // Starts as a copy of walk, so it keeps the same objects and both events.
    FixtureAni still = walk;
    still.longForm = true;
    still.listedNames = {"pelvis", "thigh", "world"};
    // Index 2 is "world" in listedNames, one past the two objects, so this parent has a name but
    // no object of its own.
    still.objects[0].parent = 2;
    // The smallest seed: one root object, no events and no system chunk.
    FixtureAni bare;
    bare.hasSystemChunk = false;
    bare.objects = {SteppedAniObject("a", -1, 1)};
    const FixtureAni seeds[] = {walk, still, bare};
    int n = 0;
    for (const FixtureAni& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".ani"), MakeAniFileBytes(seed));
    return 0;
}
