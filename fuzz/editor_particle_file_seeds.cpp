// Writes seed .psf files for fuzz_editor_particle_file into the folder argv[1].
#include "testing/PsfFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Builds emitter fixtures in memory and writes them as three files: one with a single emitter, one
// with three differing emitters and one with none. The later fixtures start as copies of the
// first, so they differ from it only in the fields set after the copy.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    PsfEmitterFixture curves;
    curves.params = DefaultPsfParams();
    curves.elementSize = 280;
    curves.records = {{kPropColor, 3, 1, 0, 1}, {kPropSpeed, 0, 2}, {kPropPlay3DSound, 2, 1}};
    curves.keys = {{1, FloatKeyWord(1), FloatKeyWord(0.5f)}, {0, FloatKeyWord(3), 0}, {0, 1, 0}, {0, 0xFF00FF, 0x00FF00}};
    // The length is given because the text starts with a null byte; without it the string would be
    // built empty.
    curves.block = std::string("\0boom\0", 6);
    curves.specialText = "NoFovChange";
    PsfEmitterFixture damaged = curves;
    damaged.id = 3;
    damaged.elementSize = 308;
    // The first range starts at key 1 and spans 4, so it reaches index 4 while the copied keys end
    // at index 3. The speed property also appears twice.
    damaged.records = {{kPropSpeed, 1, 4}, {kPropSpeed, 0, 1}, {50, 0, 1}, {kPropPlay2DSound, 2, 1}};
    damaged.block = std::string("\0open", 5);
    PsfEmitterFixture shortBlock = curves;
    shortBlock.id = 7;
    shortBlock.elementSize = 3;
    shortBlock.params.right = {0, 0, 0};
    WriteFileBytes(folder / "curves.psf", MakePsfFileBytes({curves}));
    WriteFileBytes(folder / "damaged.psf", MakePsfFileBytes({curves, damaged, shortBlock}));
    WriteFileBytes(folder / "empty.psf", MakePsfFileBytes({}));
    return 0;
}
