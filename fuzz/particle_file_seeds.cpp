// Writes seed .psf files for fuzz_particle_file into the folder argv[1].
#include "testing/PsfFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Writes three files: one emitter alone, the same emitter with two variants, and no emitters at
// all. Both variants are copied from the plain emitter after it is complete, so they share its
// records, keys and string block.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    PsfEmitterFixture plain;
    plain.params = DefaultPsfParams();
    plain.records = {{kPropSpeed, 0, 2, 0}, {kPropColor, 2, 1, 0}, {kPropPlay3DSound, 3, 1, 0}};
    plain.keys = {{0, FloatKeyWord(1), FloatKeyWord(0.5f)}, {1, FloatKeyWord(3), 0}, {0, 0xFF00FF, 0x00FF00}, {0, 1, 0}};
    // The explicit length of 6 keeps the null bytes at both ends.
    plain.block = std::string("\0boom\0", 6);
    PsfEmitterFixture bound = plain;
    bound.id = 1;
    bound.params.type = 1;
    bound.params.flags = 0x20 | 0x200 | 0x4000;
    bound.params.frameCount = 3;
    bound.elementSize = 280;
    bound.specialText = "NoFovChange";
    // Copied from plain, not from bound, so the special text and flags set above don't carry over.
    PsfEmitterFixture pulse = plain;
    pulse.id = 4;
    pulse.params.generator = 1;
    pulse.params.pulseWaitOrCycleStep = 0.2f;
    pulse.params.particlesPerCycle = 5;
    pulse.params.emitterLife = 0.3f;
    pulse.params.spreadX = 90;
    pulse.params.spreadY = 45;
    WriteFileBytes(folder / "plain.psf", MakePsfFileBytes({plain}));
    WriteFileBytes(folder / "three.psf", MakePsfFileBytes({plain, bound, pulse}));
    WriteFileBytes(folder / "empty.psf", MakePsfFileBytes({}));
    return 0;
}
