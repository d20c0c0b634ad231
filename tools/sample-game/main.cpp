// make-sample [--force] [folder [registry file]]: writes the sample game
// folder (build/sample and build/sample.reg by default) unless it exists;
// the settings alone when only they are missing.
#include "tools/sample-game/SampleGame.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    bool force = false;
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        // The flag may stand anywhere; everything else is taken in order as folder and registry
        // file, and a third place is not used.
        if (std::strcmp(argv[i], "--force") == 0)
            force = true;
        else
            places.push_back(argv[i]);
    }
    const std::string folder = places.size() > 0 ? places[0] : "build/sample";
    // Naming only a folder moves the registry file along with it: out/game gives out/game.reg.
    const std::string registry = places.size() > 1 ? places[1] : folder + ".reg";
    std::string error;
    // Only the folder's existence is tested, not its contents, so a folder with files missing
    // counts as present until --force is given. With --force the settings are written again too,
    // even when the registry file exists.
    if (!force && std::filesystem::exists(folder)) {
        if (std::filesystem::exists(registry)) {
            std::printf("%s is there already (--force writes it again)\n", folder.c_str());
            return 0;
        }
        if (!WriteSampleGameSettings(folder, registry, error)) {
            std::fprintf(stderr, "make-sample: %s\n", error.c_str());
            return 1;
        }
        std::printf("settings of %s written to %s\n", folder.c_str(), registry.c_str());
        return 0;
    }
    if (!WriteSampleGame(folder, registry, error)) {
        std::fprintf(stderr, "make-sample: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample game written to %s, its settings to %s\n", folder.c_str(), registry.c_str());
    return 0;
}
