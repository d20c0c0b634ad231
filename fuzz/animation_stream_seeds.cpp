// Writes the seed streams of fuzz_animation_stream into the folder argv[1].
#include "effects/animation/AnimationManager.h"
#include "effects/animation/AnimationMixer.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/ChunkFile.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/MeshCache.h"

#include "fuzz/animation_stream_input.h"

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Gives the same material for every texture name. It is static, so the returned pointer holds
// until the program ends.
Material* PaintMaterial(const char*)
{
    static Material material("paint.mtl", 2);
    return &material;
}

// Writes the manager as the single "anim" chunk of a new file, the layout the fuzz target looks
// for. The chunk has to be ended before the directory is written.
void SaveSeed(const std::filesystem::path& path, AnimationManager& manager)
{
    ChunkFile file(path.string().c_str(), kChunkFileWrite);
    file.BeginChunk(kStreamChunk, 0);
    manager.Save(file);
    file.EndChunk();
    file.WriteDirectory();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Resolved before the TempDir is made, so that a relative argument keeps its meaning even if
    // the current directory changes afterwards.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    TempDir dir;
    WriteStreamFixtures();
    // Set ahead of the first mesh load, so that materials asked for during loading come from
    // PaintMaterial.
    SetMaterialForTextureHook(PaintMaterial);
    Mesh* body = MeshCache::FindOrLoad("stream/body.msh", 0, 0);
    Mesh* sword = MeshCache::FindOrLoad("stream/sword.msh", 0, 0);
    KeyframeAnimation* walk = LoadAnimationClip("stream/walk.ani", 0);
    KeyframeAnimation* swing = LoadAnimationClip("stream/sword.ani", 1);

    // A manager that was never initialised, which gives the smallest stream.
    AnimationManager empty("");
    SaveSeed(folder / "seed0.chk", empty);

    AnimationManager walker("");
    walker.InitSingle(0.25f, 1, walk, body);
    Material paint("paint.mtl", 2);
    // Both names are objects of body.msh. The paused state and the focus object below are set
    // before saving, so that this seed differs from a plain single clip.
    walker.ApplyMaterialChanges({{&paint, {"hull", "arm"}}});
    walker.SetPaused(1);
    walker.SetFocusObject("arm");
    SaveSeed(folder / "seed1.chk", walker);

    // Two children on nodes of the parent, one of them with a child of its own.
    AnimationManager parent("");
    parent.InitSingle(0.0f, 0, walk, body);
    auto* first = new AnimationManager("");
    first->InitSingle(0.0f, 0, swing, sword);
    auto* grandchild = new AnimationManager("");
    grandchild->InitSingle(0.0f, 0, swing, sword);
    first->Attach(grandchild);
    auto* second = new AnimationManager("");
    second->InitSingle(0.0f, 0, swing, sword);
    // Counted from 0 in the node names of body.msh, 1 is "arm" and 4 is "bone_b", so the children
    // hang on different nodes.
    parent.AttachAt(0, 1, first);
    parent.AttachAt(0, 4, second);
    SaveSeed(folder / "seed2.chk", parent);

    // A mixer of the walk and a second mesh driven by its own clip.
    AnimationClip* clips[] = {new AnimationMixer(walk, "stream/parts.txt"), swing};
    Mesh* meshes[] = {body, sword};
    AnimationManager mixed("");
    // The arrays go together by index: the mixer with the body, the swing with the sword.
    mixed.Init(0.0f, 0, clips, meshes, 2, 2);
    SaveSeed(folder / "seed3.chk", mixed);

    // The three managers share the body, sword and clips, so they let go of them before the
    // particle systems and the mesh cache are emptied.
    mixed.ReleaseAll();
    parent.ReleaseAll();
    walker.ReleaseAll();
    DestroyAllParticleSystems();
    MeshCache::ReleaseAll();
    return 0;
}
