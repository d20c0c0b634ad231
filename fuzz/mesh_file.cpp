// Loads any bytes as a mesh (and, after the separator, its level-1 file),
// without and with editor data; a mesh that loads is saved, loaded again and
// must save to the same bytes.
#include "foundation/LogChannels.h"
#include "foundation/NameTable.h"
#include "platform/win32/Debugger.h"
#include "platform/win32/MessageBox.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"

#include "fuzz/mesh_file_input.h"
#include "fuzz/quiet_hosts.h"
#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Thrown by the fatal handler so that a refused file ends only this input.
struct MeshRefused {};

void Install()
{
    SetFatalErrorCallback([](const char*) { throw MeshRefused{}; });
    static RetryEveryWarning host;
    SetMessageBoxHost(&host);
    SetMaterialForTextureHook(AnyMaterial);
    SetDebugOutputCapture([](std::string_view) {});
}

std::unique_ptr<Mesh> TryLoad(const std::string& path, std::uint32_t flags)
{
    try {
        return std::unique_ptr<Mesh>(MeshCache::LoadNew(path.c_str(), flags, 2));
    } catch (const MeshRefused&) {
        return nullptr;
    }
}

// The messages of refused files and the missing-CDM_ note go to the current directory.
void RemoveLogs()
{
    CloseLogFiles();
    std::remove("!.log");
    std::remove("cdm.log");
}

// Names interned by earlier inputs would decide the letter case of this
// input's names; with no mesh left alive the table can start empty, so every
// input behaves as it does alone.
void ForgetNames() { ObjectNameTable().RemoveAll(); }

[[noreturn]] void RoundTripFailed(const char* what)
{
    std::fprintf(stderr, "mesh round trip: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string base = FuzzScratchFile("fuzz.msh");
    static const std::string level = FuzzScratchFile("fuzz_lod1.msh");
    static const std::string saved = FuzzScratchFile("saved.msh");
    static const std::string again = FuzzScratchFile("again.msh");
    static const bool installed = (Install(), true);
    (void)installed;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find(kLevelFileSeparator);
    WriteFileBytes(base, input.substr(0, split));
    std::remove(level.c_str());
    if (split != std::string_view::npos)
        WriteFileBytes(level, input.substr(split + sizeof kLevelFileSeparator - 1));

    TryLoad(base, kMeshLoadMaterials);
    // Without materials, so the texture names are saved as they were read.
    if (std::unique_ptr<Mesh> mesh = TryLoad(base, kMeshLoadEditorData)) {
        if (!mesh->Save(0, saved.c_str()))
            RoundTripFailed("the loaded mesh can't be saved");
        std::unique_ptr<Mesh> reloaded = TryLoad(saved, kMeshLoadEditorData);
        if (!reloaded)
            RoundTripFailed("the saved file is refused");
        if (!reloaded->Save(0, again.c_str()))
            RoundTripFailed("the reloaded mesh can't be saved");
        if (ReadFileBytes(saved) != ReadFileBytes(again))
            RoundTripFailed("the reloaded mesh saves to other bytes");
    }
    RemoveLogs();
    ForgetNames();
    return 0;
}
