// Writes seed templates for fuzz_emitter_template into the folder argv[1].
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterTemplate.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Saves two records through the editor's own template writer, then moves the results up into the
// seed folder. The writer puts its files in a Templates subfolder, so a scratch folder holds that
// layout until the move is done.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    const std::string scratch = (folder / "scratch").string();
    std::filesystem::create_directories(folder / "scratch" / "Templates");
    EmitterRecord curves;
    curves.params.generator = 1;
    curves.properties = {{kPropColor, 2, 1, 0, 1}, {kPropSpeed, 0, 2}, {kPropPlay2DSound, 3, 1}};
    // The ranges above share out these four keys: 0 and 1 for speed, 2 for colour, 3 for the
    // sound.
    curves.keys = {{1, FloatKeyWord(1), 0}, {0, FloatKeyWord(2), 0}, {0, 0xFF0000, 0x00FF00}, {0, 3, 0}};
    EmitterRecord plain;
    if (!SaveEmitterTemplate(scratch, "curves", curves) || !SaveEmitterTemplate(scratch, "plain", plain))
        return 1;
    for (const char* name : {"curves", "plain"})
        std::filesystem::rename(folder / "scratch" / "Templates" / name, folder / name);
    std::filesystem::remove_all(folder / "scratch");
    return 0;
}
