#pragma once
// The files the streams of fuzz_animation_stream refer to, by paths relative
// to the current directory (particle systems are read from Models\Particles
// there). Each file is written beside its name and renamed over it, so that
// processes running side by side never read half a file.
#include "testing/AniFixture.h"
#include "testing/MeshFixture.h"
#include "testing/PsfFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>
#include <unistd.h>

// A stream is the elements of this chunk.
constexpr char kStreamChunk[] = "anim";

inline void WriteStreamFixtureFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + "." + std::to_string(getpid());
    WriteFileBytes(temporary, bytes);
    std::filesystem::rename(temporary, path);
}

// stream/body.msh: "hull", "arm" skinned on two bones, the attachment point
// "part_fire" (system "fire"); stream/sword.msh: "sword". Clips walk.ani and
// sword.ani animate them, parts.txt splits the walk in two parts.
inline void WriteStreamFixtures()
{
    std::filesystem::create_directories("stream");
    std::filesystem::create_directories("Models/Particles");
    FixtureMesh body;
    body.objects = {MakeRigidObject("hull", 4), MakeSkinnedObject("arm", {{1, 3}, {2, 3}}, 2),
                    MakeDummyObject("part_fire")};
    body.nodeNames = {"hull", "arm", "part_fire", "bone_a", "bone_b"};
    body.overrides.emplace();
    body.overrides->push_back({2, "fire"});
    WriteStreamFixtureFile("stream/body.msh", MakeMeshFileBytes(body));
    FixtureMesh sword;
    sword.objects = {MakeRigidObject("sword", 3)};
    sword.nodeNames = {"sword"};
    WriteStreamFixtureFile("stream/sword.msh", MakeMeshFileBytes(sword));

    FixtureAni walk;
    walk.objects = {SteppedAniObject("hull", -1, 4), SteppedAniObject("arm", 0, 3), SteppedAniObject("part_fire", 0, 2),
                    SteppedAniObject("bone_a", 0, 3), SteppedAniObject("bone_b", 3, 2)};
    walk.particleEvents = {{1, 0.25f, "fire"}};
    WriteStreamFixtureFile("stream/walk.ani", MakeAniFileBytes(walk));
    FixtureAni swing;
    swing.objects = {SteppedAniObject("sword", -1, 3)};
    WriteStreamFixtureFile("stream/sword.ani", MakeAniFileBytes(swing));
    WriteStreamFixtureFile("stream/parts.txt", "#upper\n{\nbone=1.0,hull\nbone=1.0,arm\nbone=1.0,part_fire\n}\n"
                                               "#lower\n{\nbone=1.0,bone_a\nbone=1.0,bone_b\n}\n");

    PsfEmitterFixture emitter;
    emitter.params = DefaultPsfParams();
    WriteStreamFixtureFile("Models/Particles/fire.psf", MakePsfFileBytes({emitter}));
}
