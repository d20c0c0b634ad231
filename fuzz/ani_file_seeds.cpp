// Writes the seed clips of fuzz_ani_file into the folder argv[1].
#include "testing/AniFixture.h"
#include "testing/TempDir.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

FixtureAniObject Bone(const std::string& name, std::int32_t parent, int keys)
{
    FixtureAniObject o;
    o.name = name;
    o.parent = parent;
    o.ClearKeys();
    for (int k = 0; k < keys; ++k) {
        const float f = static_cast<float>(k);
        o.scaleTimes.push_back(250 * k);
        o.scales.push_back({1.0f + 0.1f * f, 1.0f, 1.0f});
        o.rotationTimes.push_back(250 * k);
        o.rotations.push_back({0.0f, std::sin(0.4f * f), 0.0f, std::cos(0.4f * f)});
        o.translationTimes.push_back(250 * k);
        o.translations.push_back({f, 0.0f, -f});
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    FixtureAni walk;
    walk.systemText = "exporter";
    walk.systemStrings = {"1.2"};
    walk.objects = {Bone("pelvis", -1, 5), Bone("thigh", 0, 3)};
    walk.particleEvents = {{1, 0.5f, "dust.psf"}};
    walk.soundEvents = {{1, 100, 200, 1, 0.25f, "step.wav"}};
    FixtureAni still = walk;
    still.longForm = true;
    still.listedNames = {"pelvis", "thigh", "world"};
    still.objects[0].parent = 2;
    FixtureAni bare;
    bare.hasSystemChunk = false;
    bare.objects = {Bone("a", -1, 1)};
    const FixtureAni seeds[] = {walk, still, bare};
    int n = 0;
    for (const FixtureAni& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".ani"), MakeAniFileBytes(seed));
    return 0;
}
