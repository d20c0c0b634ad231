// Loads any chunk file's "anim" chunk as an AnimationManager stream over the
// fixture files of animation_stream_input.h, runs a frame of what loaded and
// saves it; the saved stream must load again.
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/DeformedVertexCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"
#include "foundation/NameTable.h"
#include "platform/win32/Debugger.h"
#include "platform/win32/MessageBox.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"

#include "fuzz/animation_stream_input.h"
#include "fuzz/quiet_hosts.h"
#include "testing/FuzzScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Thrown by the fatal handler so that a refused stream ends only this input.
struct StreamRefused {};

// Sets process-wide hooks, so it runs once, before the first load. The fixtures it writes stay on
// disk and serve all later inputs.
void Install(const std::string& missingFilesLog)
{
    SetFatalErrorCallback([](const char*) { throw StreamRefused{}; });
    // Static because the message box host is registered by address and is needed after this
    // function returns.
    static RetryEveryWarning host;
    SetMessageBoxHost(&host);
    SetMaterialForTextureHook(AnyMaterial);
    SetMissingFilesLogName(missingFilesLog.c_str());
    SetDebugOutputCapture([](std::string_view) {});
    WriteStreamFixtures();
}

// Turns each way a stream can be turned down into false: a file that doesn't open, no "anim"
// chunk, a false from Load, or a fatal error thrown as StreamRefused. The file object is local, so
// it is gone before the caller goes on.
bool TryLoad(AnimationManager& manager, const std::string& path)
{
    ChunkFile file(path.c_str(), kChunkFileRead);
    if (file.GetMode() != kChunkFileRead || !file.FindChunk(kStreamChunk, 0, kIterateNone))
        return false;
    try {
        return manager.Load(file);
    } catch (const StreamRefused&) {
        return false;
    }
}

// A fatal error only cuts the frame short. The manager is kept, and the caller still saves it and
// loads it again.
void RunFrame(AnimationManager& manager)
{
    Matrix4 world;
    Matrix4Identity(world);
    try {
        manager.Update(0.5f, world, 0);
        manager.UpdateParticles(0.5f, 1.0f);
        Vector3 boxMin, boxMax;
        GetAnimationManagerBounds(manager, boxMin, boxMax);
    } catch (const StreamRefused&) {
    }
}

// The order matters: the chunk is begun, filled and ended before the directory is written. The
// first step that fails skips the rest and gives false.
bool Save(AnimationManager& manager, const std::string& path)
{
    ChunkFile file(path.c_str(), kChunkFileWrite);
    if (file.GetMode() != kChunkFileWrite || !file.BeginChunk(kStreamChunk, 0) || !manager.Save(file))
        return false;
    return file.EndChunk() && file.WriteDirectory();
}

// Aborting makes the fuzzer keep the input as a crash; the text says which step failed.
[[noreturn]] void RoundTripFailed(const char* what)
{
    std::fprintf(stderr, "animation stream round trip: %s\n", what);
    std::abort();
}

// Every input starts from empty caches, so it behaves as it does alone.
void ForgetEverything()
{
    GetDeformedVertexCache().Clear();
    DestroyAllParticleSystems();
    FreeAnimationClips();
    // Takes the head again after every delete, so the loop ends only because a deleted clip leaves
    // the cache's list. The mesh loop below relies on the same.
    while (KeyframeAnimation* clip = ClipCache::GetHead())
        delete clip;
    while (Mesh* mesh = MeshCache::First())
        delete mesh;
    ObjectNameTable().RemoveAll();
    // The logs are closed first, so that no open file is left writing to a name that has been
    // removed.
    CloseLogFiles();
    std::remove("!.log");
    std::remove("animation.log");
    std::remove("cdm.log");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.chk");
    static const std::string saved = FuzzScratchFile("saved.chk");
    // The comma expression runs Install on the first call only and gives the static its value.
    static const bool installed = (Install(FuzzScratchFile("missing_files.log")), true);
    (void)installed;

    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    {
        // The managers live in this inner block so that they are destroyed before ForgetEverything
        // deletes the clips and meshes they may still point to.
        AnimationManager manager("");
        if (TryLoad(manager, input)) {
            RunFrame(manager);
            if (!Save(manager, saved))
                RoundTripFailed("the loaded instance can't be saved");
            AnimationManager again("");
            if (!TryLoad(again, saved))
                RoundTripFailed("the saved stream is refused");
            // Compares the top level only: the number of children and of meshes, not what they
            // hold.
            if (again.GetChildCount() != manager.GetChildCount() || again.GetMeshCount() != manager.GetMeshCount())
                RoundTripFailed("the saved stream loads another tree");
        }
    }
    ForgetEverything();
    return 0;
}
