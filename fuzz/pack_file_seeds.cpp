// Writes the seed packs of fuzz_pack_file into the folder argv[1].
#include "effects/animation/AnimationPack.h"

#include "testing/AniFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

namespace {

// Packs the clips of a fresh folder and returns the pack's bytes.
std::string PackOf(const std::vector<std::pair<std::string, FixtureAni>>& clips)
{
    TempDir dir;
    for (const auto& [name, ani] : clips) {
        // A bare name such as run.ani has an empty parent path, which create_directories can't
        // make, so the current folder is used instead; sub/still.ani gives sub.
        std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                ? std::filesystem::path(".")
                : std::filesystem::path(name).parent_path());
        WriteAniFixture(name, ani);
    }
    // Constructing the pack from a folder writes the file, which is read back on the next line
    // before the temporary folder goes away.
    AnimationPack builder("output.pck", ".");
    return ReadFileBytes("output.pck");
}

} // namespace

// Describes a moving clip with sound and particle events and a still clip with neither set, then
// writes three packs: both clips, with one in a subfolder, the still clip alone, and no clips.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Resolved before PackOf is called, since that works with relative names in a temporary folder
    // and a relative target could then point elsewhere.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    FixtureAni run;
    run.systemStrings = {"1.2", "max"};
    run.objects = {SteppedAniObject("hips", -1, 4), SteppedAniObject("knee", 0, 2), SteppedAniObject("foot", 1, 3)};
    run.soundEvents = {{0, 64, 64, 2, 0.5f, "run.wav"}};
    run.particleEvents = {{2, 0.1f, "sand.psf"}, {0, 0.7f, "dust.psf"}};
    FixtureAni still;
    still.systemText = "pose";
    still.objects = {SteppedAniObject("hips", -1, 1), SteppedAniObject("knee", 0, 1), SteppedAniObject("foot", 1, 1)};
    WriteFileBytes(folder / "seed0.pck", PackOf({{"run.ani", run}, {"sub/still.ani", still}}));
    WriteFileBytes(folder / "seed1.pck", PackOf({{"still.ani", still}}));
    WriteFileBytes(folder / "seed2.pck", PackOf({}));
    return 0;
}
