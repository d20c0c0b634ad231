// Writes seed snapshots for fuzz_particle_snapshot into the folder argv[1]:
// a running world of two systems saved after a few frames.
#include "effects/particles/ParticleSystems.h"
#include "effects/particles/ParticleWorldSnapshot.h"
#include "foundation/ChunkFile.h"
#include "testing/PsfFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Writes a two-emitter particle file, starts two systems from it at different positions, runs them
// from time 0 to 0.4 and saves the world as world.chk. The exit code is 0 only if both the world
// and the directory were written.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Made absolute before the temporary folder is set up, because the relative fx.psf below
    // belongs there while the snapshot must reach the caller's folder.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    TempDir dir;
    PsfEmitterFixture e;
    e.params = DefaultPsfParams();
    e.params.frequency = 20;
    e.records = {{kPropSpeed, 0, 2, 0}, {kPropSizeSquare, 2, 1, 0}};
    e.keys = {{0, FloatKeyWord(1), FloatKeyWord(0.5f)}, {1, FloatKeyWord(3), 0}, {0, FloatKeyWord(2), 0}};
    PsfEmitterFixture f = e;
    f.id = 1;
    f.specialText = "NoFovChange";
    WriteFileBytes("fx.psf", MakePsfFileBytes({e, f}));
    CreateParticleSystem(0.0f, "fx.psf", {1, 2, 3});
    CreateParticleSystem(0.0f, "fx.psf", {-1, 0, 0});
    for (int frame = 0; frame < 5; ++frame)
        UpdateParticleWorld(0.1f * static_cast<float>(frame), nullptr);
    const std::string path = (folder / "world.chk").string();
    ChunkFile file(path.c_str(), kChunkFileWrite);
    const bool saved = SaveParticleWorld(file) && file.WriteDirectory();
    // Comes after the save, which needs the systems alive.
    DestroyAllParticleSystems();
    return saved ? 0 : 1;
}
